// SPDX-License-Identifier: MIT
#include "report/output.h"
#include "report/stages.h"
#include "timelib/timelib.h"

namespace varnel {

void run_clock_stage() {
  printf("Invoking t=time(NULL) to get current time ...\n");
  const timelib::time_t t = timelib::time(nullptr);
  printf("time      = %ld (seconds since 1.1.1970 00:00 UTC)\n\n", t);

  // localtime() and gmtime() share one record and asctime() one text buffer,
  // so each result is printed before the next call can overwrite it.
  printf("Invoking localtime(&t) to convert to local time ...\n");
  const timelib::tm* const local = timelib::localtime(&t);
  // Without a local result nothing says daylight time is in force, so the
  // line is tagged as standard time; its text is then the "(null)" of a
  // missing text, with no line end, as on the universal line.
  const char* const tag = local != nullptr && local->tm_isdst > 0 ? "DST" : "STD";
  printf("localtime = %s %s", tag, timelib::asctime(local));

  printf(
      "            DST = daylight saving time, german: Sommerzeit\n"
      "            STD = standard time,        german: Winterzeit\n\n");

  printf("Invoking gmtime(&t) to convert to GMT / UTC ...\n");
  const timelib::tm* const universal = timelib::gmtime(&t);
  printf("gmtime    = %s %s", "UTC", timelib::asctime(universal));
}

}  // namespace varnel
