// Sets TZ for the C library's own time functions for as long as it lives,
// so a test can use localtime_r as an independent oracle, and puts the
// previous value back afterwards.
#pragma once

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

}  // namespace varnel_test
