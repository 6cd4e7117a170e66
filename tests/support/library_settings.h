// SPDX-License-Identifier: MIT
// Everything tzset() may write, taken and put back whole, for the tests and
// the fuzz targets that must start each case from the library as the process
// loaded it. Free of any test framework, so a fuzz target can use it too.
#pragma once

#include <cstdint>
#include <cstring>

#include "timelib/classic/internal.h"

namespace varnel_test {

struct library_settings {
  const timelib::tz_rules* active;
  timelib::tz_rules working;
  char names[3][4];
  std::int32_t timezone;
  std::int32_t daylight;
  const char* tzname[2];
};

inline library_settings capture_library_settings() {
  library_settings state{};
  state.active = timelib::active_tz_rules;
  state.working = timelib::working_tz_rules;
  std::memcpy(state.names[0], timelib::working_std_name, 4);
  std::memcpy(state.names[1], timelib::working_dst_name, 4);
  std::memcpy(state.names[2], timelib::working_utc_name, 4);
  state.timezone = timelib::timezone;
  state.daylight = timelib::daylight;
  state.tzname[0] = timelib::tzname[0];
  state.tzname[1] = timelib::tzname[1];
  return state;
}

inline void restore_library_settings(const library_settings& state) {
  timelib::active_tz_rules = state.active;
  timelib::working_tz_rules = state.working;
  std::memcpy(timelib::working_std_name, state.names[0], 4);
  std::memcpy(timelib::working_dst_name, state.names[1], 4);
  std::memcpy(timelib::working_utc_name, state.names[2], 4);
  timelib::timezone = state.timezone;
  timelib::daylight = state.daylight;
  timelib::tzname[0] = state.tzname[0];
  timelib::tzname[1] = state.tzname[1];
}

}  // namespace varnel_test
