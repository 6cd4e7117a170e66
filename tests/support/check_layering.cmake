# SPDX-License-Identifier: MIT
# Who may include whom. The library's folders stand in layers, and each
# includes only its own headers and those of the layers below it:
#
#   timelib/include/timelib/  the public headers: only each other
#   timelib/core/             bytes in, values out: public and core
#   timelib/c/                the C interface: public, core and its own
#   timelib/classic/          the classic calls: public, core and its own
#   timelib/host/             what calls the system: public, core and its own
#
# Programs built on the library (tools/, report/, examples/, web/module/)
# include only public headers, as they would once installed; the tools
# never the classic calls' timelib/timelib.h and its process-wide settings,
# which they never touch. And no header
# includes itself by any path: includes run one way.
#
#   cmake -DSOURCE_DIR=<project> -P check_layering.cmake

cmake_minimum_required(VERSION 3.25)

set(public_dir ${SOURCE_DIR}/timelib/include/timelib)
file(GLOB public_headers RELATIVE ${public_dir} ${public_dir}/*.h)

# Each folder and the internal folders its files may include from, besides
# the public headers.
set(allowed_include "")
set(allowed_core core)
set(allowed_c core c)
set(allowed_classic core classic)
set(allowed_host core host)
set(allowed_program "")
set(allowed_tool "")
set(refused_tool timelib/timelib.h)

set(offenders "")
set(count 0)
# The include lines of `file` that name a header of this library.
function(library_includes file out)
  file(STRINGS ${file} lines REGEX "^#include [\"<]timelib/")
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^#include [\"<](timelib/[^\">]+)[\">].*" "\\1" name "${line}")
    list(APPEND names ${name})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

macro(check_folder layer glob_dir)
  file(GLOB_RECURSE sources ${glob_dir}/*.h ${glob_dir}/*.cpp ${glob_dir}/*.c)
  foreach(source IN LISTS sources)
    if(source MATCHES "/node_modules/")
      continue()
    endif()
    math(EXPR count "${count} + 1")
    library_includes(${source} names)
    foreach(name IN LISTS names)
      set(ok FALSE)
      if(name IN_LIST refused_${layer})
        set(ok FALSE)
      elseif(name MATCHES "^timelib/([^/]+\\.h)$" AND CMAKE_MATCH_1 IN_LIST public_headers)
        set(ok TRUE)
      elseif(name MATCHES "^timelib/([a-z]+)/")
        if(CMAKE_MATCH_1 IN_LIST allowed_${layer})
          set(ok TRUE)
        endif()
      endif()
      if(NOT ok)
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
        list(APPEND offenders "${shown} (${layer}) includes ${name}")
      endif()
    endforeach()
  endforeach()
endmacro()

check_folder(include ${public_dir})
foreach(layer IN ITEMS core c classic host)
  check_folder(${layer} ${SOURCE_DIR}/timelib/${layer})
endforeach()
check_folder(tool ${SOURCE_DIR}/tools)
foreach(program_dir IN ITEMS report examples web/module)
  check_folder(program ${SOURCE_DIR}/${program_dir})
endforeach()

# Includes run one way: follow every header's includes and see that none
# leads back to where it started.
file(GLOB_RECURSE library_headers RELATIVE ${SOURCE_DIR}/timelib
  ${SOURCE_DIR}/timelib/include/timelib/*.h ${SOURCE_DIR}/timelib/core/*.h ${SOURCE_DIR}/timelib/c/*.h
  ${SOURCE_DIR}/timelib/classic/*.h ${SOURCE_DIR}/timelib/host/*.h)
# A header's include name ("timelib/zone.h") and its file.
function(header_file name out)
  if(name MATCHES "^timelib/([^/]+\\.h)$")
    set(${out} ${public_dir}/${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${out} ${SOURCE_DIR}/${name} PARENT_SCOPE)
  endif()
endfunction()
foreach(header IN LISTS library_headers)
  if(header MATCHES "^include/(timelib/.*)$")
    set(start ${CMAKE_MATCH_1})
  else()
    set(start timelib/${header})
  endif()
  set(seen "")
  set(pending ${start})
  while(pending)
    list(POP_FRONT pending current)
    header_file(${current} current_file)
    if(NOT EXISTS ${current_file})
      continue()
    endif()
    library_includes(${current_file} names)
    foreach(name IN LISTS names)
      if(name STREQUAL start)
        list(APPEND offenders "${start} includes itself by way of ${current}")
      elseif(NOT name IN_LIST seen)
        list(APPEND seen ${name})
        list(APPEND pending ${name})
      endif()
    endforeach()
  endwhile()
endforeach()

if(offenders)
  list(REMOVE_DUPLICATES offenders)
  list(JOIN offenders "\n" report)
  message(FATAL_ERROR "includes that run against the layers:\n${report}")
endif()
list(LENGTH library_headers header_count)
message(STATUS "${count} sources include only what their layer may; ${header_count} headers include none of their own includers")
