// SPDX-License-Identifier: MIT
// The rows of text_answers.h, from the host build's C++ interface: instants
// of a few zones (every year 1 to 9999 at random, and the ends of the
// range) in patterns of every conversion; their RFC 3339 texts, local times
// either way, patterns and refused texts read back; and dates joined to
// seconds, in range and carried.

#include "make_text_answers.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "c_literals.h"
#include "timelib/format.h"
#include "timelib/parse.h"
#include "timelib/timelib_c.h"
#include "timelib/zone.h"

namespace {

// Signs are POSIX's, so CET-1 is one hour east of UTC. The list mixes rules with and without
// daylight time, an offset with odd seconds and one of a whole day. The first entry is also the
// zone of the fixed texts further down, so moving it changes their rows.
constexpr const char* zones[] = {"CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0", "<+0545>-5:45", "LMT-0:53:28",
                                 "<-24>24"};
// The first pattern must stay first: its output carries date, time and offset, and is the one read
// back below.
constexpr const char* patterns[] = {
    TIMELIB_RFC3339_FORMAT,
    "%a %A %b %h %B %e %I %p %u %w %U %W %V %G %g %C %y %j",
    "%D %F %T %R %s %n%t%% %z %Z",
};

struct parse_row {
  const char* zone;
  const char* pattern;  // null: RFC 3339 or a local time
  // Counts only when the pattern is null.
  bool local;
  timelib::choose which;
  // Owned, unlike the pointers above, since most rows hold text formatted on the spot.
  std::string text;
};

void write_parse(std::FILE* out, const parse_row& row) {
  const timelib::zone zone = timelib::parse_posix_zone(row.zone).value;
  const timelib::parsed_time parsed = row.pattern != nullptr
                                          ? timelib::parse_time(row.pattern, row.text, zone, row.which)
                                      : row.local ? timelib::parse_local_time(row.text, zone, row.which)
                                                  : timelib::parse_rfc3339(row.text);
  // A refused text gets 0 here, which is also a valid instant; the separate 0/1 column tells them
  // apart.
  const std::int64_t instant = parsed.instant ? parsed.instant->time_since_epoch().count() : 0;
  // The offset the text was read with: its own, none for an instant given
  // by %s, or else the zone's, local minus instant.
  const bool gives_instant =
      row.pattern != nullptr && std::string_view(row.pattern).find("%s") != std::string_view::npos;
  std::int64_t offset = 0;
  if (parsed.offset) {
    offset = parsed.offset->count();
  } else if (parsed.instant && !gives_instant) {
    // For example, 2001-09-09 03:46:40 in the first zone is instant 1000000000, its local count is
    // 1000007200, and the offset is 7200.
    offset = parsed.local.time_since_epoch().count() - instant;
  }
  // An all-zero problem fills the last three columns when the text was read; otherwise only the
  // first problem is written.
  const timelib::problem none{0, 0, timelib::problem_code{}, ""};
  const timelib::problem& problem = parsed.problems.empty() ? none : parsed.problems[0];
  // The values initialise struct answer_parse by position, so their order must follow its members.
  std::fprintf(out, "    {%s, %s, %d, %d, %s, %d, %s, %u, %s, %d, %zu, %zu, %d},\n", c_string(row.zone).c_str(),
               row.pattern != nullptr ? c_string(row.pattern).c_str() : "NULL", row.local ? 1 : 0,
               row.which == timelib::choose::latest ? 1 : 0, c_string(row.text).c_str(), parsed.instant ? 1 : 0,
               c_int64(instant).c_str(), static_cast<unsigned>(parsed.subsecond.count()), c_int64(offset).c_str(),
               static_cast<int>(parsed.kind), problem.offset, problem.length, static_cast<int>(problem.code));
}

}  // namespace

// One generator feeds the format and join tables in turn, so an added zone, instant or draw shifts
// the random values of the rows after it.
void write_text_answers(std::FILE* out) {
  // The fixed seed makes a rebuild with the same standard library give the same table.
  std::mt19937_64 random(20251218);
  std::uniform_int_distribution<std::int64_t> years(-62135596800, 253402300799);  // 0001-01-01 to 9999-12-31
  // In the first zone 985483800 is 03:30 on 2001-03-25, half an hour after the clocks went
  // forward, and 1004229000 is the first 02:30 of 2001-10-28, an hour that occurs twice.
  std::vector<std::int64_t> instants = {0, 1000000000, 985483800, 1004229000, INT64_MIN, INT64_MAX, -1};
  for (int i = 0; i < 24; ++i) instants.push_back(years(random));

  // Gathered while the format rows are being printed and written later, as both tables go to one
  // stream and can't interleave.
  std::vector<parse_row> parses;
  std::fprintf(out, "\n#include \"text_answers.h\"\n\nconst struct answer_format answer_formats[] = {\n");
  std::size_t format_count = 0;
  for (const char* zone_text : zones) {
    const timelib::zone zone = timelib::parse_posix_zone(zone_text).value;
    for (const std::int64_t instant : instants) {
      // Drawn once for each zone and instant, so the patterns share them; digits runs from 0 to 9.
      const auto nanoseconds = static_cast<std::uint32_t>(random() % 1000000000);
      const auto digits = static_cast<std::uint32_t>(random() % 10);
      const timelib::local_time_info local = zone.to_local(std::chrono::sys_seconds{std::chrono::seconds{instant}});
      for (const char* pattern : patterns) {
        const std::string text = timelib::format(pattern, local, {nanoseconds, digits});
        std::fprintf(out, "    {%s, %s, %u, %u, %s, %s},\n", c_string(zone_text).c_str(), c_int64(instant).c_str(),
                     nanoseconds, digits, c_string(pattern).c_str(), c_string(text).c_str());
        ++format_count;
        // Compares pointers, not text, which works because the loop copies them from this same
        // array.
        if (pattern == patterns[0]) {
          // The same text goes through both the RFC 3339 reader and the pattern reader.
          parses.push_back({zone_text, nullptr, false, timelib::choose::earliest, text});
          parses.push_back({zone_text, pattern, false, timelib::choose::earliest, text});
          // The same date and time without the offset, either way.
          const std::string local_text = timelib::format("%F %T", local);
          // The choice matters in a repeated hour: 02:30 on 2001-10-28 in the first zone is
          // 1004229000 at the earliest and 1004232600 at the latest.
          parses.push_back({zone_text, nullptr, true, timelib::choose::earliest, local_text});
          parses.push_back({zone_text, nullptr, true, timelib::choose::latest, local_text});
        }
      }
    }
  }
  std::fprintf(out, "};\nconst size_t answer_format_count = %zu;\n\n", format_count);

  // Nothing here insists on refusal; write_parse records whatever the reader answered.
  const char* refused[] = {"",
                           "2001-13-09T00:00:00Z",
                           "2001-02-29T00:00:00Z",
                           "2001-09-09T23:59:60Z",
                           "2001-09-09_00:00:00Z",
                           "2001-09-09T00:00:00",
                           "2001-09-09T00:00:00+26:00",
                           "2001-09-09T00:00:00Zx",
                           "2001-09-09T00:00:00.Z",
                           "\xff\xfe",
                           "2021-09-29T16:04:33.9999999999999999Z",
                           "2001-09-09t03:46:40,5+02"};
  for (const char* text : refused) parses.push_back({zones[0], nullptr, false, timelib::choose::earliest, text});
  // The two %s texts are the smallest int64 and one more than the largest. Midnight of the last
  // date lies before the earliest second an int64 can count.
  const char* pattern_texts[][2] = {
      {"%d %b %Y %H:%M %z", "9 Sep 2001 03:46 +0200"},
      {"%A, %d %B %Y %T %Z %:z", "sunday, 09 SEPTEMBER 2001 03:46:40 CEST +02:00"},
      {"%D %I:%M:%S %p", "09/09/01 12:00:00 PM"},
      {"%Y %j %R", "2001 252 03:46"},
      {"%s", "-9223372036854775808"},
      {"%s", "9223372036854775808"},
      {"%d %Q", "09 x"},
      {"%Y-%m-%d %z", "-292277022657-01-27 +01:00"},
  };
  for (const auto& [pattern, text] : pattern_texts) {
    parses.push_back({zones[0], pattern, false, timelib::choose::latest, text});
  }
  std::fprintf(out, "const struct answer_parse answer_parses[] = {\n");
  for (const parse_row& row : parses) write_parse(out, row);
  std::fprintf(out, "};\nconst size_t answer_parse_count = %zu;\n\n", parses.size());

  std::fprintf(out, "const struct answer_join answer_joins[] = {\n");
  std::size_t join_count = 0;
  std::uniform_int_distribution<std::int32_t> any_field(-100000, 100000);
  for (const std::int64_t instant : instants) {
    timelib_civil_time civil;
    timelib_split_time(instant, &civil);
    for (int carried = 0; carried < 2; ++carried) {
      // The first pass joins the fields as split; the second replaces month, day and second with
      // values far outside their usual ranges, keeping year, hour and minute.
      if (carried == 1) {
        civil.month = any_field(random);
        civil.day = any_field(random);
        civil.second = any_field(random);
      }
      // Reset for each row, so no earlier result can carry over into a failed join's row.
      std::int64_t seconds = 0;
      const timelib_status status = timelib_join_time(&civil, &seconds);
      std::fprintf(out, "    {%s, %d, %d, %d, %d, %d, %d, %s},\n", c_int64(civil.year).c_str(), civil.month, civil.day,
                   civil.hour, civil.minute, civil.second, static_cast<int>(status), c_int64(seconds).c_str());
      ++join_count;
    }
  }
  std::fprintf(out, "};\nconst size_t answer_join_count = %zu;\n", join_count);
}
