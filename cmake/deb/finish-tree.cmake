# SPDX-License-Identifier: MIT
# Run by CPack once it has installed each component into a staging tree of
# its own, and before the DEB generator packs those trees: adds what a Debian
# package carries beyond `cmake --install`. For every package:
#  - its man pages compressed with gzip -9n: the smallest file, and no name or
#    time stamp in it, so the same sources give the same package bytes;
#  - /usr/share/doc/<package>/copyright and changelog.gz, the changelog of a
#    package made here rather than taken from elsewhere;
#  - its lintian overrides, when cmake/deb/lintian-overrides/ has a file named
#    after the package.
# CPack sets the CPACK_* variables from the configured project.

if(NOT CPACK_VARNEL_INSTALL_PREFIX STREQUAL "/usr")
  # The build's install prefix decided where the library went (lib/ or the
  # multiarch lib/x86_64-linux-gnu/), and a package needs the latter.
  message(FATAL_ERROR "the Debian packages need a build configured with "
    "CMAKE_INSTALL_PREFIX=/usr, as the package preset does; this one has "
    "'${CPACK_VARNEL_INSTALL_PREFIX}'")
endif()

find_program(gzip gzip REQUIRED)
if(NOT CPACK_VARNEL_STRIP)
  message(FATAL_ERROR "no strip program was found when the build was configured")
endif()
set(deb ${CPACK_VARNEL_DEB_DIR})

foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  if(NOT package)
    # The DEB generator's own name for a component without one.
    string(TOLOWER "${CPACK_PACKAGE_NAME}-${component}" package)
  endif()
  set(root ${CPACK_TEMPORARY_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX})

  file(GLOB programs LIST_DIRECTORIES false ${root}/bin/*)
  foreach(program IN LISTS programs)
    file(READ ${program} magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46") # an ELF file, not a script
      execute_process(COMMAND ${CPACK_VARNEL_STRIP} --remove-section=.comment
        --remove-section=.note ${program} COMMAND_ERROR_IS_FATAL ANY)
    endif()
  endforeach()
  file(GLOB_RECURSE archives LIST_DIRECTORIES false ${root}/lib/*.a)
  foreach(archive IN LISTS archives)
    execute_process(COMMAND ${CPACK_VARNEL_STRIP} --strip-debug --remove-section=.comment
      --remove-section=.note --enable-deterministic-archives ${archive}
      COMMAND_ERROR_IS_FATAL ANY)
  endforeach()

  file(GLOB_RECURSE pages LIST_DIRECTORIES false ${root}/share/man/*)
  list(FILTER pages EXCLUDE REGEX "\\.gz$")
  foreach(page IN LISTS pages)
    execute_process(COMMAND ${gzip} -9n ${page} COMMAND_ERROR_IS_FATAL ANY)
  endforeach()

  set(doc ${root}/share/doc/${package})
  file(COPY ${deb}/copyright ${deb}/changelog DESTINATION ${doc}
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  execute_process(COMMAND ${gzip} -9n ${doc}/changelog COMMAND_ERROR_IS_FATAL ANY)

  if(EXISTS ${deb}/lintian-overrides/${package})
    file(COPY ${deb}/lintian-overrides/${package} DESTINATION ${root}/share/lintian/overrides
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endforeach()
