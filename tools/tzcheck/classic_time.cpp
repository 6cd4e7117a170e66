// SPDX-License-Identifier: MIT
#include "tools/tzcheck/classic_time.h"

#include "timelib/internal.h"
#include "timelib/timelib.h"

extern "C" char** environ;

namespace tzcheck {

namespace {

// The clock seam takes a plain function, so the reading waits here.
timelib::clock_reading fixed_reading{};

bool read_fixed_clock(timelib::clock_reading& reading) {
  reading = fixed_reading;
  return true;
}

}  // namespace

std::int32_t classic_time(const std::optional<std::string>& value, const timelib::clock_reading& reading) {
  const std::string entry = "TZ=" + value.value_or("");
  const char* table[] = {entry.c_str(), nullptr};
  const char* const no_entries[] = {nullptr};
  timelib::fill_environment_table(value ? table : no_entries);

  fixed_reading = reading;
  const timelib::clock_source previous = timelib::read_clock;
  timelib::read_clock = read_fixed_clock;
  timelib::tzset();
  const timelib::time_t result = timelib::time(nullptr);
  timelib::read_clock = previous;
  timelib::fill_environment_table(environ);
  return result;
}

}  // namespace tzcheck
