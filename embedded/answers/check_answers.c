// SPDX-License-Identifier: MIT
// The C interface held to the host build's answers, row by row: problems
// (with room for all of them, for one, and for none), the texts back out,
// local times and their dates, instants of local times either way, and
// changes either way; and times as text, written and read, and dates joined
// to seconds.

#include "check_answers.h"

#include <string.h>

#include "answers.h"
#include "text_answers.h"
#include "timelib/timelib_c.h"

// Puts the questions of the generated tables to the C interface and counts how many answers were
// compared and how many differ. check_answers passes one checker through all the checks; they end
// in compare_number or compare_text, which build a line and hand it to `say` only on a difference,
// and the run then goes on. A line names the current row, so a check must set the checker's row
// before it compares. For each zone row check_problems has to come first, since it fills the zone
// that the later checks read.
enum { problem_room = 16 };

// State shared by all the checks. The counters only grow during a run, so the summary covers the
// zone table and the text tables together.
struct checker {
  void (*say)(const char* line);
  // Supplies the expected answers in the zone checks and the place named in a line. The checks of
  // times as text point it at a row on their own stack, so it must not be used after they return.
  const struct answer_zone* row;
  size_t row_index;
  unsigned long compared;
  unsigned long differences;
};

// ---- lines, without the C library's formatting ----------------------------------

struct line {
  // Holds 319 characters and the closing zero; add_text drops what doesn't fit, so a long zone
  // text can cut off the end of a line.
  char text[320];
  size_t size;
};

// Appends as much as fits and closes the line with a zero on every call. The caller must have set
// `size`, while `text` may still be uninitialised.
static void add_text(struct line* line, const char* text) {
  while (*text != '\0' && line->size + 1 < sizeof line->text) line->text[line->size++] = *text++;
  line->text[line->size] = '\0';
}

static void add_number(struct line* line, int64_t value) {
  // The magnitude in unsigned arithmetic holds that of the least value too.
  uint64_t magnitude = value < 0 ? 0u - (uint64_t)value : (uint64_t)value;
  // A 64-bit magnitude has at most 20 decimal digits, so 24 places are enough.
  char digits[24];
  size_t count = 0;
  // The digits arrive lowest first and are written from the end: -120 stores 0, 2, 1 and comes out
  // as "-120". The test stands at the bottom so that zero still yields one digit.
  do {
    digits[count++] = (char)('0' + (int)(magnitude % 10u));
    magnitude /= 10u;
  } while (magnitude != 0u);
  if (value < 0) add_text(line, "-");
  while (count > 0) {
    // A one-character string lets add_text do the bounds check here too.
    const char digit[2] = {digits[--count], '\0'};
    add_text(line, digit);
  }
}

// Bytes as they would be written in C: printable ASCII as it is, the rest
// as octal escapes.
static void add_bytes(struct line* line, const char* bytes, size_t length) {
  size_t i;
  add_text(line, "\"");
  for (i = 0; i < length; ++i) {
    const unsigned char byte = (unsigned char)bytes[i];
    if (byte >= 0x20u && byte < 0x7fu && byte != '"' && byte != '\\') {
      const char plain[2] = {(char)byte, '\0'};
      add_text(line, plain);
    } else {
      // Three octal digits of two, three and three bits: byte 0xC3 is 195, giving 195 >> 6 = 3,
      // (195 >> 3) & 7 = 0 and 195 & 7 = 3, written \303.
      const char escape[5] = {'\\', (char)('0' + (byte >> 6)), (char)('0' + ((byte >> 3) & 7u)),
                              (char)('0' + (byte & 7u)), '\0'};
      add_text(line, escape);
    }
  }
  add_text(line, "\"");
}

// "row 12, posix "CET-1CEST,M3.5.0,M10.5.0/3": <what> at <at>: "
static struct line start_line(const struct checker* checker, const char* what, int64_t at) {
  struct line line;
  line.size = 0;
  line.text[0] = '\0';
  add_text(&line, "row ");
  add_number(&line, (int64_t)checker->row_index);
  add_text(&line, checker->row->grammar == answer_posix_grammar ? ", posix " : ", tz ");
  // Passes the stored length because a zone text may hold zero bytes, where strlen would stop
  // early.
  add_bytes(&line, checker->row->text, checker->row->length);
  add_text(&line, ": ");
  add_text(&line, what);
  add_text(&line, " at ");
  add_number(&line, at);
  add_text(&line, ": expected ");
  return line;
}

// Numbers, statuses and flags all come through here widened to int64_t, so one function serves
// every integer field. `at` only labels the line: an instant, a local time, an index or a year,
// depending on the check.
static void compare_number(struct checker* checker, const char* what, int64_t at, int64_t expected, int64_t got) {
  ++checker->compared;
  if (expected == got) return;
  ++checker->differences;
  {
    struct line line = start_line(checker, what, at);
    add_number(&line, expected);
    add_text(&line, ", got ");
    add_number(&line, got);
    checker->say(line.text);
  }
}

// Texts that may be absent (null).
static void compare_text(struct checker* checker, const char* what, int64_t at, const char* expected, const char* got) {
  ++checker->compared;
  // Equal pointers cover the case of two nulls. With just one null the second half is false before
  // strcmp is reached, so it counts as a difference.
  if (expected == got || (expected != NULL && got != NULL && strcmp(expected, got) == 0)) return;
  ++checker->differences;
  {
    struct line line = start_line(checker, what, at);
    if (expected == NULL) {
      add_text(&line, "none");
    } else {
      add_bytes(&line, expected, strlen(expected));
    }
    add_text(&line, ", got ");
    if (got == NULL) {
      add_text(&line, "none");
    } else {
      add_bytes(&line, got, strlen(got));
    }
    checker->say(line.text);
  }
}

// ---- the checks -----------------------------------------------------------------

static timelib_status parse(const struct answer_zone* row, timelib_zone* zone, timelib_problem* problems,
                            size_t capacity, size_t* count) {
  // The length goes along because the text may hold zero bytes: "CET-1CDT\0junk" has 13 bytes and
  // must reach the parser whole.
  if (row->grammar == answer_posix_grammar) {
    return timelib_parse_posix(zone, row->text, row->length, problems, capacity, count);
  }
  return timelib_parse_tz(zone, row->text, row->length, problems, capacity, count);
}

// `index` must be below the row's problem_count, since the expected problem is read without a
// check. It also stands as the "at" of the line.
static void compare_problem(struct checker* checker, size_t index, const timelib_problem* got) {
  const struct answer_problem* expected = &checker->row->problems[index];
  compare_number(checker, "problem offset", (int64_t)index, expected->offset, (int64_t)got->offset);
  compare_number(checker, "problem length", (int64_t)index, expected->length, (int64_t)got->length);
  compare_number(checker, "problem code", (int64_t)index, expected->code, (int64_t)got->code);
}

// Parses the row into `zone` with room for every problem (and a marker past
// the room that must stay as it is), then again with room for one and for
// none: each time the count is that of all.
static void check_problems(struct checker* checker, timelib_zone* zone) {
  const struct answer_zone* row = checker->row;
  // The extra element is the marker: the parser is told of problem_room elements only.
  timelib_problem problems[problem_room + 1];
  // The two repeated parses write here, so `zone` keeps the result of the first one for the checks
  // that follow.
  timelib_zone scratch;
  size_t count = 0;
  size_t i;
  // Has to come before the first parse, so that a write past the room shows up as a byte other
  // than 0xa5.
  memset(problems, 0xa5, sizeof problems);
  // timelib_ok is expected of malformed values as well; their problems show in the count and the
  // list, not in the status.
  compare_number(checker, "parse status", 0, timelib_ok, parse(row, zone, problems, problem_room, &count));
  compare_number(checker, "problem count", 0, row->problem_count, (int64_t)count);
  // Three limits: past `count` nothing was reported, past problem_room nothing was stored, and
  // past problem_count the row has nothing to compare with. A wrong count has already been told
  // above.
  for (i = 0; i < count && i < problem_room && i < row->problem_count; ++i) compare_problem(checker, i, &problems[i]);
  {
    timelib_problem untouched;
    memset(&untouched, 0xa5, sizeof untouched);
    // memcmp gives 0 only when every byte matches, so any other result is counted as a difference
    // from the expected 0.
    compare_number(checker, "bytes past the room for problems kept", 0, 0,
                   memcmp(&problems[problem_room], &untouched, sizeof untouched));
  }

  // Cleared before each repeat, so a count left over from the parse before can't pass for a new
  // one.
  count = 0;
  compare_number(checker, "parse status, room for one problem", 0, timelib_ok,
                 parse(row, &scratch, problems, 1, &count));
  compare_number(checker, "problem count, room for one", 0, row->problem_count, (int64_t)count);
  if (count > 0 && row->problem_count > 0) compare_problem(checker, 0, &problems[0]);

  count = 0;
  // With no room the array pointer may be null; the count still has to be that of all problems.
  compare_number(checker, "parse status, no room for problems", 0, timelib_ok, parse(row, &scratch, NULL, 0, &count));
  compare_number(checker, "problem count, no room", 0, row->problem_count, (int64_t)count);
}

static void check_texts(struct checker* checker, const timelib_zone* zone) {
  // The three arrays run in step: one index picks the form to ask for, its label and its expected
  // text.
  static const int forms[3] = {timelib_tz_text, timelib_tz_text_names_cut, timelib_posix_text};
  static const char* const names[3] = {"tz text", "tz text, names cut", "posix text"};
  const char* const expected[3] = {checker->row->tz_text, checker->row->tz_text_names_cut, checker->row->posix_text};
  int i;
  for (i = 0; i < 3; ++i) {
    char text[TIMELIB_TEXT_CAPACITY];
    size_t length = 0;
    const timelib_status status = timelib_zone_text(zone, forms[i], text, sizeof text, &length);
    // After a failure the buffer isn't read. Null stands for "no text", which matches a row whose
    // expected text is null.
    compare_text(checker, names[i], 0, expected[i], status == timelib_ok ? text : NULL);
    // A missing text must be reported as timelib_no_text. Any other failure is a difference even
    // where the row expects no text.
    if (status != timelib_ok) compare_number(checker, names[i], 0, timelib_no_text, status);
  }
}

// `what` labels only the local time; the other three fields carry fixed labels, so for a change
// `at` is the instant the search began from, not the change itself.
static void compare_reading(struct checker* checker, const char* what, int64_t at,
                            const struct answer_reading* expected, const timelib_local_time* got) {
  compare_number(checker, what, at, expected->local, got->local);
  compare_number(checker, "offset", at, expected->offset, got->offset);
  compare_number(checker, "daylight state", at, expected->state, got->state);
  compare_text(checker, "name", at, expected->name, got->name);
}

// `local` is what the C interface itself answered, so a wrong local time is told once as such and
// again in the date fields it upsets.
static void check_civil(struct checker* checker, int64_t at, const struct answer_civil* expected, int64_t local) {
  timelib_civil_time got;
  compare_number(checker, "split_time status", at, timelib_ok, timelib_split_time(local, &got));
  compare_number(checker, "year", at, expected->year, got.year);
  compare_number(checker, "month", at, expected->month, got.month);
  compare_number(checker, "day", at, expected->day, got.day);
  compare_number(checker, "hour", at, expected->hour, got.hour);
  compare_number(checker, "minute", at, expected->minute, got.minute);
  compare_number(checker, "second", at, expected->second, got.second);
  compare_number(checker, "weekday", at, expected->weekday, got.weekday);
  compare_number(checker, "day of the year", at, expected->day_of_year, got.day_of_year);
}

static void check_locals(struct checker* checker, const timelib_zone* zone) {
  uint32_t i;
  for (i = 0; i < checker->row->local_count; ++i) {
    const struct answer_local* expected = &checker->row->locals[i];
    timelib_local_time local;
    compare_number(checker, "to_local status", expected->instant, timelib_ok,
                   timelib_to_local(zone, expected->instant, &local));
    compare_reading(checker, "local time", expected->instant, &expected->reading, &local);
    check_civil(checker, expected->instant, &expected->civil, local.local);
  }
}

static void check_sys(struct checker* checker, const timelib_zone* zone) {
  uint32_t i;
  for (i = 0; i < checker->row->sys_count; ++i) {
    const struct answer_sys* expected = &checker->row->sys[i];
    timelib_instant earliest;
    timelib_instant latest;
    // Each local time is asked for twice. Under the German rules 02:30 on 27 October 2024 happens
    // at 00:30 and again at 01:30 UTC, so the earliest and latest instants differ by 3600 seconds,
    // while both calls must report the same kind.
    compare_number(checker, "to_sys status", expected->local, timelib_ok,
                   timelib_to_sys(zone, expected->local, timelib_earliest, &earliest));
    compare_number(checker, "to_sys status", expected->local, timelib_ok,
                   timelib_to_sys(zone, expected->local, timelib_latest, &latest));
    compare_number(checker, "earliest instant", expected->local, expected->earliest, earliest.instant);
    compare_number(checker, "latest instant", expected->local, expected->latest, latest.instant);
    compare_number(checker, "kind of local time", expected->local, expected->kind, earliest.kind);
    compare_number(checker, "kind of local time", expected->local, expected->kind, latest.kind);
  }
}

static void check_transitions(struct checker* checker, const timelib_zone* zone) {
  uint32_t i;
  for (i = 0; i < checker->row->transition_count; ++i) {
    const struct answer_transition* expected = &checker->row->transitions[i];
    timelib_transition got;
    // The row's `next` flag picks the direction of the search, and the label below has to follow
    // the same flag.
    const timelib_status status = expected->next ? timelib_next_transition(zone, expected->from, &got)
                                                 : timelib_previous_transition(zone, expected->from, &got);
    const char* what = expected->next ? "next change" : "previous change";
    // A row without a change expects timelib_no_transition, so finding one where there should be
    // none is a difference too.
    compare_number(checker, what, expected->from, expected->found ? timelib_ok : timelib_no_transition, status);
    // Without a change on both sides there is nothing to compare further, and a wrong status has
    // just been counted.
    if (!expected->found || status != timelib_ok) continue;
    compare_number(checker, what, expected->from, expected->at, got.at);
    compare_reading(checker, "local time before the change", expected->from, &expected->before, &got.before);
    compare_reading(checker, "local time at the change", expected->from, &expected->after, &got.after);
  }
}

// ---- times as text (text_answers.h) ---------------------------------------------

// The rows of text_answers.h name their zone by its POSIX text: a row of
// the zone table made on the spot lets the lines say which.
static int posix_zone_of(struct checker* checker, struct answer_zone* row, const char* text, timelib_zone* zone) {
  size_t found = 0;
  // Leaves the counts at 0 and the answer pointers null, since only grammar, text and length
  // matter for naming the row.
  memset(row, 0, sizeof *row);
  row->grammar = answer_posix_grammar;
  row->text = text;
  row->length = (uint32_t)strlen(text);
  // The checker keeps the address, so the caller's row and the text must live as long as lines may
  // be built from them.
  checker->row = row;
  return timelib_parse_posix(zone, text, row->length, NULL, 0, &found) == timelib_ok;
}

static void check_formats(struct checker* checker) {
  size_t i;
  for (i = 0; i < answer_format_count; ++i) {
    const struct answer_format* expected = &answer_formats[i];
    struct answer_zone row;
    timelib_zone zone;
    char text[256];
    size_t length = 0;
    timelib_status status;
    // Counts within answer_formats here, so "row 3" in a line is the fourth format and not a row
    // of the zone table.
    checker->row_index = i;
    // posix_zone_of runs as an argument, before compare_number is entered, so the row is already
    // set if a line has to be built.
    compare_number(checker, "zone for format", expected->instant, 1,
                   posix_zone_of(checker, &row, expected->zone, &zone));
    status = timelib_format(&zone, expected->instant, expected->nanoseconds, expected->digits, expected->pattern,
                            strlen(expected->pattern), text, sizeof text, &length);
    compare_number(checker, "format status", expected->instant, timelib_ok, status);
    // The pattern itself serves as the label, which tells apart rows that share zone and instant.
    compare_text(checker, expected->pattern, expected->instant, expected->text, status == timelib_ok ? text : NULL);
    compare_number(checker, "format length", expected->instant, (int64_t)strlen(expected->text), (int64_t)length);
  }
}

static void check_parses(struct checker* checker) {
  size_t i;
  for (i = 0; i < answer_parse_count; ++i) {
    const struct answer_parse* expected = &answer_parses[i];
    struct answer_zone row;
    timelib_zone zone;
    timelib_time_reading reading;
    timelib_problem problem;
    const size_t length = strlen(expected->text);
    timelib_status status;
    checker->row_index = i;
    // Both results start as zeros, so a field the call leaves alone is compared as 0 and not as
    // leftover stack bytes.
    memset(&reading, 0, sizeof reading);
    memset(&problem, 0, sizeof problem);
    compare_number(checker, "zone for parse", (int64_t)i, 1, posix_zone_of(checker, &row, expected->zone, &zone));
    // The row chooses the reader: a pattern comes first, then `local` for a text read in the zone,
    // and otherwise RFC 3339, which is the one call that takes no zone.
    if (expected->pattern != NULL) {
      status = timelib_parse_time(&zone, expected->pattern, strlen(expected->pattern), expected->text, length,
                                  expected->which, &reading, &problem);
    } else if (expected->local) {
      status = timelib_parse_local_time(&zone, expected->text, length, expected->which, &reading, &problem);
    } else {
      status = timelib_parse_rfc3339(expected->text, length, &reading, &problem);
    }
    compare_number(checker, "parse status", (int64_t)i, expected->read ? timelib_ok : timelib_text_unreadable, status);
    // A readable row is held to its reading, an unreadable one to the place and code of its
    // problem; the other half of the row is not looked at.
    if (expected->read) {
      compare_number(checker, "parsed instant", (int64_t)i, expected->instant, reading.instant);
      compare_number(checker, "parsed nanoseconds", (int64_t)i, expected->nanoseconds, reading.nanoseconds);
      compare_number(checker, "parsed offset", (int64_t)i, expected->offset, reading.offset);
      compare_number(checker, "parsed kind", (int64_t)i, expected->kind, reading.kind);
    } else {
      compare_number(checker, "problem offset", (int64_t)i, expected->problem_offset, (int64_t)problem.offset);
      compare_number(checker, "problem length", (int64_t)i, expected->problem_length, (int64_t)problem.length);
      compare_number(checker, "problem code", (int64_t)i, expected->problem_code, problem.code);
    }
  }
}

static void check_joins(struct checker* checker) {
  size_t i;
  struct answer_zone row;
  timelib_zone zone;
  // Joining needs no zone. This row is there so that start_line has a text to print, and one
  // serves all the joins.
  posix_zone_of(checker, &row, "UTC0", &zone);
  for (i = 0; i < answer_join_count; ++i) {
    const struct answer_join* expected = &answer_joins[i];
    timelib_civil_time civil;
    int64_t seconds = 0;
    checker->row_index = i;
    // Weekday and day of the year stay 0: the table gives only the six fields set below.
    memset(&civil, 0, sizeof civil);
    civil.year = expected->year;
    civil.month = expected->month;
    civil.day = expected->day;
    civil.hour = expected->hour;
    civil.minute = expected->minute;
    civil.second = expected->second;
    compare_number(checker, "join status", expected->year, expected->status, timelib_join_time(&civil, &seconds));
    // Compared whatever the status, so a row that expects a failure also fixes what `seconds`
    // holds afterwards, starting from 0.
    compare_number(checker, "joined seconds", expected->year, expected->seconds, seconds);
  }
}

unsigned long check_answers(void (*say)(const char* line), unsigned long* compared) {
  struct checker checker;
  size_t i;
  checker.say = say;
  checker.compared = 0;
  checker.differences = 0;
  for (i = 0; i < answer_zone_count; ++i) {
    // Uninitialised until check_problems parses the row into it, which is why that call stands
    // first.
    timelib_zone zone;
    checker.row = &answer_zones[i];
    checker.row_index = i;
    check_problems(&checker, &zone);
    check_texts(&checker, &zone);
    check_locals(&checker, &zone);
    check_sys(&checker, &zone);
    check_transitions(&checker, &zone);
  }
  check_formats(&checker);
  check_parses(&checker);
  check_joins(&checker);
  {
    struct line line;
    // Setting the size is enough, as add_text writes the closing zero. start_line isn't used
    // because the summary belongs to no row.
    line.size = 0;
    add_number(&line, (int64_t)checker.compared);
    add_text(&line, " answers compared, ");
    add_number(&line, (int64_t)checker.differences);
    add_text(&line, checker.differences == 1 ? " differs" : " differ");
    say(line.text);
  }
  *compared = checker.compared;
  return checker.differences;
}
