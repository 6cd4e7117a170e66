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
// X(identifier, "stable-name", "what it means, in a few words")
#ifndef TIMELIB_PROBLEM_CODES_H
#define TIMELIB_PROBLEM_CODES_H

// The caller passes the name of a three-argument macro, which is applied to each row in order.
// Nothing separates the rows, so that macro supplies its own comma or semicolon: one expanding to
// `identifier,` inside an enum without initializers makes text_after_zero_byte 0 and
// value_too_short 1. A row's place is then its number, and a row put in the middle or taken out
// would shift all after it; hence the later groups that return to an earlier subject. Each row but
// the last ends in a backslash, so appending one means adding a backslash to usage_error. Comments
// between rows must be block comments, as a line comment would swallow the rows joined after it.
#define TIMELIB_PROBLEM_CODES(X)                                                                                       \
  /* this library's TZ grammar */                                                                                      \
  X(text_after_zero_byte, "text-after-zero-byte", "a zero byte ends the value")                                        \
  X(value_too_short, "value-too-short", "a value of one or two bytes is ignored")                                      \
  X(standard_name_not_letters, "standard-name-not-letters", "the standard-time name holds other bytes than letters")   \
  X(standard_name_too_long, "standard-name-too-long", "letters follow the three-byte standard-time name")              \
  X(offset_missing, "offset-missing", "no offset after the standard-time name")                                        \
  X(part_without_digits, "part-without-digits", "a sign or colon without digits reads as 0")                           \
  X(number_too_large, "number-too-large", "a number does not fit in 32 bits")                                          \
  X(minutes_past_59, "minutes-past-59", "minutes outside 0 to 59")                                                     \
  X(seconds_past_59, "seconds-past-59", "seconds outside 0 to 59")                                                     \
  X(signs_differ, "signs-differ", "the parts of the offset have different signs")                                      \
  X(seconds_rounded, "seconds-rounded", "conversions round the offset to whole minutes")                               \
  X(offset_beyond_a_day, "offset-beyond-a-day", "an offset beyond a day is used as five hours west")                   \
  X(daylight_name_not_letters, "daylight-name-not-letters", "the daylight-time name holds other bytes than letters")   \
  X(rule_field_missing, "rule-field-missing", "the rule is dropped: a number is missing")                              \
  X(rule_field_out_of_range, "rule-field-out-of-range", "the rule is dropped: a number is out of its range")           \
  X(text_after_shift, "text-after-shift", "the rule is dropped: text follows the shift")                               \
  X(day_past_month_end, "day-past-month-end", "a day of the month past the month's end falls in the next")             \
  X(daylight_name_too_long, "daylight-name-too-long", "letters follow the three-byte daylight-time name")              \
  X(posix_syntax_in_value, "posix-syntax-in-value", "a POSIX TZ string read by this library's grammar")                \
  X(sign_likely_east, "sign-likely-east", "an offset whose sign likely means the other side")                          \
  X(time_too_small, "time-too-small", "a change time or shift too small to be seconds")                                \
  X(zone_name_as_value, "zone-name-as-value", "a zone name where a TZ value was expected")                             \
  /* POSIX TZ strings */                                                                                               \
  X(posix_empty, "posix-empty", "an empty POSIX TZ string")                                                            \
  X(posix_name_missing, "posix-name-missing", "a zone name of three or more letters was expected")                     \
  X(posix_name_unterminated, "posix-name-unterminated", "a quoted name has no closing \">\"")                          \
  X(posix_name_too_long, "posix-name-too-long", "a zone name is longer than the library keeps")                        \
  X(posix_offset_missing, "posix-offset-missing", "an offset was expected")                                            \
  X(posix_offset_out_of_range, "posix-offset-out-of-range", "an offset is out of its range")                           \
  X(posix_date_missing, "posix-date-missing", "a date (Jn, n or Mm.w.d) was expected")                                 \
  X(posix_date_out_of_range, "posix-date-out-of-range", "a part of a date is out of its range")                        \
  X(posix_time_out_of_range, "posix-time-out-of-range", "a change time is out of its range")                           \
  X(posix_rule_incomplete, "posix-rule-incomplete", "a rule needs a start and an end date")                            \
  X(posix_text_after_rule, "posix-text-after-rule", "text follows the end of the string")                              \
  /* zone files (TZif) */                                                                                              \
  X(tzif_not_a_zone_file, "tzif-not-a-zone-file", "the first bytes are not \"TZif\"")                                  \
  X(tzif_truncated, "tzif-truncated", "the file ends inside its data")                                                 \
  X(tzif_counts_inconsistent, "tzif-counts-inconsistent", "the header's counts break the format")                      \
  X(tzif_unknown_version, "tzif-unknown-version", "a version after 4, read as version 4")                              \
  X(tzif_transition_unusable, "tzif-transition-unusable", "a transition out of order or of no type")                   \
  X(tzif_offset_out_of_range, "tzif-offset-out-of-range", "a type's offset is beyond 25:59:59")                        \
  X(tzif_leap_record_unusable, "tzif-leap-record-unusable", "a leap-second record out of order or out of range")       \
  X(tzif_designation_unusable, "tzif-designation-unusable", "a type's name lies outside the names")                    \
  X(tzif_name_too_long, "tzif-name-too-long", "a type's name is longer than the library keeps")                        \
  X(tzif_footer_unreadable, "tzif-footer-unreadable", "the closing TZ string can't be read")                           \
  /* zone names and files */                                                                                           \
  X(zone_name_empty, "zone-name-empty", "an empty zone name")                                                          \
  X(zone_name_climbs_out, "zone-name-climbs-out", "a zone name leading out of the zone directory")                     \
  X(zone_not_found, "zone-not-found", "no such zone file")                                                             \
  X(zone_not_regular_file, "zone-not-regular-file", "not a regular file")                                              \
  X(zone_file_too_large, "zone-file-too-large", "the file is larger than a zone file can be")                          \
  X(zone_unreadable, "zone-unreadable", "the file can't be read")                                                      \
  X(zone_link_loops, "zone-link-loops", "symbolic links that loop")                                                    \
  /* this library's TZ grammar, found later */                                                                         \
  X(rule_field_empty, "rule-field-empty", "a comma without a number after it reads as 0")                              \
  /* zone names and directories, found later */                                                                        \
  X(zone_name_zero_byte, "zone-name-zero-byte", "a zone name or directory holding a zero byte")                        \
  /* times as text */                                                                                                  \
  X(time_digits_expected, "time-digits-expected", "digits were expected")                                              \
  X(time_field_out_of_range, "time-field-out-of-range", "a date or time field is out of its range")                    \
  X(time_text_mismatch, "time-text-mismatch", "the text differs from what its form expects here")                      \
  X(time_offset_missing, "time-offset-missing", "an offset (Z or +hh:mm) was expected")                                \
  X(time_text_after_end, "time-text-after-end", "text follows the time")                                               \
  X(time_name_unknown, "time-name-unknown", "no name of a month or weekday, or AM or PM, here")                        \
  X(time_beyond_range, "time-beyond-range", "the instant lies beyond the 64-bit range")                                \
  X(time_pattern_unknown, "time-pattern-unknown", "a conversion the pattern language doesn't have")                    \
  /* how a device's C library reads a POSIX TZ string */                                                               \
  X(libc_quoted_name, "libc-quoted-name", "the C library can't read a quoted name")                                    \
  X(libc_name_too_long, "libc-name-too-long", "a name longer than the C library reads")                                \
  X(libc_negative_time, "libc-negative-time", "the C library moves a negative change time to 1 January")               \
  X(libc_rule_missing, "libc-rule-missing", "the C library supplies a rule of its own")                                \
  X(libc_new_year, "libc-new-year", "the C library reads the rule otherwise from the turn of a year")                  \
  X(libc_unreadable, "libc-unreadable", "the C library can't read the value and falls back")                           \
  X(libc_zone_file, "libc-zone-file", "the C library reads a zone file of that name, if the device has one")           \
  X(libc_reading_unknown, "libc-reading-unknown", "how the C library reads this is not known")                         \
  X(libc_daylight_same_offset, "libc-daylight-same-offset", "the C library shows no daylight time at the same offset") \
  /* what a value is taken for, found later */                                                                         \
  X(value_names_other_zone, "value-names-other-zone", "a value read whole names a zone file of another local time")    \
  X(usage_error, "usage-error", "a command line the program can't use")

#endif
