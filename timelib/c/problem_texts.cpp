// SPDX-License-Identifier: MIT
// The words for the problem codes, from C. In an object file of their own:
// a firmware that never asks for them links none of their text.

#include "timelib/problem_codes.h"
#include "timelib/timelib_c.h"

namespace {

// Two tables, so that a program that asks only for names links no summaries.
constexpr const char* names[] = {
#define TIMELIB_C_CODE_NAME(identifier, name, summary, where) name,
    TIMELIB_PROBLEM_CODES(TIMELIB_C_CODE_NAME)
#undef TIMELIB_C_CODE_NAME
};
constexpr const char* summaries[] = {
#define TIMELIB_C_CODE_SUMMARY(identifier, name, summary, where) summary,
    TIMELIB_PROBLEM_CODES(TIMELIB_C_CODE_SUMMARY)
#undef TIMELIB_C_CODE_SUMMARY
};

constexpr int code_count = static_cast<int>(sizeof names / sizeof names[0]);

}  // namespace

extern "C" const char* timelib_problem_name(int code) {
  return code >= 0 && code < code_count ? names[code] : "";
}

extern "C" const char* timelib_problem_summary(int code) {
  return code >= 0 && code < code_count ? summaries[code] : "";
}
