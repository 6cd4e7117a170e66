#include "tests/support/host_tz.h"

#include <cstdlib>
#include <ctime>

namespace varnel_test {

scoped_host_tz::scoped_host_tz(const char* posix_tz) {
  if (const char* previous = std::getenv("TZ")) previous_ = previous;
  if (posix_tz == nullptr) {
    ::unsetenv("TZ");
  } else {
    ::setenv("TZ", posix_tz, 1);
  }
  ::tzset();
}

scoped_host_tz::~scoped_host_tz() {
  if (previous_) {
    ::setenv("TZ", previous_->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

}  // namespace varnel_test
