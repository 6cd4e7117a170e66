// SPDX-License-Identifier: MIT
// Zones of every origin behind one face, so that they can be held against
// each other: a value of this library's grammar, a zone file of the
// machine, or a POSIX TZ string. The zone file and the POSIX string are read
// by the machine-zone reader, which shares no code with the zone value.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "timelib/host/posix_tz.h"
#include "timelib/host/zone_file.h"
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
  zone_state state_at(std::int64_t instant) const override;
  std::int64_t offset_at(std::int64_t instant) const override;
  std::optional<std::int64_t> next_change(std::int64_t instant) const override;

 private:
  timelib::zone zone_;
};

class zone_file_source final : public zone_source {
 public:
  // Null when the bytes are not a usable zone file.
  static std::unique_ptr<zone_file_source> from_bytes(std::string bytes);
  zone_state state_at(std::int64_t instant) const override;
  std::int64_t offset_at(std::int64_t instant) const override;
  std::optional<std::int64_t> next_change(std::int64_t instant) const override;
  // The POSIX TZ string of its footer, when it has one it can read.
  std::optional<std::string> footer() const;

 private:
  explicit zone_file_source(std::string bytes) : bytes_(std::move(bytes)) {}
  std::string bytes_;  // what file_ points into: never changed after parsing
  timelib::zone_file file_{};
};

class posix_source final : public zone_source {
 public:
  // Null when the text is not a POSIX TZ string.
  static std::unique_ptr<posix_source> from_text(std::string text);
  zone_state state_at(std::int64_t instant) const override;
  std::int64_t offset_at(std::int64_t instant) const override;
  std::optional<std::int64_t> next_change(std::int64_t instant) const override;

 private:
  explicit posix_source(std::string text) : text_(std::move(text)) {}
  std::string text_;  // what zone_ points into
  timelib::posix_tz::posix_zone zone_{};
};

}  // namespace tzcheck
