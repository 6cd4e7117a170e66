// SPDX-License-Identifier: MIT
// The zone database as a whole: its names against Python's zoneinfo, its
// release against Debian's package, and a directory of the test's own for
// what must be left out; the machine zone's name from links, a mount table
// and bytes. (Mounts themselves are set in private namespaces by the
// tzcheck tests, which run the real program.)

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "timelib/zone_database.h"

namespace {

namespace fs = std::filesystem;
using timelib::machine_zone_naming;
using varnel_test::program_result;
using varnel_test::run_program;
using varnel_test::standard_output_kind;

const std::string system_directory = "/usr/share/zoneinfo";

std::set<std::string> names_of(const timelib::zone_listing& listing) {
  std::set<std::string> names;
  for (const timelib::zone_entry& entry : listing.entries) names.insert(entry.name);
  return names;
}

TEST(ListZones, NamesWhatPythonsZoneinfoFinds) {
  if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 is not installed";
  const program_result python = run_program(
      "/usr/bin/python3", {"-c", "import zoneinfo\nfor name in sorted(zoneinfo.available_timezones()): print(name)"},
      {"PATH=/usr/bin:/bin", "PYTHONTZPATH=" + system_directory}, standard_output_kind::pipe);
  ASSERT_EQ(python.exit_status, 0) << python.errors;
  std::set<std::string> expected;
  std::istringstream lines(python.output);
  for (std::string line; std::getline(lines, line);) expected.insert(line);
  // Python counts the file the machine's zone is set by; that names no zone.
  expected.erase("localtime");

  const timelib::zone_listing listing = timelib::list_zones(system_directory);
  EXPECT_TRUE(listing.problems.empty());
  EXPECT_EQ(names_of(listing), expected);
  EXPECT_TRUE(std::is_sorted(listing.entries.begin(), listing.entries.end(),
                             [](const auto& a, const auto& b) { return a.name < b.name; }));
}

TEST(ListZones, GivesTheReleaseDebiansPackageHasAndWhichNamesAreLinks) {
  const timelib::zone_listing listing = timelib::list_zones(system_directory);
  const program_result package = run_program("/usr/bin/dpkg-query", {"-W", "-f=${Version}", "tzdata"},
                                             {"PATH=/usr/bin:/bin"}, standard_output_kind::pipe);
  if (package.exit_status == 0) {
    EXPECT_FALSE(listing.version.empty());
    EXPECT_TRUE(package.output.starts_with(listing.version + "-")) << package.output << " " << listing.version;
  }
  const auto entry = [&](const std::string& name) {
    for (const timelib::zone_entry& e : listing.entries) {
      if (e.name == name) return e;
    }
    return timelib::zone_entry{"(missing) " + name, ""};
  };
  EXPECT_EQ(entry("US/Eastern"), (timelib::zone_entry{"US/Eastern", "America/New_York"}));
  EXPECT_EQ(entry("Europe/Berlin"), (timelib::zone_entry{"Europe/Berlin", ""}));
}

class scratch_directory {
 public:
  scratch_directory() {
    char pattern[] = "/tmp/database_test.XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~scratch_directory() { fs::remove_all(path_); }
  scratch_directory(const scratch_directory&) = delete;
  scratch_directory& operator=(const scratch_directory&) = delete;
  const fs::path& path() const { return path_; }
  void write(const std::string& name, const std::string& bytes) const {
    fs::create_directories((path_ / name).parent_path());
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }

 private:
  fs::path path_;
};

TEST(ListZones, LeavesOutCopiesTablesAndWhatIsNoZoneFileAndNeverWaitsOnAFifo) {
  const scratch_directory directory;
  const std::string zone = varnel_test::read_file(system_directory + "/Europe/Berlin");
  directory.write("Area/City", zone);
  directory.write("Area/Deeper/Still/City", zone);
  directory.write("Too/Deep/To/Be/Walked", zone);
  directory.write("posix/Area/City", zone);
  directory.write("right/Area/City", zone);
  directory.write("localtime", zone);
  directory.write("posixrules", zone);
  directory.write("zone.tab", "DE\t+5230+01322\tEurope/Berlin\n");
  directory.write("Area/Empty", "");
  fs::create_symlink("City", directory.path() / "Area" / "Alias");
  fs::create_symlink("Nowhere", directory.path() / "Area" / "Dangling");
  ASSERT_EQ(::mkfifo((directory.path() / "Area" / "Fifo").c_str(), 0600), 0);

  const timelib::zone_listing listing = timelib::list_zones(directory.path().string());
  EXPECT_EQ(names_of(listing), (std::set<std::string>{"Area/Alias", "Area/City", "Area/Deeper/Still/City"}));
  EXPECT_EQ(listing.version, "");
  EXPECT_TRUE(listing.problems.empty());

  const timelib::zone_listing none = timelib::list_zones((directory.path() / "missing").string());
  EXPECT_TRUE(none.entries.empty());
  ASSERT_EQ(none.problems.size(), 1u);
  EXPECT_EQ(none.problems[0].code, timelib::problem_code::zone_not_found);
}

// Each folder is walked once, under its own name: links to folders ("ln -s
// . l1") would otherwise list every zone under every path they make. A
// link to a zone file is another name of that zone; a folder reached only
// through a link is walked under the link's name.
TEST(ListZones, WalksEachFolderOnceAndNamesWhatALinkLeadsTo) {
  const scratch_directory directory;
  const scratch_directory outside;
  const std::string zone = varnel_test::read_file(system_directory + "/Europe/Berlin");
  directory.write("Area/City", zone);
  outside.write("Far/City", zone);
  for (int i = 0; i < 8; ++i) fs::create_symlink(".", directory.path() / ("l" + std::to_string(i)));
  fs::create_symlink("..", directory.path() / "Area" / "Up");
  fs::create_symlink("City", directory.path() / "Area" / "Alias");
  fs::create_symlink("../l3/Area/City", directory.path() / "Area" / "Roundabout");
  fs::create_symlink(outside.path() / "Far", directory.path() / "Far");

  const timelib::zone_listing listing = timelib::list_zones(directory.path().string());
  EXPECT_EQ(listing.entries,
            (std::vector<timelib::zone_entry>{
                {"Area/Alias", "Area/City"}, {"Area/City", ""}, {"Area/Roundabout", "Area/City"}, {"Far/City", ""}}));
  EXPECT_TRUE(listing.problems.empty());
}

// What may be a zone but can't be looked at is named in the problems, never
// left out without a word. (Folders and files an unprivileged user can't
// read are run end to end in the tzcheck tests, as root reads them all.)
TEST(ListZones, NamesEveryEntryItCantReadAndRefusesADirectoryHoldingAZeroByte) {
  const scratch_directory directory;
  directory.write("Area/City", varnel_test::read_file(system_directory + "/Europe/Berlin"));
  fs::create_symlink("/proc/self/mem", directory.path() / "Area" / "Unreadable");
  fs::create_symlink("Loop_b", directory.path() / "Area" / "Loop_a");
  fs::create_symlink("Loop_a", directory.path() / "Area" / "Loop_b");

  const timelib::zone_listing listing = timelib::list_zones(directory.path().string());
  EXPECT_EQ(names_of(listing), (std::set<std::string>{"Area/City"}));
  std::vector<std::pair<timelib::problem_code, std::string>> problems;
  for (const timelib::problem& problem : listing.problems) {
    const std::size_t at = problem.message.find("/Area/");
    problems.emplace_back(problem.code, at == std::string::npos ? problem.message : problem.message.substr(at));
  }
  using timelib::problem_code;
  EXPECT_EQ(problems.size(), 3u);
  for (const char* name : {"Loop_a", "Loop_b"}) {
    EXPECT_NE(
        std::find(problems.begin(), problems.end(),
                  std::pair{problem_code::zone_link_loops,
                            "/Area/" + std::string(name) + "\" is a symbolic link that loops, so it is left out"}),
        problems.end())
        << name;
  }
  EXPECT_NE(
      std::find(problems.begin(), problems.end(),
                std::pair{problem_code::zone_unreadable,
                          std::string("/Area/Unreadable\" can't be read: Input/output error, so it is left out")}),
      problems.end());

  const timelib::zone_listing cut = timelib::list_zones(directory.path().string() + std::string("\0/x", 3));
  EXPECT_TRUE(cut.entries.empty());
  ASSERT_EQ(cut.problems.size(), 1u);
  EXPECT_EQ(cut.problems[0].code, problem_code::zone_name_zero_byte);
}

// The machine zone's name, with the three places of the test's own.
struct machine_places {
  scratch_directory root;
  std::string localtime() const { return (root.path() / "localtime").string(); }
  std::string table() const { return (root.path() / "mountinfo").string(); }
  std::string directory() const { return (root.path() / "zoneinfo").string(); }
  machine_places() {
    // Not Etc/UTC: a run may have another zone bound over /etc/localtime,
    // which lands on that file.
    for (const char* name : {"Europe/Berlin", "Asia/Tokyo", "Etc/GMT"}) {
      root.write(std::string("zoneinfo/") + name, varnel_test::read_file(system_directory + "/" + name));
    }
    root.write("zoneinfo/Japan", varnel_test::read_file(system_directory + "/Asia/Tokyo"));
    root.write("zoneinfo/tzdata.zi", "# version 2025b\nL Asia/Tokyo Japan\n");
  }
  timelib::machine_zone_name name() const { return timelib::name_machine_zone(localtime(), table(), directory()); }
};

TEST(NameMachineZone, ALinkNamesItsTargetWhenNoMountCoversIt) {
  const machine_places places;
  fs::create_symlink(places.directory() + "/Europe/Berlin", places.localtime());
  places.root.write("mountinfo", "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
  timelib::machine_zone_name name = places.name();
  EXPECT_EQ(name.name, "Europe/Berlin");
  EXPECT_EQ(name.how, machine_zone_naming::link);
  EXPECT_EQ(name.link_target, places.directory() + "/Europe/Berlin");

  // No mount table: the system itself says nothing covers the file.
  fs::remove(places.table());
  name = places.name();
  EXPECT_EQ(name.name, "Europe/Berlin");
  EXPECT_EQ(name.how, machine_zone_naming::link);
}

TEST(NameMachineZone, AMountInTheTableNamesWhatWasMountedNotTheLink) {
  const machine_places places;
  fs::create_symlink(places.directory() + "/Etc/GMT", places.localtime());
  // A mount over the link lands on the file the link points to.
  const std::string point = places.directory() + "/Etc/GMT";
  places.root.write("mountinfo",
                    "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                    "66 22 8:1 /usr/share/zoneinfo/Asia/Tokyo " +
                        point + " rw - ext4 /dev/sda1 rw\n");
  timelib::machine_zone_name name = places.name();
  EXPECT_EQ(name.name, "Asia/Tokyo");
  EXPECT_EQ(name.how, machine_zone_naming::mount);

  // Spaces and tabs in the table's paths are octal escapes, as the kernel
  // writes them; the last mount over a place is the one on top.
  places.root.write("mountinfo", "67 22 0:5 /tmp/my\\040zone\\011file " + places.localtime() + " rw - tmpfs t rw\n");
  name = places.name();
  EXPECT_EQ(name.name, "/tmp/my zone\tfile");
  EXPECT_EQ(name.how, machine_zone_naming::mount);
}

TEST(NameMachineZone, AFileOfItsOwnIsNamedByItsBytesOrNotAtAll) {
  const machine_places places;
  // A copy of Tokyo's file: the zone of its own, not the link to it.
  places.root.write("localtime", varnel_test::read_file(system_directory + "/Asia/Tokyo"));
  timelib::machine_zone_name name = places.name();
  EXPECT_EQ(name.name, "Asia/Tokyo");
  EXPECT_EQ(name.how, machine_zone_naming::bytes);
  EXPECT_EQ(name.link_target, std::nullopt);

  places.root.write("localtime", varnel_test::read_file(system_directory + "/America/New_York"));
  name = places.name();
  EXPECT_EQ(name.name, std::nullopt);
  EXPECT_EQ(name.how, machine_zone_naming::unnamed);
}

}  // namespace
