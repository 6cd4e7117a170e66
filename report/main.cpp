// SPDX-License-Identifier: MIT
// varnel: prints how its time library reads TZ and the system clock.
// Command-line arguments are accepted and ignored; the exit status is 0.

#include "report/output.h"
#include "report/stages.h"

int main() {
  varnel::open_standard_output();
  varnel::run_banner_stage();
  varnel::run_clock_stage();
  varnel::close_standard_output();
  return 0;
}
