// SPDX-License-Identifier: MIT
#include "tools/tzcheck/zone_source.h"

#include <chrono>
#include <utility>

#include "tools/tzcheck/time_text.h"

namespace tzcheck {

namespace {

const unsigned char* bytes_of(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

std::string name_text(const timelib::posix_tz::zone_name& name) {
  return std::string(reinterpret_cast<const char*>(name.data), name.length);
}

}  // namespace

zone_state value_source::state_at(std::int64_t instant) const {
  const timelib::local_time_info local = zone_.to_local(std::chrono::sys_seconds{std::chrono::seconds{instant}});
  const bool daylight =
      local.state == timelib::daylight_state::start_window || local.state == timelib::daylight_state::in_force;
  return {local.offset.count(), daylight, std::string(daylight ? zone_.daylight_name() : zone_.standard_name())};
}

std::int64_t value_source::offset_at(std::int64_t instant) const {
  return zone_.to_local(std::chrono::sys_seconds{std::chrono::seconds{instant}}).offset.count();
}

std::optional<std::int64_t> value_source::next_change(std::int64_t instant) const {
  const auto found = zone_.next_transition(std::chrono::sys_seconds{std::chrono::seconds{instant}});
  if (!found) return std::nullopt;
  return count(found->at);
}

std::unique_ptr<zone_file_source> zone_file_source::from_bytes(std::string bytes) {
  std::unique_ptr<zone_file_source> source(new zone_file_source(std::move(bytes)));
  const std::string& kept = source->bytes_;
  if (!timelib::parse_zone_file(bytes_of(kept), kept.size(), source->file_)) return nullptr;
  return source;
}

zone_state zone_file_source::state_at(std::int64_t instant) const {
  const timelib::zone_type type = timelib::zone_type_at(file_, instant);
  return {type.utc_offset_east, type.is_daylight, name_text(type.name)};
}

std::int64_t zone_file_source::offset_at(std::int64_t instant) const {
  return timelib::zone_type_at(file_, instant).utc_offset_east;
}

std::optional<std::int64_t> zone_file_source::next_change(std::int64_t instant) const {
  std::int64_t change = 0;
  if (!timelib::next_zone_change(file_, instant, change)) return std::nullopt;
  return change;
}

std::optional<std::string> zone_file_source::footer() const {
  if (!file_.has_footer_zone) return std::nullopt;
  return name_text(file_.footer_text);
}

std::unique_ptr<posix_source> posix_source::from_text(std::string text) {
  std::unique_ptr<posix_source> source(new posix_source(std::move(text)));
  const std::string& kept = source->text_;
  if (!timelib::posix_tz::parse_posix_zone(bytes_of(kept), bytes_of(kept) + kept.size(), source->zone_)) {
    return nullptr;
  }
  return source;
}

zone_state posix_source::state_at(std::int64_t instant) const {
  const bool daylight = timelib::posix_tz::posix_zone_daylight_at(zone_, instant);
  return {daylight ? zone_.daylight_offset_east : zone_.standard_offset_east, daylight,
          name_text(daylight ? zone_.daylight_name : zone_.standard_name)};
}

std::int64_t posix_source::offset_at(std::int64_t instant) const {
  return timelib::posix_tz::posix_zone_daylight_at(zone_, instant) ? zone_.daylight_offset_east
                                                                   : zone_.standard_offset_east;
}

std::optional<std::int64_t> posix_source::next_change(std::int64_t instant) const {
  std::int64_t change = 0;
  if (!timelib::posix_tz::posix_zone_next_change(zone_, instant, change)) return std::nullopt;
  return change;
}

}  // namespace tzcheck
