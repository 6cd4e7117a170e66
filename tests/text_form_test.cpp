// SPDX-License-Identifier: MIT
// The text form: every position of the 25 characters for in-range fields,
// the exact characters for any field at all, and the shared buffer.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "tests/support/fresh_library.h"
#include "timelib/classic/internal.h"
#include "timelib/timelib.h"

namespace {

// Field order: sec, min, hour, mday, mon, year, wday.
timelib::tm fields(int sec, int min, int hour, int mday, int mon, int year, int wday) {
  // The closing zeros are tm_yday and tm_isdst. Years count from 1900 and months from 0, so year
  // 97 with mon 3 is April 1997.
  return {sec, min, hour, mday, mon, year, wday, 0, 0};
}

std::string text_of(const timelib::tm& value) {
  const char* text = timelib::asctime(&value);
  // A std::string can't be made from a null pointer; the word makes the comparison fail readably
  // instead.
  if (text == nullptr) return "null";
  EXPECT_EQ(text[25], '\0');
  // Takes 25 characters whatever they are, so a NUL too early in the text shows up as a mismatch.
  return std::string(text, 25);
}

class TextForm : public varnel_test::fresh_library {};

TEST_F(TextForm, TwoDigitDaysBlankPaddedDaysAndAYearBefore1970) {
  EXPECT_EQ(text_of(fields(7, 5, 9, 14, 3, 97, 1)), "Mon Apr 14 09:05:07 1997\n");
  EXPECT_EQ(text_of(fields(0, 0, 0, 1, 0, 100, 6)), "Sat Jan  1 00:00:00 2000\n");
  EXPECT_EQ(text_of(fields(59, 59, 23, 31, 11, 69, 3)), "Wed Dec 31 23:59:59 1969\n");
}

TEST_F(TextForm, EveryWeekdayAndMonthHasItsName) {
  const char* weekdays[] = {"Sun ", "Mon ", "Tue ", "Wed ", "Thu ", "Fri ", "Sat "};
  // The date stays at 1 January 1997 while wday runs through the week: the name comes from tm_wday
  // alone and isn't worked out from the date.
  for (int wday = 0; wday < 7; ++wday) EXPECT_EQ(text_of(fields(0, 0, 0, 1, 0, 97, wday)).substr(0, 4), weekdays[wday]);
  const char* months[] = {"Jan ", "Feb ", "Mar ", "Apr ", "May ", "Jun ",
                          "Jul ", "Aug ", "Sep ", "Oct ", "Nov ", "Dec "};
  for (int mon = 0; mon < 12; ++mon) EXPECT_EQ(text_of(fields(0, 0, 0, 1, mon, 97, 0)).substr(4, 4), months[mon]);
}

TEST_F(TextForm, DaysTimesAndYearsTakeTheirDigits) {
  for (int mday = 1; mday <= 31; ++mday) {
    const std::string expected = (mday < 10 ? " " : "") + std::to_string(mday);
    EXPECT_EQ(text_of(fields(0, 0, 0, mday, 0, 97, 0)).substr(8, 2), expected);
  }
  for (int value = 0; value <= 99; ++value) {
    const std::string two = (value < 10 ? "0" : "") + std::to_string(value);
    // Goes on to 99, past what a clock can show, since two digits are expected for any such value.
    EXPECT_EQ(text_of(fields(value, value, value, 1, 0, 97, 0)).substr(11, 8), two + ":" + two + ":" + two);
  }
  for (int year = 0; year <= 9999; ++year) {
    char expected[5];
    std::snprintf(expected, sizeof expected, "%04d", year);
    ASSERT_EQ(text_of(fields(0, 0, 0, 1, 0, year - 1900, 0)).substr(20, 4), expected);
  }
}

TEST_F(TextForm, AnyFieldValueTakesExactlyItsPositions) {
  // The expected characters follow from adding each quotient or remainder to '0' without a range
  // check. A minute of 100 gives 10 and 0, hence ":0"; a second of -1 gives 0 and -1, hence "0/".
  // For INT_MIN the tens are -214748364, whose low byte plus '0' is 'd', and the remainder -8
  // gives '('. With tm_year at INT_MAX the text is that of a year wrapped round to -2147481749.
  const struct {
    timelib::tm value;
    const char* expected;
  } cases[] = {
      {fields(0, 0, 0, 1, 0, 8100, 0), "Sun Jan  1 00:00:00 :000\n"},   // the year 10000
      {fields(0, 0, 0, 1, 0, -1901, 0), "Sun Jan  1 00:00:00 000/\n"},  // the year -1
      {fields(0, 0, 0, 1, 0, -3900, 0), "Sun Jan  1 00:00:00 .000\n"},  // the year -2000
      {fields(-1, 100, 0, -1, 0, 97, 0), "Sun Jan  / 00::0:0/ 1997\n"},
      {fields(INT_MIN, INT_MIN, INT_MIN, INT_MIN, 0, INT_MIN, 0), "Sun Jan d( d(:d(:d( \x97),(\n"},
      {fields(INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0, INT_MAX, 0),
       "Sun Jan \xfc\x37 \xfc\x37:\xfc\x37:\xfc\x37 \x97),'\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(c.value), c.expected);
}

TEST_F(TextForm, AWeekdayOrMonthOutsideTheTableShowsQuestionMarks) {
  for (const int bad : {-1, 7, 12, 19, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(text_of(fields(0, 0, 0, 1, 0, 97, bad)).substr(0, 8), "??? Jan ");
    // 7 lies outside the weekdays but is a valid month, August, so the month check leaves it out.
    if (bad < 0 || bad > 11) {
      EXPECT_EQ(text_of(fields(0, 0, 0, 1, bad, 97, 0)).substr(0, 8), "Sun ??? ");
    }
  }
}

TEST_F(TextForm, IgnoresYdayAndIsdst) {
  timelib::tm value = fields(7, 5, 9, 14, 3, 97, 1);
  const std::string plain = text_of(value);
  value.tm_yday = 300;
  value.tm_isdst = 2;
  EXPECT_EQ(text_of(value), plain);
}

int heap_requests = 0;
// Stands in for the heap, fails every request and counts it, so a test can tell a fresh request
// from a remembered failure.
void* refusing_heap(std::size_t) {
  ++heap_requests;
  return nullptr;
}

TEST_F(TextForm, NullGivesNullAndObtainsNoBuffer) {
  // Starts without a buffer, so one obtained for the null argument would show in the check below.
  timelib::asctime_buffer = nullptr;
  EXPECT_EQ(timelib::asctime(nullptr), nullptr);
  EXPECT_EQ(timelib::asctime_buffer, nullptr);
}

TEST_F(TextForm, AFailedHeapRequestGivesNullAndIsAskedAgainNextTime) {
  const timelib::heap_request real_heap = timelib::heap_allocate;
  // With a buffer already in place the heap wouldn't be asked and the refusal would go unnoticed.
  timelib::asctime_buffer = nullptr;
  timelib::heap_allocate = refusing_heap;
  heap_requests = 0;
  const timelib::tm value = fields(7, 5, 9, 14, 3, 97, 1);
  EXPECT_EQ(timelib::asctime(&value), nullptr);
  EXPECT_EQ(timelib::asctime(&value), nullptr);
  // One request for each call: the first failure isn't remembered.
  EXPECT_EQ(heap_requests, 2);
  // The checks above are EXPECT, not ASSERT, so a failing one still lets the test reach this line
  // and later tests get the real heap back.
  timelib::heap_allocate = real_heap;
  EXPECT_STREQ(timelib::asctime(&value), "Mon Apr 14 09:05:07 1997\n");
}

TEST_F(TextForm, EveryCallReturnsTheSameBufferAndOverwritesIt) {
  const timelib::tm first = fields(7, 5, 9, 14, 3, 97, 1);
  const timelib::tm second = fields(0, 0, 0, 1, 0, 100, 6);
  char* a = timelib::asctime(&first);
  char* b = timelib::asctime(&second);
  EXPECT_EQ(a, b);
  // Read through the first call's pointer, which by now shows the second time. A caller who needs
  // the earlier text must copy it before calling again.
  EXPECT_STREQ(a, "Sat Jan  1 00:00:00 2000\n");
}

}  // namespace
