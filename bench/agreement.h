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

}  // namespace varnel_bench
