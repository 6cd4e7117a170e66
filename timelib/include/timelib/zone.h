// SPDX-License-Identifier: MIT
// timelib/zone.h: a time zone as an immutable value, whatever it was read
// from: a value of this library's TZ grammar, a POSIX TZ string, or a zone
// file of the IANA database.
//
// Any number of zones may exist at once, every member function is const, and
// a zone may be shared between threads without a lock. Conversions take and
// give std::chrono time points with 64-bit seconds, so they reach far past
// 2038: rules apply in every year of the proleptic Gregorian calendar.
// Results are exact for every instant whose local time falls in the years 1
// to 9999; outside that they are defined for any value but may stop at the
// ends of the 64-bit range. A zone of rules holds everything in itself and
// never allocates; a zone from a file shares one immutable table between
// its copies.
//
// Every reader says, byte by byte, what it made of its input (load_zone() is
// in timelib/zone_database.h):
//
//   const timelib::loaded_zone berlin = timelib::load_zone("Europe/Berlin");
//   berlin.value->to_local(sys_seconds{1000000000s});   // 2001-09-09 03:46:40, in_force, +7200 s, "CEST"
//
//   const timelib::parsed_zone posix = timelib::parse_posix_zone("CET-1CEST,M3.5.0,M10.5.0/3");
//   posix.problems.empty();                             // read whole, as written
//
//   timelib::parse_zone("CET-1CDT,3,-5,0,7200,10,-1,0,10800,3600").problems
//   // {11, 2, rule_field_out_of_range, "the rule is dropped at the start week \"-5\", which must
//   //  be -4 to 4, so the daylight dates stay those of the built-in rule (...)"}
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "timelib/daylight_state.h"
#include "timelib/problem.h"
#include "timelib/zone_rules.h"

namespace timelib {

// The local time of an instant, and what holds there.
struct local_time_info {
  std::chrono::local_seconds time;
  daylight_state state;
  std::chrono::seconds offset;  // local time minus universal time: east positive
  abbreviation name;            // "CEST"; held by value, so it outlives the zone
  bool operator==(const local_time_info&) const = default;
};

// The instants that show a local time, earlier <= later. Unique: both are
// that one instant. Repeated: the first and the last instant that show it.
// Skipped: the local time read with the offset after the change and with
// the one before it, in time order; no instant shows it.
struct local_lookup {
  local_kind kind;
  std::chrono::sys_seconds earlier;
  std::chrono::sys_seconds later;
  bool operator==(const local_lookup&) const = default;
};

// The local time of an instant and the stretch of instants around it in
// which the offset, the daylight flag and the name hold still: from `begin`
// on, until `end`, the first instant after that holds something else. Where
// nothing ever changed before, `begin` is the least instant; where nothing
// changes after, `end` is the greatest, and the stretch holds it too (a
// change at the greatest instant itself also gives that `end`: that one
// instant then holds what the change brings). The bounds are the instants
// next_transition() and previous_transition() find, so past 2^61 s, where a
// zone's rules are no longer searched, a stretch runs to the end of the
// range. The state may still go from start_window to in_force inside the
// stretch, which changes no offset. Two are equal when all of it is: the
// same local time in the same stretch.
struct local_period {
  local_time_info local;  // at the instant asked about
  std::chrono::sys_seconds begin;
  std::chrono::sys_seconds end;
  bool operator==(const local_period&) const = default;
};

// What a transition changes, as people name it: daylight time starts or
// ends (the daylight flag changes, with or without the offset), or, with
// the flag as it was, only the offset changes, or only the name.
enum class transition_kind : std::uint8_t {
  daylight_starts,
  daylight_ends,
  offset_only,
  name_only,
};

// An instant where the offset, the daylight flag or the name changes, with
// the local time just before it (at `at` minus one second) and at it.
struct transition {
  std::chrono::sys_seconds at;
  local_time_info before;
  local_time_info after;
  bool operator==(const transition&) const = default;

  constexpr transition_kind kind() const noexcept {
    const bool was = is_daylight(before.state);
    const bool is = is_daylight(after.state);
    if (was != is) return is ? transition_kind::daylight_starts : transition_kind::daylight_ends;
    return before.offset == after.offset ? transition_kind::name_only : transition_kind::offset_only;
  }
};

// What a zone was read from.
enum class zone_kind : std::uint8_t {
  tz,     // a value of this library's TZ grammar
  posix,  // a POSIX TZ string
  tzif,   // a zone file
};

namespace detail {
struct transition_table;
struct zone_access;

// A zone file's table, shared by the copies of a zone and freed with the
// last of them. The count lives in the table, so the handle is a pointer
// and the library needs no polymorphic control block (the library is built
// without run-time type information, which a sanitizer checking dynamic
// types would then stumble on in its callers).
class shared_table {
 public:
  shared_table() noexcept = default;
  // Takes `table`, made with new and counted once, over.
  explicit shared_table(transition_table* table) noexcept : table_(table) {}
  shared_table(const shared_table& other) noexcept;
  shared_table(shared_table&& other) noexcept : table_(other.table_) { other.table_ = nullptr; }
  shared_table& operator=(shared_table other) noexcept {
    std::swap(table_, other.table_);
    return *this;
  }
  ~shared_table();

  const transition_table* get() const noexcept { return table_; }
  const transition_table& operator*() const noexcept { return *table_; }
  const transition_table* operator->() const noexcept { return table_; }
  explicit operator bool() const noexcept { return table_ != nullptr; }

 private:
  transition_table* table_ = nullptr;
};

}  // namespace detail

class zone {
 public:
  // The built-in rules: "EST", five hours west, and "EDT", one hour ahead
  // from the first Sunday in April at 01:00 to the last Sunday in October at
  // 02:00, as tzset() has them for an unset TZ in a fresh process.
  zone() noexcept;

  zone_kind kind() const noexcept;

  // ---- what the zone holds ----
  //
  // For a zone file these describe the rules in force after its last
  // transition: its footer's, or else the last type's, without daylight time.

  std::string_view standard_name() const noexcept;
  std::string_view daylight_name() const noexcept;  // empty when there is no daylight time
  bool has_daylight_time() const noexcept;
  // Standard time minus universal time as conversions use it, east positive.
  // In this library's grammar: the offset's whole minutes, or five hours
  // west when they lie outside one day.
  std::chrono::seconds standard_offset() const noexcept;

  // The settings of a value of this library's grammar (kind tz), as tzset()
  // keeps them. None for a zone of another source, which has no such
  // settings: the built-in rule's would be wrong for it, as posix() is none
  // for a zone not read from POSIX rules.
  std::optional<tz_grammar_settings> tz() const noexcept;

  // The POSIX rules of a POSIX zone, or of a zone file's footer.
  std::optional<posix_rules> posix() const noexcept;

  // ---- conversions ----

  local_time_info to_local(std::chrono::sys_seconds instant) const noexcept {
    // A zone file of one period everywhere (UTC, Etc/GMT-5) converts here,
    // inline in the caller: its period is held in the value, and a call
    // would cost more than the add.
    if (one_period_only_) [[unlikely]]
      return one_period_time(instant);
    return to_local_searched(instant);
  }
  // to_local() with the stretch the instant lies in: what a walk over the
  // zone's changes asks next. Apart from to_local(), which stays a few
  // nanoseconds: finding the stretch searches the rules or the table both
  // ways, which costs several times a reading.
  local_period period_of(std::chrono::sys_seconds instant) const noexcept;
  // The stretch after `period`, one of this zone's: period_of(period.end)
  // without the search back, which a walk forward already knows the answer
  // of. At the end of the range, period_of() of the greatest instant.
  local_period next_period(const local_period& period) const noexcept;
  local_lookup lookup(std::chrono::local_seconds local) const noexcept;
  std::chrono::sys_seconds to_sys(std::chrono::local_seconds local, choose which) const noexcept;

  // The nearest change strictly after `instant`, or at or before it; none
  // when nothing ever changes on that side. Never one at the least instant,
  // which has no second before it to change from.
  std::optional<transition> next_transition(std::chrono::sys_seconds instant) const noexcept;
  std::optional<transition> previous_transition(std::chrono::sys_seconds instant) const noexcept;

  // ---- text back out ----
  //
  // A zone of rules as a value of this library's grammar, and as a POSIX TZ
  // string, each of which its own parser reads back to a zone with the same
  // conversions; none where that form can't say it (a name the form can't
  // write, a rule the other grammar has no words for). A zone file has no
  // text of this grammar, and as POSIX text its footer's, which says the
  // zone only after its last transition: compare the file with a zone of
  // rules over the years that matter (years_in_agreement).
  //
  // This grammar's names have three bytes (a daylight name up to three);
  // with name_fit::cut a longer name is cut to fit, and the value read back
  // differs from this zone in its names only.
  std::optional<std::string> tz_text(name_fit names = name_fit::exact) const;
  std::optional<std::string> posix_text() const;

  // Same kind and the same rules as read (for a zone file, the same table).
  bool operator==(const zone& other) const noexcept;

 private:
  friend struct detail::zone_access;

  local_time_info to_local_searched(std::chrono::sys_seconds instant) const noexcept;
  local_time_info one_period_time(std::chrono::sys_seconds instant) const noexcept {
    const std::int64_t t = instant.time_since_epoch().count();
    const std::int64_t offset = one_period_.offset.count();  // within a day either way
    // Near the ends of the range the sum stops at them, as every conversion's does.
    std::int64_t local = 0;
    if (__builtin_add_overflow(t, offset, &local)) local = offset > 0 ? INT64_MAX : INT64_MIN;
    return {std::chrono::local_seconds{std::chrono::seconds{local}}, one_period_.state, one_period_.offset,
            one_period_.name};
  }

  detail::rule_zone rules_;
  detail::shared_table table_;  // a zone file's; none for a zone of rules
  // A zone file of one period everywhere, without leap seconds: that
  // period (its time unused), which to_local() reads without a call.
  bool one_period_only_ = false;
  local_time_info one_period_{};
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

// Reads a POSIX TZ string (timelib/zone_rules.h has the grammar). Read whole,
// it gives its zone and no problems. Otherwise the problem says where it
// stops, and the value is its standard time as far as it was read (an offset
// not read is 0), without daylight time.
parsed_zone parse_posix_zone(std::string_view text);

// Reads a zone file from memory. Its problems say where it is damaged, at
// their offsets in the file; the value is the sound part of it: the types,
// transitions and leap-second records up to the first that is unsound, and the footer when it reads whole. When
// nothing of it is sound the value is universal time, named "UTC", and the
// problems say why.
parsed_zone parse_tzif(std::string_view bytes);

}  // namespace timelib
