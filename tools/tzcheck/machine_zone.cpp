// SPDX-License-Identifier: MIT
#include "tools/tzcheck/machine_zone.h"

#include <algorithm>
#include <vector>

#include "tools/tzcheck/shown_bytes.h"

namespace tzcheck {

namespace {

constexpr const char* default_zone_directory = "/usr/share/zoneinfo";

std::string name_from_link(const std::string& target) {
  const std::string marker = "zoneinfo/";
  const std::size_t at = target.rfind(marker);
  return at == std::string::npos ? target : target.substr(at + marker.size());
}

// The path to read for a zone name, or none when the name can't be one: an
// empty name, or one that climbs out of the directory.
std::optional<std::string> path_in_directory(const std::string& directory, const std::string& name) {
  if (name.empty() || name.front() == '/' || name == ".." || name.starts_with("../") ||
      name.find("/../") != std::string::npos || name.ends_with("/..")) {
    return std::nullopt;
  }
  return directory + "/" + name;
}

// Mount points in /proc/self/mountinfo write a space, tab, line feed or
// backslash as a backslash and three octal digits.
std::string unescaped(const std::string& field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const auto digit = [&](std::size_t at) { return static_cast<unsigned>(field[at] - '0') & 7u; };
      text += static_cast<char>(digit(i + 1) * 64 + digit(i + 2) * 8 + digit(i + 3));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

// The file mounted over `path`, as a path within its own file system, when
// a bind mount covers it: how a private mount namespace sets the machine's
// zone, which leaves the link naming a zone whose file is now another's.
// The last mount listed is the one on top.
std::optional<std::string> file_mounted_over(const platform& system, const std::string& path) {
  const std::optional<std::string> table = system.read_file("/proc/self/mountinfo");
  if (!table) return std::nullopt;
  std::optional<std::string> mounted;
  std::size_t start = 0;
  while (start < table->size()) {
    std::size_t end = table->find('\n', start);
    if (end == std::string::npos) end = table->size();
    // id parent major:minor root mount-point ...
    std::vector<std::string> fields;
    for (std::size_t at = start; at < end && fields.size() < 5;) {
      const std::size_t space = std::min(table->find(' ', at), end);
      fields.push_back(table->substr(at, space - at));
      at = space + 1;
    }
    if (fields.size() == 5 && unescaped(fields[4]) == path) mounted = unescaped(fields[3]);
    start = end + 1;
  }
  return mounted;
}

// The zone file's name: what the link points to, unless a mount covers the
// link or its target, when it is what was mounted there.
std::string machine_zone_name(const platform& system) {
  const std::optional<std::string> target = system.read_link(machine_zone_path);
  std::optional<std::string> mounted = file_mounted_over(system, machine_zone_path);
  if (!mounted && target && target->starts_with("/")) mounted = file_mounted_over(system, *target);
  if (mounted) return name_from_link(*mounted);
  return target ? name_from_link(*target) : machine_zone_path;
}

}  // namespace

std::string zone_directory(const platform& system) {
  const std::optional<std::string> directory = system.environment("TZDIR");
  return directory && !directory->empty() ? *directory : default_zone_directory;
}

machine_zone read_machine_zone(const platform& system) {
  machine_zone machine;
  if (std::optional<std::string> contents = system.read_file(machine_zone_path)) {
    if (std::unique_ptr<value_source> file = zone_file_source(*contents)) {
      machine.name = machine_zone_name(system);
      machine.file = machine_zone_path;
      machine.rule = file->footer();
      machine.source = std::move(file);
      return machine;
    }
  }
  machine.name = "UTC";
  machine.source = posix_source("UTC0");
  return machine;
}

found_zone find_zone(const std::string& zone, const platform& system) {
  found_zone found;
  const bool file_only = zone.starts_with(":");
  const std::string name = file_only ? zone.substr(1) : zone;
  std::vector<std::string> paths;
  if (std::optional<std::string> in_directory = path_in_directory(zone_directory(system), name)) {
    paths.push_back(*in_directory);
  }
  if (!name.empty()) paths.push_back(name);
  for (const std::string& path : paths) {
    std::optional<std::string> contents = system.read_file(path);
    if (!contents) continue;
    found.path = path;
    found.kind = "zone file";
    found.source = zone_file_source(*contents);
    if (!found.source) found.error = "\"" + shown_bytes(path) + "\" is not a zone file";
    return found;
  }
  if (!file_only) {
    found.kind = "POSIX TZ string";
    found.source = posix_source(name);
    if (found.source) return found;
  }
  found.kind = "";
  found.error = "\"" + shown_bytes(name) + "\" names no zone file in " + shown_bytes(zone_directory(system)) +
                (file_only ? "" : " and is no POSIX TZ string");
  return found;
}

}  // namespace tzcheck
