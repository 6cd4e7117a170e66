// SPDX-License-Identifier: MIT
// fit_rules(): the rule a zone is in either grammar, for the years asked.
// The texts and years for zones whose history is known, and for a set of
// zones the C library's own reading of the zone file as the judge of which
// years the rule gets right: exactly those it calls exact.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/host_tz.h"
#include "tests/support/tzif_builder.h"
#include "tests/tzcheck/c_library_years.h"
#include "timelib/agreement.h"
#include "timelib/rule_fit.h"
#include "timelib/zone.h"
#include "timelib/zone_database.h"

namespace {

using timelib::name_change;
using timelib::year_range;
using timelib::zone_kind;

timelib::zone zone_named(const std::string& name) {
  const timelib::loaded_zone loaded = timelib::load_zone(name, "/usr/share/zoneinfo");
  EXPECT_TRUE(loaded.value) << name;
  return loaded.value.value_or(timelib::zone{});
}

// A zone from a name, a POSIX string or a value of this library's grammar.
timelib::zone zone_from(const std::string& text) {
  if (text.find('/') != std::string::npos) return zone_named(text);
  const timelib::parsed_zone posix = timelib::parse_posix_zone(text);
  if (posix.problems.empty() && text.find(",M") != std::string::npos) return posix.value;
  return timelib::parse_zone(text).value;
}

struct fit_case {
  const char* label;
  const char* zone;
  std::int64_t first;
  std::int64_t last;
  zone_kind grammar;
  const char* text;
  std::vector<year_range> exact;
  std::vector<name_change> names;
};

TEST(FitRules, GivesTheRuleOfTheLongestEraWithTheYearsItHolds) {
  using enum name_change::side;
  using enum name_change::how;
  const fit_case cases[] = {
      {"names cut to three letters",
       "Europe/Berlin",
       2026,
       2037,
       zone_kind::tz,
       "CET-1CES,3,-1,0,7200,10,-1,0,10800,3600",
       {{2026, 2037}},
       {{daylight, cut, "CEST", "CES"}}},
      // Three eras from 1970. The rule of 2007 on holds longest, but the
      // rule of 1987 to 2006 is wrong for fewer hours over all the years: it
      // is weeks off in spring before 1987 and after 2006, where the rule
      // of 2007 is weeks off in every year before it. A rule that started
      // as one era and ended as another would hold in none.
      {"least wrong, eras never mixed",
       "America/New_York",
       1970,
       2037,
       zone_kind::tz,
       "EST5EDT,4,1,0,7200,10,-1,0,7200,3600",
       {{1987, 2006}},
       {}},
      {"least wrong, eras never mixed, POSIX",
       "America/New_York",
       1970,
       2037,
       zone_kind::posix,
       "EST5EDT,M4.1.0,M10.5.0",
       {{1987, 2006}},
       {}},
      {"the rule in force now",
       "America/New_York",
       2026,
       2100,
       zone_kind::posix,
       "EST5EDT,M3.2.0,M11.1.0",
       {{2026, 2100}},
       {}},
      // The footer, wrong a month or so a year in Ramadan, beats a rule
      // exact in one year and weeks off in all the others.
      {"least wrong beats most years exact", "Africa/Casablanca", 2026, 2036, zone_kind::posix, "<+01>-1", {}, {}},
      // Times up to 167 hours: the Wednesday after the second Sunday of
      // April is the second Sunday at 72:00 in every year.
      {"a change days after its Sunday",
       "ABC+3DEF,4,2,3,0,9,-2,5,0,7200",
       1970,
       2100,
       zone_kind::posix,
       "ABC3DEF1,M4.2.0/72,M9.4.5",
       {{1970, 2100}},
       {}},
      {"the footer for every year it holds",
       "Europe/Berlin",
       1,
       9999,
       zone_kind::posix,
       "CET-1CEST,M3.5.0,M10.5.0/3",
       {{1996, 9999}},
       {}},
      {"negative shift",
       "Europe/Dublin",
       2026,
       2037,
       zone_kind::tz,
       "IST-1GMT,10,-1,0,10800,3,-1,0,3600,-3600",
       {{2026, 2037}},
       {}},
      {"the Friday before the last Sunday",
       "Asia/Jerusalem",
       2026,
       2037,
       zone_kind::tz,
       "IST-2IDT,3,-2,5,7200,10,-1,0,7200,3600",
       {{2026, 2037}},
       {}},
      {"the Friday before the last Sunday, POSIX",
       "Asia/Jerusalem",
       2026,
       2037,
       zone_kind::posix,
       "IST-2IDT,M3.4.4/26,M10.5.0",
       {{2026, 2037}},
       {}},
      // Changes at midnight of the day after: 24:00 of the Saturday.
      {"numeric names stand in",
       "America/Nuuk",
       2026,
       2037,
       zone_kind::tz,
       "STD2DST,3,-2,6,82800,10,-2,6,86400,3600",
       {{2026, 2037}},
       {{standard, stand_in, "-02", "STD"}, {daylight, stand_in, "-01", "DST"}}},
      {"numeric names quoted", "America/Sao_Paulo", 2026, 2037, zone_kind::posix, "<-03>3", {{2026, 2037}}, {}},
      {"half-hour shift",
       "Australia/Lord_Howe",
       2026,
       2037,
       zone_kind::posix,
       "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",
       {{2026, 2037}},
       {}},
      {"offset to the second", "Europe/Berlin", 1800, 1850, zone_kind::posix, "LMT-0:53:28", {{1800, 1850}}, {}},
      {"POSIX string as this grammar",
       "EST5EDT,M3.2.0,M11.1.0",
       1,
       9999,
       zone_kind::tz,
       "EST5EDT,3,2,0,7200,11,1,0,7200,3600",
       {{1, 9999}},
       {}},
      {"the Monday after the first Sunday",
       "EST5EDT,3,1,1,7200,11,1,0,7200,3600",
       1,
       9999,
       zone_kind::posix,
       "EST5EDT,M3.1.0/26,M11.1.0",
       {{1, 9999}},
       {}},
  };
  for (const fit_case& c : cases) {
    SCOPED_TRACE(c.label);
    const timelib::zone reference = zone_from(c.zone);
    const std::optional<timelib::rule_fit> fit = timelib::fit_rules(reference, c.first, c.last, c.grammar);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->text, c.text);
    EXPECT_EQ(fit->exact, c.exact);
    std::int64_t years = 0;
    for (const year_range& run : c.exact) years += run.last - run.first + 1;
    EXPECT_EQ(fit->exact_years, years);
    EXPECT_EQ(fit->names, c.names);
    EXPECT_EQ(fit->value.kind(), c.grammar);
  }
}

TEST(FitRules, GivesNoneWhereTheGrammarCantBeExactOrTheYearsMakeNoSense) {
  const timelib::zone berlin = zone_named("Europe/Berlin");
  // Local mean time, 53 minutes 28 seconds: this grammar converts in whole minutes.
  EXPECT_FALSE(timelib::fit_rules(berlin, 1800, 1850, zone_kind::tz));
  EXPECT_FALSE(timelib::fit_rules(berlin, 2030, 2029, zone_kind::tz));
  EXPECT_FALSE(timelib::fit_rules(berlin, 1, 100001, zone_kind::posix));  // 100 001 years
  EXPECT_FALSE(timelib::fit_rules(berlin, 2026, 2037, zone_kind::tzif));
}

// The seconds `candidate` shows another offset or daylight flag than
// `reference` from `first_year` to `last_year` of the reference's local time.
std::int64_t seconds_wrong(const timelib::zone& reference, const timelib::zone& candidate, std::int64_t first_year,
                           std::int64_t last_year) {
  std::int64_t wrong = 0;
  timelib::walk_differences(reference, candidate, *timelib::local_years_span(reference, first_year, last_year),
                            timelib::agreement::local_time, [&](const timelib::zone_difference& difference) {
                              wrong += (difference.to - difference.from).count();
                              return true;
                            });
  return wrong;
}

// Every year its own rule: each candidate names one year and is exact in
// that year only. The answer is wrong for no longer than the rule of the
// last year, which the span of that one year gives; its start in the year
// it is exact is the file's own (by std::chrono's calendar), and over a
// few decades the C library, reading the file itself, agrees with it in
// exactly that year.
TEST(FitRules, AZoneWithANewRuleEveryYearGetsARuleExactInOneYear) {
  const std::string bytes = varnel_test::tzif_file(varnel_test::yearly_rule_zone(1, 9999));
  const timelib::parsed_zone reference = timelib::parse_tzif(bytes);
  ASSERT_TRUE(reference.problems.empty());
  struct span {
    std::int64_t first;
    std::int64_t last;
  };
  for (const span years : {span{1, 9999}, span{1, 2}, span{1990, 2037}, span{9000, 9999}}) {
    for (const zone_kind grammar : {zone_kind::tz, zone_kind::posix}) {
      SCOPED_TRACE(std::to_string(years.first) + " to " + std::to_string(years.last) +
                   (grammar == zone_kind::tz ? ", tz" : ", posix"));
      const std::optional<timelib::rule_fit> fit =
          timelib::fit_rules(reference.value, years.first, years.last, grammar);
      ASSERT_TRUE(fit);
      ASSERT_EQ(fit->exact_years, 1) << fit->text;
      const std::int64_t year = fit->exact.front().first;
      EXPECT_EQ(fit->wrong_seconds, seconds_wrong(reference.value, fit->value, years.first, years.last));
      EXPECT_EQ(fit->wrong.size(), static_cast<std::size_t>(years.last - years.first));
      const std::optional<timelib::rule_fit> last_rule =
          timelib::fit_rules(reference.value, years.last, years.last, grammar);
      ASSERT_TRUE(last_rule);
      EXPECT_LE(fit->wrong_seconds, seconds_wrong(reference.value, last_rule->value, years.first, years.last));
      // The zone's own text, when the grammar has one, and the limit's rules.
      EXPECT_GE(fit->rules_checked, std::min<std::size_t>(timelib::fit_rules_checked_limit,
                                                          static_cast<std::size_t>(years.last - years.first + 1)));
      EXPECT_LE(fit->rules_checked, timelib::fit_rules_checked_limit + 1);
      const std::int64_t start = varnel_test::yearly_rule_start(year);
      const std::optional<timelib::transition> change =
          fit->value.next_transition(std::chrono::sys_seconds{std::chrono::seconds{start - 86400}});
      ASSERT_TRUE(change);
      EXPECT_EQ(change->at.time_since_epoch().count(), start) << fit->text;
    }
  }

  char path[] = "/tmp/rule_fit_test_XXXXXX";
  const int file = ::mkstemp(path);
  ASSERT_GE(file, 0);
  const bool written = ::write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(file);
  ASSERT_TRUE(written);
  {
    const varnel_test::scoped_host_tz tz((std::string(":") + path).c_str());
    const std::optional<timelib::rule_fit> fit = timelib::fit_rules(reference.value, 1990, 2037, zone_kind::posix);
    ASSERT_TRUE(fit);
    ASSERT_EQ(fit->exact_years, 1);
    std::set<std::int64_t> others;
    for (std::int64_t year = 1990; year <= 2037; ++year) {
      if (year != fit->exact.front().first) others.insert(year);
    }
    EXPECT_EQ(varnel_test::years_c_library_differs(fit->value, 1990, 2037), others) << fit->text;
  }
  std::remove(path);
}

// The hours a POSIX answer is wrong, counted by the C library alone: every
// hour of the span read under the zone file and under the answer's text,
// by the zone file's local year. The zones change on the hour, so the
// hours times 3,600 are the seconds fit_rules() counts. Casablanca's 10,920
// hours from 2026 to 2036 are its footer's, where the rule exact in most
// years (2037 only) is wrong for 19,824.
TEST(FitRules, CountsTheHoursWrongAsTheCLibrarySeesThem) {
  struct row {
    const char* zone;
    std::int64_t first;
    std::int64_t last;
    std::int64_t hours;  // -1: not known beforehand
  };
  for (const row r : {row{"Africa/Casablanca", 2026, 2036, 10920}, row{"America/New_York", 1970, 2037, -1},
                      row{"America/Nuuk", 2000, 2030, -1}}) {
    SCOPED_TRACE(r.zone);
    const std::optional<timelib::rule_fit> fit =
        timelib::fit_rules(zone_named(r.zone), r.first, r.last, zone_kind::posix);
    ASSERT_TRUE(fit);
    struct reading {
      long offset;
      int daylight;
      std::int64_t year;
    };
    const std::int64_t from = varnel_test::utc_instant(r.first) - 86400;
    const std::int64_t to = varnel_test::utc_instant(r.last + 1) + 86400;
    const auto read_all = [&](const std::string& tz) {
      const varnel_test::scoped_host_tz scoped(tz.c_str());
      std::vector<reading> readings;
      for (std::int64_t at = from; at < to; at += 3600) {
        const std::time_t t = static_cast<std::time_t>(at);
        std::tm local{};
        ::localtime_r(&t, &local);
        readings.push_back({local.tm_gmtoff, local.tm_isdst > 0, std::int64_t{local.tm_year} + 1900});
      }
      return readings;
    };
    const std::vector<reading> zone = read_all(std::string(":/usr/share/zoneinfo/") + r.zone);
    const std::vector<reading> answer = read_all(fit->text);
    std::vector<timelib::year_wrong> wrong;
    std::int64_t hours = 0;
    for (std::size_t i = 0; i < zone.size(); ++i) {
      if (zone[i].year < r.first || zone[i].year > r.last) continue;
      if (zone[i].offset == answer[i].offset && zone[i].daylight == answer[i].daylight) continue;
      ++hours;
      if (wrong.empty() || wrong.back().year != zone[i].year) wrong.push_back({zone[i].year, 0});
      wrong.back().seconds += 3600;
    }
    EXPECT_EQ(fit->wrong, wrong) << fit->text;
    EXPECT_EQ(fit->wrong_seconds, hours * 3600) << fit->text;
    if (r.hours >= 0) {
      EXPECT_EQ(hours, r.hours) << fit->text;
    }
  }
}

// The caller's test decides which candidates may be the answer: the answer
// is the least wrong of those it takes, and the search says how many it
// found and held against the zone.
TEST(FitRules, TakesOnlyTheCandidatesTheCallersTestAccepts) {
  const timelib::zone new_york = zone_named("America/New_York");
  const std::string footer = "EST5EDT,M3.2.0,M11.1.0";
  const std::optional<timelib::rule_fit> any = timelib::fit_rules(new_york, 2000, 2037, zone_kind::posix);
  ASSERT_TRUE(any);
  EXPECT_EQ(any->text, footer);

  const std::optional<timelib::rule_fit> other =
      timelib::fit_rules(new_york, 2000, 2037, zone_kind::posix,
                         [&](const timelib::zone&, std::string_view text) { return text != footer; });
  // The same changes named another way, within the hours a POSIX time
  // may have, rather than a rule right in fewer years.
  ASSERT_TRUE(other);
  EXPECT_EQ(other->text, "EST5EDT,M3.2.0,M11.2.0/-166");
  EXPECT_EQ(other->exact, (std::vector<year_range>{{2007, 2037}}));
  EXPECT_EQ(other->wrong_seconds, seconds_wrong(new_york, other->value, 2000, 2037));
  EXPECT_EQ(other->rules_found, 2u);
  EXPECT_EQ(other->rules_checked, 2u);

  EXPECT_FALSE(timelib::fit_rules(new_york, 2000, 2037, zone_kind::posix,
                                  [](const timelib::zone&, std::string_view) { return false; }));
}

// The C library reads the zone file itself; the years it agrees with the
// fitted rule are exactly the ones fit_rules() calls exact, and the text
// reads back whole to the same zone.
class FitAgainstCLibrary : public ::testing::TestWithParam<const char*> {};

TEST_P(FitAgainstCLibrary, IsExactInExactlyTheYearsTheCLibraryAgrees) {
  const std::string path = std::string("/usr/share/zoneinfo/") + GetParam();
  const timelib::zone reference = zone_named(GetParam());
  const varnel_test::scoped_host_tz tz((":" + path).c_str());
  for (const zone_kind grammar : {zone_kind::tz, zone_kind::posix}) {
    SCOPED_TRACE(grammar == zone_kind::tz ? "tz" : "posix");
    const std::optional<timelib::rule_fit> fit = timelib::fit_rules(reference, 1990, 2037, grammar);
    ASSERT_TRUE(fit);
    const timelib::parsed_zone read =
        grammar == zone_kind::tz ? timelib::parse_zone(fit->text) : timelib::parse_posix_zone(fit->text);
    EXPECT_TRUE(read.problems.empty()) << fit->text;
    EXPECT_EQ(read.value, fit->value) << fit->text;

    const std::set<std::int64_t> differs = varnel_test::years_c_library_differs(fit->value, 1990, 2037);
    std::set<std::int64_t> not_exact;
    for (std::int64_t year = 1990; year <= 2037; ++year) not_exact.insert(year);
    for (const year_range& run : fit->exact) {
      for (std::int64_t year = run.first; year <= run.last; ++year) not_exact.erase(year);
    }
    EXPECT_EQ(differs, not_exact) << fit->text;
  }
}

INSTANTIATE_TEST_SUITE_P(Zones, FitAgainstCLibrary,
                         ::testing::Values("Europe/Berlin", "America/New_York", "Australia/Sydney", "Europe/Dublin",
                                           "America/Nuuk", "Asia/Kolkata", "Australia/Lord_Howe", "Asia/Jerusalem",
                                           "Africa/Casablanca", "Pacific/Chatham", "America/Santiago", "Africa/Cairo"),
                         [](const auto& zone) {
                           std::string name = zone.param;
                           for (char& c : name) {
                             if (c == '/') c = '_';
                           }
                           return name;
                         });

}  // namespace
