// SPDX-License-Identifier: MIT
// The zone directory listed: its zone files found by walking it, and what
// its tzdata.zi says of them (the release, and which names are links).

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "timelib/describe.h"
#include "timelib/host/file_reader.h"
#include "timelib/zone_database.h"

namespace timelib {

namespace {

constexpr std::string_view default_zone_directory = "/usr/share/zoneinfo";
constexpr int deepest_level = 4;
// tzdata.zi is some 100 KiB; this bounds a file that merely has its name.
constexpr std::size_t largest_index = 4 * 1024 * 1024;

// Whether the file starts as a zone file does; read without blocking, and
// only when it is a regular file.
bool starts_as_zone_file(const std::string& path) {
  int descriptor = -1;
  std::size_t size = 0;
  if (detail::open_regular_file(path.c_str(), descriptor, size).verdict != detail::file_verdict::read) return false;
  unsigned char magic[4] = {};
  const detail::file_reading reading = detail::read_to_end(descriptor, magic, sizeof magic, size);
  detail::close_descriptor(descriptor);
  return reading.size == sizeof magic && std::memcmp(magic, "TZif", sizeof magic) == 0;
}

bool skipped_at_top(std::string_view name) {
  return name == "posix" || name == "right" || name == "localtime" || name == "posixrules";
}

void walk(const std::string& directory, const std::string& prefix, int level, std::vector<zone_entry>& entries) {
  DIR* const opened = ::opendir(directory.c_str());
  if (opened == nullptr) return;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(opened)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == ".." || (level == 0 && skipped_at_top(name))) continue;
    names.emplace_back(name);
  }
  ::closedir(opened);
  for (const std::string& name : names) {
    const std::string path = directory + "/" + name;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) continue;  // a dangling link, or gone since
    if (S_ISDIR(status.st_mode)) {
      if (level + 1 < deepest_level) walk(path, prefix + name + "/", level + 1, entries);
    } else if (S_ISREG(status.st_mode) && starts_as_zone_file(path)) {
      entries.push_back({prefix + name, {}});
    }
  }
}

std::string_view next_field(std::string_view& line) {
  const std::size_t start = std::min(line.find_first_not_of(" \t"), line.size());
  line.remove_prefix(start);
  const std::size_t end = std::min(line.find_first_of(" \t"), line.size());
  const std::string_view field = line.substr(0, end);
  line.remove_prefix(end);
  return field;
}

// tzdata.zi: "# version 2025b" on its first line, "L America/New_York
// US/Eastern" for each link.
void read_index(const std::string& directory, zone_listing& listing) {
  std::string text;
  if (detail::read_regular_file(directory + "/tzdata.zi", largest_index, text).verdict != detail::file_verdict::read) {
    return;
  }
  std::map<std::string, std::string, std::less<>> links;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    if (line.starts_with("# version ")) {
      line.remove_prefix(10);
      listing.version = std::string(next_field(line));
    } else if (line.starts_with("L ")) {
      line.remove_prefix(1);
      const std::string_view target = next_field(line);
      const std::string_view name = next_field(line);
      links[std::string(name)] = std::string(target);
    }
  }
  for (zone_entry& entry : listing.entries) {
    const auto found = links.find(entry.name);
    if (found != links.end()) entry.link_to = found->second;
  }
}

}  // namespace

std::string zone_directory() {
  const char* const directory = std::getenv("TZDIR");
  return directory != nullptr && directory[0] != '\0' ? std::string(directory) : std::string(default_zone_directory);
}

zone_listing list_zones(std::string_view directory) {
  zone_listing listing;
  listing.directory = std::string(directory);
  struct stat status {};
  if (::stat(listing.directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    listing.problems.push_back({0, directory.size(), problem_code::zone_not_found,
                                "there is no zone directory \"" + shown_bytes(directory) + "\""});
    return listing;
  }
  walk(listing.directory, "", 0, listing.entries);
  std::sort(listing.entries.begin(), listing.entries.end(),
            [](const zone_entry& a, const zone_entry& b) { return a.name < b.name; });
  read_index(listing.directory, listing);
  return listing;
}

zone_listing list_zones() {
  return list_zones(zone_directory());
}

}  // namespace timelib
