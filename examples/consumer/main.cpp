// SPDX-License-Identifier: MIT
// Uses the installed timelib: reads TZ, converts a fixed instant to universal
// time and checks its text form, then converts the same instant through zone
// values of each kind (this library's grammar, Europe/Berlin from the
// system's zone files, a POSIX TZ string) and has a malformed TZ explained.
// Exit status 0 when every answer matches, 1 otherwise.

#include <timelib/timelib.h>
#include <timelib/zone.h>
#include <timelib/zone_database.h>

#include <chrono>
#include <cstdio>
#include <cstring>

int main() {
  timelib::tzset();
  std::printf("zone names: \"%s\" and \"%s\"\n", timelib::tzname[0], timelib::tzname[1]);

  const timelib::time_t instant = 1000000000;
  const char* const text = timelib::asctime(timelib::gmtime(&instant));
  const char* const expected = "Sun Sep  9 01:46:40 2001\n";
  if (text == nullptr || std::strcmp(text, expected) != 0) {
    std::printf("gmtime(1000000000) gave %s, expected %s", text != nullptr ? text : "(null)\n", expected);
    return 1;
  }
  std::printf("gmtime(1000000000) = %s", text);

  using namespace std::chrono_literals;
  const timelib::parsed_zone german = timelib::parse_zone("CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600");
  const timelib::local_time_info local = german.value.to_local(std::chrono::sys_seconds{1000000000s});
  if (!german.problems.empty() || local.time.time_since_epoch() != 1000007200s ||
      local.state != timelib::daylight_state::in_force) {
    std::printf("the German zone gave %lld, expected 1000007200 in daylight time\n",
                static_cast<long long>(local.time.time_since_epoch().count()));
    return 1;
  }

  // Europe/Berlin from the zone files, and the same rules as a POSIX TZ string.
  const timelib::loaded_zone berlin = timelib::load_zone("Europe/Berlin");
  const timelib::parsed_zone posix = timelib::parse_posix_zone("CET-1CEST,M3.5.0,M10.5.0/3");
  for (const timelib::problem& p : berlin.problems) std::printf("Europe/Berlin: %s\n", p.message.c_str());
  if (!berlin.value || !posix.problems.empty()) return 1;
  for (const timelib::zone* zone : {&*berlin.value, &posix.value}) {
    const timelib::local_time_info there = zone->to_local(std::chrono::sys_seconds{1000000000s});
    std::printf("%.*s at 1000000000: UTC%+lld s\n", static_cast<int>(there.name.size()), there.name.view().data(),
                static_cast<long long>(there.offset.count()));
    if (there.name.view() != "CEST" || there.offset != 7200s) return 1;
  }

  const timelib::parsed_zone malformed = timelib::parse_zone("CET-1CDT,3,-5,0,7200,10,-1,0,10800,3600");
  if (malformed.problems.size() != 1 ||
      malformed.problems.front().code != timelib::problem_code::rule_field_out_of_range) {
    std::printf("the malformed value gave %zu problems, expected 1 with its rule out of range\n",
                malformed.problems.size());
    return 1;
  }
  std::printf("%s: %s\n", timelib::problem_code_name(malformed.problems.front().code).data(),
              malformed.problems.front().message.c_str());
  return 0;
}
