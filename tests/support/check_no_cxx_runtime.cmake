# SPDX-License-Identifier: MIT
# A short run of the program costs mostly its start-up, and loading the C++
# runtime would be most of that: nothing in the program or the parts of the
# library it uses may need it. Reads the program's dynamic section.
#
#   cmake -DBINARY=<program> -P check_no_cxx_runtime.cmake
execute_process(COMMAND readelf --dynamic ${BINARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf could not read ${BINARY}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${dynamic}")
list(JOIN needed "\n" report)
if(report MATCHES "libstdc\\+\\+|libc\\+\\+")
  message(FATAL_ERROR "${BINARY} needs the C++ runtime:\n${report}")
endif()
message(STATUS "${BINARY} needs:\n${report}")
