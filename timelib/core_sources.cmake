# SPDX-License-Identifier: MIT
# The core's sources: the freestanding part (freestanding.cmake) and what
# needs the heap and the C++ library but no operating system. The host
# library builds them with the host's compiler; the web build (web/) builds
# them alone for WebAssembly. Paths are relative to timelib/.
include(${CMAKE_CURRENT_LIST_DIR}/freestanding.cmake)
set(timelib_core_sources
  ${timelib_freestanding_sources}
  core/agreement.cpp
  core/c_library.cpp
  core/describe.cpp
  core/parse_posix_zone.cpp
  core/parse_zone.cpp
  core/quoted_excerpt.cpp
  core/rule_fit.cpp
  core/rule_local_time.cpp
  core/transition_table.cpp
  core/zone.cpp
  core/zone_clock.cpp
  core/zone_text.cpp
  core/time_text_api.cpp
  settings.cpp
  dst_rules.cpp
  calendar.cpp
  clock_policy.cpp
  clock.cpp
  heap.cpp
  text_form.cpp)
