// SPDX-License-Identifier: MIT
#include "tools/tzcheck/text.h"

#include <algorithm>
#include <limits>

#include "timelib/agreement.h"
#include "timelib/civil.h"
#include "timelib/describe.h"
#include "timelib/problem.h"

namespace tzcheck {

namespace {

// Bytes shown either side of a problem, and the most of a long one.
constexpr std::size_t window_margin = 24;
// Both this and window_margin count bytes of the text, not columns, so a window holds at most 24 +
// 40 + 24 = 88 bytes and grows wider on screen when some of them are shown escaped.
constexpr std::size_t window_problem = 40;
// The widest text repeated in a hint.
constexpr std::size_t repeated_width = 60;
// A text this wide or narrower is shown whole under each problem.
constexpr std::size_t whole_width = 76;

// The switch has no default, so a compiler that checks enum switches can point out a source added
// later without words here. universal_time leaves the switch for the return below it, which also
// gives the function a value on every path.
std::string words_for(source kind) {
  switch (kind) {
    case source::tz:
      return "a value of this library's TZ grammar";
    case source::tz_environment:
      return "this library's TZ grammar";
    case source::posix:
      return "a POSIX TZ string";
    case source::zone_name:
      return "a zone name";
    case source::zone_file:
      return "a zone file";
    case source::universal_time:
      break;
  }
  return "universal time";
}

// An empty result means there is no hint to give, and other_text() then leaves out the
// parentheses. That is the case for a zone reading whose text already begins with a colon, since
// adding another would not select it.
std::string how_to_read(source kind, const std::string& text) {
  switch (kind) {
    case source::posix:
      return "add --posix for that reading";
    case source::zone_name:
    case source::zone_file:
      return text.starts_with(":") ? "" : "write " + quoted(":" + text) + " for that reading";
    default:
      break;
  }
  return "";
}

// Builds one sentence without indent or line end, which reading_text() adds. The TZ grammar's
// reading is dealt with first and returns in each of its cases, so the code after it handles only
// POSIX strings and zone files.
std::string other_text(const other_reading& other, const zone_reading& reading) {
  const std::string years =
      " from " + std::to_string(reading.compared_from) + " to " + std::to_string(reading.compared_to);
  const std::string verdict = other.same ? "the same local time" + years : "another local time";
  if (other.kind == source::tz) {
    const std::string text = reading.text.value_or("");
    std::string said = "As TZ, this library reads it by its own grammar instead";
    said += other.whole ? ", which gives " + verdict
                        : ", with problems" + std::string(other.same ? ", but gives " + verdict : "");
    // A reading that gives the same local time needs no command to look into it, so the sentence
    // ends here even if that reading had problems.
    if (other.same) return said + ".";
    // The text again only when it is short: a long one is shown once.
    const bool short_text = shell_quoted(text).size() <= repeated_width;
    if (reading.kind == source::zone_name || reading.kind == source::zone_file) {
      return said + ": tzcheck from " + (short_text ? shell_quoted(text) : "with it") + " gives the value for TZ.";
    }
    return said + ": " +
           (short_text ? "TZ=" + shell_quoted(text) + " tzcheck explain" : "tzcheck explain with TZ set to it") +
           " shows that reading.";
  }
  // A refused file has no zone to compare, so this must come before the text that uses the
  // verdict.
  if (other.refusal) {
    return "It also names the zone file " + quoted(other.path.value_or("")) +
           ", which gives no zone: " + other.refusal->message + ".";
  }
  std::string text = other.kind == source::posix ? "As a POSIX TZ string it gives " + verdict
                                                 : "It also names the zone file " + quoted(other.path.value_or("")) +
                                                       ", which gives " + verdict;
  const std::string how = how_to_read(other.kind, reading.text.value_or(""));
  if (!other.same && !how.empty()) text += " (" + how + ")";
  return text + ".";
}

}  // namespace

// Empty input counts as printable and gives '', which a shell still takes as an argument.
std::string shell_quoted(std::string_view bytes) {
  const bool printable = std::all_of(bytes.begin(), bytes.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f;
  });
  if (printable) {
    std::string text = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (const char c : bytes) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
  }
  std::string text = "$'";
  // Bytes go through shown_bytes() one at a time so that the single quote, which would end the
  // $'...' string, can be escaped here.
  for (const char c : bytes) text += c == '\'' ? std::string("\\'") : timelib::shown_bytes(std::string_view(&c, 1));
  return text + "'";
}

// Each run becomes one part, and the parts are then joined, with "and" only before the last. Two
// neighbouring years are written as both numbers, since "2026 to 2027" would be no shorter in
// meaning. No runs give an empty string.
std::string years_text(const std::vector<timelib::year_range>& runs) {
  std::vector<std::string> parts;
  for (const timelib::year_range& run : runs) {
    parts.push_back(run.first == run.last       ? std::to_string(run.first)
                    : run.last == run.first + 1 ? std::to_string(run.first) + ", " + std::to_string(run.last)
                                                : std::to_string(run.first) + " to " + std::to_string(run.last));
  }
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += i + 1 == parts.size() ? " and " : ", ";
    text += parts[i];
  }
  return text;
}

// Works on universal and local counts alike, as it applies no offset; the caller decides which
// clock the year belongs to.
std::int64_t year_of(std::int64_t seconds) {
  return timelib::civil::split_seconds(seconds).date.year;
}

std::int64_t seconds_of(std::chrono::sys_seconds instant) {
  return instant.time_since_epoch().count();
}

std::int64_t seconds_of(std::chrono::local_seconds local) {
  return local.time_since_epoch().count();
}

std::string local_text(const timelib::local_time_info& local) {
  return timelib::date_time_text(seconds_of(local.time)) + " " + timelib::shown_bytes(local.name) + " " +
         timelib::offset_text(local.offset.count());
}

std::string change_words(timelib::transition_kind kind) {
  // In the order of the kinds.
  static constexpr const char* words[] = {"daylight time starts", "daylight time ends", "offset changes",
                                          "the name changes"};
  // The kind is used as an index without a check, so the enum's values must run from 0 in the
  // order of this array, and a new kind needs its words added here.
  return words[static_cast<std::size_t>(kind)];
}

std::string transition_text(const timelib::transition& change) {
  std::string after = local_text(change.after);
  const std::string after_date = timelib::date_text(seconds_of(change.after.time));
  // Cuts the date and the space after it, 11 characters for "2026-03-29 ". The length comes from
  // the date itself because a year may take more than four digits, and the cut relies on
  // date_time_text() beginning with the same text as date_text().
  if (after_date == timelib::date_text(seconds_of(change.before.time))) after.erase(0, after_date.size() + 1);
  return timelib::date_time_text(seconds_of(change.at)) + " UTC  " + local_text(change.before) + " -> " + after + "  " +
         change_words(change.kind());
}

// Shorter than transition_text(): it leaves out the universal time and the offsets, and leads with
// the date on the clock before the change. The date after the arrow appears only if the change
// moves the clock to another day.
std::string change_summary(const timelib::transition& change) {
  const std::int64_t before = seconds_of(change.before.time);
  const std::int64_t after = seconds_of(change.after.time);
  const std::string before_date = timelib::date_text(before);
  const std::string after_date = timelib::date_text(after);
  const std::string after_text = after_date == before_date
                                     ? timelib::date_time_text(after).substr(after_date.size() + 1)
                                     : timelib::date_time_text(after);
  return before_date + "  " + timelib::date_time_text(before).substr(before_date.size() + 1) + " " +
         timelib::shown_bytes(change.before.name) + " -> " + after_text + " " +
         timelib::shown_bytes(change.after.name) + "  " + change_words(change.kind());
}

// Walks the zone's changes from a little before the first year and sorts each by its local year.
// The early start means that some changes found may belong to the year before, so both ends of the
// range are tested in the loop.
std::vector<timelib::transition> changes_in(const timelib::zone& zone, std::int64_t first_year,
                                            std::int64_t last_year) {
  std::vector<timelib::transition> found;
  // Local years start up to a day or so either side of universal ones.
  const std::int64_t from = timelib::civil::seconds_from_civil(first_year, 1, 1, 0) - 2 * 86400;
  std::chrono::sys_seconds at{std::chrono::seconds{from}};
  while (const std::optional<timelib::transition> change = zone.next_transition(at)) {
    // The next search starts from this change; the walk relies on next_transition() returning one
    // later than the instant it is given.
    at = change->at;
    // The change read on the clock before it: a second after the reading
    // before it, which at the greatest reading is that reading itself.
    const std::int64_t before = seconds_of(change->before.time);
    // With a change at midnight on New Year, the clock before it reads 2025-12-31 23:59:59, and
    // the added second puts the change in 2026, where it belongs.
    const std::int64_t year = year_of(before < std::numeric_limits<std::int64_t>::max() ? before + 1 : before);
    // Changes come in order of time, so the first one past the range ends the walk. Without this,
    // a zone whose rules repeat each year could keep the loop going far beyond the years asked
    // for.
    if (year > last_year) break;
    if (year >= first_year) found.push_back(*change);
  }
  return found;
}

// A tenth of an hour is 360 seconds, and adding half of that rounds to the nearest: 45000 gives
// 45180 / 360 = 125, shown as "12.5".
std::string hours_text(std::int64_t seconds) {
  const std::int64_t tenths = (seconds + 180) / 360;  // rounded; seconds >= 0
  // Tests the seconds rather than the rounded tenths, so 3600 gives "1" but 3590, which only
  // rounds to an hour, gives "1.0".
  if (seconds % 3600 == 0) return std::to_string(seconds / 3600);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string hours_by_year(const std::vector<timelib::year_wrong>& wrong) {
  constexpr std::size_t shown = 10;
  std::string text;
  for (std::size_t i = 0; i < wrong.size() && i < shown; ++i) {
    if (!text.empty()) text += ", ";
    text += std::to_string(wrong[i].year) + " (" + hours_text(wrong[i].seconds) + " h)";
  }
  // The sizes are unsigned, so subtracting without the test would wrap to a huge number for a list
  // shorter than ten. Twelve entries give "and 2 years more".
  const std::size_t more = wrong.size() > shown ? wrong.size() - shown : 0;
  if (more > 0) text += " and " + std::to_string(more) + (more == 1 ? " year more" : " years more");
  return text;
}

// Expects the years in ascending order without repeats, since an entry is compared only with the
// end of the latest run: 1984, 1985, 1987 give 1984 to 1985 and 1987 alone.
std::vector<timelib::year_range> runs_of(const std::vector<timelib::year_wrong>& years) {
  std::vector<timelib::year_range> runs;
  for (const timelib::year_wrong& entry : years) {
    if (!runs.empty() && runs.back().last + 1 == entry.year) {
      runs.back().last = entry.year;
    } else {
      runs.push_back({entry.year, entry.year});
    }
  }
  return runs;
}

std::string reading_text(const zone_reading& reading, tz_reading_line tz_line) {
  std::string text;
  // Only for the environment are a missing text and an empty one told apart; both return at once,
  // without lines for other readings.
  if (reading.kind == source::tz_environment) {
    if (!reading.text) return "TZ is not set: this library's built-in rules\n";
    if (reading.text->empty()) return "TZ is empty: this library's built-in rules\n";
    text = "TZ=" + quoted(*reading.text) + " from the environment, read as " + words_for(reading.kind) + "\n";
  } else {
    text = quoted(reading.text.value_or("")) + " read as " + words_for(reading.kind);
    if (reading.path) {
      text += reading.kind == source::zone_name ? ": the zone file " + quoted(*reading.path) : "";
    }
    text += "\n";
  }
  for (const other_reading& other : reading.also) {
    // The caller has to ask for this line, as the parameter defaults to left_out; the other kinds
    // of reading are listed regardless.
    if (other.kind == source::tz && tz_line == tz_reading_line::left_out) continue;
    text += "  " + other_text(other, reading) + "\n";
  }
  return text;
}

// Returns an empty string when there are no problems, so a caller can append the result without
// testing first. Each problem takes one of three forms: a position in the file, the whole text
// with carets, or a window of it.
std::string problems_text(const zone_reading& reading) {
  if (reading.problems.empty()) return "";
  const std::string bytes = reading.text.value_or("");
  std::string text =
      reading.problems.size() == 1 ? "One problem:\n" : std::to_string(reading.problems.size()) + " problems:\n";
  for (const found_problem& found : reading.problems) {
    const timelib::problem& problem = found.problem;
    text += "\n";
    // Here the offset counts bytes of the file, not of the text the user gave, so carets under
    // that text would point at the wrong place.
    if (found.in_file) {
      text +=
          "  at byte " + std::to_string(problem.offset) + " of the file " + quoted(reading.path.value_or("")) + ":\n";
    } else if (timelib::shown_bytes(bytes).size() <= whole_width) {
      const std::string_view view(bytes);
      // The offset may equal the text's size when something is missing at its end. The limit also
      // keeps substr() below from throwing for a start past the end.
      const std::size_t at = std::min(problem.offset, bytes.size());
      const std::size_t end = std::min(at + problem.length, bytes.size());
      // Measures the bytes before the problem as shown, because one escaped byte can take several
      // columns: after a single control byte shown as \x01, the caret starts at column 4, not 1.
      const std::size_t column = timelib::shown_bytes(view.substr(0, at)).size();
      // A problem of length 0 covers no bytes, but still gets one caret to mark its place.
      const std::size_t width = std::max<std::size_t>(1, timelib::shown_bytes(view.substr(at, end - at)).size());
      text += "  " + timelib::shown_bytes(bytes) + "\n  " + std::string(column, ' ') + std::string(width, '^') + "\n";
    } else {
      const std::size_t at = std::min(problem.offset, bytes.size());
      // With 100 printable bytes and a problem of 60 at offset 50, shown_end is 90, the window
      // runs from 26 to 100, and the 40 carets start after 3 + 24 = 27 columns.
      const std::size_t shown_end = std::min({at + std::min(problem.length, window_problem), bytes.size()});
      const std::size_t begin = at > window_margin ? at - window_margin : 0;
      const std::size_t end = std::min(bytes.size(), shown_end + window_margin);
      const std::string lead = begin > 0 ? "..." : "";
      const std::string trail = end < bytes.size() ? "..." : "";
      const std::string_view view(bytes);
      // The leading dots take up columns too and must be counted, or the carets would stand three
      // places too far left.
      const std::size_t column = lead.size() + timelib::shown_bytes(view.substr(begin, at - begin)).size();
      const std::size_t width = std::max<std::size_t>(1, timelib::shown_bytes(view.substr(at, shown_end - at)).size());
      text += "  " + lead + timelib::shown_bytes(view.substr(begin, end - begin)) + trail + "\n";
      // Dots after the carets tell the reader that the problem goes on past the bytes marked.
      text += "  " + std::string(column, ' ') + std::string(width, '^') +
              (problem.length > shown_end - at ? "..." : "") + "\n";
    }
    text += "  " + problem.message + " [" + std::string(timelib::problem_code_name(problem.code)) + "]\n";
  }
  return text;
}

}  // namespace tzcheck
