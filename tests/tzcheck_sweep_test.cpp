// SPDX-License-Identifier: MIT
// `tzcheck from` for every zone of the machine's zone files over its default
// years (this year to 2037), held against the C library reading the same
// file: the value must be exact where the C library agrees with it
// throughout, and must list exactly the years where it doesn't.

#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/host_tz.h"
#include "tests/tzcheck/c_library_years.h"
#include "timelib/zone.h"
#include "tools/tzcheck/tz_for_zone.h"
#include "tools/tzcheck/zone_source.h"

namespace {

const std::filesystem::path zone_directory = "/usr/share/zoneinfo";

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// Every zone name: the zone files of the directory and the links to them,
// without the leap-second and duplicate trees and the files that are no
// zone at all.
std::vector<std::string> zone_names() {
  std::vector<std::string> names;
  for (auto entry = std::filesystem::recursive_directory_iterator(zone_directory);
       entry != std::filesystem::recursive_directory_iterator(); ++entry) {
    const std::string name = entry->path().lexically_relative(zone_directory).string();
    if (name == "right" || name == "posix") {
      entry.disable_recursion_pending();
      continue;
    }
    if (name == "localtime" || name == "posixrules" || !entry->is_regular_file()) continue;
    if (read_file(entry->path()).starts_with("TZif")) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FromEveryZone, IsExactExactlyWhereTheCLibraryAgrees) {
  const time_t now = ::time(nullptr);
  struct tm today {};
  ::gmtime_r(&now, &today);
  const std::int64_t first_year = today.tm_year + 1900;
  const std::int64_t last_year = std::max<std::int64_t>(first_year, 2037);

  const std::vector<std::string> names = zone_names();
  ASSERT_GT(names.size(), 300u);
  std::size_t exact = 0;
  std::vector<std::string> not_exact;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string path = (zone_directory / name).string();
    const std::unique_ptr<tzcheck::value_source> zone = tzcheck::zone_file_source(read_file(path));
    ASSERT_TRUE(zone);
    const tzcheck::tz_equivalent found = tzcheck::tz_for_zone(*zone, first_year, last_year);
    ASSERT_TRUE(found.tz) << found.reason;
    const timelib::parsed_zone parsed = timelib::parse_zone(*found.tz);
    const varnel_test::scoped_host_tz tz((":" + path).c_str());
    const std::set<std::int64_t> c_library = varnel_test::years_c_library_differs(parsed.value, first_year, last_year);
    ASSERT_EQ(std::vector<std::int64_t>(c_library.begin(), c_library.end()), found.differs) << *found.tz;
    if (found.exact) {
      ++exact;
    } else {
      not_exact.push_back(name + " (" + *found.tz + ")");
    }
  }
  std::printf("from, %lld to %lld: %zu of %zu zones exact against the C library\n", static_cast<long long>(first_year),
              static_cast<long long>(last_year), exact, names.size());
  for (const std::string& zone : not_exact) std::printf("  not exact: %s\n", zone.c_str());
  RecordProperty("zones", static_cast<int>(names.size()));
  RecordProperty("exact", static_cast<int>(exact));
}

}  // namespace
