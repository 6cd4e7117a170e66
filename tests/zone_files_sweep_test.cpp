// SPDX-License-Identifier: MIT
// Every zone file of the machine, some 600 names and their twins under
// right/, read by parse_tzif() and held against two readers that share no
// code with it:
//
//   - the C library's localtime_r under TZ=:<file>: the local time, the
//     daylight flag and the name one second before, at and after every
//     transition from 1900 to 2100, and at random instants from 1900 to 2400;
//   - cctz: its list of transitions from 1900 to 2100, so that a transition
//     the walk misses or makes up shows, and its lookup of the local times
//     on either side of each transition and inside the hour skipped or
//     repeated.
//
// The walk forward with next_transition() and the walk back with
// previous_transition() must find the same transitions. A transition is an
// instant where the offset, the daylight flag or the name changes; records
// of a file that change nothing are no transitions, for cctz either.
//
// Zones under right/ count their instants with the leap seconds, and so does
// the library: a leap second the file inserts is one more second of local
// time, which the library shows as second 59 once more, where the C library
// shows second 60. There the test expects second 59, and everywhere else the
// C library's local time to the second. The offset is local minus universal
// time on that scale, so it is the file's type's offset less the leap
// seconds elapsed (the C library's tm_gmtoff is the type's, and is not
// compared). cctz reads no file with leap seconds, so a zone under right/
// is held against cctz's transitions of its twin, moved onto the scale that
// counts leap seconds, and one transition at each leap second of the tz
// database's own list.

#include <gtest/gtest.h>

#include <cctz/civil_time.h>
#include <cctz/time_zone.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/c_library_zone.h"
#include "tests/support/files.h"
#include "tests/support/host_tz.h"
#include "tests/support/instants.h"
#include "tests/support/zone_directory.h"
#include "timelib/zone.h"

namespace {

using std::chrono::seconds;
using std::chrono::sys_seconds;

constexpr std::int64_t year_start(int year) {
  return std::chrono::sys_days{std::chrono::year{year} / 1 / 1}.time_since_epoch().count() * 86400;
}

constexpr std::int64_t walk_from = year_start(1900);
constexpr std::int64_t walk_to = year_start(2100);
constexpr std::int64_t sample_to = year_start(2400);
constexpr int random_instants_per_zone = 5000;

using varnel_test::at;
using varnel_test::count;

bool counts_leap_seconds(const std::string& name) {
  return name.starts_with("right/");
}

// The zone of right/ without its leap seconds.
std::string twin_of(const std::string& name) {
  return name.substr(6);
}

std::string path_of(const std::string& name) {
  return std::string(varnel_test::zone_directory) + "/" + name;
}

// The zones in groups by their first part ("America", "right_Europe"), one
// test each, so a failing group runs alone; zones at the top of the
// directory ("CET", "UTC") make the group "top".
std::map<std::string, std::vector<std::string>> zone_groups() {
  std::map<std::string, std::vector<std::string>> groups;
  for (const std::string& name : varnel_test::zone_names(true)) {
    const bool leap = counts_leap_seconds(name);
    const std::string rest = leap ? twin_of(name) : name;
    const std::size_t slash = rest.find('/');
    groups[(leap ? "right_" : "") + (slash == std::string::npos ? "top" : rest.substr(0, slash))].push_back(name);
  }
  return groups;
}

const std::map<std::string, std::vector<std::string>>& all_groups() {
  static const std::map<std::string, std::vector<std::string>> groups = zone_groups();
  return groups;
}

std::vector<std::string> group_names() {
  std::vector<std::string> names;
  for (const auto& [group, zones] : all_groups()) names.push_back(group);
  return names;
}

// ---- cctz -----------------------------------------------------------------------

// cctz's transitions in (from, to).
std::optional<std::vector<std::int64_t>> cctz_transitions(const std::string& name, std::int64_t from, std::int64_t to) {
  cctz::time_zone zone;
  if (!cctz::load_time_zone(path_of(name), &zone)) return std::nullopt;
  std::vector<std::int64_t> found;
  auto point = cctz::time_point<cctz::seconds>(cctz::seconds(from));
  cctz::time_zone::civil_transition change{};
  while (zone.next_transition(point, &change)) {
    point = zone.lookup(change.to).trans;
    const std::int64_t instant = point.time_since_epoch().count();
    if (instant >= to) break;
    found.push_back(instant);
  }
  return found;
}

// The tz database's own list of leap seconds (the text file "leapseconds"
// beside the zone files): each as the universal instant that follows it,
// midnight, and the instant the list expires, in seconds since 1970 without
// leap seconds.
struct leap_second_list {
  std::vector<std::int64_t> following;
  std::int64_t expires = 0;
};

leap_second_list read_leap_seconds() {
  static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::ifstream in(std::string(varnel_test::zone_directory) + "/leapseconds");
  leap_second_list list;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string word;
    fields >> word;
    if (word == "#expires") fields >> list.expires;
    if (word != "Leap") continue;
    std::string month, time, sign;
    int year = 0;
    unsigned day = 0;
    fields >> year >> month >> day >> time >> sign;
    EXPECT_EQ(time, "23:59:60") << line;
    EXPECT_EQ(sign, "+") << line;  // no second has ever been removed
    const auto name = std::find(std::begin(months), std::end(months), month);
    const auto number = static_cast<unsigned>(name - std::begin(months)) + 1;
    const std::chrono::sys_days date{std::chrono::year{year} / std::chrono::month{number} / std::chrono::day{day}};
    list.following.push_back((date.time_since_epoch().count() + 1) * 86400);
  }
  return list;
}

const leap_second_list& leap_seconds() {
  static const leap_second_list list = read_leap_seconds();
  return list;
}

// A zone file whose closing TZ string is empty says nothing of the time
// after its last transition, where its last type stays in force.
bool has_empty_footer(const std::string& bytes) {
  return bytes.ends_with("\n\n");
}

// The transitions a zone should show in (from, to): cctz's. A zone under
// right/ (cctz reads no leap seconds) should show its twin's transitions
// moved onto the scale that counts the leap seconds, and one at each leap
// second, where the offset drops by a second. Without a closing TZ string,
// as zic writes these files when the list of leap seconds expires, its twin's
// transitions end where the list does.
std::optional<std::vector<std::int64_t>> expected_transitions(const std::string& name, const std::string& bytes,
                                                              std::int64_t from, std::int64_t to) {
  if (!counts_leap_seconds(name)) return cctz_transitions(name, from, to);
  const leap_second_list& leaps = leap_seconds();
  const std::int64_t twin_to = has_empty_footer(bytes) ? std::min(to, leaps.expires) : to;
  std::optional<std::vector<std::int64_t>> found = cctz_transitions(twin_of(name), from - 60, twin_to);
  if (!found) return found;
  const auto counted_by = [&](std::int64_t instant) {
    return std::upper_bound(leaps.following.begin(), leaps.following.end(), instant) - leaps.following.begin();
  };
  std::vector<std::int64_t> expected;
  for (const std::int64_t instant : *found) expected.push_back(instant + counted_by(instant));
  // Leap second k (from 0) is the midnight after it on the scale that counts
  // the k before it: there the C library shows second 60.
  for (std::size_t k = 0; k < leaps.following.size(); ++k) {
    expected.push_back(leaps.following[k] + static_cast<std::int64_t>(k));
  }
  std::sort(expected.begin(), expected.end());
  std::erase_if(expected, [&](std::int64_t instant) { return instant <= from || instant >= to; });
  return expected;
}

// lookup() of a local time against cctz's: the kind, and the instants read
// with the offsets before and after the change.
::testing::AssertionResult lookup_agrees_with_cctz(const timelib::zone& zone, const cctz::time_zone& peer,
                                                   std::int64_t local) {
  const timelib::local_lookup ours = zone.lookup(std::chrono::local_seconds{seconds{local}});
  const cctz::time_zone::civil_lookup theirs = peer.lookup(cctz::civil_second(1970, 1, 1, 0, 0, 0) + local);
  const auto instant = [](const cctz::time_point<cctz::seconds>& point) { return point.time_since_epoch().count(); };
  // cctz's pre reads with the offset before the change: for a skipped time
  // the later instant.
  const auto kind = theirs.kind == cctz::time_zone::civil_lookup::UNIQUE    ? timelib::local_kind::unique
                    : theirs.kind == cctz::time_zone::civil_lookup::SKIPPED ? timelib::local_kind::skipped
                                                                            : timelib::local_kind::repeated;
  const bool skipped = kind == timelib::local_kind::skipped;
  const std::int64_t earlier = instant(skipped ? theirs.post : theirs.pre);
  const std::int64_t later = instant(skipped ? theirs.pre : theirs.post);
  if (ours.kind == kind && count(ours.earlier) == earlier && count(ours.later) == later) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "local " << local << ": ours kind " << static_cast<int>(ours.kind) << " "
                                       << count(ours.earlier) << " " << count(ours.later) << ", cctz's kind "
                                       << static_cast<int>(kind) << " " << earlier << " " << later;
}

// ---- one zone -------------------------------------------------------------------------

struct sweep_counts {
  std::size_t zones = 0;
  std::size_t transitions = 0;
  std::size_t instants = 0;     // held against the C library
  std::size_t local_times = 0;  // looked up against cctz
};

std::uint64_t seed_of(const std::string& name) {
  std::uint64_t hash = 14695981039346656037u;  // FNV-1a, so a failure repeats on any machine
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  return hash;
}

void sweep_zone(const std::string& name, sweep_counts& counts) {
  SCOPED_TRACE(name);
  const std::string path = path_of(name);
  const std::string bytes = varnel_test::read_file(path);
  const timelib::parsed_zone parsed = timelib::parse_tzif(bytes);
  if (!parsed.problems.empty()) {
    ADD_FAILURE() << "read with problems: " << parsed.problems.front().message;
    return;
  }
  ASSERT_EQ(parsed.value.kind(), timelib::zone_kind::tzif);
  const timelib::zone& zone = parsed.value;
  const bool leap_scale = counts_leap_seconds(name);
  const varnel_test::scoped_host_tz tz((":" + path).c_str());

  std::vector<timelib::transition> forward;
  for (auto next = zone.next_transition(at(walk_from)); next && count(next->at) < walk_to;
       next = zone.next_transition(next->at)) {
    forward.push_back(*next);
  }
  std::vector<timelib::transition> backward;
  for (auto previous = zone.previous_transition(at(walk_to - 1)); previous && count(previous->at) > walk_from;
       previous = zone.previous_transition(previous->at - seconds{1})) {
    backward.push_back(*previous);
  }
  std::reverse(backward.begin(), backward.end());
  ASSERT_EQ(forward.size(), backward.size()) << "the walks forward and back find different transitions";
  for (std::size_t i = 0; i < forward.size(); ++i) {
    ASSERT_TRUE(forward[i] == backward[i]) << "transition " << i << " at " << count(forward[i].at) << " walking "
                                           << "forward, " << count(backward[i].at) << " walking back";
  }

  std::vector<std::int64_t> ours;
  for (const timelib::transition& change : forward) {
    const std::int64_t t = count(change.at);
    ASSERT_FALSE(change.before.offset == change.after.offset && change.before.name == change.after.name &&
                 timelib::is_daylight(change.before.state) == timelib::is_daylight(change.after.state))
        << "nothing changes at " << t;
    for (const std::int64_t instant : {t - 1, t, t + 1})
      ASSERT_TRUE(varnel_test::agrees_with_c_library(zone, instant, leap_scale));
    ours.push_back(t);
  }

  std::mt19937_64 random(seed_of(name));
  std::uniform_int_distribution<std::int64_t> any_instant(walk_from, sample_to);
  for (int i = 0; i < random_instants_per_zone; ++i) {
    ASSERT_TRUE(varnel_test::agrees_with_c_library(zone, any_instant(random), leap_scale));
  }

  if (!leap_scale) {
    cctz::time_zone peer;
    ASSERT_TRUE(cctz::load_time_zone(path_of(name), &peer));
    for (const timelib::transition& change : forward) {
      // The local time the old clock would show at the transition, the one
      // the new clock shows, a second before each, and the middle of the
      // stretch between them, skipped or repeated.
      const std::int64_t before = change.before.time.time_since_epoch().count() + 1;
      const std::int64_t after = change.after.time.time_since_epoch().count();
      for (const std::int64_t local : {before - 1, before, after - 1, after, before + (after - before) / 2}) {
        ASSERT_TRUE(lookup_agrees_with_cctz(zone, peer, local));
      }
      counts.local_times += 5;
    }
  }

  const std::optional<std::vector<std::int64_t>> theirs = expected_transitions(name, bytes, walk_from, walk_to);
  ASSERT_TRUE(theirs) << "cctz can't load the zone";
  const auto [mine, other] = std::mismatch(ours.begin(), ours.end(), theirs->begin(), theirs->end());
  ASSERT_TRUE(mine == ours.end() && other == theirs->end())
      << "the first transition that differs from cctz's: ours "
      << (mine == ours.end() ? std::string("none") : std::to_string(*mine)) << ", cctz's "
      << (other == theirs->end() ? std::string("none") : std::to_string(*other));

  ++counts.zones;
  counts.transitions += forward.size();
  counts.instants += 3 * forward.size() + random_instants_per_zone;
}

class ZoneFiles : public ::testing::TestWithParam<std::string> {};

TEST_P(ZoneFiles, AgreeWithTheCLibraryAndCctz) {
  sweep_counts counts;
  for (const std::string& name : all_groups().at(GetParam())) sweep_zone(name, counts);
  std::printf("%s: %zu zones, %zu transitions from 1900 to 2100, %zu instants, %zu local times\n", GetParam().c_str(),
              counts.zones, counts.transitions, counts.instants, counts.local_times);
  RecordProperty("zones", static_cast<int>(counts.zones));
  RecordProperty("transitions", static_cast<int>(counts.transitions));
}

INSTANTIATE_TEST_SUITE_P(Groups, ZoneFiles, ::testing::ValuesIn(group_names()),
                         [](const ::testing::TestParamInfo<std::string>& group) { return group.param; });

// The directory holds what the groups need: some 600 zones, each with a
// twin under right/.
TEST(ZoneFiles, TheMachineHasItsZoneFiles) {
  const std::vector<std::string> names = varnel_test::zone_names(true);
  const auto right = std::count_if(names.begin(), names.end(), counts_leap_seconds);
  EXPECT_GT(names.size() - static_cast<std::size_t>(right), 500u);
  EXPECT_GT(right, 500);
}

}  // namespace
