// SPDX-License-Identifier: MIT
// The fields of one line of the CSV tzcheck writes.
#pragma once

#include <string>
#include <vector>

namespace varnel_test {

// Quotes undone ("" inside quotes is one "); the carriage return that ends
// a CSV line is dropped.
std::vector<std::string> csv_fields(const std::string& line);

}  // namespace varnel_test
