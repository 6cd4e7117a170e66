// SPDX-License-Identifier: MIT
// The zones the benchmarks run under, each in both TZ grammars, and how each
// side is put into one.
#pragma once

#include <vector>

#include "timelib/zone.h"

namespace date {
class time_zone;
}  // namespace date

namespace cctz {
class time_zone;
}  // namespace cctz

namespace varnel_bench {

// One zone as a TZ environment entry for timelib and as a POSIX TZ value for
// the C library.
struct zone_pair {
  const char* timelib_entry;  // "TZ=..."; null means TZ unset
  const char* posix_value;
};

// timelib's built-in rules, reached with TZ unset.
inline constexpr zone_pair builtin_zone{nullptr, "EST5EDT,M4.1.0/1,M10.5.0/2"};

// The same rules spelled out, for tzset to parse.
inline constexpr zone_pair builtin_spelled_out_zone{"TZ=EST5EDT,4,1,0,3600,10,-1,0,7200,3600",
                                                    "EST5EDT,M4.1.0/1,M10.5.0/2"};

inline constexpr zone_pair german_zone{"TZ=CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600", "CET-1CDT,M3.5.0/2,M10.5.0/3"};

// For gmtime: the C library's universal-time zone file, as it has it with TZ
// unset on a machine whose zone is UTC. Its gmtime_r takes a cheaper path
// under a zone file than under a TZ of rules (29 against 45 ns here), so the
// benchmark fixes the zone rather than inherit whichever the benchmark
// before it set.
inline constexpr zone_pair universal_zone{"TZ=UTC0", "UTC"};

// The German rules once more for the zone value's benchmarks, which compare
// three libraries: as a value of timelib's grammar, as a POSIX TZ value for
// the C library, and as the zone file the date library reads. The file
// agrees with the rules from 1996 on.
inline constexpr const char* german_rules = "CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600";
inline constexpr zone_pair german_value_zone{"TZ=CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600",
                                             "CET-1CEST,M3.5.0/2,M10.5.0/3"};
inline constexpr const char* german_zone_file = "Europe/Berlin";

// The German rules as a POSIX TZ string, the form the C library, BusyBox
// and embedded devices use: for the zone value read from POSIX text, timed
// beside the same rules in this library's grammar (german_rules). The C
// library reads it too.
inline constexpr const char* german_posix_rules = "CET-1CEST,M3.5.0,M10.5.0/3";

// The zone file itself for the C library: TZ=":Europe/Berlin" makes it read
// /usr/share/zoneinfo/Europe/Berlin, as the other three libraries do.
inline constexpr const char* german_zone_file_tz = ":Europe/Berlin";

// parse_zone(german_rules), made once; exits when the value has problems.
const timelib::zone& german_zone_value();

// parse_posix_zone(german_posix_rules), made once; exits on a problem.
const timelib::zone& german_posix_zone_value();

// load_zone(german_zone_file), made once; exits when it has problems.
const timelib::zone& german_file_zone_value();

// The date library's Europe/Berlin, from the system's zone files; loads
// the library's zone list on first use.
const date::time_zone* german_date_zone();

// cctz's Europe/Berlin, from the system's zone files; exits when cctz
// can't load it.
const cctz::time_zone& german_cctz_zone();

// The process environment less any TZ entry, then `tz_entry` unless it is
// null: a null-terminated list as fill_environment_table takes it. The same
// length as the C library's environment once it holds TZ, so both sides scan
// as much to find TZ.
std::vector<const char*> environment_with(const char* tz_entry);

// timelib: the environment table with the zone's entry, then tzset().
void use_timelib_zone(const zone_pair& zone);

// The C library: setenv("TZ", ...), then tzset().
void use_libc_zone(const zone_pair& zone);
void use_libc_zone(const char* tz_value);

}  // namespace varnel_bench
