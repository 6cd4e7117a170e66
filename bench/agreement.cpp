#include "bench/agreement.h"

#include <cstring>
#include <ctime>

#include "bench/bench_inputs.h"
#include "timelib/timelib.h"

namespace varnel_bench {

namespace {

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

}  // namespace

std::string gmtime_disagreement() {
  const bench_inputs& in = inputs();
  for (std::size_t i = 0; i < input_count; ++i) {
    const timelib::tm* ours = timelib::gmtime(&in.timelib_times[i]);
    std::tm host{};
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
    const bool ambiguous = ours.tm_isdst == timelib::dst_start_window || ours.tm_isdst == timelib::dst_end_window;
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
    char host[26];
    if (ours == nullptr || asctime_r(&in.libc_records[i], host) == nullptr || std::strcmp(ours, host) != 0) {
      return differs_at("asctime", instant(in.libc_times[i]));
    }
  }
  return {};
}

}  // namespace varnel_bench
