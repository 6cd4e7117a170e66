// SPDX-License-Identifier: MIT
// tzcheck explain: every part of the value in words, and its problems.

#include "tools/tzcheck/commands.h"
#include "tools/tzcheck/json_writer.h"
#include "tools/tzcheck/time_text.h"
#include "tools/tzcheck/value_input.h"
#include "tools/tzcheck/zone_parts.h"

namespace tzcheck {

// Reads the value once, then reports it as one JSON object or as text, with the same status either
// way: 0 without problems, 1 with any. The parts of the zone are written even when there are
// problems, from whatever value the parse gave. Both branches assign `output`, so what it held
// before is lost.
int run_explain(const command_line& line, const platform& system, std::string& output) {
  const tz_value value = read_value(line, system);
  const int status = value.parsed.problems.empty() ? 0 : 1;
  if (line.json) {
    json_writer json;
    json.begin_object();
    write_value_json(value, json);
    write_zone_parts_json(value.parsed.value, json);
    json.end_object();
    output = json.text();
    return status;
  }
  output = value_heading(value) + "\n\n" + zone_parts_text(value.parsed.value, year_of(system.now())) + "\n";
  if (value.parsed.problems.empty()) {
    output +=
        value.text && !value.text->empty() ? "The value is read whole, as written.\n" : "The built-in rules apply.\n";
  } else {
    output += problems_text(value);
  }
  return status;
}

}  // namespace tzcheck
