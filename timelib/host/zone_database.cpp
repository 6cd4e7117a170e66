// SPDX-License-Identifier: MIT
// The zone directory listed: its zone files found by walking it, and what
// its tzdata.zi says of them (the release, and which names are links).

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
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

// Why an entry is left out though it may be a zone: the listing says so
// rather than leave it out without a word.
problem left_out(const std::string& path, const detail::file_reading& reading, std::string_view what) {
  if (reading.verdict == detail::file_verdict::link_loops) {
    return {0, 0, problem_code::zone_link_loops, quoted(path) + " is a symbolic link that loops, so it is left out"};
  }
  return {0, 0, problem_code::zone_unreadable,
          quoted(path) + " can't be read: " + detail::system_reason(reading.error) + ", so " + std::string(what) +
              " left out"};
}

enum class zone_file_check : unsigned char { zone, not_zone, unreadable };

// Whether the file starts as a zone file does; read without blocking, and
// only when it is a regular file. Something else in its place, or nothing
// any more, is no zone; a file that can't be read may be one.
zone_file_check check_zone_file(const std::string& path, detail::file_reading& reading) {
  int descriptor = -1;
  std::size_t size = 0;
  reading = detail::open_regular_file(path.c_str(), descriptor, size);
  if (reading.verdict == detail::file_verdict::not_found || reading.verdict == detail::file_verdict::not_regular) {
    return zone_file_check::not_zone;
  }
  if (reading.verdict != detail::file_verdict::read) return zone_file_check::unreadable;
  unsigned char magic[4] = {};
  reading = detail::read_to_end(descriptor, magic, sizeof magic, size);
  detail::close_descriptor(descriptor);
  if (reading.verdict == detail::file_verdict::unreadable) return zone_file_check::unreadable;
  return reading.size == sizeof magic && std::memcmp(magic, "TZif", sizeof magic) == 0 ? zone_file_check::zone
                                                                                       : zone_file_check::not_zone;
}

bool skipped_at_top(std::string_view name) {
  return name == "posix" || name == "right" || name == "localtime" || name == "posixrules";
}

struct folder {
  std::string path;
  std::string prefix;  // the names' start: "" at the top, "America/" below it
  int level;
};

// The directory walked once per folder: a link to a folder ("ln -s . l1")
// would otherwise walk it again under every name it has, and links to
// links multiply that by each level. Links to folders are followed only
// after every folder reached without one, so a folder keeps its own name.
struct walk {
  std::vector<zone_entry>& entries;
  std::vector<problem>& problems;
  std::set<std::pair<dev_t, ino_t>> visited;
  std::deque<folder> linked;  // reached through a link, to be walked last
  std::string top;            // the directory, its links followed, and "/"

  void visit(const folder& at) {
    struct stat status {};
    if (::stat(at.path.c_str(), &status) != 0 || !visited.insert({status.st_dev, status.st_ino}).second) return;
    DIR* const opened = ::opendir(at.path.c_str());
    if (opened == nullptr) {
      const int error = errno;
      problems.push_back(left_out(at.path, {detail::file_verdict::unreadable, error, 0}, "the zones in it are"));
      return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(opened)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == ".." || (at.level == 0 && skipped_at_top(name))) continue;
      names.emplace_back(name);
    }
    ::closedir(opened);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) look_at(at.path + "/" + name, at.prefix + name, at.level + 1);
  }

  // An entry of a folder, named `name` in the listing, at `level` below the top.
  void look_at(const std::string& path, const std::string& name, int level) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return;  // gone since
    const bool link = S_ISLNK(status.st_mode);
    if (link && ::stat(path.c_str(), &status) != 0) {
      // A link to nothing is no zone; one the system can't follow may be.
      const int error = errno;
      if (error == ENOENT || error == ENOTDIR) return;
      problems.push_back(left_out(
          path, {error == ELOOP ? detail::file_verdict::link_loops : detail::file_verdict::unreadable, error, 0},
          "it is"));
      return;
    }
    if (S_ISDIR(status.st_mode)) {
      if (level >= deepest_level) return;
      const folder inside{path, name + "/", level};
      if (link) {
        linked.push_back(inside);
      } else {
        visit(inside);
      }
      return;
    }
    detail::file_reading reading{};
    switch (check_zone_file(path, reading)) {
      case zone_file_check::zone:
        entries.push_back({name, link ? name_in_directory(path) : std::string()});
        break;
      case zone_file_check::unreadable:
        problems.push_back(left_out(path, reading, "it is"));
        break;
      case zone_file_check::not_zone:
        break;
    }
  }

  // The name of the file a link leads to, when it lies in the directory.
  std::string name_in_directory(const std::string& path) const {
    const std::optional<std::string> target = detail::resolved(path);
    if (!target || !target->starts_with(top) || top.size() >= target->size()) return {};
    return target->substr(top.size());
  }

  void run(const std::string& directory) {
    if (const std::optional<std::string> full = detail::resolved(directory))
      top = full->ends_with('/') ? *full : *full + "/";
    visit({directory, "", 0});
    while (!linked.empty()) {
      const folder next = linked.front();
      linked.pop_front();
      visit(next);
    }
  }
};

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
  if (directory.find('\0') != std::string_view::npos) {
    listing.problems.push_back({0, directory.size(), problem_code::zone_name_zero_byte,
                                "the zone directory " + quoted(directory) + " holds a zero byte, so it is not read"});
    return listing;
  }
  struct stat status {};
  if (::stat(listing.directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    listing.problems.push_back({0, directory.size(), problem_code::zone_not_found,
                                "there is no zone directory \"" + shown_bytes(directory) + "\""});
    return listing;
  }
  walk{listing.entries, listing.problems, {}, {}, {}}.run(listing.directory);
  std::sort(listing.entries.begin(), listing.entries.end(),
            [](const zone_entry& a, const zone_entry& b) { return a.name < b.name; });
  // A link is another name of the zone it leads to, when that is listed.
  for (zone_entry& entry : listing.entries) {
    const auto target = std::lower_bound(listing.entries.begin(), listing.entries.end(), entry.link_to,
                                         [](const zone_entry& a, const std::string& b) { return a.name < b; });
    if (target == listing.entries.end() || target->name != entry.link_to || target->name == entry.name) {
      entry.link_to.clear();
    }
  }
  read_index(listing.directory, listing);
  return listing;
}

zone_listing list_zones() {
  return list_zones(zone_directory());
}

}  // namespace timelib
