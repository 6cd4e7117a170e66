# SPDX-License-Identifier: MIT
# Debian packages, made by CPack's DEB generator from one build:
#
#   varnel          everything installed in the Runtime component: the
#                   programs, their man pages and the bash completion
#   libtimelib-dev  everything installed in the Development component: the
#                   headers, the static library, the CMake package and the
#                   pkg-config file
#
# The packages install under /usr, so the build is configured with
# CMAKE_INSTALL_PREFIX=/usr (the `package` preset does it); GNUInstallDirs then
# puts the library under the multiarch directory, lib/x86_64-linux-gnu on
# amd64. cmake/deb/finish-tree.cmake adds what only a Debian package carries.

if(NOT VARNEL_INSTALL)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Varnel maintainers <maintainers@users.noreply.c-seed-d33fd451.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# Each package's description carries its own synopsis as its first line; an
# empty project-wide summary keeps CPack from putting another line before it.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME varnel)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION [[
report and check how the timelib time library reads TZ
Two console programs built on timelib, a small C++20 time library with its
own TZ grammar and daylight-saving rules, which never uses the host's
reading of TZ. It reads zone files with a reader of its own: varnel only the
machine's /etc/localtime, for the local time its clock keeps; tzcheck any
zone of the zone directory it is given:

 * varnel prints one fixed report of how the library reads the TZ
   environment variable and the system clock;
 * tzcheck explains a TZ value part by part, lists its changes of time,
   draws a year as a calendar, gives the equivalent POSIX TZ string,
   derives a value from a zone file, compares two zones and checks a
   value against the machine's own zone.

Both have manual pages; tzcheck has a bash completion of its subcommands
and answers in JSON for scripts.]])

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libtimelib-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION [[
small C++20 time library with its own TZ grammar - development files
timelib reads the TZ environment variable with its own grammar and
daylight-saving rules and converts between instants and calendar time,
without the host's reading of TZ. It reads POSIX TZ strings, and zone
files (the machine's /etc/localtime for its clock, any zone by name or
path on request) with readers of its own.

This package holds the static library and its headers, a CMake package
(find_package(timelib) gives the target timelib::timelib) and a
pkg-config file. Programs using it are compiled as C++20.]])

set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb/finish-tree.cmake)
set(CPACK_VARNEL_DEB_DIR ${CMAKE_CURRENT_LIST_DIR}/deb)
set(CPACK_VARNEL_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_VARNEL_STRIP ${CMAKE_STRIP})

include(CPack)
