// Calendar conversion: a time_t to broken-down universal or local time.
//
// Days are counted from 1 January 1904 (day number 0, a Friday) and split
// into four-year cycles of 1461 days, each beginning with a leap year. Every
// year divisible by four is taken as a leap year, which is exact from 1904 to
// 2099 and so for every time_t, whose range ends in January 2038.

#include <climits>
#include <cstdint>

#include "timelib/internal.h"
#include "timelib/timelib.h"

namespace timelib {

tm* tm_buffer = nullptr;

namespace {

constexpr std::int32_t seconds_per_day = 86400;
constexpr std::int32_t epoch_day_number = 24107;  // 1970-01-01

struct year_position {
  std::int32_t years_since_1904;  // [0, 195]
  std::int32_t base_day;          // day number of 31 December of the year before
  std::int32_t day_of_year;       // [0, 364 + leap]
  std::int32_t leap;              // 1 or 0
};

// day_number in [0, last_exact_day].
constexpr year_position locate_day(std::int32_t day_number) {
  const std::int32_t years = (4 * day_number) / 1461;
  const std::int32_t base_day = 365 * years + (years + 3) / 4 - 1;
  return {years, base_day, day_number - base_day - 1, years % 4 == 0 ? 1 : 0};
}

// 31 December 2099, the last day the four-year rule gets right.
constexpr std::int32_t last_exact_day = 71588;
static_assert(locate_day(last_exact_day).years_since_1904 == 195);
static_assert(locate_day(last_exact_day).day_of_year == 364);
static_assert(locate_day(last_exact_day + 1).day_of_year == 0);
static_assert(locate_day(epoch_day_number).years_since_1904 == 66);
static_assert(locate_day(epoch_day_number).day_of_year == 0);
// The largest time_t, 2038-01-19, and a day more for a daylight shift.
static_assert(INT32_MAX / seconds_per_day + epoch_day_number + 1 <= last_exact_day);

// Daylight time `dst_shift` seconds ahead of standard time. A shift from 0
// to 86400 moves the time into the next day at most, across the year's end
// where it must. Any other shift is taken as it stands: a negative one moves
// the time back, into the day before if need be, and one of more than a day
// moves it by as many days as it spans. Should that leave the years the
// calendar counts exactly (1904 to 2099), there is no reading to give.
bool shift_into_daylight_time(std::int32_t& day_number, std::int32_t& seconds, std::int32_t shift) {
  const std::int64_t shifted = std::int64_t{seconds} + shift;
  std::int64_t day_carry = shifted / seconds_per_day;
  if (shifted % seconds_per_day < 0) --day_carry;  // round toward minus infinity
  const std::int64_t new_day = day_number + day_carry;
  if (new_day < 0 || new_day > last_exact_day) return false;
  day_number = static_cast<std::int32_t>(new_day);
  seconds = static_cast<std::int32_t>(shifted - day_carry * seconds_per_day);  // [0, 86399]
  return true;
}

void fill_date_and_time(tm& out, const year_position& year, std::int32_t day_number, std::int32_t seconds) {
  out.tm_year = year.years_since_1904 + 4;
  out.tm_yday = year.day_of_year;

  std::int32_t month = 1;  // [1, 12]: entry 12 plus leap always exceeds day_of_year
  while (days_before_month[month] + (month >= 2 ? year.leap : 0) <= year.day_of_year) ++month;
  out.tm_mon = month - 1;
  out.tm_mday = year.day_of_year - days_before_month[month - 1] - (month - 1 >= 2 ? year.leap : 0) + 1;

  out.tm_wday = (day_number + 5) % 7;
  out.tm_hour = seconds / 3600;
  out.tm_min = seconds / 60 - 60 * out.tm_hour;
  out.tm_sec = seconds % 60;
}

bool obtain_tm_buffer() {
  if (tm_buffer == nullptr) tm_buffer = static_cast<tm*>(heap_allocate(sizeof(tm)));
  return tm_buffer != nullptr;
}

}  // namespace

std::int32_t local_utc_offset() {
  const std::int32_t minutes = active_tz_rules->utc_offset_minutes;
  return minutes >= -1440 && minutes <= 1440 ? minutes * 60 : fallback_utc_offset;
}

tm* time_to_tm(const time_t* value, tm* out, std::int32_t offset, bool apply_dst, bool clock_reading) {
  // -1 is "no time" even where subtracting the offset would give a valid one.
  if (value == nullptr || *value == -1) return nullptr;
  const std::int64_t standard_seconds = std::int64_t{*value} - offset;
  if (standard_seconds < 0 || standard_seconds > INT32_MAX) return nullptr;

  std::int32_t day_number = static_cast<std::int32_t>(standard_seconds / seconds_per_day) + epoch_day_number;
  std::int32_t seconds = static_cast<std::int32_t>(standard_seconds % seconds_per_day);
  year_position year = locate_day(day_number);

  std::int32_t state = dst_standard;
  if (apply_dst) {
    const tz_rules& rules = *active_tz_rules;
    if (rules.dst_name[0] == '\0') {
      state = dst_no_zone;
    } else {
      // Decided on the standard-time day and seconds, before any shift.
      const dst_change change = dst_change_days(year.leap, year.base_day);
      state = classify_dst(change.start_day, change.end_day, year.day_of_year, seconds, clock_reading);
      // A clock reading already shows daylight time; only a skipped reading
      // is moved on, to the time the clock shows instead.
      const bool shifts = state > dst_standard && (!clock_reading || state == dst_start_window);
      if (shifts) {
        if (!shift_into_daylight_time(day_number, seconds, rules.dst_shift)) return nullptr;
        year = locate_day(day_number);
      }
    }
  }

  fill_date_and_time(*out, year, day_number, seconds);
  out->tm_isdst = state;
  return out;
}

tm* gmtime(const time_t* value) {
  if (!obtain_tm_buffer()) return nullptr;
  return time_to_tm(value, tm_buffer, 0, false, false);
}

tm* localtime(const time_t* value) {
  const std::int32_t offset = local_utc_offset();
  if (!obtain_tm_buffer()) return nullptr;
  return time_to_tm(value, tm_buffer, offset, true, false);
}

}  // namespace timelib
