#include "bench/zones.h"

#include <cstdlib>
#include <ctime>
#include <string_view>

#include "timelib/internal.h"
#include "timelib/timelib.h"

extern "C" char** environ;

namespace varnel_bench {

std::vector<const char*> environment_with(const char* tz_entry) {
  std::vector<const char*> list;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!std::string_view(*entry).starts_with("TZ=")) list.push_back(*entry);
  }
  if (tz_entry != nullptr) list.push_back(tz_entry);
  list.push_back(nullptr);
  return list;
}

void use_timelib_zone(const zone_pair& zone) {
  // An unset TZ keeps whatever rule an earlier tzset() stored, so the
  // built-in rule is stored first: the benchmarks may run in any order.
  if (zone.timelib_entry == nullptr) use_timelib_zone(builtin_spelled_out_zone);
  // The table keeps the strings, not the list, which may go.
  timelib::fill_environment_table(environment_with(zone.timelib_entry).data());
  timelib::tzset();
}

void use_libc_zone(const zone_pair& zone) {
  setenv("TZ", zone.posix_value, 1);
  tzset();
}

}  // namespace varnel_bench
