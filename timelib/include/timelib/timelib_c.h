// SPDX-License-Identifier: MIT
// timelib/timelib_c.h: zones of rules from C (C99 or later, or C++): this
// library's TZ grammar and POSIX TZ strings, read with every problem found,
// and conversions between instants and local time in any year.
//
// Made for small machines: a zone is an object of fixed size that the
// caller owns (on the stack, static, anywhere), and no function obtains
// memory, reads a file, keeps state between calls or throws. Every function
// takes any bytes and any 64-bit instant without undefined behaviour, and
// refuses a null pointer it needs with timelib_invalid_argument, writing
// nothing then. Choices among an enumeration's values are passed as int, so
// that any number may be given and one that is none of them refused.
//
// Instants count seconds since 1970-01-01 00:00:00 universal time; a local
// time is the same count on the zone's clock (so 0 is 1970-01-01 00:00:00
// local time). Offsets count seconds east of universal time, whatever sign
// the grammar writes them with.
//
//   timelib_zone zone;
//   timelib_problem problems[4];
//   size_t found;
//   timelib_parse_posix(&zone, "CET-1CEST,M3.5.0,M10.5.0/3", 26, problems, 4, &found);   // found: 0
//   timelib_local_time local;
//   timelib_to_local(&zone, 1000000000, &local);
//   // local.local: 1000007200 (2001-09-09 03:46:40), local.offset: 7200, local.state: timelib_daylight_time,
//   // local.name: "CEST"
//
// The problem codes are those of the C++ interface (timelib/problem_codes.h);
// their names and short meanings come from timelib_problem_name() and
// timelib_problem_summary(), which sit in an object file of their own, so a
// firmware that never calls them carries none of their text.
#ifndef TIMELIB_TIMELIB_C_H
#define TIMELIB_TIMELIB_C_H

#include <stddef.h>
#include <stdint.h>

#include "timelib/problem_codes.h"

#ifdef __cplusplus
extern "C" {
#endif

// What a call did.
typedef enum timelib_status {
  timelib_ok = 0,
  timelib_invalid_argument = 1,  // a pointer the call needs is null, or a choice is none of its values
  timelib_not_a_zone = 2,        // the zone object was never filled by a parse function
  timelib_no_transition = 3,     // nothing ever changes on that side of the instant
  timelib_no_text = 4,           // the grammar asked for has no text for this zone
  timelib_text_too_long = 5,     // the buffer is too small for the text
  timelib_text_unreadable = 6,   // a time's text can't be read: its problem says where and why
  timelib_beyond_range = 7       // the answer lies beyond the 64-bit range of seconds
} timelib_status;

// The codes a problem carries: timelib_problem_signs_differ and so on.
// clang-format off
typedef enum timelib_problem_code {
#define TIMELIB_C_PROBLEM_CODE(identifier, name, summary, where) timelib_problem_##identifier,
  TIMELIB_PROBLEM_CODES(TIMELIB_C_PROBLEM_CODE)
#undef TIMELIB_C_PROBLEM_CODE
  timelib_problem_code_count
} timelib_problem_code;
// clang-format on

// A place where the text was not read as its writer likely meant.
typedef struct timelib_problem {
  size_t offset;  // of the first byte concerned
  size_t length;  // bytes concerned; 0 points between two bytes, or at the end
  timelib_problem_code code;
} timelib_problem;

// A zone: opaque, of fixed size, filled by a parse function. It may be
// copied as a whole (assignment, memcpy) and shared between threads; it
// holds no pointer. A zone object of all zero bytes, or one no parse
// function filled, is refused with timelib_not_a_zone: every field a call
// reads is tested before it is used, so an object of any bytes is safe to
// pass. One that no parse function filled but whose bytes pass those tests
// (changed by hand, say) is taken as a zone: every answer is within its
// ranges, though the answers may not agree with each other, and
// timelib_zone_text may find no text for it.
//
// A compact zone, in a build with TIMELIB_COMPACT_ZONE defined (the firmware
// build's own, for machines with a few kilobytes of RAM), takes 128 bytes:
// its rules alone, from which each conversion works out the changes of the
// year it meets. Otherwise a zone takes 512 bytes, with tables of those
// changes for every kind of year, worked out once when it is read, which
// save each conversion that work (on x86-64, a to_local and to_sys pair
// takes some 340 instructions instead of 1,000). The answers are the same. The
// library and every program using it must be built with the same choice,
// as the two sizes differ: the library's build target passes its choice on
// to the programs it is linked into, and the parse functions, which fill
// every zone, carry it in their names, so a program built the other way
// fails to link rather than passing a zone of the wrong size.
#ifdef TIMELIB_COMPACT_ZONE
#define TIMELIB_ZONE_SIZE 128
#define timelib_parse_tz timelib_parse_tz_compact_zone
#define timelib_parse_posix timelib_parse_posix_compact_zone
#else
#define TIMELIB_ZONE_SIZE 512
#endif
typedef struct timelib_zone {
  union {
    unsigned char bytes[TIMELIB_ZONE_SIZE];
    int64_t align_as_int64;
    void* align_as_pointer;
  } opaque;
} timelib_zone;

// Reads `text` (`length` bytes, which may hold any byte) as a value of this
// library's TZ grammar, as tzset() reads TZ in a fresh process: it never
// fails, and the zone is what the value means; an empty value is the
// built-in rules (EST5EDT). The problems are written to `problems` in the
// order of the bytes they concern, as many as `capacity` holds;
// `*problem_count` is how many there are, which may be more. `problems` may
// be null when `capacity` is 0.
timelib_status timelib_parse_tz(timelib_zone* zone, const char* text, size_t length, timelib_problem* problems,
                                size_t capacity, size_t* problem_count);

// Reads `text` as a POSIX TZ string ("CET-1CEST,M3.5.0,M10.5.0/3"). Read
// whole, there are no problems. Otherwise the first problem says where the
// string stops being one, and the zone is its standard time as far as it was
// read (an offset not read is 0), without daylight time. Problems as above.
timelib_status timelib_parse_posix(timelib_zone* zone, const char* text, size_t length, timelib_problem* problems,
                                   size_t capacity, size_t* problem_count);

// How a moment stands to daylight time.
typedef enum timelib_daylight_state {
  timelib_no_daylight_time = -1,      // the zone has no daylight time
  timelib_standard_time = 0,          // standard time
  timelib_daylight_start_window = 1,  // the first `shift` seconds after daylight time starts
  timelib_daylight_time = 2           // daylight time otherwise
} timelib_daylight_state;

// The local time of an instant, and what holds there.
typedef struct timelib_local_time {
  int64_t local;   // the reading of the zone's clock
  int64_t offset;  // local minus universal time, seconds east
  timelib_daylight_state state;
  char name[16];  // "CEST": the name in force, zero-terminated
} timelib_local_time;

timelib_status timelib_to_local(const timelib_zone* zone, int64_t instant, timelib_local_time* local);

// A count of seconds since 1970-01-01 00:00:00 (an instant, or a local
// time) as a date and a time of day in the proleptic Gregorian calendar,
// for any 64-bit count.
typedef struct timelib_civil_time {
  int64_t year;
  int month;        // [1, 12]
  int day;          // [1, 31]
  int hour;         // [0, 23]
  int minute;       // [0, 59]
  int second;       // [0, 59]
  int weekday;      // [0, 6], Sunday = 0
  int day_of_year;  // [0, 365], 1 January = 0
} timelib_civil_time;

timelib_status timelib_split_time(int64_t seconds, timelib_civil_time* time);

// How many instants show a local time.
typedef enum timelib_local_kind {
  timelib_local_unique = 0,   // one
  timelib_local_skipped = 1,  // none: the clock skips it when it moves forward
  timelib_local_repeated = 2  // two: the clock shows it twice when it moves back
} timelib_local_kind;

// Which instant to take for a local time that is not unique. For a skipped
// one, the local time read with the offset after the change (earliest) or
// with the one before it (latest), in time order.
typedef enum timelib_choose { timelib_earliest = 0, timelib_latest = 1 } timelib_choose;

typedef struct timelib_instant {
  int64_t instant;
  timelib_local_kind kind;  // of the local time asked for
} timelib_instant;

// `which` is a timelib_choose.
timelib_status timelib_to_sys(const timelib_zone* zone, int64_t local, int which, timelib_instant* instant);

// An instant where the offset, the daylight state's flag or the name
// changes, with the local time just before it (one second earlier) and at it.
typedef struct timelib_transition {
  int64_t at;
  timelib_local_time before;
  timelib_local_time after;
} timelib_transition;

// The nearest change strictly after `instant`, or at or before it;
// timelib_no_transition when there is none (a zone without daylight time,
// or an instant so far out, past 2^61 seconds, that years no longer fit).
timelib_status timelib_next_transition(const timelib_zone* zone, int64_t instant, timelib_transition* transition);
timelib_status timelib_previous_transition(const timelib_zone* zone, int64_t instant, timelib_transition* transition);

// The grammars a zone can be written back in. Each text reads back, with its
// own parse function, to a zone with the same conversions. This library's
// grammar holds names of three bytes; with timelib_tz_text_names_cut longer
// ones are cut to fit, and the zone read back differs in its names only.
typedef enum timelib_text_form {
  timelib_tz_text = 0,
  timelib_tz_text_names_cut = 1,
  timelib_posix_text = 2
} timelib_text_form;

// A buffer of this size holds any zone's text and its zero byte.
#define TIMELIB_TEXT_CAPACITY 160

// Writes the zone as text of `form`, a timelib_text_form, into `buffer`,
// zero-terminated, and the text's length without the zero byte to
// `*length`. timelib_no_text when the grammar can't say this zone;
// timelib_text_too_long when the text and its zero byte need more than
// `capacity` bytes, with the text's length in `*length`; with either,
// `buffer` holds an empty text (when `capacity` is not 0). `buffer` may be
// null when `capacity` is 0.
timelib_status timelib_zone_text(const timelib_zone* zone, int form, char* buffer, size_t capacity, size_t* length);

// A code's stable name ("signs-differ"), as scripts and tzcheck's JSON know
// it, and what it means in a few words; "" for a number that is no code.
const char* timelib_problem_name(int code);
const char* timelib_problem_summary(int code);

// ---- times as text ----------------------------------------------------------------
//
// The pattern language of strftime() less what depends on a locale (%Y %m
// %d %H %M %S %j %a %A %b %h %B %e %I %p %u %w %U %W %V %G %g %C %y %D %F
// %T %R %s %n %t %%), with %z (+hhmm), %:z (+hh:mm, and :ss for an offset
// with seconds) and %Z from the zone, never from the C library's TZ: newlib
// and others without tm_gmtoff and tm_zone get them right here. Years 0 to
// 9999 are written in four digits, others with a sign ("+10000", "-0001").

// The pattern of RFC 3339 text, 2001-09-09T03:46:40+02:00.
#define TIMELIB_RFC3339_FORMAT "%Y-%m-%dT%H:%M:%S%:z"

// Writes `instant` as the zone's clock shows it, as `pattern` (of
// `pattern_length` bytes) says, into `buffer`, zero-terminated, and the
// text's length without the zero byte to `*length`. %S and %T show
// `fraction_digits` ([0, 9]) digits of `nanoseconds` ([0, 999999999]) after
// the second. timelib_text_too_long when the text and its zero byte need
// more than `capacity` bytes, with the text's length in `*length` and an
// empty text in `buffer` (when `capacity` is not 0). `buffer` may be null
// when `capacity` is 0.
timelib_status timelib_format(const timelib_zone* zone, int64_t instant, uint32_t nanoseconds, int fraction_digits,
                              const char* pattern, size_t pattern_length, char* buffer, size_t capacity,
                              size_t* length);
// The same for a local time timelib_to_local() gave.
timelib_status timelib_format_local(const timelib_local_time* local, uint32_t nanoseconds, int fraction_digits,
                                    const char* pattern, size_t pattern_length, char* buffer, size_t capacity,
                                    size_t* length);

// What a time's text says.
typedef struct timelib_time_reading {
  int64_t instant;
  uint32_t nanoseconds;     // the fraction written, cut to nanoseconds
  int64_t local;            // the date and time written, on the clock
  int64_t offset;           // seconds east the text was read with (local - instant): its own, or the zone's;
                            // 0 for an instant given by %s without an offset
  int offset_written;       // 1 when the text gives its offset (or the instant itself)
  timelib_local_kind kind;  // of the local time, when the zone's offset was used; else unique
} timelib_time_reading;

// RFC 3339 and its relatives: "T", "t" or a space between date and time;
// "Z", "z", +hh:mm, +hhmm, +hh or +hh:mm:ss; a fraction after "." or ",".
// The offset must be there. timelib_text_unreadable with `*problem` (when
// not null) saying where and why; `*reading` is written only on success.
timelib_status timelib_parse_rfc3339(const char* text, size_t length, timelib_time_reading* reading,
                                     timelib_problem* problem);
// The same with the offset optional: without one, a local time of `zone`,
// `which` (a timelib_choose) picking as timelib_to_sys() does.
timelib_status timelib_parse_local_time(const timelib_zone* zone, const char* text, size_t length, int which,
                                        timelib_time_reading* reading, timelib_problem* problem);
// Text of `pattern`, of the language above (whitespace matches any run of
// it; names of days and months in any case, full or of three letters); a
// problem in the pattern (time-pattern-unknown) is at its bytes there.
timelib_status timelib_parse_time(const timelib_zone* zone, const char* pattern, size_t pattern_length,
                                  const char* text, size_t length, int which, timelib_time_reading* reading,
                                  timelib_problem* problem);

// A date and a time of day as seconds since 1970-01-01 00:00:00, the way
// back from timelib_split_time() (as timegm() joins them): fields beyond
// their ranges carry into the next (month 13 is January of the next year,
// second -1 the last of the minute before); weekday and day_of_year are not
// read. timelib_beyond_range when the count leaves 64 bits or |year| passes
// 2^40, writing nothing then.
timelib_status timelib_join_time(const timelib_civil_time* time, int64_t* seconds);

#ifdef __cplusplus
}
#endif

#endif
