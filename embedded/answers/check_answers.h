// SPDX-License-Identifier: MIT
// embedded/answers/check_answers.h: the C interface held to the table of
// answers.h, in plain C99 that needs nothing of the C library but
// <string.h>, so the host test and the firmware run the same checks.
#ifndef TIMELIB_CHECK_ANSWERS_H
#define TIMELIB_CHECK_ANSWERS_H

// Runs every check of the table and returns how many answers differ. Each
// difference is told to `say` as a line (without a line end), and then how
// many answers were compared and how many differ; `compared` receives the
// first.
unsigned long check_answers(void (*say)(const char* line), unsigned long* compared);

#endif
