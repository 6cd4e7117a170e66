# SPDX-License-Identifier: MIT
# Cross-compiling for WebAssembly with Debian's packages, as the web preset
# does: clang-14 and lld-14 for wasm32-wasi, wasi-libc for the C library and
# libc++-14-dev-wasm32 for C++. The page gives the module no system: it is a
# reactor (no main), and its few calls into WASI are answered by the page.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# wasi-libc's headers and libraries lie under /usr/include/wasm32-wasi and
# /usr/lib/wasm32-wasi, which clang finds from the /usr sysroot.
set(CMAKE_SYSROOT /usr)
set(CMAKE_C_FLAGS_INIT "-fno-exceptions")
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
# clang's driver names the linker wasm-ld; Debian's lld-14 installs it as
# wasm-ld-14.
find_program(WASM_LD wasm-ld-14 REQUIRED)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=${WASM_LD}")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
