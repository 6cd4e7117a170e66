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

}  // namespace varnel_bench
