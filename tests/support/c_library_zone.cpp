// SPDX-License-Identifier: MIT
#include "tests/support/c_library_zone.h"

#include <time.h>

#include <chrono>

namespace varnel_test {

// Reads the zone the process has at the time of the call. localtime_r need not look at TZ itself,
// so tzset() has to have run since TZ last changed, as scoped_host_tz sees to. The result is empty
// when localtime_r refuses the instant, as it does when the year won't fit tm_year.
std::optional<c_library_time> c_library_at(std::int64_t instant) {
  const time_t t = static_cast<time_t>(instant);
  struct tm fields {};
  if (localtime_r(&t, &fields) == nullptr) return std::nullopt;
  // By std::chrono's calendar: under a zone of right/ the C library's own
  // timegm() counts leap seconds too.
  const std::chrono::year_month_day date{std::chrono::year{fields.tm_year + 1900},
                                         std::chrono::month{static_cast<unsigned>(fields.tm_mon + 1)},
                                         std::chrono::day{static_cast<unsigned>(fields.tm_mday)}};
  const bool second_60 = fields.tm_sec == 60;
  // 1970-01-02 01:00:00 gives 1 * 86400 + 3600 = 90000. Without the last term 23:59:60 would count
  // as 00:00:00 of the next day; with it, it shares its count with 23:59:59.
  const std::int64_t local = std::chrono::sys_days{date}.time_since_epoch().count() * 86400 + fields.tm_hour * 3600 +
                             fields.tm_min * 60 + fields.tm_sec - (second_60 ? 1 : 0);
  // tm_zone points at storage of the C library that a later tzset() may change, so the name is
  // copied into the string here.
  return c_library_time{local, second_60, fields.tm_gmtoff, fields.tm_isdst > 0, fields.tm_zone};
}

::testing::AssertionResult agrees_with_c_library(const timelib::zone& zone, std::int64_t instant,
                                                 bool counts_leap_seconds) {
  const std::optional<c_library_time> theirs = c_library_at(instant);
  if (!theirs) return ::testing::AssertionFailure() << "localtime_r refused " << instant;
  const timelib::local_time_info ours = zone.to_local(std::chrono::sys_seconds{std::chrono::seconds{instant}});
  const std::int64_t local = ours.time.time_since_epoch().count();
  if (local == theirs->local && (counts_leap_seconds || ours.offset.count() == theirs->offset) &&
      timelib::is_daylight(ours.state) == theirs->daylight && ours.name.view() == theirs->name) {
    return ::testing::AssertionSuccess();
  }
  // The offsets are printed even when they weren't compared.
  return ::testing::AssertionFailure() << "at " << instant << ": local " << local << " offset " << ours.offset.count()
                                       << " daylight " << timelib::is_daylight(ours.state) << " \"" << ours.name.view()
                                       << "\"; C library local " << theirs->local
                                       << (theirs->second_60 ? " (second 60)" : "") << " offset " << theirs->offset
                                       << " daylight " << theirs->daylight << " \"" << theirs->name << "\"";
}

}  // namespace varnel_test
