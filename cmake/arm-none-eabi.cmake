# SPDX-License-Identifier: MIT
# Cross-compiling for a Cortex-M3 without an operating system, with Debian's
# gcc-arm-none-eabi and newlib-nano (libnewlib-arm-none-eabi), as the
# cortex-m3 preset does.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR cortex-m3)

set(CMAKE_C_COMPILER arm-none-eabi-gcc)
set(CMAKE_CXX_COMPILER arm-none-eabi-g++)

# A program can't link before there is startup code for the board, so the
# compiler checks build a library instead.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# newlib-nano, the small build of newlib that firmware links: its own
# configuration headers ahead of the full library's, and its C library, named
# here, in place of the full one the compiler would link by default.
set(newlib_nano_headers /usr/include/newlib/nano)
set(CMAKE_C_FLAGS_INIT "-mcpu=cortex-m3 -mthumb -isystem ${newlib_nano_headers}")
set(CMAKE_CXX_FLAGS_INIT "-mcpu=cortex-m3 -mthumb -isystem ${newlib_nano_headers}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-mcpu=cortex-m3 -mthumb -nodefaultlibs")
set(CMAKE_C_STANDARD_LIBRARIES "-Wl,--start-group -lgcc -lc_nano -Wl,--end-group")
set(CMAKE_CXX_STANDARD_LIBRARIES "-Wl,--start-group -lgcc -lc_nano -Wl,--end-group")

# Programs run on the host; libraries and headers come from the target's tree.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
