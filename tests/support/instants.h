// SPDX-License-Identifier: MIT
// Second counts as the zone value's time points and back, as the zone
// tests write their instants and readings.
#pragma once

#include <chrono>
#include <cstdint>

namespace varnel_test {

inline std::chrono::sys_seconds at(std::int64_t t) {
  return std::chrono::sys_seconds{std::chrono::seconds{t}};
}
inline std::chrono::local_seconds reading_at(std::int64_t t) {
  return std::chrono::local_seconds{std::chrono::seconds{t}};
}
inline std::int64_t count(std::chrono::sys_seconds t) {
  return t.time_since_epoch().count();
}
inline std::int64_t count(std::chrono::local_seconds t) {
  return t.time_since_epoch().count();
}

}  // namespace varnel_test
