// SPDX-License-Identifier: MIT
// Zones found by name in the zone directory, and the machine's own zone,
// with the reason whenever there is none.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "timelib/core/tzif_zone.h"
#include "timelib/describe.h"
#include "timelib/host/file_reader.h"
#include "timelib/zone.h"
#include "timelib/zone_database.h"

namespace timelib {

namespace {

// A name leads out of the directory when any of its parts is "..".
bool climbs_out(std::string_view name) {
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// Why a file that was looked for gives no zone, in words a user can act on;
// at the name, which starts `name_at` bytes into what the caller gave.
problem refusal(const detail::file_reading& reading, std::string_view name, std::size_t name_at,
                const std::string& path) {
  const std::string file = quoted(path);
  switch (reading.verdict) {
    case detail::file_verdict::not_found:
      return {name_at, name.size(), problem_code::zone_not_found, "there is no zone file " + file};
    case detail::file_verdict::not_regular:
      return {name_at, name.size(), problem_code::zone_not_regular_file,
              file + " is not a regular file (a directory, a FIFO or a device), so it is not read"};
    case detail::file_verdict::too_large:
      return {name_at, name.size(), problem_code::zone_file_too_large,
              file + " is larger than a zone file can be, so it is not read"};
    case detail::file_verdict::link_loops:
      return {name_at, name.size(), problem_code::zone_link_loops, file + " is a symbolic link that loops"};
    case detail::file_verdict::unreadable:
    case detail::file_verdict::read:
      break;
  }
  return {name_at, name.size(), problem_code::zone_unreadable,
          file + " can't be read: " + detail::system_reason(reading.error)};
}

// The system takes a path up to its first zero byte: "Europe/Berlin\0junk"
// would load Berlin, and a directory holding one would send the name into
// another folder. The directory counts only for a name that isn't a path.
std::optional<problem> zero_byte_refusal(std::string_view name, std::size_t name_at, std::string_view directory) {
  const std::size_t zero = name.find('\0');
  if (zero != std::string_view::npos) {
    return problem{name_at + zero, 1, problem_code::zone_name_zero_byte,
                   "the zone name " + quoted(name) + " holds a zero byte, so it is not looked up"};
  }
  if (name.front() != '/' && directory.find('\0') != std::string_view::npos) {
    return problem{name_at, name.size(), problem_code::zone_name_zero_byte,
                   "the zone directory " + quoted(directory) + " holds a zero byte, so no name is looked up in it"};
  }
  return std::nullopt;
}

loaded_zone load_file(std::string path, std::string_view name, std::size_t name_at, std::size_t limit) {
  loaded_zone loaded;
  loaded.path = std::move(path);
  std::string bytes;
  const detail::file_reading reading = detail::read_regular_file(loaded.path, limit, bytes);
  if (reading.verdict != detail::file_verdict::read) {
    loaded.problems.push_back(refusal(reading, name, name_at, loaded.path));
    return loaded;
  }
  zone value;
  if (detail::read_tzif_zone(bytes, value, loaded.problems)) loaded.value = std::move(value);
  return loaded;
}

}  // namespace

loaded_zone load_zone(std::string_view name, std::string_view directory) {
  // A refusal points at the name as the caller gave it, colon and all.
  const std::size_t name_at = !name.empty() && name.front() == ':' ? 1 : 0;
  name.remove_prefix(name_at);
  if (name.empty()) {
    loaded_zone loaded;
    loaded.problems.push_back({name_at, 0, problem_code::zone_name_empty, "an empty name names no zone"});
    return loaded;
  }
  if (std::optional<problem> refused = zero_byte_refusal(name, name_at, directory)) {
    loaded_zone loaded;
    loaded.problems.push_back(std::move(*refused));
    return loaded;
  }
  if (name.front() == '/') return load_file(std::string(name), name, name_at, zone_file_limit);
  if (climbs_out(name)) {
    loaded_zone loaded;
    loaded.problems.push_back({name_at, name.size(), problem_code::zone_name_climbs_out,
                               "the zone name " + quoted(name) + " leads out of the zone directory " +
                                   quoted(directory) + " with \"..\", so it is not looked up"});
    return loaded;
  }
  return load_file(std::string(directory) + "/" + std::string(name), name, name_at, zone_file_limit);
}

loaded_zone load_zone(std::string_view name) {
  return load_zone(name, zone_directory());
}

loaded_zone load_machine_zone() {
  const std::string_view path = detail::machine_zone_path;
  return load_file(std::string(path), path, 0, machine_zone_file_limit);
}

}  // namespace timelib
