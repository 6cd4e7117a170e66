// SPDX-License-Identifier: MIT
// Values as C source for the generated answer tables, written one way for
// every table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Bytes as a C string literal: anything but plain printable ASCII as a
// three-digit octal escape, which no following digit can extend. "?" is
// escaped too, so no two in a row make a trigraph.
std::string c_string(std::string_view bytes);

// INT64_C(n); the least value as an expression, since its magnitude is no
// 64-bit literal.
std::string c_int64(std::int64_t value);
