// SPDX-License-Identifier: MIT
// fit_rules(): the rule a zone is in either grammar, for the years asked.
// The texts and years for zones whose history is known, and for a set of
// zones the C library's own reading of the zone file as the judge of which
// years the rule gets right: exactly those it calls exact.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/host_tz.h"
#include "tests/support/tzif_builder.h"
#include "tests/tzcheck/c_library_years.h"
#include "timelib/rule_fit.h"
#include "timelib/zone.h"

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
      // Three eras from 1970: the rule of 2007 on holds longest. A rule
      // that started as one era and ended as another would hold in none.
      {"eras never mixed",
       "America/New_York",
       1970,
       2037,
       zone_kind::tz,
       "EST5EDT,3,2,0,7200,11,1,0,7200,3600",
       {{2007, 2037}},
       {}},
      {"eras never mixed, POSIX",
       "America/New_York",
       1970,
       2037,
       zone_kind::posix,
       "EST5EDT,M3.2.0,M11.1.0",
       {{2007, 2037}},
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

// Every year its own rule: each candidate names one year, all tie, and the
// tie goes to the one that holds later, the rule of the last year. The
// start it gives in that year is the file's own (by std::chrono's
// calendar), and over a few decades the C library, reading the file itself,
// agrees with it in exactly that year.
TEST(FitRules, AZoneWithANewRuleEveryYearGetsTheRuleOfItsLastYear) {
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
      EXPECT_EQ(fit->exact, (std::vector<year_range>{{years.last, years.last}})) << fit->text;
      EXPECT_EQ(fit->exact_years, 1);
      const std::int64_t start = varnel_test::yearly_rule_start(years.last);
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
    std::set<std::int64_t> others;
    for (std::int64_t year = 1990; year < 2037; ++year) others.insert(year);
    EXPECT_EQ(varnel_test::years_c_library_differs(fit->value, 1990, 2037), others) << fit->text;
  }
  std::remove(path);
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
