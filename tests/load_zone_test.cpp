// SPDX-License-Identifier: MIT
// load_zone(): a zone file found by name under a zone directory (given,
// $TZDIR, or the system's) or by its path, and every reason there is none,
// each with its code and the bytes of the name it concerns. Whatever stands
// in a zone file's place, a FIFO, a device, a file of gigabytes, a link that
// loops, gives its answer at once.

#include <gtest/gtest.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/tzif_builder.h"
#include "tests/support/zone_directory.h"
#include "timelib/zone.h"
#include "timelib/zone_database.h"

namespace {

using std::chrono::seconds;
using std::chrono::sys_seconds;
using timelib::problem_code;

// A zone of its own: +3 h, named "TST", so that a test can tell it from any
// system zone.
std::string test_zone_file() {
  return varnel_test::tzif_file({{{10800, false, "TST"}}, {}, {}, {}, "TST-3"});
}

// An environment variable set for as long as this lives; null unsets it.
class scoped_variable {
 public:
  scoped_variable(const char* name, const char* value) : name_(name) {
    if (const char* previous = getenv(name)) previous_ = previous;
    if (value == nullptr) {
      unsetenv(name);
    } else {
      setenv(name, value, 1);
    }
  }
  ~scoped_variable() {
    if (previous_) {
      setenv(name_, previous_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  scoped_variable(const scoped_variable&) = delete;
  scoped_variable& operator=(const scoped_variable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

// A zone directory of its own, with a zone in it and every kind of thing
// that may stand where a zone file should.
class LoadZone : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/varnel-zones-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    std::filesystem::create_directories(directory_ / "Test");
    write(directory_ / "Test/Zone", test_zone_file());
    write(directory_ / "Test/..Zone", test_zone_file());
    write(directory_ / "notes.txt", "not a zone file\n");
    write(directory_ / "cut", test_zone_file().substr(0, 30));
    std::filesystem::create_directory(directory_ / "Folder");
    ASSERT_EQ(mkfifo((directory_ / "fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("loop_b", directory_ / "loop_a");
    std::filesystem::create_symlink("loop_a", directory_ / "loop_b");
    std::filesystem::create_symlink("Test/Zone", directory_ / "link");
    // One byte past the limit, and sparse: it takes no room on the disk.
    std::ofstream(directory_ / "huge").close();
    std::filesystem::resize_file(directory_ / "huge", timelib::zone_file_limit + 1);
  }

  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  static void write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  std::string directory() const { return directory_.string(); }

  std::filesystem::path directory_;
};

bool is_test_zone(const timelib::zone& zone) {
  const timelib::local_time_info local = zone.to_local(sys_seconds{seconds{1000000000}});
  return zone.kind() == timelib::zone_kind::tzif && local.offset == seconds{10800} && local.name.view() == "TST";
}

TEST_F(LoadZone, FindsANameUnderTheDirectoryGivenOrByItsPath) {
  const struct {
    const char* label;
    std::string name;
    std::string path;  // the file read
  } cases[] = {
      {"a name", "Test/Zone", directory() + "/Test/Zone"},
      {"a name after \":\"", ":Test/Zone", directory() + "/Test/Zone"},
      {"a link to a zone file", "link", directory() + "/link"},
      {"an absolute path", directory() + "/Test/Zone", directory() + "/Test/Zone"},
      {"an absolute path after \":\"", ":" + directory() + "/Test/Zone", directory() + "/Test/Zone"},
      {"a part that only starts with two dots", "Test/..Zone", directory() + "/Test/..Zone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const timelib::loaded_zone loaded = timelib::load_zone(c.name, directory());
    ASSERT_TRUE(loaded.value);
    EXPECT_TRUE(loaded.problems.empty()) << loaded.problems.front().message;
    EXPECT_TRUE(is_test_zone(*loaded.value));
    EXPECT_EQ(loaded.path, c.path);
  }
}

TEST_F(LoadZone, LooksUnderTzdirWhenSetAndNotEmptyElseUnderTheSystemsDirectory) {
  {
    const scoped_variable tzdir("TZDIR", directory().c_str());
    const timelib::loaded_zone loaded = timelib::load_zone("Test/Zone");
    ASSERT_TRUE(loaded.value);
    EXPECT_TRUE(is_test_zone(*loaded.value));
    EXPECT_FALSE(timelib::load_zone("Europe/Berlin").value);
  }
  for (const char* unset_or_empty : {static_cast<const char*>(nullptr), ""}) {
    const scoped_variable tzdir("TZDIR", unset_or_empty);
    const timelib::loaded_zone loaded = timelib::load_zone("Europe/Berlin");
    ASSERT_TRUE(loaded.value);
    EXPECT_EQ(loaded.path, "/usr/share/zoneinfo/Europe/Berlin");
    EXPECT_EQ(*loaded.value, timelib::parse_tzif(varnel_test::read_file(loaded.path)).value);
    EXPECT_FALSE(timelib::load_zone("Test/Zone").value);
  }
}

// Every refusal, with its code and the bytes of the name it concerns (the
// whole name as given, less a leading ":"); and never a wait.
TEST_F(LoadZone, RefusesWhatIsNoZoneFileWithItsCode) {
  const struct {
    const char* label;
    std::string name;
    problem_code code;
    std::size_t offset;
    std::size_t length;
  } cases[] = {
      {"empty", "", problem_code::zone_name_empty, 0, 0},
      {"only the colon", ":", problem_code::zone_name_empty, 1, 0},
      {"climbs out", "../etc/passwd", problem_code::zone_name_climbs_out, 0, 13},
      {"climbs out after \":\"", ":../etc/passwd", problem_code::zone_name_climbs_out, 1, 13},
      {"climbs out in the middle", "Test/../../etc/passwd", problem_code::zone_name_climbs_out, 0, 21},
      {"climbs out at the end", "Test/..", problem_code::zone_name_climbs_out, 0, 7},
      {"missing", "Nowhere/Zone", problem_code::zone_not_found, 0, 12},
      {"missing after \":\"", ":Nowhere", problem_code::zone_not_found, 1, 7},
      {"a file as a directory", "Test/Zone/More", problem_code::zone_not_found, 0, 14},
      {"a directory", "Folder", problem_code::zone_not_regular_file, 0, 6},
      {"a FIFO", "fifo", problem_code::zone_not_regular_file, 0, 4},
      {"a device", "/dev/zero", problem_code::zone_not_regular_file, 0, 9},
      {"a sparse file past the limit", "huge", problem_code::zone_file_too_large, 0, 4},
      {"a link that loops", "loop_a", problem_code::zone_link_loops, 0, 6},
      {"a file the system can't read", "/proc/self/mem", problem_code::zone_unreadable, 0, 14},
      // The system would read the name up to the zero byte, and find Test/Zone.
      {"a zero byte in the name", std::string("Test/Zone\0junk", 14), problem_code::zone_name_zero_byte, 9, 1},
      {"a zero byte first", std::string("\0abc", 4), problem_code::zone_name_zero_byte, 0, 1},
      {"a zero byte after \":\"", std::string(":Test/Zone\0", 11), problem_code::zone_name_zero_byte, 10, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // On a thread of its own, so that a read that blocks fails the test
    // instead of holding it.
    std::future<timelib::loaded_zone> pending =
        std::async(std::launch::async, [&] { return timelib::load_zone(c.name, directory()); });
    if (pending.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "load_zone() still waits after 10 seconds";
      // Release a reader blocked on the FIFO, so the thread can end.
      std::ofstream(directory_ / "fifo") << "x";
      continue;
    }
    const timelib::loaded_zone loaded = pending.get();
    EXPECT_FALSE(loaded.value);
    ASSERT_EQ(loaded.problems.size(), 1u);
    const timelib::problem& problem = loaded.problems.front();
    EXPECT_EQ(timelib::problem_code_name(problem.code), timelib::problem_code_name(c.code)) << problem.message;
    EXPECT_EQ(problem.offset, c.offset) << problem.message;
    EXPECT_EQ(problem.length, c.length) << problem.message;
    EXPECT_FALSE(problem.message.empty());
  }
}

// A directory holding a zero byte would be cut there by the system: the
// name is not looked up in what is left of it. A path needs no directory.
TEST_F(LoadZone, RefusesADirectoryHoldingAZeroByte) {
  const std::string cut = directory() + std::string("\0/elsewhere", 11);
  const timelib::loaded_zone loaded = timelib::load_zone("Test/Zone", cut);
  EXPECT_FALSE(loaded.value);
  ASSERT_EQ(loaded.problems.size(), 1u);
  EXPECT_EQ(loaded.problems[0].code, problem_code::zone_name_zero_byte) << loaded.problems[0].message;
  EXPECT_EQ(loaded.problems[0].offset, 0u);
  EXPECT_EQ(loaded.problems[0].length, 9u);
  EXPECT_TRUE(timelib::load_zone(directory() + "/Test/Zone", cut).value);
}

// A file that is there but is no zone file says so from its own bytes.
TEST_F(LoadZone, AFileOfNoZoneHasTheReaderProblemsAtItsBytes) {
  const struct {
    const char* name;
    problem_code code;
  } cases[] = {
      {"notes.txt", problem_code::tzif_not_a_zone_file},
      {"cut", problem_code::tzif_truncated},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const timelib::loaded_zone loaded = timelib::load_zone(c.name, directory());
    EXPECT_FALSE(loaded.value);
    ASSERT_FALSE(loaded.problems.empty());
    EXPECT_EQ(timelib::problem_code_name(loaded.problems.front().code), timelib::problem_code_name(c.code));
    EXPECT_EQ(loaded.path, directory() + "/" + c.name);
  }
}

// A zone file of `size` bytes less at most 8, every transition but the
// first kept in the table: two types in turn, the first (at 0, type 0)
// changing nothing, the rest from 1 an hour apart. The local time line
// stays plain, so the table keeps where it is skipped or repeated as well:
// the most a table holds for the bytes of a file.
const varnel_test::tzif_contents alternating{{{3600, false, "AAA"}, {7200, true, "BBB"}}, {}, {}, {}, "AAA-1"};

std::size_t transitions_in_file_of_size(std::size_t size) {
  return (size - varnel_test::tzif_file(alternating).size()) / 9;  // 8 bytes of instant, 1 of type
}

std::string zone_file_of_size(std::size_t size) {
  varnel_test::tzif_contents contents = alternating;
  const std::size_t count = transitions_in_file_of_size(size);
  std::int64_t at = 0;
  for (std::size_t i = 0; i < count; ++i) {
    contents.transitions.push_back(at);
    contents.transition_types.push_back(static_cast<std::uint8_t>(i % 2));
    at += i == 0 ? 1 : 3600;
  }
  return varnel_test::tzif_file(contents);
}

std::size_t heap_in_use() {
  const struct mallinfo2 heap = mallinfo2();
  return heap.uordblks + heap.hblkhd;
}

// Real zone files are a few KiB: the limit leaves a wide margin, and a file
// at the limit, all transitions, loads into a table a bounded multiple of
// its size. A transition more is refused unread.
TEST_F(LoadZone, TakesZoneFilesUpToTheLimitIntoATableAFewTimesTheirSize) {
  std::size_t largest = 0;
  for (const std::string& name : varnel_test::zone_names(true)) {
    largest = std::max<std::size_t>(largest,
                                    std::filesystem::file_size(std::string(varnel_test::zone_directory) + "/" + name));
  }
  EXPECT_LT(largest * 10, timelib::zone_file_limit);

  const std::string at_limit = zone_file_of_size(timelib::zone_file_limit);
  ASSERT_GT(at_limit.size() + 9, timelib::zone_file_limit);
  write(directory_ / "at_limit", at_limit);
  write(directory_ / "past_limit", zone_file_of_size(timelib::zone_file_limit + 9));
  const std::size_t before = heap_in_use();
  const timelib::loaded_zone loaded = timelib::load_zone("at_limit", directory());
  const std::size_t held = heap_in_use() - before;
  ASSERT_TRUE(loaded.value);
  EXPECT_TRUE(loaded.problems.empty()) << loaded.problems.front().message;
  // mallinfo2() counts nothing under the sanitizers' allocators. The
  // table keeps 8 bytes of instant, 8 of the local line and an id of 4 for
  // each transition's 9 bytes, and a sparser index than a real file's.
  EXPECT_LT(held, 3 * timelib::zone_file_limit);

  // And converts every transition of it, through that sparser index, as
  // the alternating offsets have it: transition k, from 1 + 3600 (k - 1),
  // to +01:00 when k is even and +02:00 when odd. Each skips or repeats the
  // readings from its instant read with +01:00 for an hour; all but the
  // last, which the footer's +01:00 follows a second later.
  const auto offset_from = [](std::int64_t k) { return k % 2 == 0 ? 3600 : 7200; };
  const auto count = static_cast<std::int64_t>(transitions_in_file_of_size(timelib::zone_file_limit));
  ASSERT_GT(count, 100'000);
  for (std::int64_t k = 1; k + 1 < count; ++k) {
    const std::int64_t at = 1 + 3600 * (k - 1);
    const auto before_change = loaded.value->to_local(sys_seconds{seconds{at - 1}});
    const auto after_change = loaded.value->to_local(sys_seconds{seconds{at}});
    const std::int64_t reading = at + 3600 + 1800;
    const timelib::local_lookup found = loaded.value->lookup(std::chrono::local_seconds{seconds{reading}});
    const timelib::local_lookup expected{k % 2 == 1 ? timelib::local_kind::skipped : timelib::local_kind::repeated,
                                         sys_seconds{seconds{reading - 7200}}, sys_seconds{seconds{reading - 3600}}};
    if (before_change.offset.count() != offset_from(k - 1) || after_change.offset.count() != offset_from(k) ||
        found != expected) {
      ADD_FAILURE() << "transition " << k << " at " << at;
      break;
    }
  }

  // And a sound file of 2 MiB, whose table would take some 18 MiB, is
  // refused like any file past the limit.
  write(directory_ / "two_mib", zone_file_of_size(2 * 1024 * 1024));
  for (const char* name : {"past_limit", "two_mib"}) {
    SCOPED_TRACE(name);
    const timelib::loaded_zone past = timelib::load_zone(name, directory());
    EXPECT_FALSE(past.value);
    ASSERT_EQ(past.problems.size(), 1u);
    EXPECT_EQ(past.problems[0].code, problem_code::zone_file_too_large);
  }
}

// The zone from a file is one value: copies share its table and compare
// equal, and a second load of the same file compares equal too.
TEST_F(LoadZone, AZoneFromAFileComparesEqualToTheSameFileReadAgain) {
  const timelib::loaded_zone first = timelib::load_zone("Test/Zone", directory());
  const timelib::loaded_zone again = timelib::load_zone(directory() + "/link");
  ASSERT_TRUE(first.value && again.value);
  EXPECT_EQ(*first.value, *again.value);
  const timelib::zone copy = *first.value;
  EXPECT_EQ(copy, *first.value);
  EXPECT_NE(copy, timelib::parse_posix_zone("TST-3").value);
  EXPECT_NE(copy, *timelib::load_zone("Europe/Berlin", "/usr/share/zoneinfo").value);
}

// The code list says of each code whether its offset counts in a zone file:
// exactly the zone-file reader's codes do, wherever a new code is added.
TEST(ZoneFileFlaws, AreExactlyTheZoneFileReadersCodes) {
  for (std::size_t i = 0; i < timelib::problem_code_count; ++i) {
    const auto code = static_cast<timelib::problem_code>(i);
    const std::string_view name = timelib::problem_code_name(code);
    EXPECT_EQ(timelib::is_zone_file_flaw(code), name.starts_with("tzif-")) << name;
  }
  EXPECT_FALSE(timelib::is_zone_file_flaw(static_cast<timelib::problem_code>(timelib::problem_code_count)));
}

}  // namespace
