// SPDX-License-Identifier: MIT
// The two stages of the report, run one after the other by the entry.
#pragma once

namespace varnel {

// Lines 1 to 13: the banner, the TZ value as the environment holds it, the
// example of a well-formed TZ, and the call of tzset().
void run_banner_stage();

// Lines 14 to 23: the clock reading in seconds, as local time tagged "DST" or
// "STD", the legend of the two tags, and as universal time.
void run_clock_stage();

}  // namespace varnel
