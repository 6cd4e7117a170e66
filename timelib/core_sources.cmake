# SPDX-License-Identifier: MIT
# The core's sources: the freestanding part (freestanding.cmake), what needs
# the heap and the C++ library but no operating system (the zone-file reader
# among them: it reads bytes it is given), and the classic calls over them. The host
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
  core/tzif_reader.cpp
  core/tzif_zone.cpp
  core/zone.cpp
  core/zone_text.cpp
  core/time_text_api.cpp
  classic/settings.cpp
  classic/dst_rules.cpp
  classic/calendar.cpp
  classic/clock_policy.cpp
  classic/clock.cpp
  classic/heap.cpp
  classic/text_form.cpp
  classic/zone_clock.cpp)
