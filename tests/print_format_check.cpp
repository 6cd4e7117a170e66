// SPDX-License-Identifier: MIT
// Compiled, never run: each build of this file with one PRINT_CASE_* defined
// must be refused by the compiler, and the build without any must pass.

#include <cstdint>

#include "report/output.h"

void print_cases(long wide_number, std::int32_t number, const char* text) {
#if defined(PRINT_CASE_UNKNOWN_CONVERSION)
  varnel::printf("%d\n", number);
#elif defined(PRINT_CASE_TOO_FEW_ARGUMENTS)
  varnel::printf("%s and %s\n", text);
#elif defined(PRINT_CASE_TOO_MANY_ARGUMENTS)
  varnel::printf("%s\n", text, text);
#elif defined(PRINT_CASE_NUMBER_WIDER_THAN_32_BITS)
  varnel::printf("%ld\n", wide_number);
#elif defined(PRINT_CASE_TEXT_FOR_NUMBER)
  varnel::printf("%ld\n", text);
#elif defined(PRINT_CASE_FORMAT_NOT_A_LITERAL)
  varnel::printf(text);
#else
  varnel::printf("%s %ld %s\n", text, number, nullptr);
  (void)wide_number;
#endif
}
