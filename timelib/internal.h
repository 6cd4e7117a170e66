// Internal operations of timelib and the seams over the platform.
//
// Not part of the installed interface: the library's own sources, its tests,
// fuzzers and benchmarks use these to reach single steps of a conversion and
// to replace a platform call with a scripted one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "timelib/timelib.h"

namespace timelib {

// ---- time-zone settings -------------------------------------------------

// The writable name buffers of working_tz_rules: three characters and a zero
// byte each. Only tzset() writes them.
extern char working_std_name[4];
extern char working_dst_name[4];
extern char working_utc_name[4];

// Rebuilds environment_table from a null-terminated array of NAME=value
// strings, which must outlive the table; nothing is copied. Start-up calls it
// once with the process environment; tests call it with a fixture. If the
// list of pointers can't be allocated the table is left empty, so every
// lookup finds nothing.
void fill_environment_table(const char* const* strings);

// Reads one number of a TZ value at `text`.
//
// Offset mode (field_mode false): [+|-]digits. Field mode: a comma, any white
// space, then [+|-]digits; without the comma it returns 0 and leaves *end
// alone, which is how a missing rule number shows. Otherwise *end is set past
// what was consumed. Digits accumulate modulo 2^32 and the result is that
// value read as two's complement, so "4294967297" gives 1.
std::int32_t parse_tz_number(const char* text, const char** end, bool field_mode);

}  // namespace timelib
