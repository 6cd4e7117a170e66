// SPDX-License-Identifier: MIT
// One zone cache shared between threads: several threads find names, new
// and held, and convert with what they get, while another keeps changing a
// file and reloading. Every thread must get the one record of each name the
// file did not change, and for the changing file a whole record of one of
// its two versions. Under ThreadSanitizer (the tsan preset) a record or a
// table read before it was wholly written is reported as a race.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/zone_directory.h"
#include "timelib/zone.h"
#include "timelib/zone_cache.h"
#include "timelib/zone_database.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;
using std::chrono::sys_seconds;

constexpr unsigned reader_count = 4;
constexpr int reloads = 40;

const sys_seconds summer_2001{seconds{994'000'000}};

TEST(ZoneCacheThreads, ReadersGetOneRecordPerNameWhileAWriterReloads) {
  char pattern[] = "/tmp/zone_cache_threads.XXXXXX";
  const fs::path directory = ::mkdtemp(pattern);
  const std::string versions[2] = {varnel_test::read_file(std::string(varnel_test::zone_directory) + "/Europe/Berlin"),
                                   varnel_test::read_file(std::string(varnel_test::zone_directory) + "/Asia/Tokyo")};
  const auto write_version = [&](int version) {
    std::ofstream(directory / "Changing.new", std::ios::binary) << versions[version];
    fs::rename(directory / "Changing.new", directory / "Changing");  // a new inode: always a change
  };
  write_version(0);
  // The zone names, linked into the cache's directory so that one cache
  // holds them beside the changing file; more than the first table takes.
  std::vector<std::string> names = varnel_test::zone_names(false);
  names.resize(std::min<std::size_t>(names.size(), 150));
  for (const std::string& name : names) {
    fs::create_directories((directory / name).parent_path());
    fs::create_symlink(fs::path(varnel_test::zone_directory) / name, directory / name);
  }

  timelib::zone_cache zones(directory.string());
  // Held before the writer starts, so that each of its reloads meets the
  // version written before it.
  ASSERT_TRUE(zones.find("Changing").value.has_value());
  std::vector<std::vector<const timelib::loaded_zone*>> seen(reader_count);
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::latch start(reader_count + 1);
  std::vector<std::thread> readers;
  for (unsigned t = 0; t < reader_count; ++t) {
    readers.emplace_back([&, t] {
      start.arrive_and_wait();
      std::vector<const timelib::loaded_zone*>& mine = seen[t];
      mine.assign(names.size(), nullptr);
      // Each thread walks the names from its own place, so that threads add
      // names, and grow the table, while others look.
      std::size_t step = 0;
      while (!done.load(std::memory_order_relaxed) || step < names.size()) {
        const std::size_t i = (step++ * 7 + t * names.size() / reader_count) % names.size();
        const timelib::loaded_zone& found = zones.find(names[i]);
        if (!found.value) ++wrong;
        if (mine[i] == nullptr) mine[i] = &found;
        if (mine[i] != &found) ++wrong;
        (void)found.value->to_local(summer_2001);
        const timelib::loaded_zone& changing = zones.find("Changing");
        const seconds offset = changing.value ? changing.value->to_local(summer_2001).offset : seconds{-1};
        if (offset != seconds{7200} && offset != seconds{9 * 3600}) ++wrong;
      }
    });
  }
  start.arrive_and_wait();
  std::size_t changes = 0;
  for (int round = 1; round <= reloads; ++round) {
    write_version(round % 2);
    changes += zones.reload();
  }
  done = true;
  for (std::thread& reader : readers) reader.join();

  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(changes, static_cast<std::size_t>(reloads));
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (unsigned t = 1; t < reader_count; ++t) EXPECT_EQ(seen[t][i], seen[0][i]) << names[i];
  }
  EXPECT_EQ(zones.size(), names.size() + 1);
  fs::remove_all(directory);
}

}  // namespace
