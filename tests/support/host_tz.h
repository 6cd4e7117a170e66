// SPDX-License-Identifier: MIT
// The C library as an independent oracle: TZ set for its own time functions
// for as long as a scoped_host_tz lives, so a test can use localtime_r, and
// its calendar, through timegm(), for the instants tests name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace varnel_test {

class scoped_host_tz {
 public:
  // A null value unsets TZ, so the C library reads /etc/localtime.
  explicit scoped_host_tz(const char* posix_tz);
  ~scoped_host_tz();
  scoped_host_tz(const scoped_host_tz&) = delete;
  scoped_host_tz& operator=(const scoped_host_tz&) = delete;

 private:
  std::optional<std::string> previous_;
};

// Seconds since 1970 of a date and time in universal time, by timegm().
std::int64_t utc_instant(std::int64_t year, int month = 1, int day = 1, int hours = 0, int minutes = 0,
                         int seconds = 0);

}  // namespace varnel_test
