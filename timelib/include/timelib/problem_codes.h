// SPDX-License-Identifier: MIT
// timelib/problem_codes.h: the one list of the codes a problem carries.
//
// Every reader of the library (this library's TZ grammar, POSIX TZ strings,
// zone files, zone names) and the tzcheck tool report what they found with
// one of these codes. The list is the home of the codes for C++
// (timelib::problem_code), for C (timelib_c.h) and for the tool's JSON (the
// stable names), so the three cannot drift apart. Codes keep their numbers:
// new ones are added at the end.
//
// X(identifier, "stable-name", "what it means, in a few words", where)
//
// `where` says what a problem's offset counts in: in_file for a flaw of a
// zone file's bytes, in_text for one of the value or name that was read (a
// TZ value, a POSIX string, a zone's name, a C library's reading).
#ifndef TIMELIB_PROBLEM_CODES_H
#define TIMELIB_PROBLEM_CODES_H

// Each entry becomes one call of the macro passed as X, with no separator between entries, so X
// brings its own comma. timelib/problem.h expands the list three times, into the enum and two
// arrays indexed by the code, so an entry's position is its number: text_after_zero_byte is 0,
// value_too_short 1. An entry put in between would renumber all after it, hence the "found later"
// groups. The enum is a std::uint8_t, so numbers end at 255. in_file and in_text are bare words,
// which need a declaration only where X uses `where`. Notes inside must be block comments: a //
// would swallow the remaining spliced lines.
#define TIMELIB_PROBLEM_CODES(X)                                                                                       \
  /* this library's TZ grammar */                                                                                      \
  X(text_after_zero_byte, "text-after-zero-byte", "a zero byte ends the value", in_text)                               \
  X(value_too_short, "value-too-short", "a value of one or two bytes is ignored", in_text)                             \
  X(standard_name_not_letters, "standard-name-not-letters", "the standard-time name holds other bytes than letters",   \
    in_text)                                                                                                           \
  X(standard_name_too_long, "standard-name-too-long", "letters follow the three-byte standard-time name", in_text)     \
  X(offset_missing, "offset-missing", "no offset after the standard-time name", in_text)                               \
  X(part_without_digits, "part-without-digits", "a sign or colon without digits reads as 0", in_text)                  \
  X(number_too_large, "number-too-large", "a number does not fit in 32 bits", in_text)                                 \
  X(minutes_past_59, "minutes-past-59", "minutes outside 0 to 59", in_text)                                            \
  X(seconds_past_59, "seconds-past-59", "seconds outside 0 to 59", in_text)                                            \
  X(signs_differ, "signs-differ", "the parts of the offset have different signs", in_text)                             \
  X(seconds_rounded, "seconds-rounded", "conversions round the offset to whole minutes", in_text)                      \
  X(offset_beyond_a_day, "offset-beyond-a-day", "an offset beyond a day is used as five hours west", in_text)          \
  X(daylight_name_not_letters, "daylight-name-not-letters", "the daylight-time name holds other bytes than letters",   \
    in_text)                                                                                                           \
  X(rule_field_missing, "rule-field-missing", "the rule is dropped: a number is missing", in_text)                     \
  X(rule_field_out_of_range, "rule-field-out-of-range", "the rule is dropped: a number is out of its range", in_text)  \
  X(text_after_shift, "text-after-shift", "the rule is dropped: text follows the shift", in_text)                      \
  X(day_past_month_end, "day-past-month-end", "a day of the month past the month's end falls in the next", in_text)    \
  X(daylight_name_too_long, "daylight-name-too-long", "letters follow the three-byte daylight-time name", in_text)     \
  X(posix_syntax_in_value, "posix-syntax-in-value", "a POSIX TZ string read by this library's grammar", in_text)       \
  X(sign_likely_east, "sign-likely-east", "an offset whose sign likely means the other side", in_text)                 \
  X(time_too_small, "time-too-small", "a change time or shift too small to be seconds", in_text)                       \
  X(zone_name_as_value, "zone-name-as-value", "a zone name where a TZ value was expected", in_text)                    \
  /* POSIX TZ strings */                                                                                               \
  X(posix_empty, "posix-empty", "an empty POSIX TZ string", in_text)                                                   \
  X(posix_name_missing, "posix-name-missing", "a zone name of three or more letters was expected", in_text)            \
  X(posix_name_unterminated, "posix-name-unterminated", "a quoted name has no closing \">\"", in_text)                 \
  X(posix_name_too_long, "posix-name-too-long", "a zone name is longer than the library keeps", in_text)               \
  X(posix_offset_missing, "posix-offset-missing", "an offset was expected", in_text)                                   \
  X(posix_offset_out_of_range, "posix-offset-out-of-range", "an offset is out of its range", in_text)                  \
  X(posix_date_missing, "posix-date-missing", "a date (Jn, n or Mm.w.d) was expected", in_text)                        \
  X(posix_date_out_of_range, "posix-date-out-of-range", "a part of a date is out of its range", in_text)               \
  X(posix_time_out_of_range, "posix-time-out-of-range", "a change time is out of its range", in_text)                  \
  X(posix_rule_incomplete, "posix-rule-incomplete", "a rule needs a start and an end date", in_text)                   \
  X(posix_text_after_rule, "posix-text-after-rule", "text follows the end of the string", in_text)                     \
  /* zone files (TZif) */                                                                                              \
  X(tzif_not_a_zone_file, "tzif-not-a-zone-file", "the first bytes are not \"TZif\"", in_file)                         \
  X(tzif_truncated, "tzif-truncated", "the file ends inside its data", in_file)                                        \
  X(tzif_counts_inconsistent, "tzif-counts-inconsistent", "the header's counts break the format", in_file)             \
  X(tzif_unknown_version, "tzif-unknown-version", "a version after 4, read as version 4", in_file)                     \
  X(tzif_transition_unusable, "tzif-transition-unusable", "a transition out of order or of no type", in_file)          \
  X(tzif_offset_out_of_range, "tzif-offset-out-of-range", "a type's offset is beyond 25:59:59", in_file)               \
  X(tzif_leap_record_unusable, "tzif-leap-record-unusable", "a leap-second record out of order or out of range",       \
    in_file)                                                                                                           \
  X(tzif_designation_unusable, "tzif-designation-unusable", "a type's name lies outside the names", in_file)           \
  X(tzif_name_too_long, "tzif-name-too-long", "a type's name is longer than the library keeps", in_file)               \
  X(tzif_footer_unreadable, "tzif-footer-unreadable", "the closing TZ string can't be read", in_file)                  \
  /* zone names and files */                                                                                           \
  X(zone_name_empty, "zone-name-empty", "an empty zone name", in_text)                                                 \
  X(zone_name_climbs_out, "zone-name-climbs-out", "a zone name leading out of the zone directory", in_text)            \
  X(zone_not_found, "zone-not-found", "no such zone file", in_text)                                                    \
  X(zone_not_regular_file, "zone-not-regular-file", "not a regular file", in_text)                                     \
  X(zone_file_too_large, "zone-file-too-large", "the file is larger than a zone file can be", in_text)                 \
  X(zone_unreadable, "zone-unreadable", "the file can't be read", in_text)                                             \
  X(zone_link_loops, "zone-link-loops", "symbolic links that loop", in_text)                                           \
  /* this library's TZ grammar, found later */                                                                         \
  X(rule_field_empty, "rule-field-empty", "a comma without a number after it reads as 0", in_text)                     \
  /* zone names and directories, found later */                                                                        \
  X(zone_name_zero_byte, "zone-name-zero-byte", "a zone name or directory holding a zero byte", in_text)               \
  /* times as text */                                                                                                  \
  X(time_digits_expected, "time-digits-expected", "digits were expected", in_text)                                     \
  X(time_field_out_of_range, "time-field-out-of-range", "a date or time field is out of its range", in_text)           \
  X(time_text_mismatch, "time-text-mismatch", "the text differs from what its form expects here", in_text)             \
  X(time_offset_missing, "time-offset-missing", "an offset (Z or +hh:mm) was expected", in_text)                       \
  X(time_text_after_end, "time-text-after-end", "text follows the time", in_text)                                      \
  X(time_name_unknown, "time-name-unknown", "no name of a month or weekday, or AM or PM, here", in_text)               \
  X(time_beyond_range, "time-beyond-range", "the instant lies beyond the 64-bit range", in_text)                       \
  X(time_pattern_unknown, "time-pattern-unknown", "a conversion the pattern language doesn't have", in_text)           \
  /* how a device's C library reads a POSIX TZ string */                                                               \
  X(libc_quoted_name, "libc-quoted-name", "the C library can't read a quoted name", in_text)                           \
  X(libc_name_too_long, "libc-name-too-long", "a name longer than the C library reads", in_text)                       \
  X(libc_negative_time, "libc-negative-time", "the C library moves a negative change time to 1 January", in_text)      \
  X(libc_rule_missing, "libc-rule-missing", "the C library supplies a rule of its own", in_text)                       \
  X(libc_new_year, "libc-new-year", "the C library reads the rule otherwise from the turn of a year", in_text)         \
  X(libc_unreadable, "libc-unreadable", "the C library can't read the value and falls back", in_text)                  \
  X(libc_zone_file, "libc-zone-file", "the C library reads a zone file of that name, if the device has one", in_text)  \
  X(libc_reading_unknown, "libc-reading-unknown", "how the C library reads this is not known", in_text)                \
  X(libc_daylight_same_offset, "libc-daylight-same-offset", "the C library shows no daylight time at the same offset", \
    in_text)                                                                                                           \
  /* what a value is taken for, found later */                                                                         \
  X(value_names_other_zone, "value-names-other-zone", "a value read whole names a zone file of another local time",    \
    in_text)                                                                                                           \
  X(usage_error, "usage-error", "a command line the program can't use", in_text)

#endif
