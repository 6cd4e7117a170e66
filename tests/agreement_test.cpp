// SPDX-License-Identifier: MIT
// measure_disagreement() and years_in_agreement() against a plain sweep:
// every quarter hour of the span, each zone asked for its local time, the
// quarters where they part counted in the year of the reference's local
// time. Every change of these zones falls on a quarter hour, so the sweep
// counts seconds exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "timelib/agreement.h"
#include "timelib/civil.h"
#include "timelib/zone.h"
#include "timelib/zone_database.h"

namespace timelib {
// Failures show the year and its seconds.
void PrintTo(const year_wrong& entry, std::ostream* out) {
  *out << entry.year << ": " << entry.seconds << " s";
}
}  // namespace timelib

namespace {

using std::chrono::seconds;
using std::chrono::sys_seconds;

timelib::zone zone_from(const std::string& text) {
  if (text.find(',') == std::string::npos && text.find('/') != std::string::npos)
    return timelib::load_zone(text, "/usr/share/zoneinfo").value.value();
  const timelib::parsed_zone posix = timelib::parse_posix_zone(text);
  EXPECT_TRUE(posix.problems.empty()) << text;
  return posix.value;
}

struct sweep {
  std::vector<timelib::year_wrong> years;
  std::int64_t seconds = 0;
  std::int64_t first = INT64_MAX;
};

sweep swept(const timelib::zone& reference, const timelib::zone& candidate, std::int64_t first_year,
            std::int64_t last_year) {
  constexpr std::int64_t step = 900;
  const timelib::instant_span span = *timelib::local_years_span(reference, first_year, last_year);
  sweep result;
  for (sys_seconds at = span.from; at < span.to; at += seconds{step}) {
    const timelib::local_time_info mine = reference.to_local(at);
    const timelib::local_time_info theirs = candidate.to_local(at);
    if (mine.offset == theirs.offset && timelib::is_daylight(mine.state) == timelib::is_daylight(theirs.state)) {
      continue;
    }
    if (result.first == INT64_MAX) result.first = at.time_since_epoch().count();
    const std::int64_t year = timelib::civil::split_seconds(mine.time.time_since_epoch().count()).date.year;
    if (year < first_year || year > last_year) continue;
    bool found = false;
    for (timelib::year_wrong& entry : result.years) {
      if (entry.year != year) continue;
      entry.seconds += step;
      found = true;
    }
    if (!found) result.years.push_back({year, step});
    result.seconds += step;
  }
  std::sort(result.years.begin(), result.years.end(),
            [](const timelib::year_wrong& a, const timelib::year_wrong& b) { return a.year < b.year; });
  return result;
}

struct apart_case {
  const char* reference;
  const char* candidate;
  std::int64_t first_year;
  std::int64_t last_year;
};

TEST(MeasureDisagreement, CountsTheSecondsApartInEachLocalYearAsASweepDoes) {
  const apart_case cases[] = {
      // Daylight time on the European dates against the American ones.
      {"Europe/Berlin", "CET-1CEST,M3.2.0,M11.1.0", 2018, 2025},
      // The file against its own rule: apart only before the rule began.
      {"America/New_York", "EST5EDT,M3.2.0,M11.1.0", 2005, 2009},
      // Daylight time ends half an hour into the new year, so local time
      // runs back into the old one: a stretch found later counts in a year
      // before the one found just before it.
      {"AAA0BBB,M3.5.0,J1/0:30", "CCC-5", 2020, 2023},
      {"Europe/Berlin", "Europe/Berlin", 1900, 2100},
  };
  for (const apart_case& c : cases) {
    SCOPED_TRACE(std::string(c.reference) + " against " + c.candidate);
    const timelib::zone reference = zone_from(c.reference);
    const timelib::zone candidate = zone_from(c.candidate);
    const timelib::disagreement apart = timelib::measure_disagreement(reference, candidate, c.first_year, c.last_year);
    const sweep expected = swept(reference, candidate, c.first_year, c.last_year);
    EXPECT_EQ(apart.years, expected.years);
    EXPECT_EQ(apart.seconds, expected.seconds);
    EXPECT_TRUE(apart.complete);
    EXPECT_EQ(apart.first ? apart.first->from.time_since_epoch().count() : INT64_MAX, expected.first);

    // The years in agreement are the rest.
    std::vector<timelib::year_range> agreeing;
    std::size_t next = 0;
    for (std::int64_t year = c.first_year; year <= c.last_year; ++year) {
      if (next < expected.years.size() && expected.years[next].year == year) {
        ++next;
      } else if (!agreeing.empty() && agreeing.back().last + 1 == year) {
        agreeing.back().last = year;
      } else {
        agreeing.push_back({year, year});
      }
    }
    EXPECT_EQ(timelib::years_in_agreement(reference, candidate, c.first_year, c.last_year), agreeing);
  }
}

// Years are taken to 2^40 either side of year 0, far past the years the
// 64-bit range of instants reaches: their first seconds stop at the
// range's ends rather than overflowing on the way there, and no instant
// lies in them.
TEST(MeasureDisagreement, TakesTheFarthestYearsWithoutOverflow) {
  const timelib::zone berlin = zone_from("Europe/Berlin");
  const timelib::zone fixed = zone_from("CCC-5");
  constexpr std::int64_t far = timelib::civil::year_limit;
  for (const auto& [first, last] : {std::pair{-far, -far + 1}, std::pair{far - 1, far}}) {
    const timelib::disagreement apart = timelib::measure_disagreement(berlin, fixed, first, last);
    EXPECT_TRUE(apart.complete);
    EXPECT_FALSE(apart.first);
    for (const timelib::year_wrong& entry : apart.years) {
      EXPECT_GE(entry.year, first);
      EXPECT_LE(entry.year, last);
    }
  }
  const std::vector<timelib::year_range> all = {{far - 1, far}};
  EXPECT_EQ(timelib::years_in_agreement(berlin, berlin, far - 1, far), all);
}

TEST(MeasureDisagreement, StopsOncePastTheLimit) {
  const timelib::zone berlin = zone_from("Europe/Berlin");
  const timelib::zone american = zone_from("CET-1CEST,M3.2.0,M11.1.0");
  const timelib::disagreement whole = timelib::measure_disagreement(berlin, american, 2018, 2025);
  const timelib::disagreement cut =
      timelib::measure_disagreement(berlin, american, 2018, 2025, timelib::agreement::local_time, whole.seconds / 2);
  EXPECT_FALSE(cut.complete);
  EXPECT_GT(cut.seconds, whole.seconds / 2);
  EXPECT_LT(cut.seconds, whole.seconds);
  EXPECT_TRUE(timelib::measure_disagreement(berlin, american, 2018, 2025, timelib::agreement::local_time, whole.seconds)
                  .complete);
}

}  // namespace
