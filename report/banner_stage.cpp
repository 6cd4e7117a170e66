// SPDX-License-Identifier: MIT
#include "report/output.h"
#include "report/stages.h"
#include "timelib/timelib.h"

namespace varnel {

void run_banner_stage() {
  printf(
      "Varnel , 14.4.1997\n\n"
      "This program is an example for using the time functions of the standard C\n"
      "library: tzset(), time(), localtime() and gmtime(). You also can check your\n"
      "time related settings as all related informations will be displayed...\n\n");

  printf("Invoking TZ=getenv(\"TZ\") to get TZ environment variable ...\n");
  // Printed before tzset() runs, and never checked: the line shows the text
  // exactly as the environment holds it, whatever tzset() makes of it.
  const char* const tz = timelib::getenv("TZ");
  printf("TZ = %s\n", tz);

  printf(
      "Example for correct TZ string for Germany:\n"
      "     CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600\n\n");

  printf("Invoking tzset() to initialize time functions ...\n\n");
  timelib::tzset();
}

}  // namespace varnel
