// SPDX-License-Identifier: MIT
// tzcheck's stable words, each list in one place: what scripts read in the
// JSON and CSV output (field names, how a zone was read, what a value
// means). The writers take their names from here, the tests read the lists
// to hold the output to them, `tzcheck help json` prints them, and
// tzcheck(1) lists the same (a test compares). The problem codes are the
// library's own list, timelib/problem_codes.h.
//
// X(identifier, "name", "what it is, in a few words")
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

#include "timelib/c_library.h"
#include "timelib/zone.h"
#include "timelib/zone_database.h"

// How an operand, or TZ, was read: the JSON "source".
#define TZCHECK_SOURCES(X)                                                                        \
  X(tz, "tz", "a value of this library's TZ grammar, given as an operand")                        \
  X(tz_environment, "tz-environment", "TZ of the environment, read as this library's grammar")    \
  X(posix, "posix", "a POSIX TZ string")                                                          \
  X(zone_name, "zone-name", "a zone name of the zone directory, with or without a leading colon") \
  X(zone_file, "zone-file", "a zone file given by its path")                                      \
  X(universal_time, "universal-time", "universal time itself, where no zone was given to convert to")

// Every field name of the JSON output.
#define TZCHECK_JSON_FIELDS(X)                                                                                         \
  X(zone, "zone", "how the zone operand, or TZ, was read")                                                             \
  X(to_zone, "to_zone", "convert: how TO-ZONE was read; null for universal time")                                      \
  X(value, "value", "the operand or TZ as given; null when TZ is unset")                                               \
  X(source, "source", "how it was read: one of the sources")                                                           \
  X(path, "path", "the zone file read or looked for; null for a rule")                                                 \
  X(usable, "usable", "false when there is no zone to work with (no such zone file, nothing of it sound)")             \
  X(problems, "problems", "what was not read as likely meant, or why there is no zone")                                \
  X(offset, "offset", "a problem's first byte")                                                                        \
  X(length, "length", "a problem's bytes; 0 points between two")                                                       \
  X(code, "code", "a problem's stable code")                                                                           \
  X(message, "message", "a problem, in words")                                                                         \
  X(in, "in", "where a problem's offset counts: value (the text) or file (the zone file)")                             \
  X(also, "also", "other readings of the same text: each with source, path, same, usable and problems")                \
  X(same, "same", "another reading gives the same local time as the one taken")                                        \
  X(standard, "standard", "standard time: name and utc_offset")                                                        \
  X(daylight, "daylight", "daylight time, or null: name, utc_offset, shift, start, end, rule_origin")                  \
  X(name, "name", "a zone's name for a time, or a zone name")                                                          \
  X(utc_offset, "utc_offset", "local time minus universal time, seconds, east positive")                               \
  X(shift, "shift", "seconds daylight time is ahead of standard time")                                                 \
  X(start, "start", "when daylight time starts: form, month, week, day, time")                                         \
  X(end, "end", "when daylight time ends: form, month, week, day, time")                                               \
  X(form, "form", "how a rule names a day: one of the rule forms")                                                     \
  X(month, "month", "1 to 12")                                                                                         \
  X(week, "week", "the grammar's week of the month")                                                                   \
  X(day, "day", "a weekday (0 is Sunday), a day of the month, or of the year, as the form says")                       \
  X(time, "time", "a change's time, seconds after midnight before it; in clock, what time() gives, or null")           \
  X(rule_origin, "rule_origin", "this library's grammar: value, builtin or before; else null")                         \
  X(footer, "footer", "a zone file's closing POSIX TZ string, or null")                                                \
  X(year, "year", "a year")                                                                                            \
  X(changes, "changes", "the changes of time in the year, as transitions")                                             \
  X(from, "from", "the first year; in a period, the instant it starts")                                                \
  X(to, "to", "the last year; in a period, the instant it ends")                                                       \
  X(transitions, "transitions", "changes of time: at, utc, before, after")                                             \
  X(at, "at", "an instant, seconds since 1970-01-01 00:00:00 UTC")                                                     \
  X(utc, "utc", "an instant as universal time, YYYY-MM-DDThh:mm:ssZ")                                                  \
  X(before, "before", "the local time just before a change")                                                           \
  X(after, "after", "the local time at a change")                                                                      \
  X(local, "local", "a local time, YYYY-MM-DDThh:mm:ss")                                                               \
  X(days, "days", "calendar: every day of the year with date, daylight and change")                                    \
  X(date, "date", "a date, YYYY-MM-DD")                                                                                \
  X(change, "change", "calendar: start, end, start_and_end or null")                                                   \
  X(posix_string, "posix", "posix: the POSIX TZ string found, or null")                                                \
  X(tz, "tz", "from: the value of this library's grammar found, or null")                                              \
  X(exact, "exact", "the string or value gives the zone's local time in every year")                                   \
  X(exact_years, "exact_years", "the runs of years in which it does: first and last")                                  \
  X(exact_count, "exact_count", "how many years those are")                                                            \
  X(first, "first", "a run's first year")                                                                              \
  X(last, "last", "a run's last year")                                                                                 \
  X(names, "names", "names the grammar can't write: side, how, original and written")                                  \
  X(side, "side", "standard or daylight")                                                                              \
  X(how, "how", "cut or stand-in")                                                                                     \
  X(original, "original", "a zone's own name")                                                                         \
  X(written, "written", "what the text writes for it")                                                                 \
  X(reason, "reason", "why there is no answer, else null")                                                             \
  X(now, "now", "check: the time now, with at, utc and the local time")                                                \
  X(previous_change, "previous_change", "check: the last change of time, or null")                                     \
  X(next_change, "next_change", "check: the next change of time, or null")                                             \
  X(machine, "machine", "check: the machine's zone: name, naming, link_target, path, usable, problems, footer")        \
  X(naming, "naming", "how the machine's zone got its name: one of the namings")                                       \
  X(link_target, "link_target", "where /etc/localtime links, or null")                                                 \
  X(clock, "clock", "check: what time() gives: at (the true time), time, error_seconds, agrees, periods")              \
  X(error_seconds, "error_seconds", "time() minus universal time, or null")                                            \
  X(agrees, "agrees", "time() is right and the local times never part")                                                \
  X(periods, "periods", "stretches where the local times part: from, to, difference, reason")                          \
  X(difference, "difference", "the value's local time minus the machine's, seconds")                                   \
  X(suggestion, "suggestion", "check: the value of this grammar for the machine's zone, as from gives it")             \
  X(given, "given", "convert: TIME as given")                                                                          \
  X(input, "input", "convert: how TIME was read: local, universal or seconds")                                         \
  X(kind, "kind", "convert: unique, skipped or repeated")                                                              \
  X(choice, "choice", "convert: earliest, latest or null")                                                             \
  X(results, "results", "convert: the instants: at, utc, the local time in ZONE, and to_local")                        \
  X(to_local, "to_local", "convert: the instant's local time in TO-ZONE, or universal time")                           \
  X(version, "version", "the zone database's release, or null")                                                        \
  X(directory, "directory", "the zone directory")                                                                      \
  X(link_to, "link_to", "the zone a name is another name for, or null")                                                \
  X(posix_exact_years, "posix_exact_years", "from --all: the POSIX string's runs of exact years")                      \
  X(zones, "zones", "from --all: one row per zone name")                                                               \
  X(libc, "libc", "--libc: how the C library reads the value, or absent without --libc")                               \
  X(library_version, "library_version", "--libc: the library's version its reading was measured on")                   \
  X(as_written, "as_written", "--libc: the library reads the value as written")                                        \
  X(outcome, "outcome", "--libc: rules, zone-file (a zone file of that name) or unknown")                              \
  X(reads_as, "reads_as", "--libc: the zone the library keeps, in words, where it is not the value's; else null")      \
  X(wrong_seconds, "wrong_seconds", "seconds its local time is wrong over the years asked; 0 when exact")              \
  X(wrong_years, "wrong_years", "the years it is wrong in: year and seconds")                                          \
  X(seconds, "seconds", "how many seconds")                                                                            \
  X(rules_found, "rules_found", "the rules the zone's changes follow in the years asked, its own text among them")     \
  X(rules_checked, "rules_checked", "how many of them were held against the zone, the longest followed first")         \
  X(other_zone, "other_zone", "compare: how the second ZONE was read")                                                 \
  X(differ, "differ", "compare: the two local times part somewhere in the years; null when they can't be compared")    \
  X(first_difference, "first_difference", "compare: where they first part: at, utc, zone_local, other_local; or null") \
  X(zone_local, "zone_local", "compare: the local time of the first ZONE there")                                       \
  X(other_local, "other_local", "compare: the local time of the second ZONE there")                                    \
  X(differing_seconds, "differing_seconds", "compare: the seconds their local times differ in the years")              \
  X(differing_years, "differing_years", "compare: the years they differ in: year and seconds")                         \
  X(against, "against", "from --all --against: the earlier table: path, version, changed_zones; else null")            \
  X(changed_zones, "changed_zones", "the zones whose POSIX string changed: name, earlier_posix, posix, wrong_from")    \
  X(earlier_posix, "earlier_posix", "the earlier table's POSIX string, or null where it had none or no such zone")     \
  X(error, "error", "a usage error under --json: code (usage-error) and message")                                      \
  X(wrong_from, "wrong_from", "where the earlier string first parts from the zone now, in the years: at, utc; or null")

// A rule's way of naming a day: the JSON "form".
#define TZCHECK_RULE_FORMS(X)                                                                                       \
  X(week_day, "week-day", "this library's grammar: `day` days after the `week`-th Sunday (negative: from the end)") \
  X(month_day, "month-day", "this library's grammar: day `day` of the month (week 0)")                              \
  X(month_week_day, "month-week-day", "POSIX Mm.w.d: weekday `day` of week `week` (5 the last)")                    \
  X(julian, "julian", "POSIX Jn: day `day` of the year, from 1, February 29 never counted")                         \
  X(zero_based, "zero-based", "POSIX n: day `day` of the year, from 0, February 29 counted")

// How the machine's zone got its name: the JSON "naming".
#define TZCHECK_NAMINGS(X)                                                        \
  X(mount, "mount", "the file the mount table shows mounted over /etc/localtime") \
  X(link, "link", "the target of the /etc/localtime link, with no mount over it") \
  X(bytes, "bytes", "the zone of the zone directory with the same bytes")         \
  X(unnamed, "unnamed", "none of these: the name is null")

// Words of values that fields above list in their meaning (help json gives
// them there): "outcome", "rule_origin", "kind" and "input".
#define TZCHECK_OUTCOMES(X)                                                    \
  X(rules, "rules", "the library keeps a rule, the value's or another")        \
  X(zone_file, "zone-file", "the library reads the zone file the value names") \
  X(unknown, "unknown", "what the library makes of the value is not known here")
// The enum behind this list is timelib::rule_origin, so the rows must keep that enum's order; the
// static_asserts at the end of the header stop the build when they don't. The second row shows why
// a row has both an identifier and a name: the enumerator is text, but the word written out is
// "value".
#define TZCHECK_RULE_ORIGINS(X)                                                 \
  X(builtin, "builtin", "the built-in dates: no rule of the value's own holds") \
  X(text, "value", "the value's own rule")                                      \
  X(before, "before", "the rule kept from the zone read before")
// The rows stand in the order of timelib::local_kind. When clocks go from 02:00 straight to 03:00,
// the local time 02:30 is skipped; when they go from 03:00 back to 02:00, 02:30 is repeated, and
// two instants show it.
#define TZCHECK_LOCAL_KINDS(X)                            \
  X(unique, "unique", "one instant shows the local time") \
  X(skipped, "skipped", "the clock skips the local time") \
  X(repeated, "repeated", "the clock shows the local time twice")
// Unlike the three lists before it, this one makes its own enum, time_input, so its order is free
// as far as this header goes: enumerators and words move together when a row moves.
#define TZCHECK_TIME_INPUTS(X)                                       \
  X(local, "local", "a local time of ZONE")                          \
  X(universal, "universal", "universal time, with a Z or an offset") \
  X(seconds, "seconds", "seconds since 1970, after an @")

namespace tzcheck {

// One row of a list as the program sees it. TZCHECK_WORD fills it by position, so name must stay
// the first field and meaning the second. Both have the same type, so swapping them would still
// compile here; it is the place checks on the library's lists that would then fail, as name_of()
// would return the meanings.
struct word {
  // The stable word itself, the part name_of() returns. It views a string literal, so it stays
  // valid for the whole run and can be kept without a copy.
  std::string_view name;
  // Text for people, from the same row. Nothing in this header compares it, so it can be reworded
  // without upsetting the checks below.
  std::string_view meaning;
};

// Keeps a row's identifier and drops its two strings. The identifier and the word need not agree:
// tz_environment stands for "tz-environment", whose hyphen no C++ name can hold, and posix_string
// stands for "posix". Renaming an identifier therefore leaves the word as it was, while editing
// the quoted name changes what scripts read. The comma left after the last enumerator is allowed
// in an enum.
#define TZCHECK_ENUMERATOR(identifier, name, meaning) identifier,
// The enumerators count from 0 in the order of the list, and source_words is built from the same
// list, so a value is also the index of its word: tz is 0, posix is 2 and universal_time is 5.
// Giving an enumerator a number of its own would break this.
enum class source : std::uint8_t { TZCHECK_SOURCES(TZCHECK_ENUMERATOR) };
// A new field needs only a new row in the list: the enumerator and its word both come from it. The
// underlying type has room for the values 0 to 255, and a list that outgrew it would fail to
// compile rather than wrap round to an earlier field.
enum class field : std::uint8_t { TZCHECK_JSON_FIELDS(TZCHECK_ENUMERATOR) };
// The first two forms belong to this library's grammar and the last three to POSIX strings. The
// form decides how the number in "day" is to be read: day 0 is a Sunday under month_week_day, but
// January 1 under zero_based, while julian starts at 1.
enum class rule_form : std::uint8_t { TZCHECK_RULE_FORMS(TZCHECK_ENUMERATOR) };
// This is the last enum made from a list here, so the helper macro is dropped right after it. The
// enums that follow come from timelib and can't be generated this way, which is why they alone
// need the checks at the end.
enum class time_input : std::uint8_t { TZCHECK_TIME_INPUTS(TZCHECK_ENUMERATOR) };
#undef TZCHECK_ENUMERATOR

using naming = timelib::machine_zone_naming;

// Each list's words, and words_of() giving them for a value of its enum.
#define TZCHECK_WORD(identifier, name, meaning) {name, meaning},
// Makes two things from a list: the array of its rows, and an overload of words_of() that returns
// the array. The overload's parameter has no name because only its type matters, for choosing the
// list. The array is inline, so the files that include this header share one copy, and it has
// static storage, so the returned span never dangles. The parameter LIST is itself the name of a
// macro, which is called with TZCHECK_WORD to turn each row into a braced initialiser.
#define TZCHECK_WORDS(Enum, LIST, words)                \
  inline constexpr word words[] = {LIST(TZCHECK_WORD)}; \
  constexpr std::span<const word> words_of(Enum) {      \
    return words;                                       \
  }
// Each enum may appear once in these uses, as a second one would define the same words_of()
// overload again. They must also stay above name_of(): for an enum of timelib, lookup by argument
// searches timelib and not this namespace, so the template finds only the overloads already
// declared where it is written. In the first four uses the enum and the words come from one list;
// in the last four the enum is the library's.
TZCHECK_WORDS(source, TZCHECK_SOURCES, source_words)
TZCHECK_WORDS(field, TZCHECK_JSON_FIELDS, field_words)
TZCHECK_WORDS(rule_form, TZCHECK_RULE_FORMS, rule_form_words)
TZCHECK_WORDS(time_input, TZCHECK_TIME_INPUTS, time_input_words)
TZCHECK_WORDS(naming, TZCHECK_NAMINGS, naming_words)
TZCHECK_WORDS(timelib::c_library_outcome, TZCHECK_OUTCOMES, outcome_words)
TZCHECK_WORDS(timelib::rule_origin, TZCHECK_RULE_ORIGINS, rule_origin_words)
TZCHECK_WORDS(timelib::local_kind, TZCHECK_LOCAL_KINDS, local_kind_words)
#undef TZCHECK_WORDS
#undef TZCHECK_WORD

template <typename Enum>
constexpr std::string_view name_of(Enum value) {
  // The value is used directly as an index, with no check at run time, so it must be a named
  // enumerator and not a number cast to the enum. For source::zone_name the value is 3, and row 3
  // of source_words gives "zone-name". In a constant expression, an index past the list is a
  // compile error.
  return words_of(value)[static_cast<std::size_t>(value)].name;
}

// The library's enums are its own, and a list above only gives each value
// its word: each word is held to its value's place, and each list to the
// enum's length (a new value needs a word).
#define TZCHECK_SAME_PLACE(identifier, json_name, meaning) \
  static_assert(name_of(named::identifier) == std::string_view(json_name));
// A list hands its X macro three arguments and no enum, so TZCHECK_SAME_PLACE has to find the enum
// under a fixed name, the alias named. The braces give each use a scope of its own; without them
// the second use would declare named again as a different type and fail to compile.
#define TZCHECK_IN_PLACE(Enum, LIST) \
  {                                  \
    using named = Enum;              \
    LIST(TZCHECK_SAME_PLACE)         \
  }
// Exists for the assertions in its body, which the compiler checks as it reads the function. Being
// consteval, it can't be called at run time and adds no code to the program. A function body is
// needed because the blocks that TZCHECK_IN_PLACE makes can't stand at namespace scope.
consteval bool library_words_in_place() {
  // Each row becomes one assertion that the enumerator's own number leads to its own word. If the
  // rows mount and link changed places in the list, name_of(naming::mount) would read row 0, find
  // "link" and stop the build. A row whose identifier the enum lacks fails as well, since
  // named::identifier would not exist.
  TZCHECK_IN_PLACE(naming, TZCHECK_NAMINGS)
  TZCHECK_IN_PLACE(timelib::c_library_outcome, TZCHECK_OUTCOMES)
  TZCHECK_IN_PLACE(timelib::rule_origin, TZCHECK_RULE_ORIGINS)
  TZCHECK_IN_PLACE(timelib::local_kind, TZCHECK_LOCAL_KINDS)
  return true;
}
#undef TZCHECK_IN_PLACE
#undef TZCHECK_SAME_PLACE
// The result is simply true, as the real checks sit inside the function; the call gives the
// function a use.
static_assert(library_words_in_place());
// Place checks look only at the rows a list has, so the length is checked apart from them. The
// last enumerator's number plus one must equal the number of rows: unnamed is 3, and the list has
// 4. This relies on unnamed being the last value of the enum.
static_assert(static_cast<std::size_t>(naming::unnamed) + 1 == std::size(naming_words));
// Without its unknown row, the list of outcomes would still pass the place checks, since the words
// that remain stand where they should. It fails here instead: 2 + 1 against 2 rows.
static_assert(static_cast<std::size_t>(timelib::c_library_outcome::unknown) + 1 == std::size(outcome_words));
// A row written twice at the end is caught here too. A second before row would pass its place
// check, as the enumerator still leads to row 2, but the list would then have 4 rows against 2 +
// 1.
static_assert(static_cast<std::size_t>(timelib::rule_origin::before) + 1 == std::size(rule_origin_words));
// The same check for local times: repeated is 2, and the list has 3 rows. The enumerator named in
// each of these assertions has to be the one with the highest number, because the enum's length is
// taken from it.
static_assert(static_cast<std::size_t>(timelib::local_kind::repeated) + 1 == std::size(local_kind_words));

}  // namespace tzcheck
