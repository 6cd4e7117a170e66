// SPDX-License-Identifier: MIT
// The help texts: the overview (--help, tzcheck help), each subcommand's
// (tzcheck help SUBCOMMAND, tzcheck SUBCOMMAND --help), and the stable
// words of the output (tzcheck help json, tzcheck help codes).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tools/tzcheck/arguments.h"

namespace tzcheck {

std::string overview_help();
std::string subcommand_help(subcommand command);

// The help for a topic of `tzcheck help`: a subcommand, "json" or
// "codes"; none for an unknown topic.
std::optional<std::string> topic_help(std::string_view topic);

}  // namespace tzcheck
