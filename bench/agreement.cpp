// SPDX-License-Identifier: MIT
#include "bench/agreement.h"

#include <date/tz.h>

#include <chrono>
#include <cstring>
#include <ctime>

#include "bench/bench_inputs.h"
#include "bench/zone_inputs.h"
#include "bench/zones.h"
#include "timelib/timelib.h"
#include "timelib/zone.h"

namespace varnel_bench {

namespace {

// Runs each timelib conversion beside its counterparts, slot by slot, and turns the first slot
// where they part into a message through differs_at(). Four checks draw on inputs(); the two for
// the zone value draw on zone_value_inputs() and compare with the date library too. Those that
// call localtime_r or mktime depend on the C library's process-wide zone, which nothing here sets,
// so the caller must set it first.
bool same_date_and_time(const timelib::tm& ours, const std::tm& host) {
  return ours.tm_sec == host.tm_sec && ours.tm_min == host.tm_min && ours.tm_hour == host.tm_hour &&
         ours.tm_mday == host.tm_mday && ours.tm_mon == host.tm_mon && ours.tm_year == host.tm_year &&
         ours.tm_wday == host.tm_wday && ours.tm_yday == host.tm_yday;
}

std::string differs_at(const char* operation, const std::string& input) {
  return std::string(operation) + ": timelib and the C library differ at " + input;
}

std::string instant(std::time_t t) {
  return "time " + std::to_string(t);
}

std::string differs_at(const char* operation, const char* other, const std::string& input) {
  return std::string(operation) + ": the zone value and " + other + " differ at " + input;
}

// A broken-down local time as seconds on the local time line, counted with
// std::chrono's calendar.
std::chrono::local_seconds local_time_of(const std::tm& tm) {
  using namespace std::chrono;
  // tm_year counts from 1900 and tm_mon from 0, so 97, 3 and 14 become 1997-04-14.
  const year_month_day date{year{tm.tm_year + 1900}, month{static_cast<unsigned>(tm.tm_mon + 1)},
                            day{static_cast<unsigned>(tm.tm_mday)}};
  return local_days{date} + hours{tm.tm_hour} + minutes{tm.tm_min} + seconds{tm.tm_sec};
}

// Both libraries count local seconds from 1970-01-01 but in unrelated types, so the bare count is
// carried over and no zone is applied.
date::local_seconds date_local(std::chrono::local_seconds local) {
  return date::local_seconds{local.time_since_epoch()};
}

}  // namespace

std::string gmtime_disagreement() {
  const bench_inputs& in = inputs();
  for (std::size_t i = 0; i < input_count; ++i) {
    const timelib::tm* ours = timelib::gmtime(&in.timelib_times[i]);
    std::tm host{};
    // Null results are tested first, so neither record is read after a failed conversion.
    if (ours == nullptr || gmtime_r(&in.libc_times[i], &host) == nullptr || !same_date_and_time(*ours, host) ||
        ours->tm_isdst != 0) {
      return differs_at("gmtime", instant(in.libc_times[i]));
    }
  }
  return {};
}

std::string localtime_disagreement() {
  const bench_inputs& in = inputs();
  for (std::size_t i = 0; i < input_count; ++i) {
    const timelib::tm* ours = timelib::localtime(&in.timelib_times[i]);
    std::tm host{};
    // Only whether each tm_isdst is positive counts, since timelib also stores window values
    // there.
    if (ours == nullptr || localtime_r(&in.libc_times[i], &host) == nullptr || !same_date_and_time(*ours, host) ||
        (ours->tm_isdst > 0) != (host.tm_isdst > 0)) {
      return differs_at("localtime", instant(in.libc_times[i]));
    }
  }
  return {};
}

std::string local_tm_to_time_disagreement() {
  const bench_inputs& in = inputs();
  for (std::size_t i = 0; i < input_count; ++i) {
    timelib::tm ours = in.timelib_readings[i];
    std::tm host = in.libc_readings[i];
    const timelib::time_t our_time = timelib::local_tm_to_time(&ours);
    const std::time_t host_time = std::mktime(&host);
    // Readings go in with tm_isdst -1, so a window value found here was written into the copy by
    // local_tm_to_time(); the test has to follow that call.
    const bool ambiguous = ours.tm_isdst == timelib::dst_start_window || ours.tm_isdst == timelib::dst_end_window;
    // Two failures would compare equal at -1, so -1 is a mismatch of its own. Readings start in
    // 1971, so it can't be a true answer.
    if (!ambiguous && (our_time == -1 || our_time != host_time)) {
      return differs_at("local_tm_to_time", "reading " + std::to_string(i));
    }
  }
  return {};
}

std::string asctime_disagreement() {
  const bench_inputs& in = inputs();
  for (std::size_t i = 0; i < input_count; ++i) {
    const char* ours = timelib::asctime(&in.timelib_records[i]);
    // Holds 24 characters of text, the newline and the terminating null, which is enough for years
    // of four digits.
    char host[26];
    if (ours == nullptr || asctime_r(&in.libc_records[i], host) == nullptr || std::strcmp(ours, host) != 0) {
      return differs_at("asctime", instant(in.libc_times[i]));
    }
  }
  return {};
}

std::string to_local_disagreement() {
  const zone_inputs& in = zone_value_inputs();
  const timelib::zone& ours = german_zone_value();
  const date::time_zone* berlin = german_date_zone();
  for (std::size_t i = 0; i < input_count; ++i) {
    const timelib::local_time_info local = ours.to_local(in.instants[i]);
    // A start window counts as daylight time; an end window does not, so there the C library must
    // report standard time.
    const bool daylight =
        local.state == timelib::daylight_state::start_window || local.state == timelib::daylight_state::in_force;
    std::tm host{};
    if (localtime_r(&in.libc_instants[i], &host) == nullptr || local_time_of(host) != local.time ||
        host.tm_gmtoff != local.offset.count() || (host.tm_isdst > 0) != daylight) {
      return differs_at("to_local", "the C library", instant(in.libc_instants[i]));
    }
    if (berlin->to_local(in.instants[i]) != date_local(local.time)) {
      return differs_at("to_local", "the date library", instant(in.libc_instants[i]));
    }
  }
  return {};
}

std::string to_sys_disagreement() {
  const zone_inputs& in = zone_value_inputs();
  const timelib::zone& ours = german_zone_value();
  const date::time_zone* berlin = german_date_zone();
  for (std::size_t i = 0; i < input_count; ++i) {
    const std::chrono::sys_seconds instant = ours.to_sys(in.readings[i], timelib::choose::earliest);
    std::tm host = in.libc_readings[i];
    if (std::mktime(&host) != instant.time_since_epoch().count()) {
      return differs_at("to_sys", "the C library", "reading " + std::to_string(i));
    }
    const date::local_seconds reading = date_local(in.readings[i]);
    // A reading that is skipped or shown twice is reported here, not passed over as in
    // local_tm_to_time_disagreement(): these inputs must each have one instant.
    if (berlin->get_info(reading).result != date::local_info::unique ||
        berlin->to_sys(reading, date::choose::earliest) != instant) {
      return differs_at("to_sys", "the date library", "reading " + std::to_string(i));
    }
  }
  return {};
}

}  // namespace varnel_bench
