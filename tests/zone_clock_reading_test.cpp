// SPDX-License-Identifier: MIT
// time_from_clock_reading(): what time() gives when the machine's clock
// shows a reading, asked of a zone value. For a zone of this library's
// grammar it is time() itself, under a clock fixed by the test seam
// (timelib::read_clock), for every rule shape the grammar has; for a POSIX
// string that says the same rule, the zone's own lookup must give the same
// instants. Readings run from 1969 to 2038, so both ends of the clock's
// years are crossed, and densely around every change of time.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>

#include "tests/support/fresh_library.h"
#include "timelib/classic/internal.h"
#include "timelib/timelib.h"
#include "timelib/zone.h"
#include "timelib/zone_clock.h"

namespace {

using std::chrono::local_seconds;
using std::chrono::seconds;
using std::chrono::sys_seconds;

constexpr std::int64_t year_start(int year) {
  return std::chrono::sys_days{std::chrono::year{year} / 1 / 1}.time_since_epoch().count() * 86400;
}

// What the fixed clock shows; read by the seam below.
timelib::clock_reading shown{};

bool fixed_clock(timelib::clock_reading& reading) {
  reading = shown;
  return true;
}

timelib::clock_reading fields_of(std::int64_t reading) {
  const auto day = std::chrono::floor<std::chrono::days>(local_seconds{seconds{reading}});
  const std::chrono::year_month_day date{day};
  const std::chrono::hh_mm_ss clock{local_seconds{seconds{reading}} - day};
  return {static_cast<int>(date.year()),
          static_cast<std::int32_t>(static_cast<unsigned>(date.month())),
          static_cast<std::int32_t>(static_cast<unsigned>(date.day())),
          static_cast<std::int32_t>(clock.hours().count()),
          static_cast<std::int32_t>(clock.minutes().count()),
          static_cast<std::int32_t>(clock.seconds().count())};
}

struct clock_case {
  const char* tz;     // this library's grammar, set as TZ for time()
  const char* posix;  // the same rule as a POSIX string; null where POSIX can't say it
};
void PrintTo(const clock_case& c, std::ostream* out) {
  *out << c.tz;
}

// The rule shapes of the grammar, as tests/zone_test.cpp holds them against
// the classic calls.
const clock_case clock_cases[] = {
    {"", "EST5EDT,M4.1.0/1,M10.5.0"},
    {"CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600", "CET-1CDT,M3.5.0,M10.5.0/3"},
    {"AES-10ADT,10,1,0,7200,3,-1,0,10800,3600", "AES-10ADT,M10.1.0,M3.5.0/3"},
    {"XYZ-2XDT,3,0,25,7200,10,0,28,10800,3600", "XYZ-2XDT,J84,J301/3"},
    {"NST3:30NDT,3,2,0,7200,11,1,0,7200,1800", "NST3:30NDT3,M3.2.0,M11.1.0"},
    {"JST-9", "JST-9"},
    {"ABC5DEF,4,2,3,3600,10,-2,5,7200,3600", "ABC5DEF,M4.2.0/73,M10.5.0/-46"},
    {"ABC5DEF,12,-1,6,3600,1,1,0,7200,3600", nullptr},
    {"ABC-3DEF,3,-1,0,7200,10,-1,0,10800,-3600", nullptr},
    {"ABC0DEF,6,1,0,-90000,6,2,0,200000,3600", nullptr},
    {"ABC0DEF,6,1,0,3600,6,1,0,80000,3600", nullptr},
    {"ABC0DEF,6,1,0,3600,6,1,0,80000,90000", nullptr},
    {"ABC25DEF,4,1,0,3600,10,-1,0,7200,3600", nullptr},
};

class TimeFromClockReading : public varnel_test::fresh_library, public ::testing::WithParamInterface<clock_case> {
 protected:
  void SetUp() override {
    fresh_library::SetUp();
    set_tz(GetParam().tz);
    timelib::tzset();
    timelib::read_clock = fixed_clock;
    zone_ = timelib::parse_zone(GetParam().tz).value;
    if (GetParam().posix != nullptr) {
      const timelib::parsed_zone posix = timelib::parse_posix_zone(GetParam().posix);
      ASSERT_TRUE(posix.problems.empty());
      posix_ = posix.value;
    }
  }

  // time() with the clock showing `reading`, against the zone's answer and
  // the POSIX zone's; none is -1, as time() says it (the answers are never
  // before 1970).
  ::testing::AssertionResult agrees_at(std::int64_t reading) {
    shown = fields_of(reading);
    const std::int64_t classic = timelib::time(nullptr);
    const std::int64_t ours = as_time(timelib::time_from_clock_reading(zone_, local_seconds{seconds{reading}}));
    if (ours != classic) {
      return ::testing::AssertionFailure() << "reading " << reading << ": time() " << classic << ", the zone " << ours;
    }
    if (!posix_) return ::testing::AssertionSuccess();
    const std::int64_t posix = as_time(timelib::time_from_clock_reading(*posix_, local_seconds{seconds{reading}}));
    if (posix != classic) {
      return ::testing::AssertionFailure()
             << "reading " << reading << ": time() " << classic << ", the POSIX zone " << posix;
    }
    return ::testing::AssertionSuccess();
  }

  static std::int64_t as_time(const std::optional<sys_seconds>& instant) {
    return instant ? instant->time_since_epoch().count() : -1;
  }

  timelib::zone zone_;
  std::optional<timelib::zone> posix_;
};

TEST_P(TimeFromClockReading, IsWhatTimeGivesUnderAFixedClock) {
  const std::int64_t first = year_start(1969);
  const std::int64_t last = year_start(2039);
  for (std::int64_t reading = first; reading < last; reading += 5 * 3600 + 13) ASSERT_TRUE(agrees_at(reading));
  // Around every change: the readings the clock skips, shows twice, and
  // those next to them, on either side's clock.
  std::size_t changes = 0;
  for (auto change = zone_.next_transition(sys_seconds{seconds{first}});
       change && change->at < sys_seconds{seconds{last}}; change = zone_.next_transition(change->at), ++changes) {
    for (const timelib::local_time_info& side : {change->before, change->after}) {
      const std::int64_t at = side.time.time_since_epoch().count();
      for (std::int64_t reading = at - 3700; reading <= at + 3700; reading += 50) ASSERT_TRUE(agrees_at(reading));
      for (std::int64_t reading = at - 2; reading <= at + 2; ++reading) ASSERT_TRUE(agrees_at(reading));
    }
  }
  if (zone_.has_daylight_time()) {
    EXPECT_GT(changes, 0u);
  }
  // Far outside the clock's years.
  for (const std::int64_t reading :
       {year_start(1), year_start(1900), year_start(9999), -(std::int64_t{1} << 40), std::int64_t{1} << 40}) {
    EXPECT_FALSE(timelib::time_from_clock_reading(zone_, local_seconds{seconds{reading}})) << reading;
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, TimeFromClockReading, ::testing::ValuesIn(clock_cases));

}  // namespace
