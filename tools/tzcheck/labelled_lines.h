// SPDX-License-Identifier: MIT
// Lines of a text report with a label on the left and the text starting at
// one column, so that sections line up:
//
//   standard time   "CET", UTC+01:00: one hour east of universal time
//     starts        the last Sunday in March at 02:00 standard time
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

namespace tzcheck {

inline constexpr std::size_t label_width = 18;

// "  label" padded to label_width, the text and a line feed; an empty label
// continues the line above.
inline std::string labelled(const std::string& label, const std::string& text) {
  std::string line = label.empty() ? std::string() : "  " + label;
  line.resize(std::max(line.size() + 1, label_width), ' ');
  return line + text + "\n";
}

}  // namespace tzcheck
