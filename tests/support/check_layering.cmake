# SPDX-License-Identifier: MIT
# The library's core (the classic calls and timelib/core/) knows nothing of
# the machine-zone reader: only timelib/host/ includes its headers, and the
# core reaches the real clock through the clock seam alone.
#
#   cmake -DSOURCE_DIR=<project> -P check_layering.cmake
file(GLOB core_sources
  ${SOURCE_DIR}/timelib/*.h ${SOURCE_DIR}/timelib/*.cpp
  ${SOURCE_DIR}/timelib/core/*.h ${SOURCE_DIR}/timelib/core/*.cpp)
set(offenders "")
foreach(source IN LISTS core_sources)
  file(STRINGS ${source} includes REGEX "#include [\"<]timelib/host/")
  if(includes)
    list(APPEND offenders "${source}: ${includes}")
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n" report)
  message(FATAL_ERROR "the core includes the machine-zone reader:\n${report}")
endif()
list(LENGTH core_sources count)
message(STATUS "${count} core sources, none includes timelib/host/")
