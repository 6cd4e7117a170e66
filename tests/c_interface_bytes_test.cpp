// SPDX-License-Identifier: MIT
// The C interface on zone objects no parse function filled: random bytes
// that carry the mark, and a parsed zone with any one byte changed. Every
// function must refuse such an object with timelib_not_a_zone, writing
// nothing, or answer within its ranges; UndefinedBehaviorSanitizer watches
// every load on the way.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "timelib/c/stored_zone.h"
#include "timelib/timelib_c.h"

namespace {

constexpr std::int64_t instants[] = {INT64_MIN,  -(std::int64_t{1} << 61), -1,       0,
                                     1000000000, std::int64_t{1} << 61,    INT64_MAX};

void put_mark(timelib_zone& zone) {
  std::memcpy(zone.opaque.bytes + timelib::c_interface::mark_offset, &timelib::c_interface::filled_mark,
              sizeof timelib::c_interface::filled_mark);
}

template <typename Record>
bool untouched(const Record& record) {
  Record fill;
  std::memset(&fill, 0x5a, sizeof fill);
  return std::memcmp(&record, &fill, sizeof fill) == 0;
}

template <typename Record>
void fill(Record& record) {
  std::memset(&record, 0x5a, sizeof record);
}

::testing::AssertionResult local_in_range(const timelib_local_time& local) {
  if (local.state < timelib_no_daylight_time || local.state > timelib_daylight_time) {
    return ::testing::AssertionFailure() << "state " << local.state;
  }
  if (std::memchr(local.name, '\0', sizeof local.name) == nullptr) {
    return ::testing::AssertionFailure() << "a name without its zero byte";
  }
  return ::testing::AssertionSuccess();
}

// Every function at every instant: refused with nothing written, or an
// answer within its ranges. Returns whether the object was taken as a zone.
bool ask_everything(const timelib_zone& zone) {
  timelib_local_time local;
  fill(local);
  const timelib_status status = timelib_to_local(&zone, 0, &local);
  EXPECT_TRUE(status == timelib_ok || status == timelib_not_a_zone) << status;
  const bool taken = status == timelib_ok;
  EXPECT_TRUE(taken ? local_in_range(local) : ::testing::AssertionResult(untouched(local)));
  for (const std::int64_t t : instants) {
    SCOPED_TRACE(t);
    fill(local);
    EXPECT_EQ(timelib_to_local(&zone, t, &local), status);
    if (taken) {
      EXPECT_TRUE(local_in_range(local));
    }

    for (const int which : {timelib_earliest, timelib_latest}) {
      timelib_instant instant;
      fill(instant);
      EXPECT_EQ(timelib_to_sys(&zone, t, which, &instant), status);
      if (taken) {
        EXPECT_TRUE(instant.kind >= timelib_local_unique && instant.kind <= timelib_local_repeated);
      } else {
        EXPECT_TRUE(untouched(instant));
      }
    }
    for (const bool next : {true, false}) {
      timelib_transition change;
      fill(change);
      const timelib_status found =
          next ? timelib_next_transition(&zone, t, &change) : timelib_previous_transition(&zone, t, &change);
      if (!taken) {
        EXPECT_EQ(found, timelib_not_a_zone);
        EXPECT_TRUE(untouched(change));
        continue;
      }
      EXPECT_TRUE(found == timelib_ok || found == timelib_no_transition) << found;
      if (found != timelib_ok) continue;
      EXPECT_TRUE(next ? change.at > t : change.at <= t);
      EXPECT_TRUE(local_in_range(change.before));
      EXPECT_TRUE(local_in_range(change.after));
    }
  }
  for (const int form : {timelib_tz_text, timelib_tz_text_names_cut, timelib_posix_text}) {
    char text[TIMELIB_TEXT_CAPACITY];
    std::memset(text, 0x5a, sizeof text);
    std::size_t length = 0;
    const timelib_status written = timelib_zone_text(&zone, form, text, sizeof text, &length);
    if (!taken) {
      EXPECT_EQ(written, timelib_not_a_zone);
      EXPECT_EQ(text[0], 0x5a);
      continue;
    }
    EXPECT_TRUE(written == timelib_ok || written == timelib_no_text) << written;
    if (written == timelib_ok) {
      EXPECT_EQ(std::strlen(text), length);
    }
  }
  return taken;
}

TEST(CInterfaceAnyBytes, RandomBytesWithTheMarkAreRefused) {
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937_64 random(seed);
    timelib_zone zone;
    for (unsigned char& byte : zone.opaque.bytes) byte = static_cast<unsigned char>(random());
    put_mark(zone);
    EXPECT_FALSE(ask_everything(zone));
  }
}

// Any one byte of a parsed zone changed to a value that is out of range
// for the most fields, or in range for some: refused, or a zone whose
// answers are within their ranges.
// An ordinary rule of each grammar and one that isn't.
const struct {
  bool posix;
  const char* text;
} parsed_zones[] = {
    {false, "CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600"},
    {true, "CET-1CEST,M3.5.0,M10.5.0/3"},
    {true, "<+1030>-10:30<+11>-11,J60/-167,300/167"},
};

timelib_zone parsed_zone(bool posix, const char* text) {
  timelib_zone parsed;
  std::size_t problems = 0;
  EXPECT_EQ(posix ? timelib_parse_posix(&parsed, text, std::strlen(text), nullptr, 0, &problems)
                  : timelib_parse_tz(&parsed, text, std::strlen(text), nullptr, 0, &problems),
            timelib_ok);
  EXPECT_TRUE(ask_everything(parsed));
  return parsed;
}

TEST(CInterfaceAnyBytes, AParsedZoneWithAnyOneByteChangedIsRefusedOrAnswers) {
  constexpr unsigned char values[] = {0x00, 0x01, 0x02, 0x05, 0x0c, 0x7f, 0x80, 0xfe, 0xff};
  for (const auto& source : parsed_zones) {
    SCOPED_TRACE(source.text);
    const timelib_zone parsed = parsed_zone(source.posix, source.text);
    int taken = 0;
    for (std::size_t at = 0; at < timelib::c_interface::mark_offset; ++at) {
      for (const unsigned char value : values) {
        SCOPED_TRACE(::testing::Message() << "byte " << at << " set to " << int{value});
        timelib_zone changed = parsed;
        changed.opaque.bytes[at] = value;
        taken += ask_everything(changed) ? 1 : 0;
      }
    }
    // Most changes leave rules some reader could store.
    EXPECT_GT(taken, 0);
  }
}

// Any 32-bit or 64-bit field of a parsed zone set to a number near the ends
// of its type, where one byte can't reach: the tables of an ordinary rule,
// which are used unchecked, and the offsets and the shift, whose sums with
// an instant must not overflow.
TEST(CInterfaceAnyBytes, AParsedZoneWithAnyWholeNumberChangedIsRefusedOrAnswers) {
  constexpr std::int64_t values[] = {INT64_MIN, INT32_MIN,       INT32_MIN + 1, -(366 * 86400) - 1,
                                     -1,        366 * 86400 + 1, INT32_MAX,     std::int64_t{INT32_MAX} + 1,
                                     INT64_MAX};
  for (const auto& source : parsed_zones) {
    SCOPED_TRACE(source.text);
    const timelib_zone parsed = parsed_zone(source.posix, source.text);
    for (const std::size_t width : {sizeof(std::int32_t), sizeof(std::int64_t)}) {
      for (std::size_t at = 0; at + width <= timelib::c_interface::mark_offset; at += width) {
        for (const std::int64_t value : values) {
          if (width == sizeof(std::int32_t) && (value < INT32_MIN || value > INT32_MAX)) continue;
          SCOPED_TRACE(::testing::Message() << width << " bytes at " << at << " set to " << value);
          timelib_zone changed = parsed;
          if (width == sizeof(std::int32_t)) {
            const auto number = static_cast<std::int32_t>(value);
            std::memcpy(changed.opaque.bytes + at, &number, sizeof number);
          } else {
            std::memcpy(changed.opaque.bytes + at, &value, sizeof value);
          }
          ask_everything(changed);
        }
      }
    }
  }
}

}  // namespace
