# SPDX-License-Identifier: MIT
# tzcheck is built on what the library installs and nothing else: every
# header of timelib that tools/tzcheck/ includes must be one that
# cmake/install.cmake installs, and none may be timelib/timelib.h, the
# classic calls and their process-wide settings, which the tool never
# touches.
#
#   cmake -DSOURCE_DIR=<project> -P check_public_headers.cmake
file(READ ${SOURCE_DIR}/cmake/install.cmake install_rules)
string(REGEX MATCHALL "[$][{]PROJECT_SOURCE_DIR[}]/timelib/[a-z_]+[.]h" installed "${install_rules}")
list(TRANSFORM installed REPLACE "[$][{]PROJECT_SOURCE_DIR[}]/" "")
list(LENGTH installed installed_count)
if(installed_count LESS 5)
  message(FATAL_ERROR "found only ${installed_count} installed headers in cmake/install.cmake: ${installed}")
endif()

file(GLOB tool_sources ${SOURCE_DIR}/tools/tzcheck/*.h ${SOURCE_DIR}/tools/tzcheck/*.cpp)
set(offenders "")
foreach(source IN LISTS tool_sources)
  file(STRINGS ${source} includes REGEX "^#include [\"<]timelib/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include [\"<]([^\">]+)[\">].*$" "\\1" header "${line}")
    list(FIND installed "${header}" found)
    if(found EQUAL -1 OR header STREQUAL "timelib/timelib.h")
      list(APPEND offenders "${source}: ${header}")
    endif()
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n" report)
  message(FATAL_ERROR "tzcheck includes headers the library doesn't install, or the classic calls:\n${report}")
endif()
list(LENGTH tool_sources count)
message(STATUS "${count} tzcheck sources, each on the ${installed_count} installed headers alone")
