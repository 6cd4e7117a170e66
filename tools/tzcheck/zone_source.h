// SPDX-License-Identifier: MIT
// Zones of every origin behind one face, so that they can be held against
// each other: a value of this library's grammar, a zone file of the
// machine, or a POSIX TZ string, each read by the library into a zone value.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "timelib/zone.h"

namespace tzcheck {

// What a zone shows at one instant.
struct zone_state {
  std::int64_t utc_offset;  // local time minus universal time, in seconds
  bool daylight;
  std::string name;
  bool operator==(const zone_state&) const = default;
};

class zone_source {
 public:
  virtual ~zone_source() = default;
  virtual zone_state state_at(std::int64_t instant) const = 0;
  // state_at(instant).utc_offset, without the name: what sweeps over many
  // instants ask.
  virtual std::int64_t offset_at(std::int64_t instant) const = 0;
  // The first instant after `instant` at which the state may change; none
  // when it never changes again. A change may leave the state as it was.
  virtual std::optional<std::int64_t> next_change(std::int64_t instant) const = 0;
};

class value_source final : public zone_source {
 public:
  explicit value_source(const timelib::zone& zone) : zone_(zone) {}
  // The POSIX TZ string of a zone file's footer, when it has one.
  std::optional<std::string> footer() const { return zone_.posix_text(); }
  zone_state state_at(std::int64_t instant) const override;
  std::int64_t offset_at(std::int64_t instant) const override;
  std::optional<std::int64_t> next_change(std::int64_t instant) const override;

 private:
  timelib::zone zone_;
};

// A zone file's zone; null when nothing of the bytes is usable.
std::unique_ptr<value_source> zone_file_source(const std::string& bytes);

// A POSIX TZ string's zone; null when the text doesn't read whole as one.
std::unique_ptr<value_source> posix_source(const std::string& text);

}  // namespace tzcheck
