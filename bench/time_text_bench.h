// SPDX-License-Identifier: MIT
// Times as text against the C library and the date library: the pairs
// format, format_string and parse_rfc3339 (time_text_bench.cpp).
#pragma once

namespace varnel_bench {

void register_time_text_pairs();
// Whether a pair's sides wrote or read differently on the inputs.
bool time_text_sides_disagreed();

}  // namespace varnel_bench
