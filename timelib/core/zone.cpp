// SPDX-License-Identifier: MIT
// The zone value: one face for zones of rules and zones from files. A zone
// of rules converts through the rule engine (rule_zone.cpp), a zone file
// through its shared transition table (transition_table.cpp).

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "timelib/core/rule_local_time.h"
#include "timelib/core/rule_zone.h"
#include "timelib/core/transition_table.h"
#include "timelib/core/tz_reader.h"
#include "timelib/zone.h"

namespace timelib {

namespace {

using std::chrono::local_seconds;
using std::chrono::seconds;
using std::chrono::sys_seconds;

std::int64_t count(sys_seconds instant) {
  return instant.time_since_epoch().count();
}

// What a table's zone is after its last transition, when it has no footer.
const detail::period& last_period(const detail::transition_table& table) {
  return detail::period_at(table, table.period_ids.size() - 1);
}

// The change found at `at`, with the local times either side. None at the
// least instant, which has no second before it: nothing is seen to change
// there (a zone file's transition at that instant only says what holds
// from it on).
std::optional<transition> transition_at(const zone& of, std::int64_t at) {
  if (at == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
  const sys_seconds when{seconds{at}};
  return transition{when, of.to_local(when - seconds{1}), of.to_local(when)};
}

// The instants that show a reading, for lookup() and to_sys(): inline in
// both, as a call between them would cost to_sys a third of its time.
[[gnu::always_inline]] inline detail::rule_lookup instants_showing(const detail::rule_zone& rules,
                                                                   const detail::transition_table* table,
                                                                   local_seconds local) noexcept {
  const std::int64_t reading = local.time_since_epoch().count();
  if (table == nullptr) return detail::rule_lookup_local(rules, reading);
  if (table->path == detail::table_path::general) [[likely]]
    return detail::table_lookup(*table, reading);
  if (table->path == detail::table_path::lasting) return detail::table_lookup<true>(*table, reading);
  return detail::fixed_lookup(*table, reading);
}

}  // namespace

zone::zone() noexcept : rules_(detail::make_rule_zone(tz_reader::builtin_settings())) {}

zone_kind zone::kind() const noexcept {
  if (table_) return zone_kind::tzif;
  return rules_.source == detail::rule_zone::grammar::tz ? zone_kind::tz : zone_kind::posix;
}

std::string_view zone::standard_name() const noexcept {
  if (!table_) return rules_.standard_name;
  return table_->has_footer ? table_->footer.standard_name.view() : last_period(*table_).name.view();
}

std::string_view zone::daylight_name() const noexcept {
  if (!table_) return rules_.has_daylight_time ? rules_.daylight_name.view() : std::string_view{};
  return table_->has_footer && table_->footer.has_daylight_time ? table_->footer.daylight_name.view()
                                                                : std::string_view{};
}

bool zone::has_daylight_time() const noexcept {
  if (!table_) return rules_.has_daylight_time;
  return table_->has_footer && table_->footer.has_daylight_time;
}

seconds zone::standard_offset() const noexcept {
  if (!table_) return seconds{rules_.standard_offset};
  if (table_->has_footer) return seconds{std::int64_t{table_->footer.standard_offset} - table_->final_correction};
  return seconds{last_period(*table_).offset};
}

std::optional<tz_grammar_settings> zone::tz() const noexcept {
  if (kind() != zone_kind::tz) return std::nullopt;
  const detail::tz_settings& read = rules_.tz;
  return tz_grammar_settings{
      read.utc_offset_minutes, read.utc_offset_seconds, read.start, read.end, read.shift, read.origin};
}

std::optional<posix_rules> zone::posix() const noexcept {
  if (table_) {
    if (!table_->has_footer) return std::nullopt;
    return table_->footer.posix;
  }
  if (rules_.source != detail::rule_zone::grammar::posix) return std::nullopt;
  return rules_.posix;
}

// Every zone but a file of one period, which to_local() converts inline;
// the table's own dispatch still answers for one.
local_time_info zone::to_local_searched(sys_seconds instant) const noexcept {
  const std::int64_t t = count(instant);
  if (!table_) return detail::rule_local_time(rules_, t);
  const detail::transition_table& table = *table_;
  // The general path first, where a test before it would cost the zones
  // of many changes most (instants before a file's first change take 3 ns).
  if (table.path == detail::table_path::general) [[likely]]
    return detail::table_local_time(table, t);
  if (table.path == detail::table_path::lasting) return detail::table_local_time<true>(table, t);
  return detail::fixed_local_time(table, t);
}

local_lookup zone::lookup(local_seconds local) const noexcept {
  const detail::rule_lookup found = instants_showing(rules_, table_.get(), local);
  return {found.kind, sys_seconds{seconds{found.earlier}}, sys_seconds{seconds{found.later}}};
}

sys_seconds zone::to_sys(local_seconds local, choose which) const noexcept {
  const detail::rule_lookup found = instants_showing(rules_, table_.get(), local);
  return sys_seconds{seconds{which == choose::earliest ? found.earlier : found.later}};
}

local_period zone::period_of(sys_seconds instant) const noexcept {
  const std::int64_t t = count(instant);
  std::int64_t begin = std::numeric_limits<std::int64_t>::min();
  std::int64_t end = std::numeric_limits<std::int64_t>::max();
  std::int64_t at = 0;
  // Only the instants of the changes: the local times either side of them,
  // which next_transition() gives, are not asked for here.
  if (table_ ? detail::table_previous_transition(*table_, t, at) : detail::rule_previous_transition(rules_, t, at)) {
    begin = at;
  }
  if (table_ ? detail::table_next_transition(*table_, t, at) : detail::rule_next_transition(rules_, t, at)) end = at;
  return {to_local(instant), sys_seconds{seconds{begin}}, sys_seconds{seconds{end}}};
}

local_period zone::next_period(const local_period& period) const noexcept {
  if (period.end == sys_seconds::max()) return period_of(period.end);
  // A stretch's end is a change, so the next stretch begins there.
  std::int64_t end = std::numeric_limits<std::int64_t>::max();
  std::int64_t at = 0;
  const std::int64_t from = count(period.end);
  if (table_ ? detail::table_next_transition(*table_, from, at) : detail::rule_next_transition(rules_, from, at)) {
    end = at;
  }
  return {to_local(period.end), period.end, sys_seconds{seconds{end}}};
}

std::optional<transition> zone::next_transition(sys_seconds instant) const noexcept {
  std::int64_t at = 0;
  const bool found = table_ ? detail::table_next_transition(*table_, count(instant), at)
                            : detail::rule_next_transition(rules_, count(instant), at);
  if (!found) return std::nullopt;
  return transition_at(*this, at);
}

std::optional<transition> zone::previous_transition(sys_seconds instant) const noexcept {
  std::int64_t at = 0;
  const bool found = table_ ? detail::table_previous_transition(*table_, count(instant), at)
                            : detail::rule_previous_transition(rules_, count(instant), at);
  if (!found) return std::nullopt;
  return transition_at(*this, at);
}

bool zone::operator==(const zone& other) const noexcept {
  if (table_ || other.table_)
    return table_ && other.table_ && (table_.get() == other.table_.get() || *table_ == *other.table_);
  return detail::same_rules(rules_, other.rules_);
}

}  // namespace timelib
