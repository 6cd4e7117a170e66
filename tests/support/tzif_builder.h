// SPDX-License-Identifier: MIT
// Zone files made by hand, for tests that need a file with exactly the
// records they name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varnel_test {

struct tzif_type_entry {
  std::int32_t offset;  // seconds east
  bool daylight;
  std::string name;
};

struct tzif_leap_entry {
  std::int64_t at;
  std::int32_t correction;
};

struct tzif_contents {
  std::vector<tzif_type_entry> types;  // type 0 holds before the first transition
  std::vector<std::int64_t> transitions;
  std::vector<std::uint8_t> transition_types;
  std::vector<tzif_leap_entry> leaps;
  std::string footer;  // the closing TZ string, without its line feeds
  char version = '2';
};

// A file of version 2 or later: a version 1 block with one type of offset 0
// and nothing else, which readers of later versions skip, then the block of
// 64-bit data and the footer.
std::string tzif_file(const tzif_contents& contents);

}  // namespace varnel_test
