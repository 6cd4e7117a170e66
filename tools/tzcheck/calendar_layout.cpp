// SPDX-License-Identifier: MIT
#include "tools/tzcheck/calendar_layout.h"

#include <algorithm>
#include <array>

#include "timelib/civil.h"
#include "timelib/describe.h"

namespace tzcheck {

namespace {

// Lays out the year as text from a vector of day kinds. calendar_text takes the months three at a
// time, has month_rows build eight rows for each, and joins rows of equal number side by side with
// append_padded. Since colour escapes take bytes but no columns, month_rows reports visible widths
// apart from the strings, and padding goes by those widths. The legend is drawn from the same
// styles table as the cells.
constexpr std::size_t cell_width = 3;                         // two digits and a mark
constexpr std::size_t month_width = 7 * cell_width;           // 21
constexpr std::size_t gap = 1;                                // between two months
constexpr std::size_t row_width = 3 * month_width + 2 * gap;  // 65
// A month of 31 days that begins on a Saturday needs 6 + 31 = 37 cells, more than the 35 of five
// weeks.
constexpr int weeks_shown = 6;                                // every month gets six rows, so rows line up

struct day_style {
  day_kind kind;
  char mark;
  const char* colour;  // SGR: black on a background
  const char* meaning;
};

// The order here is the order of the legend. The standard kind has no entry, so style_of gives
// null for it and its cell stays plain.
constexpr day_style styles[] = {
    {day_kind::daylight, '*', "\033[30;43m", "daylight time all day"},
    {day_kind::start, '>', "\033[30;42m", "daylight time starts"},
    {day_kind::end, '<', "\033[30;45m", "daylight time ends"},
    {day_kind::start_and_end, '=', "\033[30;46m", "daylight time starts and ends"},
};
constexpr const char* reset = "\033[0m";

const day_style* style_of(day_kind kind) {
  for (const day_style& style : styles) {
    if (style.kind == kind) return &style;
  }
  return nullptr;
}

// Pads on the left alone: "2026" in 65 columns gets (65 - 4) / 2 = 30 blanks. Text as wide as the
// field or wider is returned unchanged.
std::string centred(const std::string& text, std::size_t width) {
  const std::size_t left = text.size() < width ? (width - text.size()) / 2 : 0;
  return std::string(left, ' ') + text;
}

// Appends `text` and pads to `width` visible columns; escapes take none.
void append_padded(std::string& line, std::size_t& visible, const std::string& text, std::size_t text_width,
                   std::size_t width) {
  line += text;
  visible += text_width;
  // The width is a column counted from the start of the line, not the width of this piece.
  if (visible < width) {
    line.append(width - visible, ' ');
    visible = width;
  }
}

// One day's cell: "29*", or the number in colour and a blank.
std::string cell(std::int32_t day, day_kind kind, bool colour) {
  const std::string number = (day < 10 ? " " : "") + std::to_string(day);
  const day_style* style = style_of(kind);
  if (style == nullptr) return number + ' ';
  // The reset comes before the blank, so the background covers just the two digits. Such a cell is
  // 15 bytes long but 3 columns wide.
  if (colour) return style->colour + number + reset + ' ';
  return number + style->mark;
}

// Rows of one month: the name, the weekdays, then six weeks.
std::array<std::string, weeks_shown + 2> month_rows(std::int64_t year, std::int32_t month,
                                                    const std::vector<day_kind>& days, bool colour,
                                                    std::array<std::size_t, weeks_shown + 2>& widths) {
  std::array<std::string, weeks_shown + 2> rows;
  // The weekday line is 20 columns, one less than the month, as its last name has no mark after
  // it; the month's name is centred over those 20.
  rows[0] = centred(std::string(timelib::month_name(month)), month_width - 1);
  rows[1] = "Su Mo Tu We Th Fr Sa";
  widths[0] = rows[0].size();
  widths[1] = rows[1].size();
  const std::int64_t first = timelib::civil::days_from_civil(year, month, 1);
  const std::int64_t year_first = timelib::civil::days_from_civil(year, 1, 1);
  const std::int32_t lead = timelib::civil::weekday_from_days(first);
  const std::int32_t length = timelib::civil::days_in_month(year, month);
  for (int week = 0; week < weeks_shown; ++week) {
    std::string& row = rows[static_cast<std::size_t>(week + 2)];
    std::size_t& width = widths[static_cast<std::size_t>(week + 2)];
    width = 0;
    for (std::int32_t weekday = 0; weekday < 7; ++weekday) {
      // With a lead of 3, the first row's column 3 gives 0 + 3 - 3 + 1 = 1, and the second row
      // starts at 7 + 0 - 3 + 1 = 5. Columns before the 1st give zero or less and become blanks.
      const std::int32_t day = week * 7 + weekday - lead + 1;
      if (day < 1 || day > length) {
        row += "   ";
      } else {
        // Place of the day in the year, from 0: 1 March of a common year is 59 + 1 - 1 = 59.
        const auto index = static_cast<std::size_t>(first - year_first + day - 1);
        // A vector shorter than the year is tolerated: days beyond its end are drawn as standard.
        row += cell(day, index < days.size() ? days[index] : day_kind::standard, colour);
      }
      width += cell_width;
    }
  }
  return rows;
}

std::string legend(const std::vector<day_kind>& days, bool colour) {
  std::string text;
  for (const day_style& style : styles) {
    if (std::find(days.begin(), days.end(), style.kind) == days.end()) continue;
    if (!text.empty()) text += "   ";
    text += colour ? std::string(style.colour) + "  " + reset : std::string(1, style.mark);
    text += std::string(" ") + style.meaning;
  }
  // Empty text means that no day had a styled kind.
  return text.empty() ? "No daylight time this year.\n" : text + "\n";
}

void trim_end(std::string& line) {
  // For a line of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line
  // is erased.
  line.erase(line.find_last_not_of(' ') + 1);
}

}  // namespace

std::string calendar_text(std::int64_t year, const std::vector<day_kind>& days, bool colour) {
  std::string text = centred(std::to_string(year), row_width) + "\n";
  for (std::int32_t first_month = 1; first_month <= 12; first_month += 3) {
    std::array<std::array<std::string, weeks_shown + 2>, 3> months;
    std::array<std::array<std::size_t, weeks_shown + 2>, 3> widths{};
    for (std::size_t i = 0; i < 3; ++i) {
      months[i] = month_rows(year, first_month + static_cast<std::int32_t>(i), days, colour, widths[i]);
    }
    text += "\n";
    for (std::size_t row = 0; row < weeks_shown + 2; ++row) {
      std::string line;
      std::size_t visible = 0;
      for (std::size_t i = 0; i < 3; ++i) {
        // The three months end at columns 22, 44 and 66; trim_end then takes off the blanks left
        // at the right.
        append_padded(line, visible, months[i][row], widths[i][row], (i + 1) * (month_width + gap));
      }
      trim_end(line);
      text += line + "\n";
    }
  }
  return text + "\n" + legend(days, colour);
}

}  // namespace tzcheck
