// SPDX-License-Identifier: MIT
// The words for the problem codes, from C. In an object file of their own:
// a firmware that never asks for them links none of their text.

#include "timelib/problem_codes.h"
#include "timelib/timelib_c.h"

namespace {

struct code_text {
  const char* name;
  const char* summary;
};

constexpr code_text code_texts[] = {
#define TIMELIB_C_CODE_TEXT(identifier, name, summary) {name, summary},
    TIMELIB_PROBLEM_CODES(TIMELIB_C_CODE_TEXT)
#undef TIMELIB_C_CODE_TEXT
};

constexpr int code_count = static_cast<int>(sizeof code_texts / sizeof code_texts[0]);

}  // namespace

extern "C" const char* timelib_problem_name(int code) {
  return code >= 0 && code < code_count ? code_texts[code].name : "";
}

extern "C" const char* timelib_problem_summary(int code) {
  return code >= 0 && code < code_count ? code_texts[code].summary : "";
}
