// SPDX-License-Identifier: MIT
// The words for what the POSIX reader reports, for parse_posix_zone() and
// for the footer of a zone file alike.
#pragma once

#include <string>
#include <string_view>

#include "timelib/core/problem_report.h"

namespace timelib::detail {

// `report` is one the POSIX reader made of `text`.
std::string posix_problem_message(const problem_report& report, std::string_view text);

}  // namespace timelib::detail
