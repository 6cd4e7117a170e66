// SPDX-License-Identifier: MIT
// The stretch an instant lies in (zone::period_of): its bounds against the
// walks from change to change either way, the local time held still inside
// it and changed at its ends, and, where the C library reads the same zone,
// against localtime_r at both ends.

#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/host_tz.h"
#include "tests/support/instants.h"
#include "timelib/zone.h"
#include "timelib/zone_database.h"

namespace {

using std::chrono::seconds;
using std::chrono::sys_seconds;
using varnel_test::at;
using varnel_test::count;
using varnel_test::utc_instant;

constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t greatest = std::numeric_limits<std::int64_t>::max();

struct zone_case {
  const char* label;
  timelib::zone zone;
  const char* libc_tz;  // the same zone for the C library's TZ; null where it reads it otherwise
};

timelib::zone from_file(const char* name) {
  const timelib::loaded_zone loaded = timelib::load_zone(name, "/usr/share/zoneinfo");
  return loaded.value.value_or(timelib::zone{});
}

std::vector<zone_case> cases() {
  return {
      {"Europe/Berlin", from_file("Europe/Berlin"), ":/usr/share/zoneinfo/Europe/Berlin"},
      {"America/New_York", from_file("America/New_York"), ":/usr/share/zoneinfo/America/New_York"},
      {"Asia/Kolkata", from_file("Asia/Kolkata"), ":/usr/share/zoneinfo/Asia/Kolkata"},
      {"Africa/Casablanca", from_file("Africa/Casablanca"), ":/usr/share/zoneinfo/Africa/Casablanca"},
      // The C library counts a leap second into the seconds field, not the offset.
      {"right/Europe/Berlin", from_file("right/Europe/Berlin"), nullptr},
      {"POSIX string, southern", timelib::parse_posix_zone("AEST-10AEDT,M10.1.0,M4.1.0/3").value,
       "AEST-10AEDT,M10.1.0,M4.1.0/3"},
      {"this grammar, German rule", timelib::parse_zone("CET-1CES,3,-1,0,7200,10,-1,0,10800,3600").value,
       "CET-1CES,M3.5.0,M10.5.0/3"},
  };
}

// What a stretch holds still: the offset, the daylight flag and the name.
bool holds_alike(const timelib::local_time_info& a, const timelib::local_time_info& b) {
  return a.offset == b.offset && timelib::is_daylight(a.state) == timelib::is_daylight(b.state) && a.name == b.name;
}

// Within 2^61 s of 1970 the rules' changes are searched, and every change
// lies on a bound; past that a stretch runs to the end of the range.
constexpr std::int64_t searched = std::int64_t{1} << 60;

::testing::AssertionResult bounds_hold(const timelib::zone& zone, std::int64_t t) {
  const timelib::local_period period = zone.period_of(at(t));
  const std::optional<timelib::transition> previous = zone.previous_transition(at(t));
  const std::optional<timelib::transition> next = zone.next_transition(at(t));
  const std::int64_t begin = count(period.begin);
  const std::int64_t end = count(period.end);
  auto failure = [&]() { return ::testing::AssertionFailure() << "at " << t << ": [" << begin << ", " << end << ")"; };
  if (period.local != zone.to_local(at(t))) return failure() << " not to_local's reading";
  if (begin != (previous ? count(previous->at) : least)) return failure() << " not the previous transition";
  if (end != (next ? count(next->at) : greatest)) return failure() << " not the next transition";
  if (begin > t || (end <= t && end != greatest)) return failure() << " doesn't hold the instant";
  if (t <= -searched || t >= searched) return ::testing::AssertionSuccess();
  if (!holds_alike(zone.to_local(period.begin), period.local) ||
      !holds_alike(zone.to_local(period.end - seconds{end == greatest ? 0 : 1}), period.local)) {
    return failure() << " changes inside";
  }
  if (begin != least && holds_alike(zone.to_local(period.begin - seconds{1}), period.local)) {
    return failure() << " nothing changes at its start";
  }
  if (end != greatest && holds_alike(zone.to_local(period.end), period.local)) {
    return failure() << " nothing changes at its end";
  }
  return ::testing::AssertionSuccess();
}

// Every 3 days and a few seconds (so the samples drift through the hours)
// from 1850 to 2150, and instants where the searches give up or saturate.
TEST(ZonePeriod, BoundsAreTheTransitionsEitherSideAndHoldTheLocalTimeStill) {
  for (const zone_case& c : cases()) {
    SCOPED_TRACE(c.label);
    for (std::int64_t t = utc_instant(1850); t < utc_instant(2150); t += 3 * 86400 + 7) {
      ASSERT_TRUE(bounds_hold(c.zone, t));
    }
    for (const std::int64_t t :
         {least, least + 1, -(std::int64_t{1} << 61), -(std::int64_t{1} << 40), std::int64_t{-1}, std::int64_t{0},
          std::int64_t{1} << 40, std::int64_t{1} << 61, greatest - 1, greatest}) {
      EXPECT_TRUE(bounds_hold(c.zone, t));
    }
  }
}

// A walk from stretch to stretch meets the same instants as the walk from
// transition to transition, and next_period() finds each next stretch as
// period_of() does.
TEST(ZonePeriod, AWalkOverStretchesMeetsEveryTransition) {
  for (const zone_case& c : cases()) {
    SCOPED_TRACE(c.label);
    std::vector<std::int64_t> by_transitions;
    for (auto change = c.zone.next_transition(at(utc_instant(1900))); change && change->at < at(utc_instant(2100));
         change = c.zone.next_transition(change->at)) {
      by_transitions.push_back(count(change->at));
    }
    std::vector<std::int64_t> by_stretches;
    for (timelib::local_period stretch = c.zone.period_of(at(utc_instant(1900)));
         stretch.end < at(utc_instant(2100));) {
      by_stretches.push_back(count(stretch.end));
      const timelib::local_period after = c.zone.period_of(stretch.end);
      EXPECT_EQ(after.begin, stretch.end) << "the next stretch starts where this one ends";
      ASSERT_EQ(c.zone.next_period(stretch), after);
      stretch = after;
    }
    EXPECT_EQ(by_stretches, by_transitions);
  }
}

struct libc_reading {
  long offset;
  bool daylight;
  std::string name;
  bool operator==(const libc_reading&) const = default;
};
void PrintTo(const libc_reading& reading, std::ostream* out) {
  *out << reading.offset << (reading.daylight ? " daylight " : " standard ") << reading.name;
}

libc_reading libc_at(std::int64_t instant) {
  const auto t = static_cast<time_t>(instant);
  struct tm fields {};
  if (localtime_r(&t, &fields) == nullptr) return {0, false, "refused"};
  return {fields.tm_gmtoff, fields.tm_isdst > 0, fields.tm_zone};
}

// The C library, reading the same file or string, sees each stretch's
// local time at both of its ends and a change just past it, from 1970 (it
// reads a string's rules from then on only) to 2037.
TEST(ZonePeriod, TheCLibrarySeesEachStretchWholeAndChangedAtItsEnd) {
  for (const zone_case& c : cases()) {
    if (c.libc_tz == nullptr) continue;
    SCOPED_TRACE(c.label);
    const varnel_test::scoped_host_tz host(c.libc_tz);
    const std::int64_t from = utc_instant(1970);
    const std::int64_t to = utc_instant(2037);
    for (timelib::local_period stretch = c.zone.period_of(at(from));; stretch = c.zone.period_of(stretch.end)) {
      const libc_reading ours{static_cast<long>(stretch.local.offset.count()),
                              timelib::is_daylight(stretch.local.state), std::string(stretch.local.name.view())};
      SCOPED_TRACE(count(stretch.begin));
      EXPECT_EQ(libc_at(std::max(count(stretch.begin), from)), ours);
      EXPECT_EQ(libc_at(std::min(count(stretch.end), to) - 1), ours);
      if (count(stretch.end) >= to) break;
      EXPECT_NE(libc_at(count(stretch.end)), ours);
    }
  }
}

}  // namespace
