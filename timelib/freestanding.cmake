# SPDX-License-Identifier: MIT
# The part of the core that needs no operating system, no memory from the
# heap and nothing of the C++ runtime: both grammars' readers, the rule
# engine, the text writers and the C interface over them. The host library
# builds these with the rest; the firmware build (embedded/firmware) builds
# them alone for a microcontroller. Paths are relative to timelib/.
#
# With TIMELIB_COMPACT_ZONE defined for these sources and every program that
# includes timelib/timelib_c.h, a timelib_zone takes 128 bytes instead of 512
# (its rules without the speed tables): a firmware's choice, made for all of
# it at once.
set(timelib_freestanding_sources
  c/civil_time.cpp
  c/convert.cpp
  c/parse.cpp
  c/problem_texts.cpp
  c/stored_zone.cpp
  c/text.cpp
  c/time_text.cpp
  core/posix_hint.cpp
  core/posix_reader.cpp
  core/rule_text.cpp
  core/rule_zone.cpp
  core/time_text.cpp
  core/tz_reader.cpp)
