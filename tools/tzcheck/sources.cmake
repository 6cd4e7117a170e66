# SPDX-License-Identifier: MIT
# tzcheck's code but for its system seam (platform.cpp) and main(): what runs
# wherever the library's core does. The tool adds the real system; the web
# build (web/) compiles these for WebAssembly with a system of its own.
# Paths are relative to tools/tzcheck/.
set(tzcheck_portable_sources
  all_zones.cpp
  arguments.cpp
  calendar.cpp
  calendar_layout.cpp
  check.cpp
  compare.cpp
  convert.cpp
  explain.cpp
  fit.cpp
  help.cpp
  json_parts.cpp
  json_reader.cpp
  json_writer.cpp
  libc_reading.cpp
  progress.cpp
  run.cpp
  text.cpp
  transitions.cpp
  utf8.cpp
  zone_parts.cpp
  zone_reading.cpp)
