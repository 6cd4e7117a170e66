// SPDX-License-Identifier: MIT
// Writes the rows of text_answers.h after make_answers' table.
#pragma once

#include <cstdio>

void write_text_answers(std::FILE* out);
