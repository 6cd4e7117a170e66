// The two stages of the report, run one after the other by the entry.
#pragma once

namespace varnel {

// Lines 1 to 13: the banner, the TZ value as the environment holds it, the
// example of a well-formed TZ, and the call of tzset().
void run_banner_stage();

}  // namespace varnel
