// SPDX-License-Identifier: MIT
#include "tools/tzcheck/equivalent_text.h"

namespace tzcheck {

// Turns a list of years and an exactness flag into a sentence or JSON fields. verdict_text()
// builds its sentence around years_text(), while write_verdict_json() lists every year singly,
// without grouping. Years are taken in the order given and not sorted, so runs are found only
// where the list ascends by one. The JSON function opens no object of its own: the caller must
// have one open.
std::string years_text(const std::vector<std::int64_t>& years) {
  // Runs of three or more years in a row as "1970 to 1995".
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < years.size();) {
    std::size_t end = i + 1;
    while (end < years.size() && years[end] == years[end - 1] + 1) ++end;
    // 1970, 1971, 1972, 1980 gives "1970 to 1972 and 1980", but 1970, 1971 stays as "1970 and
    // 1971".
    if (end - i >= 3) {
      parts.push_back(std::to_string(years[i]) + " to " + std::to_string(years[end - 1]));
    } else {
      for (std::size_t k = i; k < end; ++k) parts.push_back(std::to_string(years[k]));
    }
    i = end;
  }
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Only the last part is joined with " and ". An empty list never gets here and gives an empty
    // text.
    if (i > 0) text += i + 1 == parts.size() ? " and " : ", ";
    text += parts[i];
  }
  return text;
}

std::string verdict_text(bool exact, const std::vector<std::int64_t>& differs, std::int64_t first_year,
                         std::int64_t last_year) {
  const std::string span = first_year == last_year
                               ? "in " + std::to_string(first_year)
                               : "from " + std::to_string(first_year) + " to " + std::to_string(last_year);
  if (exact) return "exact: the same local time at every change and every hour " + span;
  // Both ends count: 2026 to 2037 is 12 years.
  const std::int64_t all = last_year - first_year + 1;
  return "not exact " + span + ": it differs in " + years_text(differs) + " (" + std::to_string(differs.size()) +
         " of " + std::to_string(all) + (all == 1 ? " year)" : " years)");
}

void write_verdict_json(bool exact, const std::vector<std::int64_t>& differs, const std::vector<std::string>& notes,
                        json_writer& json) {
  json.bool_field("exact", exact);
  json.key("differs");
  json.begin_array();
  for (const std::int64_t year : differs) json.number(year);
  json.end_array();
  json.key("notes");
  json.begin_array();
  for (const std::string& note : notes) json.string(note);
  json.end_array();
}

}  // namespace tzcheck
