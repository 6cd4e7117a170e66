// SPDX-License-Identifier: MIT
// Writes the table of answers.h: values of both grammars (valid ones,
// malformed ones, hostile bytes, and random ones from a fixed seed), each
// with what the host build's zone value answers: its problems, its texts,
// its local time at the changes of time, at the ends of the 64-bit range
// and at random instants, the instants of local times around each change,
// and the changes found from a few instants.
//
//   make_answers <answers.c>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "c_literals.h"
#include "make_text_answers.h"
#include "timelib/civil.h"
#include "timelib/zone.h"

namespace {

using std::chrono::local_seconds;
using std::chrono::seconds;
using std::chrono::sys_seconds;
using namespace std::string_view_literals;

// Collects zone values, questions the zone value about each and prints everything as C
// initialisers. main gathers the fixed values and 80 random ones, and answer() parses each and
// chooses the instants, local times and starting points to ask about. write_zone then prints the
// arrays of one zone and write_zone_entry the row that points to them, tied together by the same
// index suffix. A single random generator runs through all of it, so the order of the draws is
// part of the result.
constexpr std::int64_t int64_min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int64_max = std::numeric_limits<std::int64_t>::max();

// This library's grammar: zones of the world, every problem it reports, and
// bytes no value should hold.
const std::string_view tz_values[] = {
    ""sv,
    "CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600"sv,
    "EST5EDT,4,1,0,3600,10,-1,0,7200,3600"sv,
    "EST5EDT"sv,
    "JST-9"sv,
    "UTC0"sv,
    "NZS-12NZD,9,-1,0,7200,4,1,0,10800,3600"sv,
    "IST-5:30"sv,
    "NPT-5:45"sv,
    "ABC-1DEF,3,2,1,7200,11,-2,3,7200,1800"sv,
    "ABC-1DEF,2,0,29,7200,10,0,15,10800,3600"sv,
    "ABC-1DEF,3,-1,0,-90000,10,-1,0,200000,-7200"sv,
    "ABC-1DEF,12,-1,6,2147483647,1,1,0,-2147483648,-2147483648"sv,
    "ABC-1DEF,3,-1,0,7200,3,-1,0,7200,3600"sv,
    "ABC-1DEF,1,0,1,0,12,0,31,86399,60"sv,
    "ABC-1DEF, 3, -1, 0, 7200,\t10, -1, 0, 10800, 3600"sv,
    "GMT+2"sv,
    "UTC-1"sv,
    "CET-1:30CEST"sv,
    "ABC1:99:-5"sv,
    "ABC0:0:30DEF"sv,
    "ABC1500:00DEF"sv,
    "ABC25DEF"sv,
    "CET-1CDT,3,-5,0,7200,10,-1,0,10800,3600"sv,
    "CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600,5"sv,
    "CET-1CDT,3,-1,0,7200,10,-1,0,10800"sv,
    "CET-1CDT,13,-1,0,7200,10,-1,0,10800,3600"sv,
    "CET-1CDT,3,0,0,7200,10,-1,0,10800,3600"sv,
    "ABC-1DEF,2,0,30,7200,4,0,31,7200,3600"sv,
    "ABC-1DEF,3,-1,0,2,10,-1,0,3,1"sv,
    "AB"sv,
    "X"sv,
    "ABC"sv,
    "ABC+DEF"sv,
    "ABC-:30DEF"sv,
    "CETCDT"sv,
    "CET-1CDTX"sv,
    "CET-1CD"sv,
    "C1T-1CDT"sv,
    "CET99999999999CDT"sv,
    "CET4294967296"sv,
    "CET-2147483648"sv,
    "CET-1CDT,3,-1,0,99999999999,10,-1,0,10800,3600"sv,
    "CET-1CEST,M3.5.0,M10.5.0/3"sv,
    "EST5EDT,M3.2.0,M11.1.0"sv,
    "<+0330>-3:30"sv,
    "Europe/Berlin"sv,
    "CET-1CDT\0junk"sv,
    "\0CET-1"sv,
    "\xff\xfe\x80-1\xc3\xa9T,3,-1,0,7200,10,-1,0,10800,3600"sv,
    "%s%n%x-1%%%"sv,
    ",,,,,,,,,,,,,"sv,
    "CET-1CDT,,,,,,,,,"sv,
};

// POSIX TZ strings: the forms zone files end with, every problem, and bytes
// no string should hold.
const std::string_view posix_values[] = {
    "CET-1CEST,M3.5.0,M10.5.0/3"sv,
    "EST5EDT,M3.2.0,M11.1.0"sv,
    "EST5EDT"sv,
    "UTC0"sv,
    "<+0330>-3:30"sv,
    "<-03>3"sv,
    "NZST-12NZDT,M9.5.0,M4.1.0/3"sv,
    "IST-2IDT,M3.4.4/26,M10.5.0"sv,
    "<-02>2<-01>,M3.5.0/-1,M10.5.0/0"sv,
    "<+00>0<+01>-1,M3.5.0/1,M10.5.0/3"sv,
    "IST-1GMT0,M10.5.0,M3.5.0/1"sv,
    "GMT0BST,M3.5.0/1,M10.5.0"sv,
    "AAA-1BBB-3,M3.5.0,M10.5.0"sv,
    "EST5EDT,0/0,J365/25"sv,
    "AAA3BBB,J60/-1,J365/25"sv,
    "AAA3BBB,59/2,300/3"sv,
    "AAA-10BBB,M10.1.0,M4.1.0/3"sv,
    "AAA-1BBB,M2.5.6/167,M12.1.1/-167"sv,
    "XXX-24:59:59"sv,
    "XXX24:59:59YYY-24:59:59,J1/0,J365/0"sv,
    "XXX3EDT4,J1/-167:59:59,J365/167:59:59"sv,
    "EST5EDT,J1/-1,J365/167:00:00"sv,
    "XXX3EDT4,0/0,365"sv,
    "AAA3BBB,J60/0,60/0"sv,
    "<A1234567890123456789>1"sv,
    "ABCDEFGHIJKLMNOPQRSTU-1"sv,
    ""sv,
    "CET"sv,
    "CE1"sv,
    "<AB>1"sv,
    "<ABC"sv,
    "<AB?C>1"sv,
    "CET+"sv,
    "CET25"sv,
    "CET1:60"sv,
    "CET1:30:60"sv,
    "CET-1CEST,M3.5.0"sv,
    "CET-1CEST,M3.5.0,"sv,
    "CET-1CEST,M13.5.0,M10.5.0"sv,
    "CET-1CEST,M3.6.0,M10.5.0"sv,
    "CET-1CEST,M3.5.7,M10.5.0"sv,
    "CET-1CEST,M3.5,M10.5.0"sv,
    "CET-1CEST,J0,J365"sv,
    "CET-1CEST,366,0"sv,
    "CET-1CEST,M3.5.0/168,M10.5.0"sv,
    "CET-1CEST,M3.5.0/1:,M10.5.0"sv,
    "CET-1CEST,M3.5.0,M10.5.0/3x"sv,
    "CET-1CEST,M3.5.0;M10.5.0/3"sv,
    "CET-1CEST,X3.5.0,M10.5.0/3"sv,
    "CET-1CEST,M3.5.0,M10.5.0/3\0x"sv,
    "\x80\x81\x82"sv,
    "CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600"sv,
    "Europe/Berlin"sv,
    ":Europe/Berlin"sv,
    "CET-99999999999"sv,
    "CET-1CEST,M99999999999.5.0,M10.5.0"sv,
};

// Pieces random values are made of: each grammar's own, and stray bytes.
const std::string_view tz_pieces[] = {
    "CET"sv,   "EST"sv,    "UTC"sv,    "AB"sv, "-1"sv,  "5"sv,    "+3"sv,    ":30"sv,        ":-15"sv,
    "CDT"sv,   "D"sv,      ","sv,      ",3"sv, ",-1"sv, ",0"sv,   ",7200"sv, ",10"sv,        ",31"sv,
    ",3600"sv, ",-3600"sv, ",99999"sv, " "sv,  "\0"sv,  "\xff"sv, "x"sv,     "4294967296"sv,
};
// Pieces are picked by remainder of the array's size, so adding or removing one changes the random
// values and, through the shared generator, the random instants as well.
const std::string_view posix_pieces[] = {
    "CET"sv, "<+0330>"sv, "<-03>"sv,      "EST"sv,  "-1"sv,   "5"sv,        "+3:30"sv,       "24"sv,  "CEST"sv,
    "EDT"sv, ",M3.5.0"sv, ",M10.5.0/3"sv, ",J60"sv, ",0/0"sv, ",J365/25"sv, ",M2.5.6/167"sv, "/-1"sv, ","sv,
    "M"sv,   "."sv,       "<"sv,          ">"sv,    "\0"sv,   "\xff"sv,     "99999999999"sv,
};

// The text is owned, because random values are built on the fly, and is a std::string so that zero
// bytes inside it survive.
struct zone_entry {
  bool posix;
  std::string text;
};

// ---- what the zone value answers ------------------------------------------------

std::int64_t count(sys_seconds t) {
  return t.time_since_epoch().count();
}
std::int64_t count(local_seconds t) {
  return t.time_since_epoch().count();
}

// The answer is already in here, unlike those for instants and local times. An empty `found` means
// no change on that side.
struct transition_answer {
  std::int64_t from;
  bool next;
  std::optional<timelib::transition> found;
};

// `instants` and `locals` hold questions only; write_zone asks the parsed zone for their answers
// while printing, so `parsed` must stay alongside them.
struct zone_answers {
  zone_entry entry;
  timelib::parsed_zone parsed;
  std::vector<std::int64_t> instants;
  std::vector<std::int64_t> locals;
  std::vector<transition_answer> transitions;
};

// Makes a fixed 32 draws whatever the zone is: 16 for instants, 12 for local times and 4 for
// starting points. So the instants drawn for one entry don't depend on how earlier zones behaved.
zone_answers answer(const zone_entry& entry, std::mt19937_64& random) {
  zone_answers answers{
      entry, entry.posix ? timelib::parse_posix_zone(entry.text) : timelib::parse_zone(entry.text), {}, {}, {}};
  const timelib::zone& zone = answers.parsed.value;
  std::vector<std::int64_t>& instants = answers.instants;
  std::vector<std::int64_t>& locals = answers.locals;

  const std::int64_t far = std::int64_t{1} << 61;
  const std::int64_t year_1 = timelib::civil::seconds_from_civil(1, 1, 1, 0);
  const std::int64_t year_10000 = timelib::civil::seconds_from_civil(10000, 1, 1, 0);
  // Limits with their neighbours, used as instants, as local times and as starting points.
  // 951782400 is 11016 whole days after 1970, the start of 29 February 2000, and 2147483647 and
  // 2147483648 lie on either side of the signed 32-bit limit.
  const std::int64_t edges[] = {
      int64_min, int64_min + 1, -far - 1,   -far,       -far + 1,   year_1,         -1,      0,
      1,         951782400,     1000000000, 2147483647, 2147483648, year_10000 - 1, far - 1, far,
      far + 1,   int64_max - 1, int64_max};
  instants.insert(instants.end(), std::begin(edges), std::end(edges));
  locals.insert(locals.end(), std::begin(edges), std::end(edges));

  // The changes of a few years, each with the second before and at it, and
  // the local times on either side of it.
  for (const std::int64_t year : {std::int64_t{1969}, std::int64_t{2024}, std::int64_t{2037}, std::int64_t{-4000}}) {
    std::int64_t from = timelib::civil::seconds_from_civil(year, 1, 1, 0);
    // Three steps from 1 January: with two changes a year the third already falls in the following
    // year.
    for (int i = 0; i < 3; ++i) {
      const std::optional<timelib::transition> change = zone.next_transition(sys_seconds{seconds{from}});
      // A zone without daylight time has no change to find, so it gets no instants from this loop.
      if (!change) break;
      const std::int64_t at = count(change->at);
      instants.push_back(at - 1);
      instants.push_back(at);
      const std::int64_t before = count(change->before.time);
      const std::int64_t after = count(change->after.time);
      // Neighbouring seconds around both readings, close to where a skipped or repeated stretch of
      // local time begins or ends.
      for (const std::int64_t local : {before, before + 1, after - 1, after}) locals.push_back(local);
      // The search looks for a change after `from`, so starting at the change just found moves on
      // to the next one.
      from = at;
    }
  }

  // Random instants over the whole range and over the years people live in.
  for (int i = 0; i < 8; ++i) instants.push_back(static_cast<std::int64_t>(random()));
  for (int i = 0; i < 8; ++i) {
    // The remainder is made signed before the subtraction, which gives -2^32 to 2^32 - 1 seconds:
    // about 136 years either way from 1970, roughly 1833 to 2106.
    instants.push_back(static_cast<std::int64_t>(random() % (std::uint64_t{1} << 33)) - (std::int64_t{1} << 32));
  }
  for (int i = 0; i < 6; ++i) locals.push_back(static_cast<std::int64_t>(random()));
  for (int i = 0; i < 6; ++i) {
    locals.push_back(static_cast<std::int64_t>(random() % (std::uint64_t{1} << 33)) - (std::int64_t{1} << 32));
  }

  // Changes either way from the edges and from a few random instants.
  std::vector<std::int64_t> froms(std::begin(edges), std::end(edges));
  for (int i = 0; i < 4; ++i) {
    // Twice as wide as above: 2^33 seconds, about 272 years, either way from 1970.
    froms.push_back(static_cast<std::int64_t>(random() % (std::uint64_t{1} << 34)) - (std::int64_t{1} << 33));
  }
  for (const std::int64_t from : froms) {
    // Both directions from each start: 19 edges and 4 random instants make 46 rows per zone.
    for (const bool next : {true, false}) {
      const sys_seconds t{seconds{from}};
      answers.transitions.push_back({from, next, next ? zone.next_transition(t) : zone.previous_transition(t)});
    }
  }
  return answers;
}

// ---- writing C ------------------------------------------------------------------

std::string c_optional_string(const std::optional<std::string>& text) {
  // NULL goes out without quotes and becomes a null pointer, which the checker tells apart from an
  // empty text, written as "".
  return text ? c_string(*text) : "NULL";
}

// The fields follow struct answer_reading by position. Its name[16] has room for a closing zero
// only up to 15 characters, and the checker compares names with strcmp.
std::string c_reading(const timelib::local_time_info& info) {
  return "{" + c_int64(count(info.time)) + ", " + c_int64(info.offset.count()) + ", " +
         std::to_string(static_cast<int>(info.state)) + ", " + c_string(info.name.view()) + "}";
}

// The fields follow struct answer_civil by position, so a change of order there has to be made
// here as well.
std::string c_civil(std::int64_t local) {
  namespace civil = timelib::civil;
  const civil::civil_second split = civil::split_seconds(local);
  const civil::civil_day& date = split.date;
  // Wide enough: at most 35 characters for the year and seven ints of up to 11 characters, with
  // separators and braces, come to 128.
  char text[160];
  std::snprintf(text, sizeof text, "{%s, %d, %d, %d, %d, %d, %d, %d}", c_int64(date.year).c_str(), date.month, date.day,
                split.hour, split.minute, split.second, date.weekday, date.day_of_year);
  return text;
}

void write_zone(std::FILE* out, std::size_t index, const zone_answers& answers) {
  const timelib::zone& zone = answers.parsed.value;
  const std::string suffix = "_" + std::to_string(index);
  const auto& problems = answers.parsed.problems;
  // Standard C has no empty initialiser list for an array of unknown size, so a zone without
  // problems gets no array. write_zone_entry tests the same condition and writes NULL.
  if (!problems.empty()) {
    std::fprintf(out, "static const struct answer_problem problems%s[] = {\n", suffix.c_str());
    for (const timelib::problem& p : problems) {
      std::fprintf(out, "    {%zu, %zu, %d},\n", p.offset, p.length, static_cast<int>(p.code));
    }
    std::fprintf(out, "};\n");
  }
  std::fprintf(out, "static const struct answer_local locals%s[] = {\n", suffix.c_str());
  for (const std::int64_t instant : answers.instants) {
    // The host's answer is worked out here, at the moment of printing. The array is never empty,
    // since answer() puts the edges into every list.
    const timelib::local_time_info info = zone.to_local(sys_seconds{seconds{instant}});
    std::fprintf(out, "    {%s, %s, %s},\n", c_int64(instant).c_str(), c_reading(info).c_str(),
                 c_civil(count(info.time)).c_str());
  }
  std::fprintf(out, "};\nstatic const struct answer_sys sys%s[] = {\n", suffix.c_str());
  for (const std::int64_t local : answers.locals) {
    const timelib::local_lookup found = zone.lookup(local_seconds{seconds{local}});
    // `earlier` and `later` land in the `earliest` and `latest` fields, which the checker holds
    // against its two to_sys calls.
    std::fprintf(out, "    {%s, %d, %s, %s},\n", c_int64(local).c_str(), static_cast<int>(found.kind),
                 c_int64(count(found.earlier)).c_str(), c_int64(count(found.later)).c_str());
  }
  std::fprintf(out, "};\nstatic const struct answer_transition transitions%s[] = {\n", suffix.c_str());
  for (const transition_answer& t : answers.transitions) {
    if (t.found) {
      std::fprintf(out, "    {%s, %d, 1, %s, %s, %s},\n", c_int64(t.from).c_str(), t.next ? 1 : 0,
                   c_int64(count(t.found->at)).c_str(), c_reading(t.found->before).c_str(),
                   c_reading(t.found->after).c_str());
    } else {
      // The zeros fill `at` and both readings; with `found` 0 the checker compares the status and
      // skips them.
      std::fprintf(out, "    {%s, %d, 0, 0, {0, 0, 0, \"\"}, {0, 0, 0, \"\"}},\n", c_int64(t.from).c_str(),
                   t.next ? 1 : 0);
    }
  }
  std::fprintf(out, "};\n\n");
}

void write_zone_entry(std::FILE* out, std::size_t index, const zone_answers& answers) {
  const timelib::zone& zone = answers.parsed.value;
  const std::string suffix = "_" + std::to_string(index);
  const std::string problems = answers.parsed.problems.empty() ? "NULL" : "problems" + suffix;
  // Follows struct answer_zone by position; the leading 0 or 1 matches answer_tz_grammar and
  // answer_posix_grammar. The length is the string's own size, so zero bytes inside the text are
  // counted.
  std::fprintf(out, "    {%d, %s, %zu, %zu, %s,\n     %s,\n     %s,\n     %s,\n", answers.entry.posix ? 1 : 0,
               c_string(answers.entry.text).c_str(), answers.entry.text.size(), answers.parsed.problems.size(),
               problems.c_str(), c_optional_string(zone.tz_text()).c_str(),
               c_optional_string(zone.tz_text(timelib::name_fit::cut)).c_str(),
               c_optional_string(zone.posix_text()).c_str());
  // The counts come from the same vectors write_zone looped over, so they match the lengths of the
  // arrays.
  std::fprintf(out, "     %zu, locals%s, %zu, sys%s, %zu, transitions%s},\n", answers.instants.size(), suffix.c_str(),
               answers.locals.size(), suffix.c_str(), answers.transitions.size(), suffix.c_str());
}

// Joins one to eight pieces without regard to the grammar: "CET", "-1" and "CDT" give a sound
// value, "CDT", "," and ":30" a broken one.
std::string random_value(std::mt19937_64& random, bool posix) {
  std::string text;
  // mt19937_64 yields the same sequence everywhere, and a plain remainder keeps it so, whereas the
  // standard distributions may differ from one library to another.
  const std::size_t pieces = 1 + random() % 8;
  for (std::size_t i = 0; i < pieces; ++i) {
    if (posix) {
      text += posix_pieces[random() % std::size(posix_pieces)];
    } else {
      text += tz_pieces[random() % std::size(tz_pieces)];
    }
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_answers <answers.c>\n");
    return 2;
  }
  std::vector<zone_entry> entries;
  for (const std::string_view value : tz_values) entries.push_back({false, std::string(value)});
  for (const std::string_view value : posix_values) entries.push_back({true, std::string(value)});
  // A fixed seed: the same table on every build.
  std::mt19937_64 random(20240611);
  // All random texts are drawn before answer() makes its first draw. A new fixed value therefore
  // leaves these texts alone but shifts the random instants of the entries after it.
  for (int i = 0; i < 40; ++i) entries.push_back({false, random_value(random, false)});
  for (int i = 0; i < 40; ++i) entries.push_back({true, random_value(random, true)});

  std::vector<zone_answers> all;
  for (const zone_entry& entry : entries) all.push_back(answer(entry, random));

  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out,
               "// SPDX-License-Identifier: MIT\n"
               "// Written by make_answers from the host build's zone value; not to be edited.\n"
               "#include \"answers.h\"\n\n");
  // The arrays of all zones go out first, since C needs them declared before the rows of
  // answer_zones can point to them.
  for (std::size_t i = 0; i < all.size(); ++i) write_zone(out, i, all[i]);
  std::fprintf(out, "const struct answer_zone answer_zones[] = {\n");
  for (std::size_t i = 0; i < all.size(); ++i) write_zone_entry(out, i, all[i]);
  std::fprintf(out, "};\nconst size_t answer_zone_count = %zu;\n", all.size());
  // The tables for times as text go into the same file, after the zone table.
  write_text_answers(out);
  // Buffered output may fail only when it is flushed on closing, so this result decides whether
  // the program reports success.
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
