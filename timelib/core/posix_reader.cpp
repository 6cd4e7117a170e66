// SPDX-License-Identifier: MIT
// The POSIX TZ grammar, read with one cursor: each helper takes the position
// to read from and gives the position after what it read, or reports what
// it found there and fails.

#include "timelib/core/posix_reader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "timelib/core/ascii.h"

namespace timelib::detail {

namespace {

// Reads a POSIX TZ string from left to right into a posix_rules and tells an optional sink where
// the grammar breaks. read_posix() drives a posix_cursor, which holds the text and the sink but no
// position: that is an index in the caller, moved by a read method only on success. Failures are
// reported where they are found and passed up as false, while an overlong name is noted and
// reading goes on. Daylight time is gathered in a copy of the rules, which replaces the result
// only once the whole text has been read.
constexpr std::uint8_t part_number(posix_part part) {
  return static_cast<std::uint8_t>(part);
}

// Holds a view of the text and a pointer to the sink, so both must outlive it. The methods are
// const and leave no state between calls.
class posix_cursor {
 public:
  posix_cursor(std::string_view text, const problem_sink* sink) : text_(text), problems_(sink) {}

  // byte() gives '\0' past the end, which lets callers look ahead without a bounds check. A zero
  // byte within the text looks the same, so only at_end() can tell that the text is over.
  bool at_end(std::size_t at) const { return at >= text_.size(); }
  // Through data(), as a checked operator[] or substr() would pull the C++
  // runtime into every program whose clock reads a zone file.
  char byte(std::size_t at) const { return at < text_.size() ? text_.data()[at] : '\0'; }
  std::size_t size() const { return text_.size(); }

  // One byte at `at` reported: what breaks the grammar there, or the end.
  bool fail(problem_code code, std::size_t at, posix_part part, std::int64_t value = 0, std::int64_t other = 0) const {
    problems_.report(code, at, at_end(at) ? 0 : 1, value, other, part_number(part));
    return false;
  }
  // Reports the bytes from `begin` up to but not including `end`, for a flaw that is wider than
  // one byte.
  bool fail_span(problem_code code, std::size_t begin, std::size_t end, posix_part part, std::int64_t value = 0,
                 std::int64_t other = 0) const {
    problems_.report(code, begin, end - begin, value, other, part_number(part));
    return false;
  }
  // Returns nothing, unlike the two above, because reading continues after it.
  void note(problem_code code, std::size_t begin, std::size_t end, posix_part part, std::int64_t value) const {
    problems_.report(code, begin, end - begin, value, 0, part_number(part));
  }

  // name = letters{3,} | "<" [letters digits + -]{3,} ">"
  bool read_name(std::size_t& at, abbreviation& name, posix_part part) const {
    const std::size_t start = at;
    if (byte(at) == '<') {
      std::size_t end = at + 1;
      while (!at_end(end) && is_quoted_name_byte(byte(end))) ++end;
      if (byte(end) != '>') {
        // If the text ran out, the whole stretch from '<' is reported; otherwise just the byte
        // that a quoted name can't hold.
        if (at_end(end)) return fail_span(problem_code::posix_name_unterminated, start, end, part);
        return fail(problem_code::posix_name_unterminated, end, part);
      }
      // The brackets don't count towards the three bytes: "<+1>" has two and fails, with all four
      // bytes reported, while "<+01>" passes.
      if (end - (start + 1) < 3) return fail_span(problem_code::posix_name_missing, start, end + 1, part);
      take_name(start + 1, end, name, part);
      at = end + 1;
      return true;
    }
    std::size_t end = at;
    while (!at_end(end) && is_ascii_letter(byte(end))) ++end;
    if (end - start < 3) {
      // No letter at all points at the byte found instead; one or two letters are reported as a
      // run.
      if (end == start) return fail(problem_code::posix_name_missing, start, part);
      return fail_span(problem_code::posix_name_missing, start, end, part);
    }
    take_name(start, end, name, part);
    at = end;
    return true;
  }

  // [+|-]hh[:mm[:ss]], in seconds; hours up to `max_hours`.
  bool read_clock_time(std::size_t& at, std::int32_t max_hours, std::int32_t& seconds, problem_code range_code,
                       problem_code missing_code, posix_part part) const {
    // Works on its own index, so `at` stays put if a later part fails.
    std::size_t cursor = at;
    const bool negative = byte(cursor) == '-';
    if (negative || byte(cursor) == '+') ++cursor;
    std::int32_t hours = 0;
    std::int32_t minutes = 0;
    std::int32_t extra = 0;
    // Checked ahead of read_number() so that an absent number gets the caller's missing code and
    // part, not the range code for hours.
    if (!is_ascii_digit(byte(cursor))) return fail(missing_code, cursor, part);
    if (!read_number(cursor, 0, max_hours, hours, range_code, posix_part::hours)) return false;
    if (byte(cursor) == ':') {
      ++cursor;
      // A colon commits to another part: "5:" fails rather than reading as 5 hours.
      if (!is_ascii_digit(byte(cursor))) return fail(range_code, cursor, posix_part::minutes);
      if (!read_number(cursor, 0, 59, minutes, range_code, posix_part::minutes)) return false;
      if (byte(cursor) == ':') {
        ++cursor;
        if (!is_ascii_digit(byte(cursor))) return fail(range_code, cursor, posix_part::seconds);
        if (!read_number(cursor, 0, 59, extra, range_code, posix_part::seconds)) return false;
      }
    }
    const std::int32_t magnitude = hours * 3600 + minutes * 60 + extra;  // [0, 167 * 3600 + 3599]
    // The sign covers all the parts together: "-1:30" is -(3600 + 1800) = -5400.
    seconds = negative ? -magnitude : magnitude;
    at = cursor;
    return true;
  }

  // Digits whose value lies in [low, high]; at least one.
  bool read_number(std::size_t& at, std::int32_t low, std::int32_t high, std::int32_t& value, problem_code code,
                   posix_part part) const {
    const std::size_t start = at;
    std::size_t end = at;
    std::int64_t result = 0;
    // With a limit of 59, "12345" runs 1, 12, 123 and stays at 123, so a report carries the first
    // value past the limit, not the full number.
    while (!at_end(end) && is_ascii_digit(byte(end))) {
      // Held just above the limit once past it, so any run of digits fits.
      result = result > high ? result : result * 10 + (byte(end) - '0');
      ++end;
    }
    // The date forms rely on this test, as they don't look for a digit after 'J', 'M' or a dot.
    // The upper limit goes along as the second number.
    if (end == start) return fail(code, start, part, 0, high);
    if (result < low || result > high) return fail_span(code, start, end, part, result, high);
    value = static_cast<std::int32_t>(result);
    at = end;
    return true;
  }

  // date = Jn | n | Mm.w.d
  bool read_date(std::size_t& at, posix_date& date, posix_part side) const {
    // Sets every field first: the form already suits a plain number, and the time stands if no '/'
    // follows. A failure can leave the date half filled, so the caller must not use it then.
    date = {posix_day_form::zero_based, 0, 0, 0, posix_default_change_time};
    std::size_t cursor = at;
    if (byte(cursor) == 'J') {
      date.form = posix_day_form::julian;
      ++cursor;
      if (!read_number(cursor, 1, 365, date.day, problem_code::posix_date_out_of_range, posix_part::julian_day)) {
        return false;
      }
    } else if (byte(cursor) == 'M') {
      date.form = posix_day_form::month_week_day;
      ++cursor;
      if (!read_number(cursor, 1, 12, date.month, problem_code::posix_date_out_of_range, posix_part::month)) {
        return false;
      }
      // A missing dot is reported against the part that should follow it, here the week.
      if (byte(cursor) != '.') return fail(problem_code::posix_date_out_of_range, cursor, posix_part::week);
      ++cursor;
      if (!read_number(cursor, 1, 5, date.week, problem_code::posix_date_out_of_range, posix_part::week)) {
        return false;
      }
      if (byte(cursor) != '.') return fail(problem_code::posix_date_out_of_range, cursor, posix_part::weekday);
      ++cursor;
      if (!read_number(cursor, 0, 6, date.day, problem_code::posix_date_out_of_range, posix_part::weekday)) {
        return false;
      }
    } else if (is_ascii_digit(byte(cursor))) {
      if (!read_number(cursor, 0, 365, date.day, problem_code::posix_date_out_of_range, posix_part::zero_based_day)) {
        return false;
      }
    } else {
      // No date form starts here, so the report names the side of the rule rather than a field
      // within a date.
      return fail(problem_code::posix_date_missing, cursor, side);
    }
    // The time may be negative or run past its day: "/26" gives 93600 seconds, 02:00 on the next
    // day. A missing number and one out of range share a code here.
    if (byte(cursor) == '/') {
      ++cursor;
      if (!read_clock_time(cursor, posix_max_time_hours, date.time, problem_code::posix_time_out_of_range,
                           problem_code::posix_time_out_of_range, side)) {
        return false;
      }
    }
    at = cursor;
    return true;
  }

 private:
  void take_name(std::size_t begin, std::size_t end, abbreviation& name, posix_part part) const {
    const std::size_t length = end - begin;
    // A long name isn't a failure: its full length is reported, and the name is still stored.
    if (length > abbreviation::capacity) {
      note(problem_code::posix_name_too_long, begin, end, part, static_cast<std::int64_t>(length));
    }
    name = abbreviation(std::string_view(text_.data() + begin, length));
  }

  std::string_view text_;
  reporter problems_;
};

}  // namespace

bool read_posix(std::string_view text, posix_rules& rules, const problem_sink* sink) noexcept {
  const posix_cursor cursor(text, sink);
  // Clears what the caller passed in, so an early failure leaves no old name or offset behind.
  rules = {};
  rules.has_daylight_time = false;
  if (text.empty()) return cursor.fail(problem_code::posix_empty, 0, posix_part::standard_name);

  // std offset
  std::size_t at = 0;
  if (!cursor.read_name(at, rules.standard_name, posix_part::standard_name)) return false;
  std::int32_t west = 0;
  if (!cursor.read_clock_time(at, posix_max_offset_hours, west, problem_code::posix_offset_out_of_range,
                              problem_code::posix_offset_missing, posix_part::standard_offset)) {
    return false;
  }
  // The text counts west and the rules count east: "CET-1" reads as -3600 and is stored as 3600.
  rules.standard_offset = -west;
  if (cursor.at_end(at)) return true;

  // dst [offset]
  posix_rules daylight = rules;
  if (!cursor.read_name(at, daylight.daylight_name, posix_part::daylight_name)) return false;
  daylight.has_daylight_time = true;
  // One hour ahead of standard time unless an offset follows: "CET-1CEST" gives 3600 + 3600 =
  // 7200.
  daylight.daylight_offset = rules.standard_offset + 3600;
  // Whatever follows the name, other than a comma, must be an offset, so a stray byte is reported
  // as a missing one.
  if (!cursor.at_end(at) && cursor.byte(at) != ',') {
    if (!cursor.read_clock_time(at, posix_max_offset_hours, west, problem_code::posix_offset_out_of_range,
                                problem_code::posix_offset_missing, posix_part::daylight_offset)) {
      return false;
    }
    daylight.daylight_offset = -west;
  }
  // These stand when no rule follows; read_date() overwrites both when one does.
  daylight.start = posix_default_start;
  daylight.end = posix_default_end;

  // [,start[/time],end[/time]]
  if (!cursor.at_end(at)) {
    ++at;  // the comma, seen above
    if (!cursor.read_date(at, daylight.start, posix_part::start)) return false;
    if (cursor.byte(at) != ',') {
      // Text that stops after the start date is an incomplete rule; another byte in place of the
      // comma is text that doesn't belong.
      return cursor.fail(cursor.at_end(at) ? problem_code::posix_rule_incomplete : problem_code::posix_text_after_rule,
                         at, posix_part::end);
    }
    ++at;
    if (!cursor.read_date(at, daylight.end, posix_part::end)) return false;
    // The end date must use up the text; what remains is reported as one span.
    if (!cursor.at_end(at)) {
      return cursor.fail_span(problem_code::posix_text_after_rule, at, cursor.size(), posix_part::end);
    }
  }
  // The only place where daylight time reaches the caller.
  rules = daylight;
  return true;
}

}  // namespace timelib::detail
