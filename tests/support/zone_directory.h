// SPDX-License-Identifier: MIT
// The machine's zone files, for tests that hold the library against every
// one of them.
#pragma once

#include <string>
#include <vector>

namespace varnel_test {

inline constexpr const char* zone_directory = "/usr/share/zoneinfo";

// Every zone name under the zone directory, sorted: the zone files and the
// links to them, and with `leap_seconds` those under right/ too. Left out:
// posix/ (a copy of the rest), "localtime" (the machine's own setting) and
// every file that doesn't start as a zone file does ("TZif").
std::vector<std::string> zone_names(bool leap_seconds);

}  // namespace varnel_test
