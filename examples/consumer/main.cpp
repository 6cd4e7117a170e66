// Uses the installed timelib: reads TZ, converts a fixed instant to universal
// time and checks its text form. Exit status 0 when it matches, 1 otherwise.

#include <timelib/timelib.h>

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
  return 0;
}
