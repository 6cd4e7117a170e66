// SPDX-License-Identifier: MIT
// The ends of the 64-bit range: every conversion of every kind of zone at
// the least and the greatest instant and their neighbours, zone files with
// a transition at either end among them, and the date text of those
// instants. Run under UndefinedBehaviorSanitizer, an overflow anywhere on
// the way fails these.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/instants.h"
#include "tests/support/tzif_builder.h"
#include "timelib/civil.h"
#include "timelib/describe.h"
#include "timelib/zone.h"

namespace {

using std::chrono::local_seconds;
using std::chrono::seconds;
using std::chrono::sys_seconds;

constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t greatest = std::numeric_limits<std::int64_t>::max();

using varnel_test::at;
using varnel_test::count;
using varnel_test::reading_at;

// The instants at and next to both ends, and halfway there.
const std::int64_t extremes[] = {
    least,           least + 1,    least + 2,    least + 3600, std::int64_t{-1} << 62, std::int64_t{1} << 62,
    greatest - 3600, greatest - 2, greatest - 1, greatest};

struct zone_source {
  const char* name;
  timelib::zone zone;
};

timelib::zone from_file(const varnel_test::tzif_contents& contents) {
  const timelib::parsed_zone parsed = timelib::parse_tzif(varnel_test::tzif_file(contents));
  EXPECT_TRUE(parsed.problems.empty()) << parsed.problems.front().message;
  return parsed.value;
}

const char* const european_rule = "CET-1CEST,M3.5.0,M10.5.0/3";

// Local mean time, then standard time and summer time; the footer's rule after.
varnel_test::tzif_contents file_with_transitions(std::vector<std::int64_t> transitions,
                                                 std::vector<std::uint8_t> types) {
  return {{{3208, false, "LMT"}, {3600, false, "CET"}, {7200, true, "CEST"}},
          std::move(transitions),
          std::move(types),
          {},
          european_rule};
}

std::vector<zone_source> every_source() {
  std::vector<zone_source> sources = {
      {"tz grammar, German rule", timelib::parse_zone("CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600").value},
      {"tz grammar, built-in rule", timelib::parse_zone("").value},
      {"tz grammar, shift past a day", timelib::parse_zone("CET-1CDT,3,-1,0,7200,10,-1,0,10800,90000").value},
      {"tz grammar, no daylight time", timelib::parse_zone("JST-9").value},
      {"POSIX, European rule", timelib::parse_posix_zone(european_rule).value},
      {"POSIX, southern", timelib::parse_posix_zone("<+1030>-10:30<+11>-11,M10.1.0,M4.1.0").value},
      {"POSIX, negative daylight time", timelib::parse_posix_zone("IST-1GMT0,M10.5.0,M3.5.0/1").value},
      {"POSIX, daylight time all year", timelib::parse_posix_zone("EST5EDT,0/0,J365/25").value},
      {"POSIX, widest offsets and times",
       timelib::parse_posix_zone("<-2459>24:59:59<+2459>-24:59:59,M3.2.0/-167,M11.1.0/167").value},
      {"POSIX, universal time", timelib::parse_posix_zone("UTC0").value},
  };
  sources.push_back({"zone file", from_file(file_with_transitions({-2000000000, 1000000000}, {1, 2}))});
  sources.push_back(
      {"zone file, transition at the greatest instant", from_file(file_with_transitions({greatest}, {2}))});
  sources.push_back({"zone file, transition at the least instant", from_file(file_with_transitions({least}, {2}))});
  sources.push_back(
      {"zone file, transitions at both ends", from_file(file_with_transitions({least, 0, greatest}, {2, 1, 2}))});
  varnel_test::tzif_contents leaps = file_with_transitions({least, 0, greatest}, {1, 2, 1});
  leaps.leaps = {{78796800, 1}, {greatest - 10, 2}};
  sources.push_back({"zone file, transitions and a leap second at both ends", from_file(leaps)});
  // Leap seconds alone, as a file of universal time counted with them has.
  sources.push_back({"zone file of leap seconds alone",
                     from_file({{{0, false, "UTC"}}, {}, {}, {{78796800, 1}, {94694401, 2}}, "UTC0"})});
  varnel_test::tzif_contents no_footer = file_with_transitions({least, greatest}, {2, 1});
  no_footer.footer.clear();
  sources.push_back({"zone file without footer, transitions at both ends", from_file(no_footer)});
  return sources;
}

bool saturated(std::int64_t reading) {
  return reading == least || reading == greatest;
}

TEST(ZoneExtremes, EveryConversionOfEveryZoneHoldsTogetherAtBothEnds) {
  for (const zone_source& source : every_source()) {
    SCOPED_TRACE(source.name);
    const timelib::zone& zone = source.zone;
    for (const std::int64_t t : extremes) {
      SCOPED_TRACE(t);
      const timelib::local_time_info local = zone.to_local(at(t));
      const std::int64_t reading = count(local.time);
      EXPECT_LE(local.offset.count(), 2 * 86400);
      EXPECT_GE(local.offset.count(), -2 * 86400);
      // The reading is the instant plus the offset, stopped at the ends.
      if (!saturated(reading)) {
        EXPECT_EQ(reading - local.offset.count(), t);
      }
      const timelib::local_lookup found = zone.lookup(local.time);
      EXPECT_LE(count(found.earlier), count(found.later));
      if (!saturated(reading)) {
        EXPECT_TRUE(count(found.earlier) == t || count(found.later) == t);
      }

      const timelib::local_lookup as_reading = zone.lookup(reading_at(t));
      EXPECT_LE(count(as_reading.earlier), count(as_reading.later));
      EXPECT_EQ(zone.to_sys(reading_at(t), timelib::choose::earliest), as_reading.earlier);
      EXPECT_EQ(zone.to_sys(reading_at(t), timelib::choose::latest), as_reading.later);

      const timelib::local_period period = zone.period_of(at(t));
      EXPECT_EQ(period.local, local);
      const std::optional<timelib::transition> before = zone.previous_transition(at(t));
      const std::optional<timelib::transition> after = zone.next_transition(at(t));
      EXPECT_EQ(count(period.begin), before ? count(before->at) : least);
      EXPECT_EQ(count(period.end), after ? count(after->at) : greatest);
      EXPECT_EQ(zone.next_period(period), zone.period_of(period.end));

      if (const std::optional<timelib::transition> next = zone.next_transition(at(t))) {
        EXPECT_GT(count(next->at), t);
        EXPECT_EQ(next->before, zone.to_local(next->at - seconds{1}));
        EXPECT_EQ(next->after, zone.to_local(next->at));
      }
      if (const std::optional<timelib::transition> previous = zone.previous_transition(at(t))) {
        EXPECT_LE(count(previous->at), t);
        ASSERT_GT(count(previous->at), least) << "no second lies before the least instant to change from";
        EXPECT_EQ(previous->before, zone.to_local(previous->at - seconds{1}));
        EXPECT_EQ(previous->after, zone.to_local(previous->at));
      }
      EXPECT_FALSE(timelib::date_time_text(reading).empty());
    }
  }
}

// The file's transition at an end of the range: the period after it holds
// from it on, and nothing is seen to change at the least instant.
TEST(ZoneExtremes, AFileTransitionAtAnEndOfTheRange) {
  const timelib::zone at_greatest = from_file(file_with_transitions({greatest}, {2}));
  EXPECT_EQ(at_greatest.to_local(at(greatest - 1)).name, timelib::abbreviation("LMT"));
  EXPECT_EQ(at_greatest.to_local(at(greatest)).name, timelib::abbreviation("CEST"));
  const std::optional<timelib::transition> last = at_greatest.next_transition(at(0));
  ASSERT_TRUE(last);
  EXPECT_EQ(count(last->at), greatest);
  EXPECT_FALSE(at_greatest.next_transition(at(greatest)));
  EXPECT_EQ(at_greatest.previous_transition(at(greatest)), last);
  // The stretch before ends at the greatest instant, as one that holds it
  // would: the greatest instant alone says which it is.
  EXPECT_EQ(count(at_greatest.period_of(at(0)).end), greatest);
  EXPECT_EQ(count(at_greatest.period_of(at(greatest)).begin), greatest);
  EXPECT_EQ(count(at_greatest.period_of(at(greatest)).end), greatest);

  // The file's period holds at the least instant alone, the footer's rule
  // from the next: the first change seen is there.
  const timelib::zone at_least = from_file(file_with_transitions({least}, {2}));
  EXPECT_EQ(at_least.to_local(at(least)).name, timelib::abbreviation("CEST"));
  EXPECT_FALSE(at_least.previous_transition(at(least)));
  const std::optional<timelib::transition> first = at_least.previous_transition(at(std::int64_t{-1} << 62));
  ASSERT_TRUE(first);
  EXPECT_EQ(count(first->at), least + 1);
  EXPECT_EQ(first->before.name, timelib::abbreviation("CEST"));
  EXPECT_EQ(at_least.next_transition(at(least)), first);
  EXPECT_EQ(at_least.period_of(at(least)).begin, at(least));
  EXPECT_EQ(at_least.period_of(at(least)).end, at(least + 1));
}

// The date text of the ends of the range, and of either side of 1970.
TEST(DateText, ReachesBothEndsOfTheRange) {
  struct row {
    std::int64_t seconds;
    const char* text;
  };
  const row rows[] = {
      {least, "-292277022657-01-27 08:29:52"},
      {least + 1, "-292277022657-01-27 08:29:53"},
      {greatest, "292277026596-12-04 15:30:07"},
      {greatest - 1, "292277026596-12-04 15:30:06"},
      {-1, "1969-12-31 23:59:59"},
      {0, "1970-01-01 00:00:00"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(timelib::date_time_text(r.seconds), r.text);
    EXPECT_EQ(timelib::date_text(r.seconds), std::string(r.text).substr(0, std::string(r.text).find(' ')));
  }
}

// The pair of the one calendar, seconds to date and time of day and back,
// against std::chrono's calendar over its years, and exact at both ends.
TEST(CivilSeconds, SplitAndJoinAgreeWithStdChronoAndReachBothEnds) {
  namespace civil = timelib::civil;
  using namespace std::chrono;
  for (std::int64_t t = -(std::int64_t{1} << 39); t < (std::int64_t{1} << 39); t += 98765431) {
    const civil::civil_second split = civil::split_seconds(t);
    const sys_days day = floor<days>(sys_seconds{seconds{t}});
    const year_month_day date{day};
    const hh_mm_ss<seconds> time{sys_seconds{seconds{t}} - day};
    ASSERT_EQ(split.date.year, static_cast<int>(date.year())) << t;
    ASSERT_EQ(split.date.month, static_cast<int>(static_cast<unsigned>(date.month()))) << t;
    ASSERT_EQ(split.date.day, static_cast<int>(static_cast<unsigned>(date.day()))) << t;
    ASSERT_EQ(split.hour, time.hours().count()) << t;
    ASSERT_EQ(split.minute, time.minutes().count()) << t;
    ASSERT_EQ(split.second, time.seconds().count()) << t;
    ASSERT_EQ(civil::seconds_from_civil(split.date.year, split.date.month, split.date.day, split.second_of_day), t);
  }
  for (const std::int64_t t : extremes) {
    const civil::civil_second split = civil::split_seconds(t);
    EXPECT_EQ(civil::seconds_from_civil(split.date.year, split.date.month, split.date.day, split.second_of_day), t);
  }
}

}  // namespace
