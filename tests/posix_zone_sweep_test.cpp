// SPDX-License-Identifier: MIT
// POSIX TZ strings read by parse_posix_zone() against the C library's own
// reading of the same string: every closing TZ string of the machine's zone
// files, and the shapes that are easy to get wrong (quoted names, negative
// daylight time, change times before midnight and past a day, the three
// forms of a date, the rule a string without one takes, daylight time all
// year). From 1970 to 2400, the offset, the daylight flag and the name one
// second before, at and after every transition, at points between each two,
// and at random instants; the walks forward and back find the same
// transitions.
//
// The C library is pointed at an empty zone directory, so that it reads a
// string such as "EST5EDT" as POSIX text and not as the zone file of that
// name, and gives a string without a rule its own default rule,
// M3.2.0,M11.1.0, instead of one from the file "posixrules".

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/c_library_zone.h"
#include "tests/support/files.h"
#include "tests/support/host_tz.h"
#include "tests/support/instants.h"
#include "tests/support/zone_directory.h"
#include "timelib/zone.h"

namespace {

using std::chrono::seconds;
using std::chrono::sys_seconds;
using varnel_test::agrees_with_c_library;

constexpr std::int64_t year_start(int year) {
  return std::chrono::sys_days{std::chrono::year{year} / 1 / 1}.time_since_epoch().count() * 86400;
}

constexpr std::int64_t sweep_from = year_start(1970);
constexpr std::int64_t sweep_to = year_start(2400);
constexpr int random_instants = 20000;

using varnel_test::at;
using varnel_test::count;

// TZDIR set to an empty directory for as long as it lives.
class scoped_empty_zone_directory {
 public:
  scoped_empty_zone_directory() {
    if (const char* previous = getenv("TZDIR")) previous_ = previous;
    char pattern[] = "/tmp/varnel-no-zones-XXXXXX";
    directory_ = mkdtemp(pattern) != nullptr ? pattern : "/nonexistent";
    setenv("TZDIR", directory_.c_str(), 1);
  }
  ~scoped_empty_zone_directory() {
    if (previous_) {
      setenv("TZDIR", previous_->c_str(), 1);
    } else {
      unsetenv("TZDIR");
    }
    std::error_code ignored;
    std::filesystem::remove(directory_, ignored);
  }
  scoped_empty_zone_directory(const scoped_empty_zone_directory&) = delete;
  scoped_empty_zone_directory& operator=(const scoped_empty_zone_directory&) = delete;

 private:
  std::optional<std::string> previous_;
  std::string directory_;
};

// The closing TZ string of every zone file, each once.
std::vector<std::string> every_footer() {
  std::set<std::string> footers;
  for (const std::string& name : varnel_test::zone_names(false)) {
    const std::string bytes = varnel_test::read_file(std::string(varnel_test::zone_directory) + "/" + name);
    if (bytes.size() < 2 || bytes.back() != '\n') continue;
    const std::size_t begin = bytes.rfind('\n', bytes.size() - 2);
    if (begin == std::string::npos || begin + 2 == bytes.size()) continue;  // empty: nothing to read
    footers.insert(bytes.substr(begin + 1, bytes.size() - begin - 2));
  }
  return {footers.begin(), footers.end()};
}

std::uint64_t seed_of(const std::string& text) {
  std::uint64_t hash = 14695981039346656037u;  // FNV-1a, so a failure repeats on any machine
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  return hash;
}

struct sweep_counts {
  std::size_t strings = 0;
  std::size_t transitions = 0;
  std::size_t instants = 0;
};

// The whole sweep of one string; a string with daylight time has at least
// `fewest_transitions` in the years swept.
void sweep_string(const std::string& text, std::size_t fewest_transitions, sweep_counts& counts) {
  SCOPED_TRACE(text);
  const timelib::parsed_zone parsed = timelib::parse_posix_zone(text);
  ASSERT_TRUE(parsed.problems.empty()) << parsed.problems.front().message;
  ASSERT_EQ(parsed.value.kind(), timelib::zone_kind::posix);
  const timelib::zone& zone = parsed.value;
  const scoped_empty_zone_directory no_zone_files;
  const varnel_test::scoped_host_tz tz(text.c_str());

  std::vector<timelib::transition> forward;
  for (auto next = zone.next_transition(at(sweep_from)); next && count(next->at) < sweep_to;
       next = zone.next_transition(next->at)) {
    forward.push_back(*next);
  }
  std::vector<timelib::transition> backward;
  for (auto previous = zone.previous_transition(at(sweep_to - 1)); previous && count(previous->at) > sweep_from;
       previous = zone.previous_transition(previous->at - seconds{1})) {
    backward.push_back(*previous);
  }
  std::reverse(backward.begin(), backward.end());
  ASSERT_TRUE(forward == backward) << forward.size() << " transitions walking forward, " << backward.size()
                                   << " walking back";
  if (zone.has_daylight_time()) {
    EXPECT_GE(forward.size(), fewest_transitions);
  }

  std::int64_t previous = sweep_from;
  std::size_t instants = 0;
  for (const timelib::transition& change : forward) {
    const std::int64_t t = count(change.at);
    for (const std::int64_t instant : {t - 1, t, t + 1}) ASSERT_TRUE(agrees_with_c_library(zone, instant));
    // Between two transitions nothing changes: a quarter, half and three
    // quarters of the way, so a pair of changes the walk missed shows.
    for (const std::int64_t part : {1, 2, 3}) {
      ASSERT_TRUE(agrees_with_c_library(zone, previous + (t - previous) / 4 * part));
    }
    previous = t;
    instants += 6;
  }
  std::mt19937_64 random(seed_of(text));
  std::uniform_int_distribution<std::int64_t> any_instant(sweep_from, sweep_to);
  for (int i = 0; i < random_instants; ++i) ASSERT_TRUE(agrees_with_c_library(zone, any_instant(random)));

  ++counts.strings;
  counts.transitions += forward.size();
  counts.instants += instants + random_instants;
}

// Two changes a year for 430 years, a few perhaps merged where a rule's
// dates meet.
constexpr std::size_t yearly_changes = 2 * 430 - 4;

TEST(PosixFooters, EveryClosingStringOfTheZoneFilesAgreesWithTheCLibrary) {
  const std::vector<std::string> footers = every_footer();
  ASSERT_GT(footers.size(), 50u);
  sweep_counts counts;
  for (const std::string& footer : footers) sweep_string(footer, yearly_changes, counts);
  std::printf("%zu closing strings, %zu transitions from 1970 to 2400, %zu instants\n", counts.strings,
              counts.transitions, counts.instants);
}

struct hard_case {
  const char* label;
  const char* text;
};
void PrintTo(const hard_case& c, std::ostream* out) {
  *out << c.text;
}

const hard_case hard_cases[] = {
    {"quoted_names_half_hour", "<+0330>-3:30"},
    {"quoted_names_without_daylight_time", "<-03>3"},
    {"quoted_names_with_rule", "<-03>3<-02>,M3.2.0,M11.1.0"},
    {"negative_daylight_time", "IST-1GMT0,M10.5.0,M3.5.0/1"},
    {"change_an_hour_before_midnight", "<-02>2<-01>,M3.5.0/-1,M10.5.0/0"},
    {"change_past_a_day", "EET-2EEST,M3.4.4/26,M10.5.5/1"},
    {"changes_days_away", "AAA3BBB,M3.2.0/167,M11.1.0/-167"},
    {"julian_day_60", "<-03>3<-02>,J60,J300"},
    {"zero_based_day_59", "<-03>3<-02>,59,300/3"},
    {"zero_based_day_365", "<+05>-5<+06>,100,365/1"},
    {"julian_first_and_last", "AAA4BBB,J1/12,J365/12"},
    {"offsets_to_the_second", "<-005328>0:53:28<+000632>-0:06:32,M3.5.0/1:30:15,M10.5.0/2:45:59"},
    {"daylight_offset_given", "NZST-12NZDT-13:45,M9.5.0,M4.1.0/3"},
    {"two_hours_of_daylight_time", "<+00>0<+02>-2,M3.5.0/1,M10.5.0/3"},
    {"no_rule_takes_the_us_rule", "EST5EDT"},
    {"no_rule_east", "<+01>-1<+02>"},
    {"weekday_6_last_week", "<-04>4<-03>,M9.1.6/24,M4.1.6/24"},
    {"widest_offsets_east", "<+2459>-24:59:59"},
    {"widest_offsets_west", "<-2459>24:59:59"},
};

class PosixHardCases : public ::testing::TestWithParam<hard_case> {};

TEST_P(PosixHardCases, AgreeWithTheCLibrary) {
  sweep_counts counts;
  sweep_string(GetParam().text, yearly_changes, counts);
}

INSTANTIATE_TEST_SUITE_P(Strings, PosixHardCases, ::testing::ValuesIn(hard_cases),
                         [](const ::testing::TestParamInfo<hard_case>& c) { return std::string(c.param.label); });

// Daylight time all year, as zic writes it: from 00:00 on 1 January to 25:00
// on 31 December, which on the daylight-time clock is 00:00 of the next 1
// January in standard time. The library, as the IANA tz code and POSIX.1-2024
// read the rule, keeps daylight time all along. The C library decides a
// rule by the universal-time year of the instant, so where an instant's
// universal-time year is not the year of its local standard time (the first
// hours of each year west of Greenwich, the last hours east of it) it finds
// the year's daylight time not yet begun, or over, and shows standard time.
// It must differ there, and only there.
class PosixDaylightAllYear : public ::testing::TestWithParam<const char*> {};

TEST_P(PosixDaylightAllYear, TheCLibraryDiffersOnlyWhereTheUniversalYearIsNotTheLocalOne) {
  const timelib::parsed_zone parsed = timelib::parse_posix_zone(GetParam());
  ASSERT_TRUE(parsed.problems.empty());
  const timelib::zone& zone = parsed.value;
  EXPECT_FALSE(zone.next_transition(at(sweep_from)));
  EXPECT_FALSE(zone.previous_transition(at(sweep_to)));
  const std::int64_t standard = zone.standard_offset().count();
  const std::int64_t daylight = zone.posix()->daylight_offset;
  const scoped_empty_zone_directory no_zone_files;
  const varnel_test::scoped_host_tz tz(GetParam());

  const auto year_of = [](std::int64_t t) {
    return static_cast<int>(std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(at(t))}.year());
  };
  const auto check = [&](std::int64_t instant) -> ::testing::AssertionResult {
    const timelib::local_time_info ours = zone.to_local(at(instant));
    if (ours.offset.count() != daylight || !timelib::is_daylight(ours.state) ||
        ours.name.view() != zone.daylight_name()) {
      return ::testing::AssertionFailure() << "the library leaves daylight time at " << instant;
    }
    if (year_of(instant) == year_of(instant + standard)) return agrees_with_c_library(zone, instant);
    const std::optional<varnel_test::c_library_time> theirs = varnel_test::c_library_at(instant);
    if (theirs && theirs->offset == standard && !theirs->daylight && theirs->name == zone.standard_name()) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the C library shows daylight time at " << instant
                                         << ", where its year of universal time has not begun it";
  };

  // The edges of each year's stretch, and random instants.
  for (int year = 1970; year < 2400; ++year) {
    const std::int64_t start = year_start(year);
    const std::int64_t edge = start - standard;  // where the local standard-time year turns
    for (const std::int64_t instant : {start - 1, start, start + 1, edge - 1, edge, edge + 1}) {
      if (instant < sweep_from) continue;
      ASSERT_TRUE(check(instant));
    }
  }
  std::mt19937_64 random(seed_of(GetParam()));
  std::uniform_int_distribution<std::int64_t> any_instant(sweep_from, sweep_to);
  for (int i = 0; i < random_instants; ++i) ASSERT_TRUE(check(any_instant(random)));
}

INSTANTIATE_TEST_SUITE_P(Strings, PosixDaylightAllYear,
                         ::testing::Values("EST5EDT,0/0,J365/25", "<+03>-3<+04>,0/0,J365/25"));

// ---- daylight time that runs into the next year ------------------------------------------
//
// A rule with change times far from midnight, or with day 365, can give a
// year daylight time that ends after the next year's has begun. Daylight
// time then holds throughout: it holds wherever any year's stretch holds.
// A year's stretch runs from its start to its own end when that comes
// later, and otherwise (daylight time over the turn of the year, or a start
// at its end) to the next year's end.
//
// The rule is worked out here again by std::chrono's calendar alone. The C
// library reads each universal-time year by itself (its start and end, and
// daylight time between them, or outside them when the end comes first),
// which shows whether the changes are found where it finds them; the zone
// must agree with it at every instant where that reading is the union's.

// The day of `year` a POSIX date names, by std::chrono's calendar. Day 365
// of a year of 365 days is the next 1 January.
std::chrono::sys_days chrono_posix_day(const timelib::posix_date& date, int year) {
  using namespace std::chrono;
  const std::chrono::year y{year};
  const sys_days first{y / January / 1};
  switch (date.form) {
    case timelib::posix_day_form::julian:
      return first + days{date.day - 1 + (y.is_leap() && date.day >= 60 ? 1 : 0)};
    case timelib::posix_day_form::zero_based:
      return first + days{date.day};
    case timelib::posix_day_form::month_week_day:
      break;
  }
  const year_month month{y, std::chrono::month{static_cast<unsigned>(date.month)}};
  const weekday day{static_cast<unsigned>(date.day)};
  return date.week == 5 ? sys_days{month / day[last]} : sys_days{month / day[static_cast<unsigned>(date.week)]};
}

struct rule_model {
  timelib::posix_rules rules;

  // The changes of a year in universal time, each at its time on the clock
  // in force before it.
  std::int64_t start_of(int year) const {
    return std::chrono::sys_seconds{chrono_posix_day(rules.start, year)}.time_since_epoch().count() + rules.start.time -
           rules.standard_offset;
  }
  std::int64_t end_of(int year) const {
    return std::chrono::sys_seconds{chrono_posix_day(rules.end, year)}.time_since_epoch().count() + rules.end.time -
           rules.daylight_offset;
  }
  static int year_of(std::int64_t t) {
    return static_cast<int>(std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(at(t))}.year());
  }
  // The union of the years' stretches. A year's changes lie within ten days
  // of it, so its stretch reaches at most into the year after next.
  bool daylight(std::int64_t t) const {
    const int year = year_of(t);
    for (int y = year - 2; y <= year + 1; ++y) {
      const std::int64_t start = start_of(y);
      const std::int64_t end = start < end_of(y) ? end_of(y) : end_of(y + 1);
      if (start <= t && t < end) return true;
    }
    return false;
  }
  // The C library's reading: the instant's universal-time year alone.
  bool daylight_by_its_year(std::int64_t t) const {
    const std::int64_t start = start_of(year_of(t));
    const std::int64_t end = end_of(year_of(t));
    return start <= end ? start <= t && t < end : t < end || t >= start;
  }
  std::int64_t offset(std::int64_t t) const { return daylight(t) ? rules.daylight_offset : rules.standard_offset; }
  // Where daylight time goes on or off, from the start of `first` to that of `last`.
  std::vector<std::int64_t> flips(int first, int last) const {
    std::set<std::int64_t> points;
    for (int y = first - 1; y <= last + 1; ++y) points.insert({start_of(y), end_of(y)});
    std::vector<std::int64_t> found;
    for (const std::int64_t p : points) {
      if (p > year_start(first) && p < year_start(last) && daylight(p) != daylight(p - 1)) found.push_back(p);
    }
    return found;
  }
};

struct overlap_case {
  const char* label;
  const char* text;
  // Instants in universal time and whether daylight time holds there.
  std::vector<std::pair<std::int64_t, bool>> pinned;
};
void PrintTo(const overlap_case& c, std::ostream* out) {
  *out << c.text;
}

constexpr std::int64_t july_2024 = year_start(2024) + 182 * 86400;  // 2024-07-01 00:00 UTC

const overlap_case overlap_cases[] = {
    // Each year's stretch runs from a week before it to a week after it.
    {"a_week_either_side", "XXX3EDT4,J1/-167:59:59,J365/167:59:59", {{july_2024, true}, {year_start(2025), true}}},
    // From 23:00 on 31 December to 7 January of the year after.
    {"negative_start_time_end_a_week_late",
     "EST5EDT,J1/-1,J365/167:00:00",
     {{july_2024, true}, {year_start(2025), true}, {year_start(2025) + 4 * 3600, true}}},
    // Daylight time an hour behind standard time, from 00:00 on 1 January
    // (03:00 UTC) to 02:00 daylight time on day 365 (06:00 UTC): 31 December
    // in a leap year, which leaves 21 hours of standard time, and the next 1
    // January otherwise, which overlaps that year's start.
    {"zero_based_day_365_negative_shift",
     "XXX3EDT4,0/0,365",
     {{july_2024, true},
      {year_start(2025) - 18 * 3600 - 1, true},
      {year_start(2025) - 18 * 3600, false},
      {year_start(2025) + 3 * 3600 - 1, false},
      {year_start(2025) + 3 * 3600, true},
      {year_start(2026) + 3 * 3600 - 1, true},
      {year_start(2026) + 6 * 3600, true}}},
    // Ends as the next year starts, except after 31 December of a leap year.
    {"periods_touch_in_common_years",
     "AAA3BBB,0/0,365/1",
     {{year_start(2026) + 3 * 3600 - 1, true},
      {year_start(2026) + 3 * 3600, true},
      {year_start(2025) - 21 * 3600 - 1, true},
      {year_start(2025) - 21 * 3600, false}}},
    // In the south, the end falls on 30 December of the year before its own.
    {"south_end_in_the_year_before",
     "AAA-10BBB,J2/0,J1/-47",
     {{year_start(2025) - 58 * 3600 - 1, true},
      {year_start(2025) - 58 * 3600, false},
      {year_start(2025) + 14 * 3600 - 1, false},
      {year_start(2025) + 14 * 3600, true}}},
    // The end precedes the start in leap years only: a day of daylight time
    // in a common year, and from a leap year's 1 March to the next one's.
    {"order_of_changes_differs_by_leap_year",
     "AAA3BBB,J60/0,60/0",
     {{year_start(2024) + 3600, false},
      {year_start(2024) + 60 * 86400 + 3 * 3600, true},
      {year_start(2025) + 3600, true},
      {year_start(2025) + 60 * 86400 + 2 * 3600 - 1, true},
      {year_start(2025) + 60 * 86400 + 2 * 3600, false}}},
};

class PosixYearsOverlap : public ::testing::TestWithParam<overlap_case> {};

TEST_P(PosixYearsOverlap, DaylightTimeIsTheUnionOfTheYearsAsTheCLibraryFindsThem) {
  const timelib::parsed_zone parsed = timelib::parse_posix_zone(GetParam().text);
  ASSERT_TRUE(parsed.problems.empty());
  const timelib::zone& zone = parsed.value;
  const rule_model model{*zone.posix()};
  const std::int64_t shift = model.rules.daylight_offset - model.rules.standard_offset;
  const scoped_empty_zone_directory no_zone_files;
  const varnel_test::scoped_host_tz tz(GetParam().text);

  for (const auto& [instant, daylight] : GetParam().pinned) {
    SCOPED_TRACE(instant);
    EXPECT_EQ(model.daylight(instant), daylight);
    EXPECT_EQ(timelib::is_daylight(zone.to_local(at(instant)).state), daylight);
  }

  // The transitions, walked either way, are where the union goes on or off.
  const std::vector<std::int64_t> flips = model.flips(1960, 2400);
  std::vector<std::int64_t> forward;
  for (auto next = zone.next_transition(at(year_start(1960))); next && count(next->at) < sweep_to;
       next = zone.next_transition(next->at)) {
    forward.push_back(count(next->at));
  }
  std::vector<std::int64_t> backward;
  for (auto previous = zone.previous_transition(at(sweep_to - 1)); previous && count(previous->at) > year_start(1960);
       previous = zone.previous_transition(previous->at - seconds{1})) {
    backward.insert(backward.begin(), count(previous->at));
  }
  ASSERT_EQ(forward, flips);
  ASSERT_EQ(backward, flips);

  std::size_t c_library_compared = 0;
  const auto check = [&](std::int64_t t) -> ::testing::AssertionResult {
    const timelib::local_time_info ours = zone.to_local(at(t));
    const bool daylight = model.daylight(t);
    // The start window: the first `shift` seconds since daylight time went on.
    const auto on = std::upper_bound(flips.begin(), flips.end(), t);
    const bool window = daylight && shift > 0 && on != flips.begin() && t - *(on - 1) < shift;
    const timelib::daylight_state state = !daylight ? timelib::daylight_state::standard
                                          : window  ? timelib::daylight_state::start_window
                                                    : timelib::daylight_state::in_force;
    if (ours.state != state || ours.offset.count() != model.offset(t) ||
        ours.name.view() != (daylight ? model.rules.daylight_name : model.rules.standard_name).view()) {
      return ::testing::AssertionFailure()
             << "at " << t << " the zone gives state " << static_cast<int>(ours.state) << " offset "
             << ours.offset.count() << ", the rule state " << static_cast<int>(state) << " offset " << model.offset(t);
    }
    const std::optional<varnel_test::c_library_time> theirs = varnel_test::c_library_at(t);
    if (!theirs || theirs->daylight != model.daylight_by_its_year(t)) {
      return ::testing::AssertionFailure() << "at " << t << " the C library does not read the year's changes alike";
    }
    if (model.daylight_by_its_year(t) != daylight) return ::testing::AssertionSuccess();
    ++c_library_compared;
    return agrees_with_c_library(zone, t);
  };
  // The instants a local reading could come from, and the kind the rule gives it.
  const auto check_lookup = [&](std::int64_t reading) -> ::testing::AssertionResult {
    std::set<std::int64_t> shown_by;
    for (const std::int64_t offset : {model.rules.standard_offset, model.rules.daylight_offset}) {
      if (model.offset(reading - offset) == offset) shown_by.insert(reading - offset);
    }
    const std::int64_t as_standard = reading - model.rules.standard_offset;
    const std::int64_t as_daylight = reading - model.rules.daylight_offset;
    const timelib::local_lookup found = zone.lookup(std::chrono::local_seconds{seconds{reading}});
    const timelib::local_kind kind = shown_by.empty()       ? timelib::local_kind::skipped
                                     : shown_by.size() == 1 ? timelib::local_kind::unique
                                                            : timelib::local_kind::repeated;
    const std::int64_t earlier = shown_by.empty() ? std::min(as_standard, as_daylight) : *shown_by.begin();
    const std::int64_t later = shown_by.empty() ? std::max(as_standard, as_daylight) : *shown_by.rbegin();
    if (found.kind == kind && count(found.earlier) == earlier && count(found.later) == later) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "lookup of " << reading << " gives kind " << static_cast<int>(found.kind)
                                         << " " << count(found.earlier) << " " << count(found.later)
                                         << ", the rule kind " << static_cast<int>(kind) << " " << earlier << " "
                                         << later;
  };

  // Around every change of every year, whether or not it turns daylight
  // time on or off, and the readings about it; between, and at random.
  for (int year = 1970; year < 2400; ++year) {
    for (const std::int64_t change : {model.start_of(year), model.end_of(year)}) {
      if (change - shift < sweep_from) continue;
      for (const std::int64_t t : {change - 1, change, change + 1, change + shift - 1, change + shift}) {
        ASSERT_TRUE(check(t));
      }
      for (const std::int64_t offset : {model.rules.standard_offset, model.rules.daylight_offset}) {
        for (const std::int64_t d : {-1, 0, 1}) {
          ASSERT_TRUE(check_lookup(change + offset + d));
          ASSERT_TRUE(check_lookup(change + offset + d + shift));
          ASSERT_TRUE(check_lookup(change + offset + d - shift));
        }
      }
    }
    ASSERT_TRUE(check(year_start(year) + 182 * 86400));
  }
  std::mt19937_64 random(seed_of(GetParam().text));
  std::uniform_int_distribution<std::int64_t> any_instant(sweep_from, sweep_to);
  for (int i = 0; i < random_instants; ++i) {
    const std::int64_t t = any_instant(random);
    ASSERT_TRUE(check(t));
    ASSERT_TRUE(check_lookup(t));
  }
  EXPECT_GT(c_library_compared, std::size_t{random_instants / 2});
}

INSTANTIATE_TEST_SUITE_P(Strings, PosixYearsOverlap, ::testing::ValuesIn(overlap_cases),
                         [](const ::testing::TestParamInfo<overlap_case>& c) { return std::string(c.param.label); });

// The widest standard offsets with a rule, where the instant plus the
// offset lies more than a day past it: around 1600 and 2400, where the
// quick reading of the years between hands over to the general one, at
// every seventh second of three days either side, and the lookup of each
// reading finds its instant.
TEST(PosixWidestOffsets, AgreeWithTheCLibraryAroundTheYears1600And2400) {
  for (const char* text : {"<+2459>-24:59:59<+2559>,M3.2.0,M11.1.0", "<-2459>24:59:59<-2359>,M3.2.0,M11.1.0"}) {
    SCOPED_TRACE(text);
    const timelib::parsed_zone parsed = timelib::parse_posix_zone(text);
    ASSERT_TRUE(parsed.problems.empty()) << parsed.problems.front().message;
    const timelib::zone& zone = parsed.value;
    const scoped_empty_zone_directory no_zone_files;
    const varnel_test::scoped_host_tz tz(text);
    for (const int year : {1600, 2400}) {
      for (std::int64_t t = year_start(year) - 3 * 86400; t <= year_start(year) + 3 * 86400; t += 7) {
        ASSERT_TRUE(agrees_with_c_library(zone, t)) << t;
        const timelib::local_lookup found = zone.lookup(zone.to_local(at(t)).time);
        ASSERT_TRUE(count(found.earlier) == t || count(found.later) == t) << t;
      }
    }
  }
}

}  // namespace
