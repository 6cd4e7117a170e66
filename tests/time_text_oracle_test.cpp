// SPDX-License-Identifier: MIT
// Times as text against independent implementations, for every conversion
// over random instants and zones: the C library's strftime() and strptime()
// in the C locale, its own calendar (gmtime_r) giving the fields and the
// zone giving tm_gmtoff and tm_zone, and the date library's format, given
// the zone's name and offset. Where our forms differ by choice (years
// outside 1000 to 9999 in %Y %G %C %F, and %:z of an offset with seconds)
// the rows say so and compare the rest.

#include <date/date.h>
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdint>
#include <ctime>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/host_tz.h"
#include "tests/support/instants.h"
#include "timelib/civil.h"
#include "timelib/format.h"
#include "timelib/parse.h"
#include "timelib/zone.h"
#include "timelib/zone_database.h"

namespace {

using varnel_test::at;
using varnel_test::count;

// Every conversion of the language, each alone, and how far glibc's forms
// agree with ours: `any_year` when for every year it can hold.
struct conversion {
  const char* pattern;
  bool any_year;
};
const conversion conversions[] = {
    {"%Y", false}, {"%m", true},  {"%d", true}, {"%H", true}, {"%M", true},  {"%S", true}, {"%j", true},
    {"%a", true},  {"%A", true},  {"%b", true}, {"%h", true}, {"%B", true},  {"%e", true}, {"%I", true},
    {"%p", true},  {"%u", true},  {"%w", true}, {"%U", true}, {"%W", true},  {"%V", true}, {"%G", false},
    {"%g", true},  {"%C", false}, {"%y", true}, {"%D", true}, {"%F", false}, {"%T", true}, {"%R", true},
    {"%n", true},  {"%t", true},  {"%%", true}, {"%z", true}, {"%Z", true},
};

std::vector<timelib::zone> zones_under_test() {
  std::vector<timelib::zone> zones;
  for (const char* text :
       {"CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0", "<+0545>-5:45", "LMT-0:53:28", "<-0130>1:30",
        "AEST-10AEDT,M10.1.0,M4.1.0/3", "UTC0", "<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45", "WAT0:44:30"}) {
    zones.push_back(timelib::parse_posix_zone(text).value);
  }
  for (const char* name : {"Europe/Berlin", "America/New_York", "Africa/Monrovia", "Asia/Kolkata", "Europe/Dublin",
                           "Australia/Lord_Howe"}) {
    const timelib::loaded_zone loaded = timelib::load_zone(name);
    if (loaded.value) zones.push_back(*loaded.value);
  }
  return zones;
}

// The C library's broken-down local time: its own calendar splits the
// local time; the offset and the name are the zone's.
struct c_time {
  std::tm fields;
  std::string name;
};
c_time c_fields(const timelib::local_time_info& local) {
  c_time result{};
  result.name = std::string(local.name.view());
  const auto seconds = static_cast<std::time_t>(count(local.time));
  EXPECT_NE(gmtime_r(&seconds, &result.fields), nullptr);
  result.fields.tm_gmtoff = local.offset.count();
  result.fields.tm_isdst = local.state == timelib::daylight_state::standard ? 0 : 1;
  return result;
}

std::string c_strftime(const char* pattern, c_time& time) {
  time.fields.tm_zone = time.name.c_str();
  char buffer[256];
  const std::size_t size = std::strftime(buffer, sizeof buffer, pattern, &time.fields);
  return {buffer, size};
}

class TimeTextOracle : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr); }
  // strftime() reads TZ for nothing we compare, but keep it away from the host's.
  varnel_test::scoped_host_tz tz_{"UTC0"};
  std::vector<timelib::zone> zones_ = zones_under_test();
  std::mt19937_64 random_{20251218};
};

std::int64_t seconds_of_year(std::int64_t year) {
  return timelib::civil::seconds_from_civil(year, 1, 1, 0);
}

TEST_F(TimeTextOracle, EveryConversionAgreesWithStrftime) {
  ASSERT_GE(zones_.size(), 9u);
  // Years 1 to 9999, and, for the conversions whose form agrees in any
  // year, across the range of tm_year.
  std::uniform_int_distribution<std::int64_t> usual(seconds_of_year(1), seconds_of_year(10000) - 1);
  std::uniform_int_distribution<std::int64_t> wide(seconds_of_year(-1000000), seconds_of_year(1000000));
  std::uniform_int_distribution<std::size_t> pick(0, zones_.size() - 1);
  for (int i = 0; i < 20000; ++i) {
    const bool far = i % 4 == 3;
    const std::int64_t instant = far ? wide(random_) : usual(random_);
    const timelib::zone& zone = zones_[pick(random_)];
    const timelib::local_time_info local = zone.to_local(at(instant));
    c_time fields = c_fields(local);
    const std::int64_t year = std::int64_t{fields.fields.tm_year} + 1900;
    for (const conversion& c : conversions) {
      if (!c.any_year && (year < 1000 || year > 9999)) continue;
      ASSERT_EQ(timelib::format(c.pattern, local), c_strftime(c.pattern, fields))
          << c.pattern << " at " << instant << " in " << local.name.view();
    }
    // All at once, as a user writes them.
    const char* whole = "%a %d %b %Y %H:%M:%S %z (%Z) week %V of %G, day %j";
    if (year >= 1000 && year <= 9999) {
      ASSERT_EQ(timelib::format(whole, local), c_strftime(whole, fields)) << instant;
    }
  }
}

std::string date_format(const char* pattern, date::local_time<std::chrono::milliseconds> time, const std::string& name,
                        std::chrono::seconds offset) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  date::to_stream(out, pattern, time, &name, &offset);
  return out.str();
}

TEST_F(TimeTextOracle, EveryConversionAgreesWithTheDateLibrarysFormat) {
  std::uniform_int_distribution<std::int64_t> usual(seconds_of_year(1) * 1000, seconds_of_year(10000) * 1000 - 1);
  std::uniform_int_distribution<std::size_t> pick(0, zones_.size() - 1);
  // Fewer than against strftime(): the date library's stream takes most of the time.
  for (int i = 0; i < 8000; ++i) {
    const std::int64_t milliseconds = usual(random_);
    const std::chrono::sys_time<std::chrono::milliseconds> time{std::chrono::milliseconds{milliseconds}};
    const timelib::zone& zone = zones_[pick(random_)];
    const timelib::local_time_info local = zone.to_local(std::chrono::floor<std::chrono::seconds>(time));
    const date::local_time<std::chrono::milliseconds> local_time{time.time_since_epoch() + local.offset};
    const std::string name(local.name.view());
    const timelib::second_fraction fraction = timelib::fraction_of(time);
    for (const conversion& c : conversions) {
      const std::string ours = timelib::format(c.pattern, local, fraction);
      ASSERT_EQ(ours, date_format(c.pattern, local_time, name, local.offset)) << c.pattern << " at " << milliseconds;
    }
    // Its %Ez is our %:z, for an offset of whole minutes.
    if (local.offset.count() % 60 == 0) {
      ASSERT_EQ(timelib::format("%F %T%:z", local, fraction), date_format("%F %T%Ez", local_time, name, local.offset));
    }
  }
}

// What strptime() reads, against what we read, for patterns of every
// conversion over text we wrote: the date, the time and the offset.
TEST_F(TimeTextOracle, PatternsReadAsStrptimeReadsThem) {
  const char* patterns[] = {
      "%Y-%m-%d %H:%M:%S %z",        "%F %T",    "%D %R",          "%a %b %e %H:%M:%S %Y",
      "%A %B %d %Y %I:%M:%S %p",     "%Y %j %T", "%C%y-%m-%d %T",  "%h %d %Y%n%R%t%z",
      "%G-W%V-%u %U %W %w %g %F %T", "%F %T %Z", "%%%Y%m%d%H%M%S",
  };
  std::uniform_int_distribution<std::int64_t> usual(seconds_of_year(1000), seconds_of_year(10000) - 1);
  std::uniform_int_distribution<std::size_t> pick(0, zones_.size() - 1);
  for (int i = 0; i < 5000; ++i) {
    const std::int64_t instant = usual(random_);
    const timelib::zone& zone = zones_[pick(random_)];
    const timelib::local_time_info local = zone.to_local(at(instant));
    for (const char* pattern : patterns) {
      const std::string text = timelib::format(pattern, local);
      std::tm c{};
      c.tm_mday = 1;
      c.tm_year = 70;
      const char* end = strptime(text.c_str(), pattern, &c);
      ASSERT_NE(end, nullptr) << pattern << ": " << text;
      ASSERT_EQ(*end, '\0') << pattern << ": " << text;
      const timelib::parsed_time ours = timelib::parse_time(pattern, text, zone);
      ASSERT_TRUE(ours.instant.has_value()) << pattern << ": " << text;
      const timelib::civil::civil_second split = timelib::civil::split_seconds(count(ours.local));
      const std::string where = std::string(pattern) + ": " + text;
      ASSERT_EQ(split.date.year, std::int64_t{c.tm_year} + 1900) << where;
      ASSERT_EQ(split.date.month, c.tm_mon + 1) << where;
      ASSERT_EQ(split.date.day, c.tm_mday) << where;
      ASSERT_EQ(split.hour, c.tm_hour) << where;
      ASSERT_EQ(split.minute, c.tm_min) << where;
      ASSERT_EQ(split.second, c.tm_sec) << where;
      if (std::string_view(pattern).find("%z") != std::string_view::npos) {
        // Both read the offset as written: whole minutes.
        ASSERT_EQ(ours.offset->count(), c.tm_gmtoff) << where;
      } else {
        ASSERT_EQ(*ours.instant, zone.to_sys(ours.local, timelib::choose::earliest)) << where;
      }
    }
  }
}

}  // namespace
