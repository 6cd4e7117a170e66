// SPDX-License-Identifier: MIT
// Times as text and back (time_text.h): one writer of the pattern language
// and its readers, on the library's one calendar.

#include "timelib/core/time_text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "timelib/civil.h"
#include "timelib/core/ascii.h"

namespace timelib::detail {

namespace {

namespace civil = timelib::civil;

// Indexed by weekday with Sunday = 0. The short forms are the first three letters of these names,
// both in put_conversion and in read_name, so a name must have at least three letters and differ
// from the others within them.
constexpr std::string_view weekday_names[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
constexpr std::string_view month_names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};

// ---- writing ---------------------------------------------------------------------
//
// The helpers that a pattern's or a text's every field passes through are
// inlined whole into the one writer and the readers, so that the writer's
// state can stay in registers; two-digit fields, the most common, take one
// load from a table of digit pairs rather than a division.

// "00" to "99", each number's two digits at twice the number.
constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Counts every byte and keeps those that fit.
class text_out {
 public:
  text_out(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {}
  void put(char c) {
    // Bytes past the capacity are counted but dropped, so length_ may exceed capacity_ and ends up
    // as the size the whole text needs.
    if (length_ < capacity_) buffer_[length_] = c;
    ++length_;
  }
  void put(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) put(text.data()[i]);
  }
  // [0, 99] in two digits, the form of most fields: one load of the pair
  // and, with room for it, one store.
  void put_two(std::uint32_t value) {
    // The value indexes the table unchecked: anything above 99 would read past its end, so callers
    // reduce their values first.
    const char* pair = digit_pairs + 2 * value;
    // Once length_ has passed capacity_ the unsigned difference wraps to a huge number, which is
    // why the second test is needed. With a single byte of room, the other branch stores the first
    // digit and only counts the second.
    if (capacity_ - length_ >= 2 && length_ <= capacity_) {
      buffer_[length_] = pair[0];
      buffer_[length_ + 1] = pair[1];
      length_ += 2;
    } else {
      put(pair[0]);
      put(pair[1]);
    }
  }
  // `magnitude` in at least `width` digits, padded with `pad`.
  void put_digits(std::uint64_t magnitude, int width, char pad = '0') {
    // Twenty digits hold the largest 64-bit value. The padding goes straight to the output, so the
    // width isn't bound by this array.
    char digits[20];
    int count = 0;
    // Digits come out lowest first and are written back to front below. The body runs at least
    // once, so that 0 gives one digit and not an empty text.
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    for (int i = count; i < width; ++i) put(pad);
    while (count > 0) put(digits[--count]);
  }
  void put_signed(std::int64_t value, int width) {
    // The sign isn't counted in the width: -5 with width 4 becomes "-0005".
    if (value < 0) put('-');
    // The magnitude in unsigned arithmetic: defined for INT64_MIN too.
    put_digits(value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value), width);
  }
  std::size_t length() const { return length_; }

 private:
  char* buffer_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};

// A year in a form that reads back: 0 to 9999 as four digits, others signed.
[[gnu::always_inline]] inline void put_year(text_out& out, std::int64_t year) {
  // read_year takes no more than four digits without a sign, so a longer year needs one to be read
  // back whole: 12345 is written "+12345", and -5 as "-0005".
  if (year >= 0 && year <= 9999) {
    out.put_two(static_cast<std::uint32_t>(year / 100));
    out.put_two(static_cast<std::uint32_t>(year % 100));
  } else {
    // Only the plus is added here, since put_signed writes the minus itself. Year 0 took the
    // branch above.
    if (year > 0) out.put('+');
    out.put_signed(year, 4);
  }
}

// The ISO 8601 week date: weeks start on Monday, and week 1 holds the
// year's first Thursday.
struct iso_week {
  std::int64_t year;
  std::int32_t week;  // [1, 53]
};

constexpr std::int32_t iso_weeks_in_year(std::int64_t year) {
  // A year has 53 weeks when it holds 53 Thursdays: it begins on a Thursday (4), or it is a leap
  // year that begins on a Wednesday (3), whose second day is then a Thursday and whose last day is
  // one too.
  const std::int32_t first = civil::weekday_from_days(civil::days_from_civil(year, 1, 1));
  return first == 4 || (first == 3 && civil::is_leap_year(year)) ? 53 : 52;
}

constexpr iso_week iso_week_of(const civil::civil_day& day) {
  const std::int32_t iso_weekday = (day.weekday + 6) % 7 + 1;              // [1, 7], Monday = 1
  // Sunday 3 January 2021 has day_of_year 2 and ISO weekday 7, so (3 - 7 + 10) / 7 = 0: it belongs
  // to the last week of 2020. Monday 30 December 2024 gives (365 - 1 + 10) / 7 = 53, but 2024 has
  // 52 weeks, so it falls in week 1 of 2025.
  const std::int32_t week = (day.day_of_year + 1 - iso_weekday + 10) / 7;  // [0, 53]
  if (week < 1) return {day.year - 1, iso_weeks_in_year(day.year - 1)};
  if (week > iso_weeks_in_year(day.year)) return {day.year + 1, 1};
  return {day.year, week};
}
static_assert(iso_week_of(civil::split_days(civil::days_from_civil(2021, 1, 3))).week == 53);
static_assert(iso_week_of(civil::split_days(civil::days_from_civil(2024, 12, 30))).year == 2025);

[[gnu::always_inline]] inline void put_offset(text_out& out, std::int32_t offset, bool colons) {
  out.put(offset < 0 ? '-' : '+');
  // Negating in unsigned arithmetic is defined for the least 32-bit value too.
  const std::uint32_t magnitude =
      offset < 0 ? 0u - static_cast<std::uint32_t>(offset) : static_cast<std::uint32_t>(offset);
  // The hours go through put_digits, because put_two could not take an offset of a hundred hours
  // or more.
  out.put_digits(magnitude / 3600, 2);
  if (colons) out.put(':');
  out.put_two(magnitude / 60 % 60);
  // Seconds appear only in the form with colons, and only when they aren't zero: 1172 is written
  // "+00:19:32" with colons but "+0019" without them.
  if (colons && magnitude % 60 != 0) {
    out.put(':');
    out.put_two(magnitude % 60);
  }
}

[[gnu::always_inline]] inline void put_second(text_out& out, const zoned_moment& moment, std::int32_t second) {
  out.put_two(static_cast<std::uint32_t>(second));
  if (moment.fraction_digits == 0) return;
  out.put('.');
  // The scale starts at the tenths of a second and drops one place per digit, so the fraction is
  // cut, not rounded: 129999999 ns with two digits gives ".12". The bound of 9 also ends the loop
  // before a scale of 0 could be divided by.
  std::uint32_t scale = 100000000;
  for (std::uint32_t i = 0; i < moment.fraction_digits && i < 9; ++i, scale /= 10) {
    out.put(static_cast<char>('0' + moment.nanoseconds / scale % 10));
  }
}

// One conversion; false when the language has no such conversion.
[[gnu::always_inline]] inline bool put_conversion(text_out& out, const zoned_moment& moment,
                                                  const civil::civil_second& at, char conversion) {
  const civil::civil_day& day = at.date;
  const auto month = static_cast<std::uint32_t>(day.month);
  const auto day_of_month = static_cast<std::uint32_t>(day.day);
  // Each case writes its whole field and returns true; the default writes nothing, which lets
  // put_pattern copy an unknown conversion to the output as it stands.
  switch (conversion) {
    case 'Y':
      put_year(out, day.year);
      return true;
    case 'C':
      // Floored division pairs with the floored remainder of %y: year -1 gives century -1 and year
      // 99 within it, and -1 * 100 + 99 is -1 again. The remainder stays in [0, 99], as put_two
      // requires.
      out.put_signed(civil::floor_div(day.year, 100), 2);
      return true;
    case 'y':
      out.put_two(static_cast<std::uint32_t>(civil::floor_mod(day.year, 100)));
      return true;
    case 'G':
      put_year(out, iso_week_of(day).year);
      return true;
    case 'g':
      out.put_two(static_cast<std::uint32_t>(civil::floor_mod(iso_week_of(day).year, 100)));
      return true;
    case 'm':
      out.put_two(month);
      return true;
    case 'd':
      out.put_two(day_of_month);
      return true;
    case 'e':
      out.put_digits(day_of_month, 2, ' ');
      return true;
    case 'j':
      out.put_digits(static_cast<std::uint32_t>(day.day_of_year + 1), 3);
      return true;
    case 'H':
      out.put_two(static_cast<std::uint32_t>(at.hour));
      return true;
    case 'I':
      // The twelve-hour clock has no 0: hours 0 and 12 both show as 12, and only %p tells them
      // apart.
      out.put_two(static_cast<std::uint32_t>(at.hour % 12 == 0 ? 12 : at.hour % 12));
      return true;
    case 'M':
      out.put_two(static_cast<std::uint32_t>(at.minute));
      return true;
    case 'S':
      put_second(out, moment, at.second);
      return true;
    case 'p':
      out.put(at.hour < 12 ? "AM" : "PM");
      return true;
    case 'a':
      out.put(std::string_view(weekday_names[day.weekday].data(), 3));
      return true;
    case 'A':
      out.put(weekday_names[day.weekday]);
      return true;
    case 'b':
    case 'h':
      out.put(std::string_view(month_names[day.month - 1].data(), 3));
      return true;
    case 'B':
      out.put(month_names[day.month - 1]);
      return true;
    case 'u':
      // Turns Sunday = 0 into the ISO count from Monday = 1 to Sunday = 7.
      out.put(static_cast<char>('0' + (day.weekday + 6) % 7 + 1));
      return true;
    case 'w':
      out.put(static_cast<char>('0' + day.weekday));
      return true;
    // Weeks from the year's first Sunday (%U) or Monday (%W); days before it are week 0.
    case 'U':
      // In a year that begins on a Wednesday, 1 January gives (0 + 7 - 3) / 7 = 0, and the first
      // Sunday, the 5th, gives (4 + 7 - 0) / 7 = 1. %W does the same with the weekday counted from
      // Monday.
      out.put_two(static_cast<std::uint32_t>((day.day_of_year + 7 - day.weekday) / 7));
      return true;
    case 'W':
      out.put_two(static_cast<std::uint32_t>((day.day_of_year + 7 - (day.weekday + 6) % 7) / 7));
      return true;
    case 'V':
      out.put_two(static_cast<std::uint32_t>(iso_week_of(day).week));
      return true;
    // The composites written out, not through the pattern again, so that
    // the writer has no recursion and inlines whole.
    case 'D':
      out.put_two(month);
      out.put('/');
      out.put_two(day_of_month);
      out.put('/');
      out.put_two(static_cast<std::uint32_t>(civil::floor_mod(day.year, 100)));
      return true;
    case 'F':
      put_year(out, day.year);
      out.put('-');
      out.put_two(month);
      out.put('-');
      out.put_two(day_of_month);
      return true;
    case 'T':
    case 'R':
      out.put_two(static_cast<std::uint32_t>(at.hour));
      out.put(':');
      out.put_two(static_cast<std::uint32_t>(at.minute));
      if (conversion == 'R') return true;
      out.put(':');
      put_second(out, moment, at.second);
      return true;
    case 's':
      out.put_signed(moment.instant, 1);
      return true;
    case 'z':
      put_offset(out, moment.offset, false);
      return true;
    case 'Z':
      out.put(moment.name);
      return true;
    case 'n':
      out.put('\n');
      return true;
    case 't':
      out.put('\t');
      return true;
    case '%':
      out.put('%');
      return true;
    default:
      return false;
  }
}

void put_pattern(text_out& out, const zoned_moment& moment, const civil::civil_second& at, std::string_view pattern) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    // A percent sign at the very end has no conversion letter after it and is written as it is;
    // this test also keeps the look at the next byte within the pattern.
    if (c != '%' || i + 1 == pattern.size()) {
      out.put(c);
    } else if (pattern[i + 1] == ':' && i + 2 < pattern.size() && pattern[i + 2] == 'z') {
      put_offset(out, moment.offset, true);
      i += 2;
    } else if (put_conversion(out, moment, at, pattern[i + 1])) {
      ++i;
    } else {
      // Only the percent sign is written here. The byte after it is an ordinary one on the next
      // turn of the loop, so "%Q" comes out as "%Q".
      out.put(c);
    }
  }
}

// ---- reading ---------------------------------------------------------------------

// The fields a text gives, before they are checked together.
struct time_fields {
  // What a text doesn't give keeps these values: a pattern with only a time reads as that time on
  // 1 January 1970. Fields for which 0 is a possible value, or which change how others are taken,
  // start at -1 to mean not given.
  std::int64_t year = 1970;
  std::int32_t month = 1;
  std::int32_t day = 1;
  std::int32_t day_of_year = -1;  // with %j and no month or day
  bool month_or_day = false;
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;
  std::int32_t hour12 = -1;           // %I, [1, 12]
  std::int32_t afternoon = -1;        // %p: 0 AM, 1 PM
  std::int32_t century = -1;          // %C
  std::int32_t year_in_century = -1;  // %y
  std::uint32_t nanoseconds = 0;
  std::uint32_t fraction_digits = 0;
  bool has_offset = false;
  std::int32_t offset = 0;
  bool has_instant = false;
  std::int64_t instant = 0;
};

// The cursor convention of every reader below: each takes the text and the
// position, and either advances `at` past what it read or leaves a problem
// in `failure` and returns false.
struct cursor {
  std::string_view text;
  std::size_t at = 0;
  time_reading failure{};

  // The false result lets a reader record the problem and leave in one statement. The position
  // isn't moved back, so a caller must stop at the first failure.
  bool fail(problem_code code, std::size_t offset, std::size_t length) {
    failure.read = false;
    failure.code = code;
    failure.offset = offset;
    failure.length = length;
    return false;
  }
  bool at_end() const { return at >= text.size(); }
  // The zero byte at the end can't be told from a zero byte in the text, so a test that a zero
  // byte could satisfy needs at_end() as well.
  char peek() const { return at < text.size() ? text[at] : '\0'; }
};

// number = digit{min, max}, in [least, most]
[[gnu::always_inline]] inline bool read_number(cursor& in, int min_digits, int max_digits, std::int64_t least,
                                               std::int64_t most, std::int64_t& value) {
  const std::size_t start = in.at;
  std::int64_t number = 0;  // at most 18 digits: fits
  int count = 0;
  // Stopping at max_digits lets fields stand side by side: "20240102" under %Y%m%d is read as
  // 2024, 01 and 02.
  while (count < max_digits && !in.at_end() && is_ascii_digit(in.peek())) {
    number = number * 10 + (in.peek() - '0');
    ++in.at;
    ++count;
  }
  // Too few digits and a value out of range are separate problems, but both point at the digits
  // read. The caller's value is set only on success.
  if (count < min_digits) return in.fail(problem_code::time_digits_expected, start, in.at - start);
  if (number < least || number > most) return in.fail(problem_code::time_field_out_of_range, start, in.at - start);
  value = number;
  return true;
}

[[gnu::always_inline]] inline bool read_field(cursor& in, int min_digits, int max_digits, std::int32_t least,
                                              std::int32_t most, std::int32_t& field) {
  std::int64_t value = 0;
  if (!read_number(in, min_digits, max_digits, least, most, value)) return false;
  // The bounds are 32-bit values, so a number that passed them fits.
  field = static_cast<std::int32_t>(value);
  return true;
}

[[gnu::always_inline]] inline bool read_byte(cursor& in, char expected) {
  // The test for the end matters when the expected byte is itself zero, which peek() also returns
  // there.
  if (in.peek() != expected || in.at_end())
    return in.fail(problem_code::time_text_mismatch, in.at, in.at_end() ? 0 : 1);
  ++in.at;
  return true;
}

// fraction = ("." | ",") 1*digit; digits past nine are read and dropped.
[[gnu::always_inline]] inline bool read_fraction(cursor& in, time_fields& fields) {
  // The fraction is optional: without a separator the reader succeeds and moves nothing, which
  // leaves nanoseconds and fraction_digits at 0.
  if (in.peek() != '.' && in.peek() != ',') return true;
  // A separator must be followed by a digit. The problem points at the place where that digit
  // should stand, which may be the end of the text.
  if (in.at + 1 >= in.text.size() || !is_ascii_digit(in.text[in.at + 1])) {
    return in.fail(problem_code::time_digits_expected, in.at + 1, 0);
  }
  ++in.at;
  std::uint32_t nanoseconds = 0;
  std::uint32_t digits = 0;
  while (!in.at_end() && is_ascii_digit(in.peek())) {
    if (digits < 9) {
      nanoseconds = nanoseconds * 10 + static_cast<std::uint32_t>(in.peek() - '0');
      ++digits;
    }
    ++in.at;
  }
  fields.fraction_digits = digits;
  // Scales the digits up to nanoseconds: ".25" gives 25 with two digits, and seven more factors of
  // ten make it 250000000.
  for (std::uint32_t i = digits; i < 9; ++i) nanoseconds *= 10;
  fields.nanoseconds = nanoseconds;
  return true;
}

// year = ["+" | "-"] digits: four without a sign, up to twelve with one.
bool read_year(cursor& in, std::int64_t& year) {
  const std::size_t start = in.at;
  const char sign = in.peek();
  if (sign == '+' || sign == '-') {
    ++in.at;
    std::int64_t magnitude = 0;
    // A signed year takes every digit up to twelve, so in a pattern it needs something other than
    // a digit after it: "+20240102" is one year here, not a date.
    if (!read_number(in, 1, 12, 0, 999999999999, magnitude)) return false;
    year = sign == '-' ? -magnitude : magnitude;
    return true;
  }
  std::int64_t value = 0;
  if (!read_number(in, 1, 4, 0, 9999, value)) {
    in.failure.offset = start;
    return false;
  }
  year = value;
  return true;
}

// offset = "Z" | "z" | ("+" | "-") hh [[":"] mm [[":"] ss]], at most 25:59:59
[[gnu::always_inline]] inline bool read_offset(cursor& in, time_fields& fields) {
  const char sign = in.peek();
  if (!in.at_end() && (sign == 'Z' || sign == 'z')) {
    ++in.at;
    fields.has_offset = true;
    fields.offset = 0;
    return true;
  }
  if (in.at_end() || (sign != '+' && sign != '-')) {
    return in.fail(problem_code::time_offset_missing, in.at, in.at_end() ? 0 : 1);
  }
  ++in.at;
  std::int32_t hours = 0;
  std::int32_t minutes = 0;
  std::int32_t seconds = 0;
  // The hours need exactly two digits. Later parts are optional, but once begun they need two
  // digits as well, so "+053" fails.
  if (!read_field(in, 2, 2, 0, 25, hours)) return false;
  // The byte after the hours settles the form for the whole offset: after a colon there the
  // seconds need one too, and without it they must follow directly. Digits that don't fit the form
  // are left for the next reader or for finish.
  const bool colons = in.peek() == ':' && !in.at_end();
  if (colons) ++in.at;
  if (colons || (!in.at_end() && is_ascii_digit(in.peek()))) {
    if (!read_field(in, 2, 2, 0, 59, minutes)) return false;
    const bool more = colons ? (in.peek() == ':' && !in.at_end()) : (!in.at_end() && is_ascii_digit(in.peek()));
    if (more) {
      if (colons) ++in.at;
      if (!read_field(in, 2, 2, 0, 59, seconds)) return false;
    }
  }
  const std::int32_t magnitude = hours * 3600 + minutes * 60 + seconds;  // [0, 93599]
  fields.has_offset = true;
  // East is positive: "-03:30" gives -(3 * 3600 + 30 * 60) = -12600.
  fields.offset = sign == '-' ? -magnitude : magnitude;
  return true;
}

// One of `names`, full or its first three letters, in any case; gives its index.
bool read_name(cursor& in, const std::string_view* names, int count, std::int32_t& index) {
  for (int i = 0; i < count; ++i) {
    // The full name is tried before the short one; the other way round "March" would match as
    // "Mar" and leave "ch" unread. A partial name such as "Marc" does match its three letters and
    // leaves the "c".
    for (const std::size_t size : {names[i].size(), std::size_t{3}}) {
      // No reader moves the position past the text's length, so this difference can't wrap; the
      // test keeps the comparison below within the text.
      if (in.text.size() - in.at < size) continue;
      bool same = true;
      for (std::size_t k = 0; k < size && same; ++k) same = ascii_lower(in.text[in.at + k]) == ascii_lower(names[i][k]);
      if (same) {
        in.at += size;
        index = i;
        return true;
      }
    }
  }
  return in.fail(problem_code::time_name_unknown, in.at, 0);
}

// The fields together as one reading: the date checked against its month,
// the hour against %I and %p, the instant from the offset.
[[gnu::always_inline]] inline time_reading finish(cursor& in, time_fields& fields, std::size_t text_start) {
  time_reading reading{};
  // Text left over is a failure, so a reading stands for the whole text and not just its
  // beginning.
  if (!in.at_end()) {
    in.fail(problem_code::time_text_after_end, in.at, in.text.size() - in.at);
    return in.failure;
  }
  // %C and %y replace a year read with %Y, whichever came first. A lone %y below 69 counts from
  // 2000 and the rest from 1900, so 68 is 2068 and 69 is 1969; a lone %C gives the first year of
  // its hundred.
  if (fields.century >= 0 || fields.year_in_century >= 0) {
    const std::int32_t in_century = fields.year_in_century < 0 ? 0 : fields.year_in_century;
    const std::int32_t century = fields.century >= 0 ? fields.century : (in_century < 69 ? 20 : 19);
    fields.year = century * 100 + in_century;
  }
  if (fields.hour12 >= 0)
    fields.hour = fields.hour12 % 12 + (fields.afternoon == 1 ? 12 : 0);
  else if (fields.afternoon == 1 && fields.hour < 12)
    fields.hour += 12;
  std::int64_t days = 0;
  // The day of the year counts only when the text gave no month or day. It is held from 0, so 365
  // is the 366th day and exists in leap years alone.
  if (fields.day_of_year >= 0 && !fields.month_or_day) {
    if (fields.day_of_year > 365 || (fields.day_of_year == 365 && !civil::is_leap_year(fields.year))) {
      in.fail(problem_code::time_field_out_of_range, text_start, in.text.size() - text_start);
      return in.failure;
    }
    days = civil::days_from_civil(fields.year, 1, 1) + fields.day_of_year;
  } else {
    // Checked here and not when the day is read, because the month and the year may come after it
    // in the pattern. 29 February passes or fails by the final year.
    if (fields.day > civil::days_in_month(fields.year, fields.month)) {
      in.fail(problem_code::time_field_out_of_range, text_start, in.text.size() - text_start);
      return in.failure;
    }
    days = civil::days_from_civil(fields.year, fields.month, fields.day);
  }
  // |year| < 10^12, so the days fit; their seconds may not.
  const std::int32_t second_of_day = fields.hour * 3600 + fields.minute * 60 + fields.second;  // [0, 86399]
  // The 64-bit range of seconds begins and ends partway through a day, so the first and last days
  // need their second compared too.
  const bool beyond = days < civil::least_day || days > civil::greatest_day ||
                      (days == civil::least_day && second_of_day < civil::least_day_first_second) ||
                      (days == civil::greatest_day && second_of_day > civil::greatest_day_last_second);
  reading.local = civil::seconds_from_days(days, second_of_day);
  // An offset gives the instant as local minus offset, which may overflow even when the local time
  // fits. An instant read with %s takes precedence: it is copied below, and nothing compares it
  // with the date fields or the offset.
  if (beyond || (fields.has_offset && !fields.has_instant &&
                 __builtin_sub_overflow(reading.local, std::int64_t{fields.offset}, &reading.instant))) {
    in.fail(problem_code::time_beyond_range, text_start, in.text.size() - text_start);
    return in.failure;
  }
  reading.read = true;
  reading.has_offset = fields.has_offset;
  reading.offset_seconds = fields.offset;
  reading.nanoseconds = fields.nanoseconds;
  reading.fraction_digits = fields.fraction_digits;
  // Only %s sets has_instant here. An instant worked out from an offset is stored without it, with
  // has_offset as its sign.
  if (fields.has_instant) {
    reading.has_instant = true;
    reading.instant = fields.instant;
  }
  return reading;
}

// `blame`: where a conversion that stands for `pattern` (%D, %F, %T, %R)
// lies in the caller's pattern, so that a problem in it points there; null
// for the caller's pattern itself.
bool read_pattern(cursor& in, std::string_view pattern, const std::size_t* blame, time_fields& fields);

// A signed count of seconds, refused past the 64-bit range.
bool read_instant(cursor& in, std::int64_t& instant) {
  const std::size_t start = in.at;
  const bool negative = in.peek() == '-' && !in.at_end();
  if (negative) ++in.at;
  std::uint64_t magnitude = 0;
  const std::size_t digits_start = in.at;
  bool beyond = false;
  // Digits are consumed even after the number has grown too large, so that the problem covers all
  // of them.
  while (!in.at_end() && is_ascii_digit(in.peek())) {
    const auto digit = static_cast<std::uint64_t>(in.peek() - '0');
    // Tests before multiplying whether magnitude * 10 + digit would still fit in 64 unsigned bits,
    // so the sum itself never wraps.
    if (magnitude > (UINT64_MAX - digit) / 10)
      beyond = true;
    else
      magnitude = magnitude * 10 + digit;
    ++in.at;
  }
  if (in.at == digits_start) return in.fail(problem_code::time_digits_expected, start, in.at - start);
  // The negative side reaches one further, to 2^63. Its negation below is unsigned, so that this
  // value too becomes INT64_MIN without a signed overflow.
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  if (beyond || magnitude > limit) return in.fail(problem_code::time_beyond_range, start, in.at - start);
  instant = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

// A zone's name for %Z: <...>, or letters, digits and signs.
bool read_zone_name(cursor& in) {
  // The name is passed over and not kept: it sets no field and gives no offset. Without angle
  // brackets it runs on through digits and signs, so "CEST+0200" is taken whole and leaves nothing
  // for a %z right after %Z.
  const std::size_t start = in.at;
  if (in.peek() == '<' && !in.at_end()) {
    while (!in.at_end() && in.peek() != '>') ++in.at;
    // An opening bracket that is never closed is blamed from the bracket to the end of the text.
    if (in.at_end()) return in.fail(problem_code::time_text_mismatch, start, in.at - start);
    ++in.at;
    return true;
  }
  // As zones name themselves: "CEST", and "+0545" or "-03" where a zone has no letters.
  while (!in.at_end() && is_quoted_name_byte(in.peek())) ++in.at;
  if (in.at == start) return in.fail(problem_code::time_name_unknown, start, 0);
  return true;
}

bool read_conversion(cursor& in, char conversion, std::size_t pattern_offset, time_fields& fields) {
  // Weekdays, week numbers and ISO years are read into these and dropped. They must be well formed
  // and in range, but they neither set the date nor are checked against it.
  std::int32_t ignored = 0;
  std::int64_t ignored_year = 0;
  switch (conversion) {
    case 'Y':
      return read_year(in, fields.year);
    case 'G':
      return read_year(in, ignored_year);
    case 'C':
      return read_field(in, 1, 2, 0, 99, fields.century);
    case 'y':
      return read_field(in, 1, 2, 0, 99, fields.year_in_century);
    case 'g':
      return read_field(in, 1, 2, 0, 99, ignored);
    case 'm':
      fields.month_or_day = true;
      return read_field(in, 1, 2, 1, 12, fields.month);
    case 'e':
      // The writer pads %e with a space, so one is accepted before the digit.
      if (in.peek() == ' ' && !in.at_end()) ++in.at;
      [[fallthrough]];
    case 'd':
      fields.month_or_day = true;
      return read_field(in, 1, 2, 1, 31, fields.day);
    case 'j':
      if (!read_field(in, 1, 3, 1, 366, fields.day_of_year)) return false;
      // Texts count days from 1 and finish counts them from 0.
      --fields.day_of_year;
      return true;
    case 'H':
      return read_field(in, 1, 2, 0, 23, fields.hour);
    case 'I':
      return read_field(in, 1, 2, 1, 12, fields.hour12);
    case 'M':
      return read_field(in, 1, 2, 0, 59, fields.minute);
    case 'S':
      // The fraction is part of %S, and so of %T, with no conversion of its own. A second of 60 is
      // refused.
      return read_field(in, 1, 2, 0, 59, fields.second) && read_fraction(in, fields);
    case 'p': {
      constexpr std::string_view halves[2] = {"AM", "PM"};
      for (int i = 0; i < 2; ++i) {
        // The length is tested first, so both letters lie within the text. The first letter picks
        // the half, and the index is the value that finish expects: 0 for AM, 1 for PM.
        if (in.text.size() - in.at >= 2 && ascii_lower(in.text[in.at]) == ascii_lower(halves[i][0]) &&
            ascii_lower(in.text[in.at + 1]) == 'm') {
          in.at += 2;
          fields.afternoon = i;
          return true;
        }
      }
      return in.fail(problem_code::time_name_unknown, in.at, 0);
    }
    case 'a':
    case 'A':
      return read_name(in, weekday_names, 7, ignored);
    case 'b':
    case 'B':
    case 'h':
      if (!read_name(in, month_names, 12, fields.month)) return false;
      // read_name gives an index from 0, while months count from 1.
      ++fields.month;
      fields.month_or_day = true;
      return true;
    case 'u':
      return read_field(in, 1, 1, 1, 7, ignored);
    case 'w':
      return read_field(in, 1, 1, 0, 6, ignored);
    case 'U':
    case 'W':
      return read_field(in, 1, 2, 0, 53, ignored);
    case 'V':
      return read_field(in, 1, 2, 1, 53, ignored);
    case 'D':
      // The composites go back through read_pattern, one level deep, since none of their patterns
      // holds another composite. The offset passed along makes a problem with the pattern point at
      // the %D and not into this inner text.
      return read_pattern(in, "%m/%d/%y", &pattern_offset, fields);
    case 'F':
      return read_pattern(in, "%Y-%m-%d", &pattern_offset, fields);
    case 'T':
      return read_pattern(in, "%H:%M:%S", &pattern_offset, fields);
    case 'R':
      return read_pattern(in, "%H:%M", &pattern_offset, fields);
    case 's':
      fields.has_instant = true;
      return read_instant(in, fields.instant);
    case 'z':
      return read_offset(in, fields);
    case 'Z':
      return read_zone_name(in);
    // Both match a run of white space of any length, also an empty one, not just the single byte
    // the writer puts out.
    case 'n':
    case 't':
      while (!in.at_end() && is_ascii_space(in.peek())) ++in.at;
      return true;
    case '%':
      return read_byte(in, '%');
    default:
      return in.fail(problem_code::time_pattern_unknown, pattern_offset, 2);
  }
}

bool read_pattern(cursor& in, std::string_view pattern, const std::size_t* blame, time_fields& fields) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const std::size_t here = blame != nullptr ? *blame : i;
    const char c = pattern[i];
    // White space in the pattern stands for any amount of it in the text, including none, so "%H
    // %M" also reads "1230".
    if (is_ascii_space(c)) {
      while (!in.at_end() && is_ascii_space(in.peek())) ++in.at;
    } else if (c != '%') {
      if (!read_byte(in, c)) return false;
    } else if (i + 1 == pattern.size()) {
      // A lone percent sign at the end is an error in reading, although put_pattern writes it out.
      return in.fail(problem_code::time_pattern_unknown, here, 1);
    } else if (pattern[i + 1] == ':' && i + 2 < pattern.size() && pattern[i + 2] == 'z') {
      if (!read_offset(in, fields)) return false;
      i += 2;
    } else {
      if (!read_conversion(in, pattern[i + 1], here, fields)) return false;
      ++i;
    }
  }
  return true;
}

}  // namespace

std::size_t format_moment(const zoned_moment& moment, std::string_view pattern, char* buffer,
                          std::size_t capacity) noexcept {
  // Date and time come from moment.local as given; the offset, name and instant are only printed,
  // not checked against it. The result may exceed the capacity, which means the text was cut, and
  // a capacity of 0 measures without touching the buffer. No terminating zero is added.
  text_out out(buffer, capacity);
  put_pattern(out, moment, civil::split_seconds(moment.local), pattern);
  return out.length();
}

namespace {

// The value of the two digits at `text[at]`, or -1 when they aren't digits.
inline std::int32_t two_digits(std::string_view text, std::size_t at) {
  // A byte below '0' wraps to a large unsigned value, so one comparison rejects both sides of the
  // digits: '/' gives 255. The caller makes sure that at + 1 lies within the text.
  const auto tens = static_cast<unsigned char>(text[at] - '0');
  const auto ones = static_cast<unsigned char>(text[at + 1] - '0');
  return tens < 10 && ones < 10 ? tens * 10 + ones : -1;
}

// The date and time of the usual text, yyyy-mm-ddThh:mm:ss, at their fixed
// places in one pass; false for anything else, which the general reader
// then reads and, if it must, blames at its bytes.
bool read_usual_date_time(std::string_view text, time_fields& fields) {
  // The length is tested first: the fixed places read here and below reach up to byte 18.
  if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[13] != ':' || text[16] != ':') return false;
  const char separator = text[10];
  if (separator != 'T' && separator != 't' && separator != ' ') return false;
  const std::int32_t century = two_digits(text, 0);
  const std::int32_t year = two_digits(text, 2);
  const std::int32_t month = two_digits(text, 5);
  const std::int32_t day = two_digits(text, 8);
  const std::int32_t hour = two_digits(text, 11);
  const std::int32_t minute = two_digits(text, 14);
  const std::int32_t second = two_digits(text, 17);
  // A day of 31 passes for any month, since finish checks it against the real one. The -1 of a
  // pair that isn't two digits fails these tests as well.
  if (century < 0 || year < 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 59) {
    return false;
  }
  // The fields are set only after every test has passed, so the general reader starts from
  // untouched defaults when this one gives up.
  fields.year = century * 100 + year;
  fields.month = month;
  fields.day = day;
  fields.hour = hour;
  fields.minute = minute;
  fields.second = second;
  return true;
}

}  // namespace

time_reading read_rfc3339(std::string_view text, bool offset_required) noexcept {
  cursor in{text};
  time_fields fields;
  fields.month_or_day = true;
  if (read_usual_date_time(text, fields)) {
    // Skips the 19 bytes already read; what remains is an optional fraction and the offset.
    in.at = 19;
    if (!read_fraction(in, fields)) return in.failure;
    // Without a required offset the text may end here, but anything still left must be an offset.
    if ((offset_required || !in.at_end()) && !read_offset(in, fields)) return in.failure;
    return finish(in, fields, 0);
  }
  // Reached when the quick pass declined. Going field by field finds the exact place of the
  // problem: a month of 13 in "2024-13-01" is blamed at offset 5 with length 2.
  const bool read = read_number(in, 4, 4, 0, 9999, fields.year) && read_byte(in, '-') &&
                    read_field(in, 2, 2, 1, 12, fields.month) && read_byte(in, '-') &&
                    read_field(in, 2, 2, 1, 31, fields.day);
  if (!read) return in.failure;
  const char separator = in.peek();
  if (in.at_end() || (separator != 'T' && separator != 't' && separator != ' ')) {
    in.fail(problem_code::time_text_mismatch, in.at, in.at_end() ? 0 : 1);
    return in.failure;
  }
  ++in.at;
  if (!(read_field(in, 2, 2, 0, 23, fields.hour) && read_byte(in, ':') && read_field(in, 2, 2, 0, 59, fields.minute) &&
        read_byte(in, ':') && read_field(in, 2, 2, 0, 59, fields.second) && read_fraction(in, fields))) {
    return in.failure;
  }
  if ((offset_required || !in.at_end()) && !read_offset(in, fields)) return in.failure;
  return finish(in, fields, 0);
}

time_reading read_with_pattern(std::string_view pattern, std::string_view text) noexcept {
  cursor in{text};
  time_fields fields;
  // For an unknown conversion the failure's offset counts within the pattern; for the other
  // problems it counts within the text.
  if (!read_pattern(in, pattern, nullptr, fields)) return in.failure;
  return finish(in, fields, 0);
}

}  // namespace timelib::detail
