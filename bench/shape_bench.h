// SPDX-License-Identifier: MIT
// Benchmarks that no cache flatters: the conversions over 2^20 random
// inputs, far more than the caches hold, and a row per shape of zone, each
// beside the floor measured in the same run.
#pragma once

namespace varnel_bench {

// Registers the random rows (<operation>_random/<side>) and the shape rows
// (shape_<shape>/<side>, the sides timelib, floor, cctz and date).
void register_shapes();

// True when a row's sides disagreed: then it was marked failed.
bool shapes_disagreed();

}  // namespace varnel_bench
