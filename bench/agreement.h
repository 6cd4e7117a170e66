// SPDX-License-Identifier: MIT
// Checks, made before any timing, that both sides of a pair give the same
// answers on the shared inputs: a pair that disagrees times different work.
//
// Each returns an empty string when the two agree on every input, else a
// line naming the first input where they differ.
#pragma once

#include <string>

namespace varnel_bench {

// gmtime() against gmtime_r: every field.
std::string gmtime_disagreement();

// localtime() against localtime_r under the zones both sides are in now:
// every field but tm_isdst, and for that whether daylight time is in force.
std::string localtime_disagreement();

// local_tm_to_time() against mktime under the zones both sides are in now:
// the calendar time, except for readings the clock skips or shows twice,
// where the two libraries may rightly choose differently.
std::string local_tm_to_time_disagreement();

// asctime() against asctime_r: the whole text.
std::string asctime_disagreement();

// The zone value's to_local() against localtime_r and the date library's
// to_local(), all three under the German rules (zones.h) on the inputs of
// zone_inputs.h: the local time, and against the C library also the offset
// and whether daylight time is in force. Needs the C library in the German
// zone.
std::string to_local_disagreement();

// The zone value's to_sys() against mktime and the date library's to_sys(),
// on local readings that only one instant shows: the instant. Needs the C
// library in the German zone.
std::string to_sys_disagreement();

// The zone value read from the POSIX string german_posix_rules, against
// localtime_r under the same string, on the inputs of zone_inputs.h: the
// local time, the offset, whether daylight time is in force and the name;
// and against the zone value of this library's grammar (german_rules) the
// local time, the offset and the daylight state. Needs the C library in the
// POSIX zone.
std::string to_local_posix_disagreement();

// Europe/Berlin's zone file, on the inputs of zone_file_inputs.h, read by
// load_zone(), localtime_r (TZ=":Europe/Berlin"), cctz and the date library:
// the local time, the offset, whether daylight time is in force and the
// name. The date library, as Debian builds it, reads a zone file without the
// rule at its end: from its last transition (2037-10-25) on it keeps the
// type that transition began. It is held to that: to timelib's answer
// before, and to timelib's answer at that transition after. Needs the C
// library in the zone file.
std::string to_local_zone_file_disagreement();

// The same zone file, on the readings of zone_file_inputs.h. Agreement is
// about the instants that show a reading:
// - every reading: timelib's lookup() and cctz's lookup() find it shown by
//   one instant, by two (the clock went back) or by none (skipped), and so
//   does the date library's get_info() up to its last transition;
// - shown by one instant: that instant, from all four;
// - shown by two: cctz's instants with the offsets before and after the
//   change are timelib's earlier and later, and the earliest that the date
//   library and timelib's to_sys() choose is the earlier;
// - skipped: cctz's instants with the offsets after and before the change
//   are timelib's earlier and later (the reading taken with either offset),
//   and the date library gives the instant of the change between them, as
//   it documents for a reading that no instant shows;
// - mktime with tm_isdst -1 gives one of timelib's two instants where there
//   are two: which one the C library may choose as it likes;
// - past its last transition the date library reads every reading with the
//   offset that transition began, and is held to that.
// Needs the C library in the zone file.
std::string to_sys_zone_file_disagreement();

// A zone loaded afresh by either library gives the same answers as the one
// the other benchmarks share: load_zone() reads the file whole and without
// problems into a zone equal to it; the date library's zone, made as its
// database makes each of its zones and converting for the first time, gives
// the same offsets, names and spans as its locate_zone() result on the
// instants of zone_file_inputs.h.
std::string load_zone_disagreement();

}  // namespace varnel_bench
