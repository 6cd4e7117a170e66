// SPDX-License-Identifier: MIT
#include "tests/support/zone_directory.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace varnel_test {

namespace {

// Walks the zone directory and collects the relative names of the files that begin with the zone
// file magic. Directory iteration has no set order, so the names are sorted at the end to make
// runs repeatable.
bool starts_as_zone_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[4] = {};
  in.read(magic, sizeof magic);
  return in.gcount() == 4 && std::string(magic, 4) == "TZif";
}

}  // namespace

std::vector<std::string> zone_names(bool leap_seconds) {
  const std::filesystem::path top = zone_directory;
  std::vector<std::string> names;
  for (auto entry = std::filesystem::recursive_directory_iterator(top);
       entry != std::filesystem::recursive_directory_iterator(); ++entry) {
    const std::string name = entry->path().lexically_relative(top).string();
    if (name == "posix" || (name == "right" && !leap_seconds)) {
      // Must come before the loop's increment, which would otherwise descend into the directory.
      entry.disable_recursion_pending();
      continue;
    }
    // is_regular_file() follows symbolic links, so a link to a zone file counts under its own
    // name.
    if (name == "localtime" || !entry->is_regular_file()) continue;
    if (starts_as_zone_file(entry->path())) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace varnel_test
