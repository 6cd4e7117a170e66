// SPDX-License-Identifier: MIT
// The name of the machine's zone, from what can be known rather than
// guessed. A private mount namespace sets a zone by mounting a file over
// /etc/localtime, which lands on the file the link points to: the link then
// names a zone whose file is another's. So a link names the zone only when
// no mount covers the file, and the mount table, when there is one, names
// what was mounted.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "timelib/host/file_reader.h"
#include "timelib/zone.h"
#include "timelib/zone_database.h"

namespace timelib {

namespace {

// The mount table of a busy machine is some tens of KiB.
constexpr std::size_t largest_mount_table = 1024 * 1024;

std::optional<std::string> link_target(const std::string& path) {
  char target[4096];
  const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
  if (length < 0 || static_cast<std::size_t>(length) == sizeof target) return std::nullopt;
  return std::string(target, static_cast<std::size_t>(length));
}

// Whether a mount covers the file at `path` (its links followed); none
// where the system can't tell.
std::optional<bool> is_mount_root(const std::string& path) {
  struct statx status {};
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS, &status) != 0) return std::nullopt;
  if ((status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) == 0) return std::nullopt;
  return (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

// A mount table's paths write a space, tab, line feed or backslash as a
// backslash and three octal digits.
std::string unescaped(std::string_view field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const auto octal = [&](std::size_t at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
    if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

// The file mounted at `point`, as a path within its own file system: the
// root field of the last mount there (the one on top).
// mountinfo: id parent major:minor root mount-point options ...
std::optional<std::string> mounted_at(std::string_view table, const std::string& point) {
  std::optional<std::string> mounted;
  std::size_t start = 0;
  while (start < table.size()) {
    std::size_t end = table.find('\n', start);
    if (end == std::string_view::npos) end = table.size();
    std::string_view fields[5];
    std::size_t count = 0;
    for (std::size_t at = start; at < end && count < 5;) {
      const std::size_t space = std::min(table.find(' ', at), end);
      fields[count++] = table.substr(at, space - at);
      at = space + 1;
    }
    if (count == 5 && unescaped(fields[4]) == point) mounted = unescaped(fields[3]);
    start = end + 1;
  }
  return mounted;
}

// "Europe/Berlin" for a file of the zone directory, or of any directory
// named zoneinfo; else the path as it is.
std::string name_of_path(const std::string& path, std::string_view directory) {
  const std::string prefix = std::string(directory) + "/";
  if (path.starts_with(prefix) && path.size() > prefix.size()) return path.substr(prefix.size());
  const std::string_view marker = "zoneinfo/";
  const std::size_t at = path.rfind(marker);
  if (at != std::string::npos && at + marker.size() < path.size()) return path.substr(at + marker.size());
  return path;
}

// The zone of the directory whose file holds the same bytes; a zone of its
// own before a link to one, and a file a mount covers never.
std::optional<std::string> name_by_bytes(const std::string& localtime, std::string_view directory,
                                         const std::optional<std::string>& suspect) {
  std::string bytes;
  if (detail::read_regular_file(localtime, machine_zone_file_limit, bytes).verdict != detail::file_verdict::read) {
    return std::nullopt;
  }
  const zone_listing listing = list_zones(directory);
  std::optional<std::tuple<bool, bool, std::string>> best;  // a link, the suspect, the name
  for (const zone_entry& entry : listing.entries) {
    const std::string path = listing.directory + "/" + entry.name;
    std::string other;
    if (detail::read_regular_file(path, bytes.size(), other).verdict != detail::file_verdict::read) continue;
    if (other != bytes || is_mount_root(path) == true) continue;
    const std::tuple<bool, bool, std::string> key{!entry.link_to.empty(), entry.name == suspect, entry.name};
    if (!best || key < *best) best = key;
  }
  if (!best) return std::nullopt;
  return std::get<2>(*best);
}

}  // namespace

machine_zone_name name_machine_zone(std::string_view localtime_view, std::string_view mount_table,
                                    std::string_view directory) {
  const std::string localtime(localtime_view);
  machine_zone_name result{std::nullopt, machine_zone_naming::unnamed, link_target(localtime)};
  const std::optional<std::string> file = detail::resolved(localtime);
  const std::optional<bool> covered = file ? is_mount_root(*file) : std::nullopt;
  const std::optional<std::string> target_name =
      file && result.link_target ? std::optional<std::string>(name_of_path(*file, directory)) : std::nullopt;

  std::string table;
  const bool has_table = detail::read_regular_file(std::string(mount_table), largest_mount_table, table).verdict ==
                         detail::file_verdict::read;
  if (has_table) {
    std::optional<std::string> mounted = mounted_at(table, localtime);
    if (!mounted && file) mounted = mounted_at(table, *file);
    if (mounted) {
      result.name = name_of_path(*mounted, directory);
      result.how = machine_zone_naming::mount;
      return result;
    }
  }
  // With no mount found, a link names its zone, unless the system says a
  // mount covers it after all, or can't say and there is no table either.
  if (target_name && (covered == false || (has_table && !covered.has_value()))) {
    result.name = target_name;
    result.how = machine_zone_naming::link;
    return result;
  }
  if (std::optional<std::string> name = name_by_bytes(localtime, directory, target_name)) {
    result.name = std::move(name);
    result.how = machine_zone_naming::bytes;
  }
  return result;
}

machine_zone_name name_machine_zone() {
  return name_machine_zone(detail::machine_zone_path, "/proc/self/mountinfo", zone_directory());
}

}  // namespace timelib
