// SPDX-License-Identifier: MIT
// timelib/zone_database.h: the machine's zone database: its zones loaded
// by name, where it is, which zones it holds and which release it is, and
// which of its zones the machine is set to.
//
//   const timelib::zone_listing listing = timelib::list_zones();
//   listing.version;                 // "2025b"
//   listing.entries.front().name;    // "Africa/Abidjan"
//   timelib::name_machine_zone().name;  // "Europe/Berlin"
//
// Names and paths are bytes as the file system has them: a program that
// shows them escapes them first (timelib::shown_bytes).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "timelib/zone.h"

namespace timelib {

// A zone file found by its name, or the reasons there is none.
struct loaded_zone {
  std::optional<zone> value;      // none when there is no such zone or nothing of the file is sound
  std::vector<problem> problems;  // a refusal's offsets are into the name; a file's flaws', into the file
  std::string path;               // the file read, or looked for
};

// An IANA zone name ("Europe/Berlin") under the zone directory, $TZDIR when
// set and not empty, else /usr/share/zoneinfo; or an absolute path. A
// leading ":" is left off, as POSIX allows. Names that lead out of the zone
// directory ("../") are refused, and so are files that are not regular
// (a directory, a FIFO, a device) and files larger than a zone file can be.
// Opened without blocking, so nothing in a file's place can hold it up.
loaded_zone load_zone(std::string_view name);
loaded_zone load_zone(std::string_view name, std::string_view directory);

// The zone the machine is set to (/etc/localtime), read as the clock reads
// it: the same size limit and the same verdict on what is usable. Without a
// value the clock keeps universal time, and the problems say why.
loaded_zone load_machine_zone();

// The largest machine zone file the clock reads; real ones stay below 4 KiB.
inline constexpr std::size_t machine_zone_file_limit = 16 * 1024;
// The largest zone file load_zone() reads. The largest of any release, in
// right/ with the full data, stay under 100 KiB: this leaves ten times that.
// A file of 1 MiB holds at most some 116,000 transitions (9 bytes each),
// whose table takes some 9 MiB loaded (about 8.5 times the file's bytes, and
// a few KiB for the rule after the last transition).
inline constexpr std::size_t zone_file_limit = 1024 * 1024;

// The zone directory load_zone() looks in: $TZDIR when set and not empty,
// else /usr/share/zoneinfo.
std::string zone_directory();

struct zone_entry {
  std::string name;     // "US/Eastern", as load_zone() takes it
  std::string link_to;  // the zone it is another name for ("America/New_York"), as tzdata.zi or a symbolic link
                        // says; empty for a zone of its own or when neither says
  bool operator==(const zone_entry&) const = default;
};

struct zone_listing {
  std::string directory;
  std::string version;              // "2025b"; empty when the directory doesn't say
  std::vector<zone_entry> entries;  // sorted by name
  std::vector<problem> problems;    // why the directory, or an entry that may be a zone, couldn't be read
};

// Every name under the directory that load_zone() reads as a zone: files
// (or links to files) that start as a zone file does, at most four levels
// down, but not the copies under "posix/" and "right/" (the same zones,
// right/ counting leap seconds), nor "localtime" and "posixrules". Each
// folder is walked once, under its own name before any a link gives it. A
// file or folder that can't be read, and a link that loops, are named in
// `problems`; what is plainly no zone (a link to nothing, a FIFO, a file of
// other bytes) is left out without a word. The version, and which names are
// links, come from the directory's tzdata.zi when it has one, else from
// symbolic links to the zone files.
zone_listing list_zones();
zone_listing list_zones(std::string_view directory);

// How the machine's zone got its name.
enum class machine_zone_naming : std::uint8_t {
  mount,    // the file the mount table shows mounted over /etc/localtime (or over the file it links to)
  link,     // the target of the /etc/localtime link, with no mount over either
  bytes,    // the zone in the zone directory whose file has the same bytes
  unnamed,  // none of these
};

struct machine_zone_name {
  std::optional<std::string> name;  // "Europe/Berlin"; none when unnamed
  machine_zone_naming how;
  std::optional<std::string> link_target;  // where /etc/localtime links, as it is; none when it is no link
};

// The name of the zone /etc/localtime holds. A mount over it (as a private
// mount namespace sets a zone) names the mounted file; a link names its
// target only when no mount may cover it. When the mount table can't be
// read and the file may be covered, the name is that of the zone whose
// bytes it has, never the link's; and plainly none when nothing matches.
machine_zone_name name_machine_zone();
// The same with the three places given, for tests: the file, the mount
// table (/proc/self/mountinfo) and the zone directory.
machine_zone_name name_machine_zone(std::string_view localtime, std::string_view mount_table,
                                    std::string_view directory);

}  // namespace timelib
