// SPDX-License-Identifier: MIT
#include "tests/support/host_tz.h"

#include <cstdlib>
#include <ctime>

namespace varnel_test {

scoped_host_tz::scoped_host_tz(const char* posix_tz) {
  // Copied, because setenv() below may invalidate the pointer getenv() returned.
  if (const char* previous = std::getenv("TZ")) previous_ = previous;
  if (posix_tz == nullptr) {
    ::unsetenv("TZ");
  } else {
    ::setenv("TZ", posix_tz, 1);
  }
  ::tzset();
}

// A TZ that was set but empty is put back as empty, not unset. Nested scopes must end in reverse
// order.
scoped_host_tz::~scoped_host_tz() {
  if (previous_) {
    ::setenv("TZ", previous_->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

// timegm() carries fields out of range: month 13 is January of the next year.
std::int64_t utc_instant(std::int64_t year, int month, int day, int hours, int minutes, int seconds) {
  std::tm fields{};
  fields.tm_year = static_cast<int>(year - 1900);
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hours;
  fields.tm_min = minutes;
  fields.tm_sec = seconds;
  return static_cast<std::int64_t>(::timegm(&fields));
}

}  // namespace varnel_test
