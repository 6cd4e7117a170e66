// SPDX-License-Identifier: MIT
// timelib/zone.h: a time zone of the library's TZ grammar as an immutable
// value.
//
// A zone is what tzset() makes of a TZ value, held as a value instead of in
// process-wide settings: any number of zones may exist at once, every member
// function is const, and a zone may be shared between threads without a
// lock. Conversions take and give std::chrono time points with 64-bit
// seconds, so they reach far past 2038: the rules apply in every year of the
// proleptic Gregorian calendar. Results are exact for every instant whose
// local time falls in the years 1 to 9999; outside that they are defined for
// any value but may stop at the ends of the 64-bit range.
//
// parse_zone() reads a TZ value exactly as tzset() does and says, byte by
// byte, what it made of it:
//
//   const timelib::parsed_zone berlin = timelib::parse_zone("CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600");
//   berlin.problems.empty();                          // read whole, as written
//   berlin.value.to_local(sys_seconds{1000000000s});  // 2001-09-09 03:46:40, in_force, +7200 s
//
//   timelib::parse_zone("CET-1CDT,3,-5,0,7200,10,-1,0,10800,3600").problems
//   // {11, 2, "the rule is dropped at the start week \"-5\", which must be -4 to 4, so the
//   //          daylight dates stay those of the built-in rule (...)"}
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace timelib {

// How a local time stands to daylight time; the values are those localtime()
// leaves in tm_isdst.
enum class daylight_state : std::int8_t {
  none = -1,         // the zone has no daylight time
  standard = 0,      // standard time
  start_window = 1,  // the first `shift` seconds of daylight time
  in_force = 2,      // daylight time, after its first `shift` seconds
};

// How many instants show a local time: one; none, because the clock skips it
// when daylight time starts; or two, because the clock shows it twice when
// daylight time ends.
enum class local_kind : std::int8_t { unique, skipped, repeated };

// Which of two instants to_sys() picks for a local time that is not unique.
enum class choose : std::int8_t { earliest, latest };

// Where a zone's daylight-saving rule came from.
enum class rule_origin : std::int8_t {
  builtin,  // the built-in rule: first Sunday in April to last Sunday in October
  text,     // this zone's own TZ value
  before,   // the zone parse_zone() read against, whose value had a rule of its own
};

// One change of time: in `month`, `day` days after the `week`-th Sunday
// (week 1 to 4 from the month's start, -1 to -4 from its end), or, with week
// 0, on day `day` of the month; at `time` seconds after midnight of the
// clock in force before the change.
struct change_rule {
  std::int32_t month;  // [1, 12]
  std::int32_t week;   // [-4, 4]
  std::int32_t day;    // [0, 6], or [1, 31] with week 0
  std::int32_t time;   // any value; beyond a day the change simply never falls in that day
  bool operator==(const change_rule&) const = default;
};

// The local time of an instant.
struct local_time_info {
  std::chrono::local_seconds time;
  daylight_state state;
  std::chrono::seconds offset;  // local time minus universal time: east positive
  bool operator==(const local_time_info&) const = default;
};

// The instants that show a local time, earlier <= later. Unique: both are
// that one instant. Repeated: the daylight-time and the standard-time
// instant. Skipped: the local time read with the daylight offset and with
// the standard offset, in time order; no instant shows it.
struct local_lookup {
  local_kind kind;
  std::chrono::sys_seconds earlier;
  std::chrono::sys_seconds later;
  bool operator==(const local_lookup&) const = default;
};

// An instant where daylight time goes on or off, with the local time just
// before it (at `at` minus one second) and at it.
struct transition {
  std::chrono::sys_seconds at;
  local_time_info before;
  local_time_info after;
  bool operator==(const transition&) const = default;
};

// A place where a TZ value was not read as its writer likely meant: the
// bytes it concerns and one line that says what was found, what was
// expected, and what is used instead.
struct problem {
  std::size_t offset;  // of the first byte concerned, from the start of the value
  std::size_t length;  // bytes concerned; 0 points between two bytes (or at the end)
  std::string message;
  bool operator==(const problem&) const = default;
};

namespace detail {

struct zone_access;

// What a TZ value sets, as tzset() keeps it.
struct zone_settings {
  char standard_name[4];            // at most three bytes and a zero byte
  char daylight_name[4];            // empty: the zone has no daylight time
  std::int32_t utc_offset_minutes;  // west of universal time, as conversions round it
  std::int32_t utc_offset_seconds;  // west of universal time, to the second
  change_rule start;
  change_rule end;
  std::int32_t shift;  // seconds daylight time is ahead of standard time
  rule_origin origin;
};

}  // namespace detail

class zone {
 public:
  // The built-in rules: "EST", five hours west, and "EDT", one hour ahead
  // from the first Sunday in April at 01:00 to the last Sunday in October at
  // 02:00, as tzset() has them for an unset TZ in a fresh process.
  zone() noexcept;

  // ---- what the zone holds ----

  std::string_view standard_name() const noexcept;
  std::string_view daylight_name() const noexcept;  // empty when there is no daylight time
  bool has_daylight_time() const noexcept;

  // Both as tzset() keeps them: west of universal time, in whole minutes
  // (the seconds rounded as conversions use them) and to the second.
  std::int32_t utc_offset_minutes() const noexcept;
  std::int32_t utc_offset_seconds() const noexcept;
  // Standard time minus universal time as conversions use it, east positive:
  // the minutes above, or five hours west when they lie outside one day.
  std::chrono::seconds standard_offset() const noexcept;

  change_rule daylight_start() const noexcept;
  change_rule daylight_end() const noexcept;
  std::int32_t daylight_shift() const noexcept;
  rule_origin daylight_rule_origin() const noexcept;

  // ---- conversions ----

  local_time_info to_local(std::chrono::sys_seconds instant) const noexcept;
  local_lookup lookup(std::chrono::local_seconds local) const noexcept;
  std::chrono::sys_seconds to_sys(std::chrono::local_seconds local, choose which) const noexcept;

  // The nearest change of time strictly after `instant`, or at or before it;
  // none when daylight time never goes on or off.
  std::optional<transition> next_transition(std::chrono::sys_seconds instant) const noexcept;
  std::optional<transition> previous_transition(std::chrono::sys_seconds instant) const noexcept;

  bool operator==(const zone& other) const noexcept;

 private:
  friend struct detail::zone_access;
  // Settings read by the library's own TZ reader, so every field is in the
  // range that reader accepts.
  explicit zone(const detail::zone_settings& settings) noexcept;

  // The state at `standard_seconds` on the standard-time scale: rules'
  // standard, start_window or in_force. Only for a zone with daylight time.
  std::int32_t state_at(std::int64_t standard_seconds) const noexcept;
  bool daylight_at(std::int64_t standard_seconds) const noexcept;
  std::int32_t ordinary_state(std::int32_t leap, std::int32_t weekday, std::int32_t second_of_year) const noexcept;

  detail::zone_settings settings_;
  std::int32_t standard_west_;  // seconds west that conversions use, [-86400, 86400]
  // The change days of every kind of year, worked out once: indexed by leap
  // (0 or 1) and the weekday of 1 January; each a day of the year, from 0,
  // which may lie past the year's end.
  std::int16_t start_day_[2][7];
  std::int16_t end_day_[2][7];
  // For an ordinary rule (see zone.cpp), daylight time in each kind of year
  // is one stretch, or two around the turn of the year, and these say where,
  // in seconds into the year on the standard-time scale: from daylight_on_
  // to daylight_off_, the first `shift` seconds ending at window_end_.
  bool ordinary_;
  std::int32_t daylight_on_[2][7];
  std::int32_t window_end_[2][7];
  std::int32_t daylight_off_[2][7];
};

struct parsed_zone {
  zone value;
  std::vector<problem> problems;  // in the order of the bytes they concern; empty when read whole
};

// Reads `tz` as tzset() reads TZ, keeping from `before` what the value
// doesn't set: everything for a value of one or two bytes, and otherwise the
// daylight-saving rule when the value has none or one that fails its tests.
// The value ends at its first zero byte; an empty value is an unset TZ.
// Never fails: every flaw is in `problems`.
parsed_zone parse_zone(std::string_view tz, const zone& before = zone{});

}  // namespace timelib
