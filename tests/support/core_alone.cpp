// SPDX-License-Identifier: MIT
// A program on the library's core alone: it reads a value of each grammar
// and converts with it, linked against timelib_core without the host's
// zone-file reader or clock. That it links at all is the test; it also
// checks the answer, so a core that links by doing nothing can't pass.

#include <chrono>

#include "timelib/agreement.h"
#include "timelib/zone.h"

int main() {
  using namespace std::chrono_literals;
  const std::chrono::sys_seconds instant{1000000000s};
  const timelib::zone ours = timelib::parse_zone("CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600").value;
  const timelib::zone posix = timelib::parse_posix_zone("CET-1CEST,M3.5.0,M10.5.0/3").value;
  const bool agree = ours.to_local(instant).time == posix.to_local(instant).time &&
                     posix.to_local(instant).offset == 7200s &&
                     !timelib::years_in_agreement(ours, posix, 1996, 2100).empty();
  return agree ? 0 : 1;
}
