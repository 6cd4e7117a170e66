// SPDX-License-Identifier: MIT
// Zone files made by hand: records that change nothing are no transitions,
// whichever way the walk goes; a change of the name or of the daylight flag
// alone is one; where the footer takes over, a transition shows only if
// something changes there; and a name longer than the library keeps is cut,
// with a problem at its bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/instants.h"
#include "tests/support/tzif_builder.h"
#include "timelib/zone.h"

namespace {

using std::chrono::seconds;
using std::chrono::sys_seconds;
using varnel_test::tzif_contents;

using varnel_test::at;
using varnel_test::count;

std::vector<std::int64_t> walk_forward(const timelib::zone& zone, std::int64_t from, std::int64_t to) {
  std::vector<std::int64_t> found;
  for (auto next = zone.next_transition(at(from)); next && count(next->at) < to;
       next = zone.next_transition(next->at)) {
    found.push_back(count(next->at));
  }
  return found;
}

std::vector<std::int64_t> walk_back(const timelib::zone& zone, std::int64_t from, std::int64_t to) {
  std::vector<std::int64_t> found;
  for (auto previous = zone.previous_transition(at(to - 1)); previous && count(previous->at) > from;
       previous = zone.previous_transition(previous->at - seconds{1})) {
    found.push_back(count(previous->at));
  }
  std::reverse(found.begin(), found.end());
  return found;
}

// Types 0 and 1 say the same under two indexes; 2 is daylight time; 3
// differs from 0 in its name alone, 4 in its daylight flag alone.
const std::vector<varnel_test::tzif_type_entry> types = {
    {3600, false, "CET"}, {3600, false, "CET"}, {7200, true, "CEST"}, {3600, false, "MEZ"}, {3600, true, "CET"},
};

const tzif_contents records = {
    types,
    {1000000000, 1010000000, 1020000000, 1030000000, 1040000000, 1050000000, 1060000000, 1070000000},
    {1, 2, 2, 0, 4, 0, 3, 1},
    {},
    "",
};

TEST(ZoneFileRecords, RecordsThatChangeNothingAreNoTransitions) {
  const timelib::parsed_zone parsed = timelib::parse_tzif(varnel_test::tzif_file(records));
  ASSERT_TRUE(parsed.problems.empty()) << parsed.problems.front().message;
  const timelib::zone& zone = parsed.value;
  // 1000000000 (type 0 to its twin) and 1020000000 (type 2 to itself) change nothing.
  const std::vector<std::int64_t> expected = {1010000000, 1030000000, 1040000000, 1050000000, 1060000000, 1070000000};
  EXPECT_EQ(walk_forward(zone, 0, 2000000000), expected);
  EXPECT_EQ(walk_back(zone, 0, 2000000000), expected);
  EXPECT_FALSE(zone.previous_transition(at(1010000000 - 1)));
  EXPECT_FALSE(zone.next_transition(at(1070000000)));
  // Nor do they make a local time skipped or repeated.
  EXPECT_EQ(zone.lookup(zone.to_local(at(1000000000)).time).kind, timelib::local_kind::unique);
  EXPECT_EQ(zone.lookup(zone.to_local(at(1020000000)).time).kind, timelib::local_kind::unique);

  const struct {
    std::int64_t at;
    std::int64_t offset;
    bool daylight;
    const char* name;
  } sides[] = {
      {1040000000, 3600, true, "CET"},   // the flag alone
      {1060000000, 3600, false, "MEZ"},  // the name alone
      {1070000000, 3600, false, "CET"},
  };
  for (const auto& side : sides) {
    SCOPED_TRACE(side.at);
    const std::optional<timelib::transition> change = zone.previous_transition(at(side.at));
    ASSERT_TRUE(change);
    EXPECT_EQ(count(change->at), side.at);
    EXPECT_EQ(change->after.offset.count(), side.offset);
    EXPECT_EQ(timelib::is_daylight(change->after.state), side.daylight);
    EXPECT_EQ(change->after.name.view(), side.name);
    EXPECT_EQ(change->before.offset.count(), 3600);
  }
}

// Past the last transition, at 1070000000 (2003-12-28), the footer's rules
// hold; where they show what the last type showed, nothing changes there.
TEST(ZoneFileRecords, TheFooterTakesOverWithATransitionOnlyWhereSomethingChanges) {
  const struct {
    const char* footer;
    std::int64_t next;  // the first transition after the last record
  } cases[] = {
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1080435600},  // 2004-03-28 01:00 UTC
      {"MEZ-1", 1070000001},                       // only the name differs
      {"<+02>-2", 1070000001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.footer);
    tzif_contents contents = records;
    contents.footer = c.footer;
    const timelib::parsed_zone parsed = timelib::parse_tzif(varnel_test::tzif_file(contents));
    ASSERT_TRUE(parsed.problems.empty()) << parsed.problems.front().message;
    const std::optional<timelib::transition> next = parsed.value.next_transition(at(1070000000));
    ASSERT_TRUE(next);
    EXPECT_EQ(count(next->at), c.next);
    const std::optional<timelib::transition> back = parsed.value.previous_transition(at(c.next));
    ASSERT_TRUE(back);
    EXPECT_EQ(count(back->at), c.next);
    EXPECT_EQ(count(parsed.value.previous_transition(at(c.next - 1))->at), 1070000000);
  }
}

// A name longer than the library keeps is cut to abbreviation::capacity
// bytes, and the file is read on.
TEST(ZoneFileRecords, ANameLongerThanTheLibraryKeepsIsCutWithAProblem) {
  const std::string long_name = "ABCDEFGHIJKLMNOPQRST";  // 20 bytes
  const tzif_contents contents = {{{3600, false, "CET"}, {7200, true, long_name}}, {1000000000}, {1}, {}, ""};
  const std::string file = varnel_test::tzif_file(contents);
  const timelib::parsed_zone parsed = timelib::parse_tzif(file);
  ASSERT_EQ(parsed.value.kind(), timelib::zone_kind::tzif);
  ASSERT_EQ(parsed.problems.size(), 1u);
  const timelib::problem& problem = parsed.problems.front();
  EXPECT_EQ(problem.code, timelib::problem_code::tzif_name_too_long) << problem.message;
  const std::size_t name_at = file.find(long_name);
  EXPECT_EQ(problem.offset, name_at) << problem.message;
  EXPECT_EQ(problem.length, long_name.size()) << problem.message;
  EXPECT_EQ(parsed.value.to_local(at(1000000000)).name.view(), long_name.substr(0, timelib::abbreviation::capacity));
  EXPECT_EQ(parsed.value.to_local(at(999999999)).name.view(), "CET");
}

// Daylight time that began at the far end of the 64-bit range is still in
// force at the other end, and its start window is long over: the distance
// from the transition is larger than 64 bits hold, which the sanitizers
// would catch if it were worked out plainly.
TEST(ZoneFileRecords, AStartOfDaylightTimeAtOneEndOfTheRangeHoldsAtTheOther) {
  const std::int64_t far_back = -(std::int64_t{1} << 62);
  const timelib::parsed_zone parsed =
      timelib::parse_tzif(varnel_test::tzif_file({{{0, false, "AAA"}, {3600, true, "BBB"}}, {far_back}, {1}, {}, ""}));
  ASSERT_TRUE(parsed.problems.empty()) << parsed.problems.front().message;
  const struct {
    std::int64_t instant;
    timelib::daylight_state state;
  } cases[] = {
      {far_back, timelib::daylight_state::start_window},
      {far_back + 3599, timelib::daylight_state::start_window},
      {far_back + 3600, timelib::daylight_state::in_force},
      {0, timelib::daylight_state::in_force},
      {std::numeric_limits<std::int64_t>::max() - 3600, timelib::daylight_state::in_force},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.instant);
    const timelib::local_time_info local = parsed.value.to_local(at(c.instant));
    EXPECT_EQ(local.state, c.state);
    EXPECT_EQ(local.offset.count(), 3600);
    EXPECT_EQ(local.name.view(), "BBB");
  }
}

// Past the last transition a footer of one offset holds, whether or not it
// shows what the last type showed (then the last period is read on, as the
// quicker path); each conversion there is the footer's own, checked against
// the same text read as a POSIX zone, over four centuries and at the end
// of the range. Only the state is the file's own: standard time in a zone
// with daylight time in its past, where the POSIX zone has none.
TEST(ZoneFileRecords, PastTheLastTransitionAFooterOfOneOffsetConvertsAsItsOwnRule) {
  const struct {
    const char* what;
    tzif_contents contents;
  } cases[] = {
      {"goes on as the last type", {{{7200, true, "CEST"}, {3600, false, "CET"}}, {1000000000}, {1}, {}, "CET-1"}},
      {"the same offset, another name", {{{7200, true, "CEST"}, {3600, false, "CET"}}, {1000000000}, {1}, {}, "MEZ-1"}},
      {"the same offset and name in daylight time",
       {{{3600, false, "CET"}, {3600, true, "CET"}}, {1000000000}, {1}, {}, "CET-1"}},
      {"another offset", {{{3600, false, "CET"}, {7200, false, "CET"}}, {1000000000}, {1}, {}, "CET-1"}},
      {"no transitions", {{{0, false, "UTC"}}, {}, {}, {}, "UTC0"}},
      {"no transitions, another name", {{{0, false, "UTC"}}, {}, {}, {}, "GMT0"}},
  };
  constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const timelib::parsed_zone file = timelib::parse_tzif(varnel_test::tzif_file(c.contents));
    ASSERT_TRUE(file.problems.empty()) << file.problems.front().message;
    const timelib::parsed_zone rule = timelib::parse_posix_zone(c.contents.footer);
    ASSERT_TRUE(rule.problems.empty());
    std::vector<std::int64_t> instants = {1000000000 + 90000, 4102444800, max - 86400, max - 1, max};
    for (std::int64_t t = 1000000000 + 90000; t < 13000000000; t += 12345679) instants.push_back(t);
    for (const std::int64_t t : instants) {
      SCOPED_TRACE(t);
      const timelib::local_time_info ours = file.value.to_local(at(t));
      const timelib::local_time_info theirs = rule.value.to_local(at(t));
      EXPECT_EQ(ours.time, theirs.time);
      EXPECT_EQ(ours.offset, theirs.offset);
      EXPECT_EQ(ours.name, theirs.name);
      const bool daylight_in_past = std::any_of(c.contents.types.begin(), c.contents.types.end(),
                                                [](const varnel_test::tzif_type_entry& type) { return type.daylight; });
      EXPECT_EQ(ours.state, daylight_in_past ? timelib::daylight_state::standard : timelib::daylight_state::none);
      if (t > max - 200000) continue;  // a reading so late has no room for the offset
      const timelib::local_lookup found = file.value.lookup(ours.time);
      EXPECT_EQ(found, rule.value.lookup(ours.time));
      EXPECT_EQ(found.kind, timelib::local_kind::unique);
      EXPECT_EQ(count(found.earlier), t);
    }
  }
}

}  // namespace
