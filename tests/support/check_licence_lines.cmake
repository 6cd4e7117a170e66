# SPDX-License-Identifier: MIT
# Every tracked source, header, script and CMake file names its licence in
# its first line, or in its second after a "#!" line, so that a file copied
# alone into a firmware or a distribution still says under what terms.
#
#   cmake -DSOURCE_DIR=<project> -P check_licence_lines.cmake
#
# The files are those git tracks; in a tree without git (an unpacked
# release), those the patterns find.
cmake_minimum_required(VERSION 3.25)
set(patterns "*.c" "*.cpp" "*.h" "*.py" "*.cmake" "*CMakeLists.txt" ".ci/*" "tools/tzcheck/completion/*")
find_package(Git QUIET)
set(files "")
if(GIT_FOUND AND EXISTS ${SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} ls-files -- ${patterns}
                  WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE listed RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "git ls-files failed in ${SOURCE_DIR}")
  endif()
  string(STRIP "${listed}" listed)
  string(REPLACE "\n" ";" files "${listed}")
else()
  foreach(pattern IN LISTS patterns)
    file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${pattern})
    list(APPEND files ${found})
  endforeach()
  list(FILTER files EXCLUDE REGEX "^build/")
endif()
list(FILTER files EXCLUDE REGEX "^fuzz/corpus/")
list(REMOVE_DUPLICATES files)

set(missing "")
set(count 0)
foreach(file IN LISTS files)
  math(EXPR count "${count} + 1")
  file(STRINGS ${SOURCE_DIR}/${file} head LIMIT_COUNT 2)
  list(LENGTH head lines)
  set(licence_line "")
  if(lines GREATER 0)
    list(GET head 0 licence_line)
  endif()
  if(licence_line MATCHES "^#!" AND lines GREATER 1)
    list(GET head 1 licence_line)
  endif()
  if(NOT licence_line MATCHES "^(//|#) SPDX-License-Identifier: MIT$")
    list(APPEND missing ${file})
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " report)
  message(FATAL_ERROR "these files lack the line \"SPDX-License-Identifier: MIT\" at their top:\n  ${report}")
endif()
message(STATUS "${count} files, each names its licence")
