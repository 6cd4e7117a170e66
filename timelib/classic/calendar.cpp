// SPDX-License-Identifier: MIT
// Calendar conversion: gmtime() and localtime(), each a call of
// time_to_tm() (timelib/classic/time_to_tm.h) under the active rules on the one
// shared record.

#include <cstdint>

#include "timelib/classic/internal.h"
#include "timelib/timelib.h"

namespace timelib {

tm* tm_buffer = nullptr;

namespace {

bool obtain_tm_buffer() {
  if (tm_buffer == nullptr) tm_buffer = static_cast<tm*>(heap_allocate(sizeof(tm)));
  return tm_buffer != nullptr;
}

}  // namespace

tm* gmtime(const time_t* value) {
  if (!obtain_tm_buffer()) return nullptr;
  return time_to_tm(*active_tz_rules, value, tm_buffer, 0, false, false);
}

tm* localtime(const time_t* value) {
  const tz_rules& rules = *active_tz_rules;
  const std::int32_t offset = local_utc_offset(rules);
  if (!obtain_tm_buffer()) return nullptr;
  return time_to_tm(rules, value, tm_buffer, offset, true, false);
}

}  // namespace timelib
