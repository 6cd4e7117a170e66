// SPDX-License-Identifier: MIT
// The character tests of the library and of tzcheck against the C library's
// <cctype> in the "C" locale, over every byte: they are written apart from
// it only because it is undefined for a plain char above 127.

#include <gtest/gtest.h>

#include <cctype>
#include <climits>

#include "timelib/core/ascii.h"
#include "tools/tzcheck/ascii.h"

namespace {

TEST(Ascii, EveryByteIsClassedAsTheCLibraryClassesItInTheCLocale) {
  for (int value = 0; value <= UCHAR_MAX; ++value) {
    const auto c = static_cast<char>(value);
    SCOPED_TRACE(value);
    EXPECT_EQ(timelib::detail::is_ascii_digit(c), std::isdigit(value) != 0);
    EXPECT_EQ(timelib::detail::is_ascii_letter(c), std::isalpha(value) != 0);
    EXPECT_EQ(timelib::detail::is_ascii_space(c), std::isspace(value) != 0);
    EXPECT_EQ(timelib::detail::ascii_lower(c), static_cast<char>(std::tolower(value)));
    EXPECT_EQ(timelib::detail::is_quoted_name_byte(c), std::isalnum(value) != 0 || c == '+' || c == '-');
    EXPECT_EQ(tzcheck::is_digit(c), std::isdigit(value) != 0);
    EXPECT_EQ(tzcheck::is_small_letter(c), std::islower(value) != 0);
  }
}

}  // namespace
