// SPDX-License-Identifier: MIT
// The C interface's conversions: the rule engine's answers in C records.

#include <cstdint>

#include "timelib/c/stored_zone.h"
#include "timelib/core/rule_zone.h"
#include "timelib/daylight_state.h"
#include "timelib/timelib_c.h"

namespace timelib::c_interface {

namespace {

// local_time_of casts the engine's state straight to the C enum, so the two must agree number for
// number; renumbering either one stops the build here.
static_assert(timelib_no_daylight_time == static_cast<int>(daylight_state::none) &&
              timelib_standard_time == static_cast<int>(daylight_state::standard) &&
              timelib_daylight_start_window == static_cast<int>(daylight_state::start_window) &&
              timelib_daylight_time == static_cast<int>(daylight_state::in_force));
// timelib_to_sys casts the lookup's kind in the same way.
static_assert(timelib_local_unique == static_cast<int>(local_kind::unique) &&
              timelib_local_skipped == static_cast<int>(local_kind::skipped) &&
              timelib_local_repeated == static_cast<int>(local_kind::repeated));
static_assert(sizeof(timelib_local_time::name) == abbreviation::capacity + 1, "a name and its zero byte");

// Expects rules that stored_rules has accepted, since it checks nothing itself.
timelib_local_time local_time_of(const detail::rule_zone& zone, std::int64_t instant) {
  const detail::rule_reading reading = detail::rule_to_local(zone, instant);
  timelib_local_time local{};
  local.local = reading.local;
  local.offset = reading.offset;
  local.state = static_cast<timelib_daylight_state>(reading.state);
  const abbreviation& name = is_daylight(reading.state) ? zone.daylight_name : zone.standard_name;
  // The loop needs no bound of its own: stored_rules refuses a name longer than the capacity, and
  // the array has one byte more.
  for (std::size_t i = 0; i < name.size(); ++i) local.name[i] = name.view().data()[i];
  return local;  // the rest of the name zero bytes
}

using finder = bool (*)(const detail::rule_zone&, std::int64_t, std::int64_t&) noexcept;

// The shared body of both transition calls; `find` sets the direction. The record is written only
// on success, with the readings on both sides of the change: for one at 1000, those at 999 and at
// 1000.
timelib_status transition_by(finder find, const timelib_zone* zone, std::int64_t instant,
                             timelib_transition* transition) {
  if (zone == nullptr || transition == nullptr) return timelib_invalid_argument;
  const detail::rule_zone* rules = stored_rules(*zone);
  if (rules == nullptr) return timelib_not_a_zone;
  std::int64_t at = 0;
  // `at` is used only when the finder returns true, so the 0 it starts with never reaches the
  // caller.
  if (!find(*rules, instant, at)) return timelib_no_transition;
  // A change lies within 2^61 seconds of 1970, so a second before it exists.
  *transition = {at, local_time_of(*rules, at - 1), local_time_of(*rules, at)};
  return timelib_ok;
}

}  // namespace

}  // namespace timelib::c_interface

// The pointers are tested before stored_rules reads the zone, and `*local` stays as it was unless
// the status is timelib_ok.
extern "C" timelib_status timelib_to_local(const timelib_zone* zone, int64_t instant, timelib_local_time* local) {
  if (zone == nullptr || local == nullptr) return timelib_invalid_argument;
  const timelib::detail::rule_zone* rules = timelib::c_interface::stored_rules(*zone);
  if (rules == nullptr) return timelib_not_a_zone;
  *local = timelib::c_interface::local_time_of(*rules, instant);
  return timelib_ok;
}

extern "C" timelib_status timelib_to_sys(const timelib_zone* zone, int64_t local, int which, timelib_instant* instant) {
  // `which` is a plain int, so any value but the two named ones is refused here; the choice below
  // can then treat everything but timelib_latest as earliest.
  if (zone == nullptr || instant == nullptr || (which != timelib_earliest && which != timelib_latest)) {
    return timelib_invalid_argument;
  }
  const timelib::detail::rule_zone* rules = timelib::c_interface::stored_rules(*zone);
  if (rules == nullptr) return timelib_not_a_zone;
  const timelib::detail::rule_lookup found = timelib::detail::rule_lookup_local(*rules, local);
  instant->instant = which == timelib_latest ? found.later : found.earlier;
  // A skipped or repeated reading still returns timelib_ok, so the kind is how a caller tells it
  // from a unique one.
  instant->kind = static_cast<timelib_local_kind>(found.kind);
  return timelib_ok;
}

extern "C" timelib_status timelib_next_transition(const timelib_zone* zone, int64_t instant,
                                                  timelib_transition* transition) {
  return timelib::c_interface::transition_by(timelib::detail::rule_next_transition, zone, instant, transition);
}

// Differs from the call above only in the finder it passes; the checks and statuses are those of
// transition_by.
extern "C" timelib_status timelib_previous_transition(const timelib_zone* zone, int64_t instant,
                                                      timelib_transition* transition) {
  return timelib::c_interface::transition_by(timelib::detail::rule_previous_transition, zone, instant, transition);
}
