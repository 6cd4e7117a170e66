// SPDX-License-Identifier: MIT
// The quick paths a zone file's conversions take by the shape of its table
// (transition_table.h, table_path) against the general path they stand in
// for, on every zone file of the machine that takes one:
//
//   - fixed: a zone of one period (UTC, Etc/GMT-5) reads that period alone;
//   - lasting: a zone whose last period goes on for ever (Asia/Kolkata)
//     brings the instants and readings after its last transition into its
//     indices' buckets.
//
// Each answer, to_local() and lookup(), must be the general path's, field
// for field, at the ends of the range, around every transition and the end
// of the buckets, and at random instants and readings in between.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/support/instants.h"
#include "tests/support/tzif_builder.h"
#include "tests/support/zone_directory.h"
#include "timelib/core/transition_table.h"
#include "timelib/core/zone_access.h"
#include "timelib/zone.h"
#include "timelib/zone_database.h"

namespace {

using timelib::detail::table_path;
using timelib::detail::transition_table;
using varnel_test::at;
using varnel_test::reading_at;

constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t greatest = std::numeric_limits<std::int64_t>::max();
constexpr int random_keys = 2000;

// Instants (or readings) where a path could part from the general one: the
// ends of the range, the bounds of the quick lookups, each change and the
// last second of the index's buckets with their neighbours, then random
// ones over the whole range and over 1800-2500.
std::vector<std::int64_t> keys_of(const transition_table& table) {
  std::vector<std::int64_t> keys = {least,
                                    least + 1,
                                    least + 86400,
                                    -(std::int64_t{1} << 62) - 1,
                                    -(std::int64_t{1} << 62),
                                    -(std::int64_t{1} << 62) + 1,
                                    -1,
                                    0,
                                    1,
                                    (std::int64_t{1} << 62) - 1,
                                    std::int64_t{1} << 62,
                                    greatest - 86400,
                                    greatest - 1,
                                    greatest};
  const auto around = [&keys](std::int64_t at) {
    for (const std::int64_t step : {-86400, -1, 0, 1, 86400}) {
      if ((step < 0 && at >= least - step) || (step >= 0 && at <= greatest - step)) keys.push_back(at + step);
    }
  };
  for (const std::int64_t start : table.starts) around(start);
  for (const std::int64_t start : table.local_starts) around(start);
  around(table.starts_index.highest);
  around(table.local_starts_index.highest);
  std::mt19937_64 generator(table.starts.size());
  std::uniform_int_distribution<std::int64_t> anywhere(least, greatest);
  std::uniform_int_distribution<std::int64_t> near(-5'364'662'400, 16'725'225'600);  // 1800 to 2500
  for (int i = 0; i < random_keys; ++i) {
    keys.push_back(anywhere(generator));
    keys.push_back(near(generator));
  }
  return keys;
}

// Every answer of `zone`, whose table takes a quick path, against the
// general path's on the same table.
void expect_general_answers(const std::string& name, const timelib::zone& zone) {
  const transition_table& table = *timelib::detail::zone_access::table_of(zone);
  for (const std::int64_t key : keys_of(table)) {
    SCOPED_TRACE(name + " at " + std::to_string(key));
    ASSERT_EQ(zone.to_local(at(key)), timelib::detail::table_local_time(table, key));
    const timelib::detail::rule_lookup general = timelib::detail::table_lookup(table, key);
    const timelib::local_lookup expected{general.kind, at(general.earlier), at(general.later)};
    ASSERT_EQ(zone.lookup(reading_at(key)), expected);
  }
}

TEST(ZonePaths, EveryZoneFileOfAQuickPathAnswersAsTheGeneralPath) {
  int fixed = 0;
  int lasting = 0;
  for (const std::string& name : varnel_test::zone_names(true)) {
    const timelib::loaded_zone loaded = timelib::load_zone(name);
    ASSERT_TRUE(loaded.value) << name;
    const table_path path = timelib::detail::zone_access::table_of(*loaded.value)->path;
    if (path == table_path::general) continue;
    (path == table_path::fixed ? fixed : lasting) += 1;
    expect_general_answers(name, *loaded.value);
  }
  // The machine has zones of both shapes (here 48 fixed and 949 lasting
  // names, right/ counted), so that the sweep above is no empty loop.
  EXPECT_GT(fixed, 10);
  EXPECT_GT(lasting, 50);
}

// The path each shape of zone takes, so that the sweep above covers the
// shapes it is meant to.
TEST(ZonePaths, EachShapeTakesItsPath) {
  const struct {
    const char* zone;
    table_path path;
  } cases[] = {
      // Not UTC: /etc/localtime links to its file on this machine, and a
      // run with another machine zone binds that zone over it.
      {"Etc/GMT", table_path::fixed},
      {"Etc/GMT-5", table_path::fixed},
      {"Etc/GMT+12", table_path::fixed},
      {"Asia/Kolkata", table_path::lasting},
      {"Asia/Tokyo", table_path::lasting},
      {"Europe/Berlin", table_path::general},
      {"America/Sao_Paulo", table_path::lasting},
      {"right/UTC", table_path::lasting},  // leap seconds: no fixed offset
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.zone);
    const timelib::loaded_zone loaded = timelib::load_zone(row.zone);
    ASSERT_TRUE(loaded.value);
    EXPECT_EQ(timelib::detail::zone_access::table_of(*loaded.value)->path, row.path);
  }
}

// Files that no machine need hold: one type of daylight time, one type
// and a footer of another offset (the footer decides after the least
// instant), a single transition at the least instant, and one type without
// a footer.
TEST(ZonePaths, FilesOfOneTypeAnswerAsTheGeneralPath) {
  const struct {
    const char* name;
    varnel_test::tzif_contents contents;
    table_path path;
  } cases[] = {
      {"daylight only", {{{7200, true, "XDT"}}, {}, {}, {}, ""}, table_path::fixed},
      {"footer of another offset", {{{3600, false, "XST"}}, {}, {}, {}, "YST-2"}, table_path::general},
      {"transition at the least instant",
       {{{3600, false, "XST"}, {-3600, false, "YST"}}, {least}, {1}, {}, "YST1"},
       table_path::lasting},
      {"no footer", {{{-34200, false, "XST"}}, {}, {}, {}, ""}, table_path::fixed},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const timelib::parsed_zone parsed = timelib::parse_tzif(varnel_test::tzif_file(row.contents));
    ASSERT_TRUE(parsed.problems.empty());
    EXPECT_EQ(timelib::detail::zone_access::table_of(parsed.value)->path, row.path);
    expect_general_answers(row.name, parsed.value);
  }
}

}  // namespace
