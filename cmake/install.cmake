# SPDX-License-Identifier: MIT
# Install rules: the program and its man page, and the time library as a
# package that other projects can use through find_package(timelib) or
# pkg-config. Only varnel, timelib and their files are installed; the tests,
# fuzz targets and benchmarks install nothing.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

option(VARNEL_INSTALL "Generate the install rules" ${PROJECT_IS_TOP_LEVEL})
if(NOT VARNEL_INSTALL)
  return()
endif()

set(timelib_config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/timelib)

# The program and its man page.
install(TARGETS varnel
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
install(FILES ${PROJECT_SOURCE_DIR}/docs/varnel.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Runtime)

# The library and its public headers, which are the folder
# timelib/include/timelib/ as it stands: the headers of timelib/core/,
# timelib/classic/ and timelib/host/ stay behind. The installed include
# directory is given here rather than next to the target's build-tree one:
# GNUInstallDirs is only
# included now, after timelib/ has been read.
install(TARGETS timelib EXPORT timelibTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/timelib/include/timelib
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development)

# The CMake package: find_package(timelib) gives the target timelib::timelib.
install(EXPORT timelibTargets
  NAMESPACE timelib::
  DESTINATION ${timelib_config_dir}
  COMPONENT Development)
configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/timelibConfig.cmake.in
  ${PROJECT_BINARY_DIR}/timelibConfig.cmake
  INSTALL_DESTINATION ${timelib_config_dir})
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/timelibConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/timelibConfig.cmake
  ${PROJECT_BINARY_DIR}/timelibConfigVersion.cmake
  DESTINATION ${timelib_config_dir} COMPONENT Development)

# The pkg-config file. By default its paths are relative to where the file
# itself ends up, so the installed tree may be given another prefix at
# install time (cmake --install --prefix) or moved as a whole. A system
# package is never moved, and there the plain prefix lets pkg-config see
# /usr/include and the multiarch directory for what they are (and leave them
# out of the flags, as for every other library on the system). An absolute
# directory set for the libraries or headers is written as it is.
option(VARNEL_RELOCATABLE_PKGCONFIG "Write the pkg-config file's paths relative to the file" ON)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR NOT VARNEL_RELOCATABLE_PKGCONFIG)
  set(timelib_pc_prefix "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH timelib_pc_up "/root/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/root")
  string(REGEX REPLACE "/$" "" timelib_pc_up "${timelib_pc_up}")
  set(timelib_pc_prefix "\${pcfiledir}/${timelib_pc_up}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(timelib_pc_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(timelib_pc_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/timelib.pc.in ${PROJECT_BINARY_DIR}/timelib.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/timelib.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)
