# SPDX-License-Identifier: MIT
# Two programs that must write the same lines: fails with the lines where
# they part, so the zone (or whatever a line names) is found at once.
#
#   cmake -DFIRST=<program> -DSECOND=<program> -P same_output.cmake
cmake_minimum_required(VERSION 3.25)

foreach(program IN ITEMS FIRST SECOND)
  execute_process(COMMAND ${${program}} OUTPUT_VARIABLE output_${program} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${${program}} failed: ${status}")
  endif()
endforeach()
if(output_FIRST STREQUAL "")
  message(FATAL_ERROR "${FIRST} wrote nothing")
endif()
if(NOT output_FIRST STREQUAL output_SECOND)
  string(REPLACE "\n" ";" first_lines "${output_FIRST}")
  string(REPLACE "\n" ";" second_lines "${output_SECOND}")
  set(parted "")
  foreach(line IN LISTS first_lines)
    if(NOT line IN_LIST second_lines)
      string(APPEND parted "  ${line}\n")
    endif()
  endforeach()
  message(FATAL_ERROR "${FIRST} and ${SECOND} differ; the first's lines the second lacks:\n${parted}")
endif()
