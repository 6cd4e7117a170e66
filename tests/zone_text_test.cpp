// SPDX-License-Identifier: MIT
// Zones written back as text, and zones held against each other.
//
// tz_text() and posix_text() each read back through their own parser to a
// zone that converts alike: equal (operator==) to a zone of the same
// grammar, and in agreement at every instant of the years 1 to 9999 with one
// of the other; tz_text(name_fit::cut) agrees in local time, its names cut.
// Where a form can't say a zone there is no text. years_in_agreement()
// finds the years a rule reproduces a zone file, walking transitions: for
// the years 1 to 9999 it takes milliseconds.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/tzif_builder.h"
#include "timelib/agreement.h"
#include "timelib/zone.h"
#include "timelib/zone_database.h"

namespace {

using timelib::agreement;
using timelib::year_range;

const std::vector<year_range> every_year = {{1, 9999}};

std::vector<year_range> agreeing_years(const timelib::zone& reference, const timelib::zone& candidate, agreement what) {
  return timelib::years_in_agreement(reference, candidate, 1, 9999, what);
}

enum class grammar { tz, posix };

struct text_case {
  grammar source;
  const char* text;
  const char* tz;      // tz_text(); null for none
  const char* tz_cut;  // tz_text(name_fit::cut)
  const char* posix;   // posix_text()
};

void PrintTo(const text_case& c, std::ostream* out) {
  *out << c.text;
}

timelib::parsed_zone read(grammar source, const std::string& text) {
  return source == grammar::tz ? timelib::parse_zone(text) : timelib::parse_posix_zone(text);
}

// Each text, read back by its parser: a zone equal to this one when the
// grammar is its own, and otherwise one that agrees every year from 1 to
// 9999 in what `what` asks.
void expect_reads_back(const timelib::zone& zone, grammar source, grammar text_grammar, const std::string& text,
                       agreement what) {
  SCOPED_TRACE(text);
  const timelib::parsed_zone back = read(text_grammar, text);
  if (text_grammar == grammar::posix) {
    EXPECT_TRUE(back.problems.empty()) << back.problems.front().message;
  }
  if (source == text_grammar && what == agreement::local_time_and_names) {
    EXPECT_EQ(back.value, zone);
  } else {
    EXPECT_EQ(agreeing_years(zone, back.value, what), every_year);
  }
}

class ZoneText : public ::testing::TestWithParam<text_case> {};

TEST_P(ZoneText, ReadsBackToAZoneThatConvertsAlike) {
  const text_case& c = GetParam();
  const timelib::zone zone = read(c.source, c.text).value;
  const std::optional<std::string> tz = zone.tz_text();
  const std::optional<std::string> tz_cut = zone.tz_text(timelib::name_fit::cut);
  const std::optional<std::string> posix = zone.posix_text();
  EXPECT_EQ(tz, c.tz ? std::optional<std::string>(c.tz) : std::nullopt);
  EXPECT_EQ(tz_cut, c.tz_cut ? std::optional<std::string>(c.tz_cut) : std::nullopt);
  EXPECT_EQ(posix, c.posix ? std::optional<std::string>(c.posix) : std::nullopt);
  if (tz) expect_reads_back(zone, c.source, grammar::tz, *tz, agreement::local_time_and_names);
  if (tz_cut) expect_reads_back(zone, c.source, grammar::tz, *tz_cut, agreement::local_time);
  if (posix) expect_reads_back(zone, c.source, grammar::posix, *posix, agreement::local_time_and_names);
  // Names that fit are kept: the cut text is the exact one.
  if (tz) {
    EXPECT_EQ(tz_cut, tz);
  }
}

const char* const german = "CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600";

const text_case text_cases[] = {
    // This library's grammar. Conversions round an offset to whole minutes
    // and use five hours west for one beyond a day: so does the POSIX text.
    {grammar::tz, "", "EST5EDT", "EST5EDT", "EST5EDT,M4.1.0/1,M10.5.0"},
    {grammar::tz, german, german, german, "CET-1CDT,M3.5.0,M10.5.0/3"},
    {grammar::tz, "JST-9", "JST-9", "JST-9", "JST-9"},
    {grammar::tz, "NST3:30NDT,3,2,0,7200,11,1,0,7200,1800", "NST3:30NDT,3,2,0,7200,11,1,0,7200,1800",
     "NST3:30NDT,3,2,0,7200,11,1,0,7200,1800", "NST3:30NDT3,M3.2.0,M11.1.0"},
    {grammar::tz, "XYZ-2XDT,3,0,25,7200,10,0,28,10800,3600", "XYZ-2XDT,3,0,25,7200,10,0,28,10800,3600",
     "XYZ-2XDT,3,0,25,7200,10,0,28,10800,3600", "XYZ-2XDT,J84,J301/3"},
    {grammar::tz, "ABC5DEF,4,2,3,3600,10,-2,5,7200,3600", "ABC5DEF,4,2,3,3600,10,-2,5,7200,3600",
     "ABC5DEF,4,2,3,3600,10,-2,5,7200,3600", "ABC5DEF,M4.2.0/73,M10.5.0/-46"},
    {grammar::tz, "XYZ1:00:40", "XYZ1:0:40", "XYZ1:0:40", "XYZ1:01"},
    {grammar::tz, "CET25", "CET25", "CET25", "CET5"},
    {grammar::tz, "5EU-1", "5EU-1", "5EU-1", "<5EU>-1"},
    // POSIX has no name of two bytes, nor a rule whose daylight time, on the
    // scale of standard time, isn't one stretch a year in the same order.
    {grammar::tz, "CET-1CD", "CET-1CD", "CET-1CD", nullptr},
    {grammar::tz, "ABC0DEF,6,1,0,3600,6,1,0,80000,90000", "ABC0DEF,6,1,0,3600,6,1,0,80000,90000",
     "ABC0DEF,6,1,0,3600,6,1,0,80000,90000", nullptr},
    {grammar::tz, "ABC-3DEF,3,-1,0,7200,10,-1,0,10800,-3600", "ABC-3DEF,3,-1,0,7200,10,-1,0,10800,-3600",
     "ABC-3DEF,3,-1,0,7200,10,-1,0,10800,-3600", nullptr},

    // POSIX strings. This grammar has names of three bytes, offsets in
    // whole minutes, Sundays only, and no negative daylight time.
    {grammar::posix, "CET-1CEST,M3.5.0,M10.5.0/3", nullptr, "CET-1CES,3,-1,0,7200,10,-1,0,10800,3600",
     "CET-1CEST,M3.5.0,M10.5.0/3"},
    {grammar::posix, "EST5EDT", "EST5EDT,3,2,0,7200,11,1,0,7200,3600", "EST5EDT,3,2,0,7200,11,1,0,7200,3600",
     "EST5EDT,M3.2.0,M11.1.0"},
    {grammar::posix, "<+0330>-3:30", nullptr, "+03-3:-30", "<+0330>-3:30"},
    {grammar::posix, "AEST-10AEDT,M10.1.0,M4.1.0/3", nullptr, "AES-10AED,10,1,0,7200,4,1,0,10800,3600",
     "AEST-10AEDT,M10.1.0,M4.1.0/3"},
    {grammar::posix, "<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45", nullptr,
     "+12-12:-45+13,9,-1,0,9900,4,1,0,13500,3600", "<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45"},
    {grammar::posix, "NZST-12NZDT-13:45,M9.5.0,M4.1.0/3", nullptr, "NZS-12NZD,9,-1,0,7200,4,1,0,10800,6300",
     "NZST-12NZDT-13:45,M9.5.0,M4.1.0/3"},
    {grammar::posix, "XYZ-2XDT,J84,J301/3", "XYZ-2XDT,3,0,25,7200,10,0,28,10800,3600",
     "XYZ-2XDT,3,0,25,7200,10,0,28,10800,3600", "XYZ-2XDT,J84,J301/3"},
    {grammar::posix, "IST-1GMT0,M10.5.0,M3.5.0/1", nullptr, nullptr, "IST-1GMT0,M10.5.0,M3.5.0/1"},
    {grammar::posix, "<-02>2<-01>,M3.5.0/-1,M10.5.0/0", nullptr, nullptr, "<-02>2<-01>,M3.5.0/-1,M10.5.0/0"},
    {grammar::posix, "EST5EDT,0/0,J365/25", nullptr, nullptr, "EST5EDT,0/0,J365/25"},
    {grammar::posix, "AAA3BBB,J60,59/1:30:15", nullptr, nullptr, "AAA3BBB,J60,59/1:30:15"},
    {grammar::posix, "ABC+0:00:01", nullptr, nullptr, "ABC0:00:01"},
    {grammar::posix, "EET-2EEST,M3.4.4/50,M10.4.4/50", nullptr, nullptr, "EET-2EEST,M3.4.4/50,M10.4.4/50"},
    {grammar::posix, "<-04>4<-03>,M9.1.6/24,M4.1.6/24", nullptr, nullptr, "<-04>4<-03>,M9.1.6/24,M4.1.6/24"},
};

INSTANTIATE_TEST_SUITE_P(Zones, ZoneText, ::testing::ValuesIn(text_cases));

// A zone file has no text of this grammar; as POSIX text it has its
// footer's, or none without one.
TEST(ZoneFileText, IsTheFootersOrNone) {
  const timelib::loaded_zone berlin = timelib::load_zone("Europe/Berlin", "/usr/share/zoneinfo");
  ASSERT_TRUE(berlin.value);
  EXPECT_FALSE(berlin.value->tz_text());
  EXPECT_FALSE(berlin.value->tz_text(timelib::name_fit::cut));
  EXPECT_EQ(berlin.value->posix_text(), "CET-1CEST,M3.5.0,M10.5.0/3");
  // Zones with leap seconds end where the list of leap seconds does, with
  // no rule after it.
  const timelib::loaded_zone leap = timelib::load_zone("right/Europe/Berlin", "/usr/share/zoneinfo");
  ASSERT_TRUE(leap.value);
  if (!leap.value->posix()) {
    EXPECT_FALSE(leap.value->posix_text());
  }
}

// ---- years in agreement -------------------------------------------------------------

// Europe/Berlin has kept the rule of its footer since 1996, when daylight
// time came to end in October rather than September; before, it differs in
// every year (local mean time, no daylight time, other dates).
TEST(YearsInAgreement, AZoneFileAgreesWithItsFooterFromTheYearItsRuleBegan) {
  const timelib::loaded_zone berlin = timelib::load_zone("Europe/Berlin", "/usr/share/zoneinfo");
  ASSERT_TRUE(berlin.value);
  const timelib::zone footer = timelib::parse_posix_zone("CET-1CEST,M3.5.0,M10.5.0/3").value;
  const auto start = std::chrono::steady_clock::now();
  const std::vector<year_range> found = agreeing_years(*berlin.value, footer, agreement::local_time_and_names);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(found, (std::vector<year_range>{{1996, 9999}}));
  // Ten thousand years walked transition by transition; sampling every hour
  // would take hundreds of times as long.
  EXPECT_LT(took, std::chrono::milliseconds(500));
  RecordProperty("microseconds", static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
  // Either way round.
  EXPECT_EQ(agreeing_years(footer, *berlin.value, agreement::local_time), (std::vector<year_range>{{1996, 9999}}));

  const timelib::loaded_zone new_york = timelib::load_zone("America/New_York", "/usr/share/zoneinfo");
  ASSERT_TRUE(new_york.value);
  EXPECT_EQ(agreeing_years(*new_york.value, timelib::parse_posix_zone("EST5EDT,M3.2.0,M11.1.0").value,
                           agreement::local_time_and_names),
            (std::vector<year_range>{{2007, 9999}}));
}

// The fourth Sunday of October is the last only when October has four
// Sundays: the years where a rule of the fourth disagrees, found by
// std::chrono's calendar.
TEST(YearsInAgreement, AWrongRuleDisagreesExactlyInTheYearsItIsWrong) {
  const timelib::loaded_zone berlin = timelib::load_zone("Europe/Berlin", "/usr/share/zoneinfo");
  ASSERT_TRUE(berlin.value);
  const timelib::zone fourth_sunday = timelib::parse_posix_zone("CET-1CEST,M3.5.0,M10.4.0/3").value;
  std::vector<year_range> expected;
  for (int year = 1996; year <= 9999; ++year) {
    using namespace std::chrono;
    const bool last_is_fourth =
        year_month_day{sys_days{std::chrono::year{year} / October / Sunday[last]}}.day() <= std::chrono::day{28};
    if (!last_is_fourth) continue;
    if (!expected.empty() && expected.back().last == year - 1) {
      expected.back().last = year;
    } else {
      expected.push_back({year, year});
    }
  }
  EXPECT_EQ(agreeing_years(*berlin.value, fourth_sunday, agreement::local_time), expected);
}

TEST(YearsInAgreement, NamesCountOnlyWhenAsked) {
  const timelib::zone german_tz = timelib::parse_zone(german).value;
  const timelib::zone same_names = timelib::parse_posix_zone("CET-1CDT,M3.5.0,M10.5.0/3").value;
  const timelib::zone other_names = timelib::parse_posix_zone("MEZ-1MESZ,M3.5.0,M10.5.0/3").value;
  EXPECT_EQ(agreeing_years(german_tz, same_names, agreement::local_time_and_names), every_year);
  EXPECT_EQ(agreeing_years(german_tz, other_names, agreement::local_time), every_year);
  EXPECT_TRUE(agreeing_years(german_tz, other_names, agreement::local_time_and_names).empty());
  // The range asked for is the range answered; an empty one has no years.
  EXPECT_EQ(timelib::years_in_agreement(german_tz, same_names, 2000, 2010), (std::vector<year_range>{{2000, 2010}}));
  EXPECT_TRUE(timelib::years_in_agreement(german_tz, same_names, 2010, 2000).empty());
}

// The years are those of the reference's local time: fourteen hours east,
// an hour that differs on the evening of 31 December 2000 in universal time
// is the first hour of 2001 there.
TEST(YearsInAgreement, CountsTheYearsOfTheReferencesLocalTime) {
  const timelib::zone reference = timelib::parse_posix_zone("<+14>-14").value;
  const std::int64_t blip = 978258600;  // 2000-12-31 10:30 UTC, 2001-01-01 00:30 at +14
  const timelib::zone candidate =
      timelib::parse_tzif(
          varnel_test::tzif_file(
              {{{50400, false, "+14"}, {54000, true, "+15"}}, {blip, blip + 3600}, {1, 0}, {}, "<+14>-14"}))
          .value;
  EXPECT_EQ(timelib::years_in_agreement(reference, candidate, 1998, 2003),
            (std::vector<year_range>{{1998, 2000}, {2002, 2003}}));
  // Held the other way round, the years are the candidate's own.
  EXPECT_EQ(timelib::years_in_agreement(candidate, reference, 1998, 2003),
            (std::vector<year_range>{{1998, 2000}, {2002, 2003}}));
}

}  // namespace

namespace {

// The walk over two zones' differences: a rule that starts daylight time a
// week early differs from the zone in exactly that week of each year, from
// the fourth Sunday of March to the last (by std::chrono's calendar), 01:00
// UTC both; and a visitor that says stop gets no more.
TEST(WalkDifferences, GivesEachStretchOfDisagreementInOrderAndStopsWhenAsked) {
  using namespace std::chrono;
  const timelib::zone zone = timelib::parse_posix_zone("CET-1CEST,M3.5.0,M10.5.0/3").value;
  const timelib::zone early = timelib::parse_posix_zone("CET-1CEST,M3.4.0,M10.5.0/3").value;
  const std::optional<timelib::instant_span> span = timelib::local_years_span(zone, 2026, 2035);
  ASSERT_TRUE(span);
  std::vector<timelib::zone_difference> found;
  timelib::walk_differences(zone, early, *span, agreement::local_time, [&](const timelib::zone_difference& d) {
    found.push_back(d);
    return true;
  });
  // March has five Sundays in some years only; in the others the rules agree.
  std::vector<std::pair<sys_seconds, sys_seconds>> expected;
  for (int year = 2026; year <= 2035; ++year) {
    const sys_days fourth{std::chrono::year{year} / March / Sunday[4]};
    const sys_days last{std::chrono::year{year} / March / Sunday[std::chrono::last]};
    if (fourth != last) expected.emplace_back(sys_seconds{fourth} + 1h, sys_seconds{last} + 1h);
  }
  ASSERT_FALSE(expected.empty());
  std::vector<std::pair<sys_seconds, sys_seconds>> stretches;
  for (const timelib::zone_difference& d : found) {
    stretches.emplace_back(d.from, d.to);
    EXPECT_EQ(d.reference.offset, 3600s);
    EXPECT_EQ(d.candidate.offset, 7200s);
  }
  EXPECT_EQ(stretches, expected);
  std::size_t visits = 0;
  timelib::walk_differences(zone, early, *span, agreement::local_time, [&](const timelib::zone_difference&) {
    ++visits;
    return false;
  });
  EXPECT_EQ(visits, 1u);
  EXPECT_FALSE(timelib::local_years_span(zone, 2030, 2029));
}

}  // namespace
