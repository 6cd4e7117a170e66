// SPDX-License-Identifier: MIT
#include "tests/support/tzif_builder.h"

#include <chrono>

namespace varnel_test {

namespace {

// Writes zone contents out as the bytes of a TZif file, and makes up a zone whose rule differs
// from year to year. All numbers go out high byte first through the two append helpers. Each block
// is a header of counts followed by its records in a fixed order, so the counts must match exactly
// what is appended after them. The yearly zone is only a filled-in tzif_contents, which becomes a
// file when it is passed to tzif_file().
void append_32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift & 0xff));
}

void append_64(std::string& out, std::int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);
  append_32(out, static_cast<std::uint32_t>(bits >> 32));
  append_32(out, static_cast<std::uint32_t>(bits));
}

// The header takes 44 bytes: magic, version, 15 reserved bytes and six counts. The order of the
// counts is fixed by the format and differs from the order of the records.
void append_header(std::string& out, char version, std::size_t leaps, std::size_t transitions, std::size_t types,
                   std::size_t names) {
  out += "TZif";
  out.push_back(version);
  out.append(15, '\0');
  append_32(out, 0);  // no UT/local indicators
  append_32(out, 0);  // no standard/wall indicators
  append_32(out, static_cast<std::uint32_t>(leaps));
  append_32(out, static_cast<std::uint32_t>(transitions));
  append_32(out, static_cast<std::uint32_t>(types));
  append_32(out, static_cast<std::uint32_t>(names));
}

}  // namespace

std::string tzif_file(const tzif_contents& contents) {
  std::string out;
  // Version 1: one type, offset 0, named "UTC".
  append_header(out, contents.version, 0, 0, 1, 4);
  append_32(out, 0);
  out.push_back('\0');
  out.push_back('\0');
  // The length 4 takes in the literal's terminating NUL, matching the name count of 4 in the
  // header above.
  out.append("UTC", 4);

  std::string names;
  // Where each type's name starts within `names`. "CET" and "CEST" start at 0 and 4, and with
  // their NULs make 9 bytes. A type record holds this index in one byte, so no name may start
  // beyond 255.
  std::vector<std::size_t> name_at;
  for (const tzif_type_entry& type : contents.types) {
    name_at.push_back(names.size());
    names += type.name;
    names.push_back('\0');
  }
  append_header(out, contents.version, contents.leaps.size(), contents.transitions.size(), contents.types.size(),
                names.size());
  // Instants and their types are two parallel arrays, and the header counts only the instants.
  // Both vectors must therefore have the same length, or every later record is read from the wrong
  // place.
  for (const std::int64_t at : contents.transitions) append_64(out, at);
  for (const std::uint8_t type : contents.transition_types) out.push_back(static_cast<char>(type));
  for (std::size_t i = 0; i < contents.types.size(); ++i) {
    append_32(out, static_cast<std::uint32_t>(contents.types[i].offset));
    out.push_back(contents.types[i].daylight ? '\1' : '\0');
    out.push_back(static_cast<char>(name_at[i]));
  }
  out += names;
  for (const tzif_leap_entry& leap : contents.leaps) {
    append_64(out, leap.at);
    append_32(out, static_cast<std::uint32_t>(leap.correction));
  }
  out += '\n' + contents.footer + '\n';
  return out;
}

namespace {

// Days since 1970-01-01 by std::chrono's calendar, not the library's.
std::int64_t days_since_epoch(std::int64_t year, unsigned month, unsigned day) {
  using namespace std::chrono;
  const year_month_day date{std::chrono::year{static_cast<int>(year)}, std::chrono::month{month},
                            std::chrono::day{day}};
  return sys_days{date}.time_since_epoch().count();
}

}  // namespace

std::int64_t yearly_rule_start(std::int64_t year) {
  const auto day = static_cast<unsigned>(1 + year % 28);  // years are positive here
  // For 1997 the day is 1 + 1997 % 28 = 10 and the extra 1997 seconds are 33:17, so daylight time
  // starts on 10 March at 01:33:17 local time, 00:33:17 UTC.
  const std::int64_t local = days_since_epoch(year, 3, day) * 86400 + 3600 + year;
  return local - 3600;  // standard time is +01
}

tzif_contents yearly_rule_zone(std::int64_t first_year, std::int64_t last_year) {
  tzif_contents contents;
  contents.types = {{3600, false, "CET"}, {7200, true, "CEST"}};
  for (std::int64_t year = first_year; year <= last_year; ++year) {
    contents.transitions.push_back(yearly_rule_start(year));
    contents.transition_types.push_back(1);
    // 03:00 of daylight time at +02 is 01:00 UTC. Coming after the March start, it keeps the
    // transitions in ascending order.
    contents.transitions.push_back(days_since_epoch(year, 10, 25) * 86400 + 3 * 3600 - 7200);
    contents.transition_types.push_back(0);
  }
  contents.footer = "CET-1";
  return contents;
}

}  // namespace varnel_test
