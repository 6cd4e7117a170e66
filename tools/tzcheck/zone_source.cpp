// SPDX-License-Identifier: MIT
#include "tools/tzcheck/zone_source.h"

#include <chrono>
#include <utility>

#include "tools/tzcheck/time_text.h"

namespace tzcheck {

// Puts a timelib zone behind plain counts of UTC seconds, turning them into chrono time points for
// each query and results back into numbers. The two factories at the end parse their input and
// return null when it gives no usable zone, so callers must check.
zone_state value_source::state_at(std::int64_t instant) const {
  const timelib::local_time_info local = zone_.to_local(std::chrono::sys_seconds{std::chrono::seconds{instant}});
  return {local.offset.count(), timelib::is_daylight(local.state), std::string(local.name.view())};
}

std::int64_t value_source::offset_at(std::int64_t instant) const {
  return zone_.to_local(std::chrono::sys_seconds{std::chrono::seconds{instant}}).offset.count();
}

std::optional<std::int64_t> value_source::next_change(std::int64_t instant) const {
  const auto found = zone_.next_transition(std::chrono::sys_seconds{std::chrono::seconds{instant}});
  if (!found) return std::nullopt;
  return count(found->at);
}

std::unique_ptr<value_source> zone_file_source(const std::string& bytes) {
  const timelib::parsed_zone parsed = timelib::parse_tzif(bytes);
  // The kind decides here, not the list of problems: a file with problems is still taken if it
  // gave a tzif zone.
  if (parsed.value.kind() != timelib::zone_kind::tzif) return nullptr;
  return std::make_unique<value_source>(parsed.value);
}

std::unique_ptr<value_source> posix_source(const std::string& text) {
  const timelib::parsed_zone parsed = timelib::parse_posix_zone(text);
  // Stricter than for a file: a single problem refuses the string.
  if (!parsed.problems.empty()) return nullptr;
  return std::make_unique<value_source>(parsed.value);
}

}  // namespace tzcheck
