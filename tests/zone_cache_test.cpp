// SPDX-License-Identifier: MIT
// The zone cache: one record per name, handed out again without reading,
// and read again by a reload exactly when its file changed.

#include "timelib/zone_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/zone_directory.h"
#include "timelib/problem_codes.h"
#include "timelib/zone.h"
#include "timelib/zone_database.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;
using std::chrono::sys_seconds;

const std::string system_directory = varnel_test::zone_directory;

// 2001-07-01: Berlin in summer time (+2 h), Tokyo at +9 h.
const sys_seconds summer_2001{seconds{994'000'000}};
// Berlin's 7200 and Tokyo's 32400 differ, so an offset alone tells which zone's bytes a record was
// read from.
constexpr seconds berlin_summer{7200};
constexpr seconds tokyo{9 * 3600};

// Owns a fresh directory for one test and removes the whole tree when it goes out of scope.
// Copying is deleted because two owners would both remove the same tree.
class scratch_directory {
 public:
  scratch_directory() {
    // mkdtemp() writes the chosen name over the six X's, so this must be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/zone_cache_test.XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~scratch_directory() { fs::remove_all(path_); }
  scratch_directory(const scratch_directory&) = delete;
  scratch_directory& operator=(const scratch_directory&) = delete;
  std::string path() const { return path_.string(); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  // Makes missing parents first, so "Area/City" works in an empty directory. The stream is a
  // temporary, closed at the end of its statement: the bytes are out before a following
  // set_modified(), whose time a late flush would overwrite. Truncating keeps the inode of a file
  // already there.
  void write(const std::string& name, const std::string& bytes) const {
    fs::create_directories((path_ / name).parent_path());
    std::ofstream(path_ / name, std::ios::binary | std::ios::trunc) << bytes;
  }

 private:
  fs::path path_;
};

std::string zone_bytes(const std::string& name) {
  return varnel_test::read_file(system_directory + "/" + name);
}

// Sets a file's time of last change, to the second: a test that rewrites a
// file within the file system's time granularity still tells the two apart.
void set_modified(const std::string& path, std::int64_t seconds_since_1970) {
  // utimensat() takes the access time first and the modification time second.
  const timespec times[2] = {{static_cast<time_t>(seconds_since_1970), 0},
                             {static_cast<time_t>(seconds_since_1970), 0}};
  // A fatal assertion needs a function returning void, and it leaves this function alone: the
  // calling test runs on after a failure here.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Gives -1 s for a record without a zone, which equals neither expected offset, so the comparison
// fails instead of an empty optional being read.
seconds offset_of(const timelib::loaded_zone& loaded) {
  return loaded.value ? loaded.value->to_local(summer_2001).offset : seconds{-1};
}

TEST(ZoneCache, FindsANameOnceAndThenHandsOutTheSameRecord) {
  timelib::zone_cache zones(system_directory);
  const timelib::loaded_zone& first = zones.find("Europe/Berlin");
  const timelib::loaded_zone& again = zones.find("Europe/Berlin");
  EXPECT_EQ(&first, &again);
  ASSERT_TRUE(first.value.has_value());
  EXPECT_TRUE(first.problems.empty());
  EXPECT_EQ(first.path, system_directory + "/Europe/Berlin");
  // The zone load_zone() reads, instant for instant.
  const timelib::loaded_zone read = timelib::load_zone("Europe/Berlin", system_directory);
  // From 1906 to 2096; the last instant lies beyond a signed 32-bit count of seconds.
  for (const std::int64_t at : {-2'000'000'000LL, 0LL, 994'000'000LL, 4'000'000'000LL}) {
    EXPECT_EQ(first.value->to_local(sys_seconds{seconds{at}}), read.value->to_local(sys_seconds{seconds{at}}));
  }
  // Names are held as given.
  EXPECT_NE(&zones.find(":Europe/Berlin"), &first);
  EXPECT_EQ(offset_of(zones.find(":Europe/Berlin")), berlin_summer);
  // Two spellings of one zone make two records; the repeated find() and the direct load_zone() add
  // none.
  EXPECT_EQ(zones.size(), 2U);
  EXPECT_EQ(zones.reload(), 0U);
  EXPECT_EQ(&zones.find("Europe/Berlin"), &first);
}

TEST(ZoneCache, KeepsEveryNameAsTheTableGrows) {
  timelib::zone_cache zones(system_directory);
  std::vector<std::string> names = varnel_test::zone_names(false);
  // At most 300 names; the min() keeps resize() from padding a shorter list with empty names.
  names.resize(std::min<std::size_t>(names.size(), 300));
  std::vector<const timelib::loaded_zone*> records;
  for (const std::string& name : names) records.push_back(&zones.find(name));
  EXPECT_EQ(zones.size(), names.size());
  // A second pass, after every insertion, so that an address taken early is checked against the
  // fully grown table.
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(&zones.find(names[i]), records[i]);
    EXPECT_TRUE(records[i]->value.has_value());
  }
}

TEST(ZoneCache, HoldsANameWithoutAZoneUntilAReloadFindsItsFile) {
  const scratch_directory directory;
  timelib::zone_cache zones(directory.path());
  const timelib::loaded_zone& missing = zones.find("Area/City");
  EXPECT_FALSE(missing.value.has_value());
  ASSERT_EQ(missing.problems.size(), 1U);
  EXPECT_EQ(missing.problems[0].code, timelib::problem_code::zone_not_found);

  directory.write("Area/City", zone_bytes("Europe/Berlin"));
  EXPECT_EQ(&zones.find("Area/City"), &missing);  // no look at the file between reloads
  EXPECT_EQ(zones.reload(), 1U);
  // Asked for by name again, since a reload puts what it read in a new record and leaves the old
  // one as it was.
  EXPECT_EQ(offset_of(zones.find("Area/City")), berlin_summer);

  // And gone again.
  fs::remove(directory.file("Area/City"));
  // A file that vanishes counts as a change too, and the name goes back to being held with its
  // problem.
  EXPECT_EQ(zones.reload(), 1U);
  EXPECT_EQ(zones.find("Area/City").problems.at(0).code, timelib::problem_code::zone_not_found);
}

TEST(ZoneCache, NeverReloadsANameItRefusesUnlooked) {
  timelib::zone_cache zones(system_directory);
  for (const char* name : {"", ":", "../etc/passwd", "Europe/../../x"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(zones.find(name).value.has_value());
    EXPECT_FALSE(zones.find(name).problems.empty());
  }
  EXPECT_EQ(zones.reload(), 0U);
}

// Each way a file changes, and the one way it doesn't, with the other
// file left alone beside it.
struct file_change {
  const char* what;
  // A plain function pointer, so the lambdas in the table can't capture and get the directory as
  // an argument.
  void (*apply)(const scratch_directory&);
  bool changed;
  // Where the bytes stay the same this is still Berlin's offset, and the reload's count and the
  // record's address are what show a new reading.
  seconds offset_after;
};

constexpr std::int64_t first_time = 1'600'000'000;

const file_change file_changes[] = {
    {"left alone", [](const scratch_directory&) {}, false, berlin_summer},
    {"read but not written",
     [](const scratch_directory& directory) { (void)varnel_test::read_file(directory.file("Area/City")); }, false,
     berlin_summer},
    {"rewritten with other bytes",
     [](const scratch_directory& directory) {
       directory.write("Area/City", zone_bytes("Asia/Tokyo"));
       // Puts the old time back: inode and modification time now both match the first file, so a
       // reload comparing just those two would miss the new bytes.
       set_modified(directory.file("Area/City"), first_time);
     },
     true, tokyo},
    {"touched: the same bytes at a later time",
     [](const scratch_directory& directory) { set_modified(directory.file("Area/City"), first_time + 1); }, true,
     berlin_summer},
    {"replaced by a rename: the same bytes and time in another inode",
     [](const scratch_directory& directory) {
       // Both files exist side by side before the rename, which guarantees a different inode; the
       // rename then carries the new file's inode and modification time over to the old name.
       directory.write("Area/City.new", zone_bytes("Europe/Berlin"));
       set_modified(directory.file("Area/City.new"), first_time);
       fs::rename(directory.file("Area/City.new"), directory.file("Area/City"));
     },
     true, berlin_summer},
};

TEST(ZoneCache, ReloadReadsAgainExactlyTheFilesThatChanged) {
  for (const file_change& change : file_changes) {
    SCOPED_TRACE(change.what);
    const scratch_directory directory;
    directory.write("Area/City", zone_bytes("Europe/Berlin"));
    // The time is fixed before the cache first reads the file, so each row starts from the same
    // known state.
    set_modified(directory.file("Area/City"), first_time);
    directory.write("Area/Other", zone_bytes("Asia/Tokyo"));
    timelib::zone_cache zones(directory.path());
    const timelib::loaded_zone& before = zones.find("Area/City");
    const timelib::loaded_zone& other = zones.find("Area/Other");

    change.apply(directory);
    // One and not two, even when the file changed, because Area/Other was left alone.
    EXPECT_EQ(zones.reload(), change.changed ? 1U : 0U);
    const timelib::loaded_zone& after = zones.find("Area/City");
    // Comparing addresses works because the old record is still alive, so a new one can't take its
    // place in memory.
    EXPECT_EQ(&after != &before, change.changed);
    EXPECT_EQ(offset_of(after), change.offset_after);
    EXPECT_EQ(&zones.find("Area/Other"), &other);
    // The record handed out before stays, as it was, for whoever holds it.
    EXPECT_EQ(offset_of(before), berlin_summer);
    // The first reload must have noted the file's new state, or the same change would be counted
    // again here.
    EXPECT_EQ(zones.reload(), 0U);
  }
}

TEST(ZoneCache, SharedCacheIsOneForTheProcessOverTheZoneDirectory) {
  timelib::zone_cache& shared = timelib::shared_zone_cache();
  EXPECT_EQ(&shared, &timelib::shared_zone_cache());
  const timelib::loaded_zone& berlin = shared.find("Europe/Berlin");
  // The expected path is built from the library's own zone_directory(), not from the directory the
  // other tests pass in.
  EXPECT_EQ(berlin.path, timelib::zone_directory() + "/Europe/Berlin");
  EXPECT_EQ(&shared.find("Europe/Berlin"), &berlin);
}

}  // namespace
