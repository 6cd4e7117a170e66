// SPDX-License-Identifier: MIT
#include "tests/support/files.h"

#include <fstream>
#include <sstream>
#include <string>

namespace varnel_test {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  // An empty or unopened file inserts nothing and sets failbit on contents, but str() still
  // returns "".
  contents << in.rdbuf();
  return contents.str();
}

}  // namespace varnel_test
