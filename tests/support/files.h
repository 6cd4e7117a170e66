// SPDX-License-Identifier: MIT
// Files read whole, for tests that hold the library against real zone files.
#pragma once

#include <string>

namespace varnel_test {

// The bytes of the file at `path`; empty when it can't be read.
std::string read_file(const std::string& path);

}  // namespace varnel_test
