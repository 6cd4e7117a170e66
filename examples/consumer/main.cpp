// SPDX-License-Identifier: MIT
// Uses the installed timelib: reads TZ, converts a fixed instant to universal
// time and checks its text form, then converts the same instant through a
// zone value and has a malformed TZ explained. Exit status 0 when every
// answer matches, 1 otherwise.

#include <timelib/timelib.h>
#include <timelib/zone.h>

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
  // A POSIX-style name of four letters: the rule is dropped at the "T".
  const timelib::parsed_zone malformed = timelib::parse_zone("CET-1CEST");
  const timelib::problem* dropped = nullptr;
  for (const timelib::problem& problem : malformed.problems) {
    if (problem.code == timelib::problem_code::rule_field_missing) dropped = &problem;
  }
  if (dropped == nullptr || dropped->offset != 8) {
    std::printf("\"CET-1CEST\" gave %zu problems, none that drops the rule at byte 8\n", malformed.problems.size());
    return 1;
  }
  std::printf("\"CET-1CEST\": %s\n", dropped->message.c_str());
  return 0;
}
