// SPDX-License-Identifier: MIT
#include "tools/tzcheck/help.h"

#include "timelib/problem.h"
#include "tools/tzcheck/vocabulary.h"
#include "tools/tzcheck/zone_reading.h"

namespace tzcheck {

namespace {

// Builds the help texts from two sources: tables (subcommands, output words, problem codes), which
// are listed by loops, and prose written out here. topic_help() picks the text for a topic and
// hands subcommand names on to subcommand_help(), which puts a usage line from the table above the
// prose of details(). This rule for reading ZONE is shared by the overview and the subcommand
// helps, so it is worded once. Lines of prose are broken by hand; nothing here wraps text.
constexpr std::string_view zone_rule =
    "ZONE is any zone: a value of this library's TZ grammar, a POSIX TZ string, a zone\n"
    "name (Europe/Berlin, or :Europe/Berlin) or a zone file's path. It is read\n"
    "  1. with --posix, as a POSIX TZ string;\n"
    "  2. as this library's grammar when it reads whole as that;\n"
    "  3. else as a zone name or path when one is found, or when it starts with \":\"\n"
    "     or names something refused (a directory, a file that is no zone file);\n"
    "  4. else as a POSIX TZ string when it reads whole as one;\n"
    "  5. else as a zone name when it holds a \"/\" (and there is no such zone);\n"
    "  6. else as this library's grammar, with its problems.\n"
    "The output says which reading was taken, and what else the text means. Without\n"
    "ZONE, TZ of the environment is read, always as this library's grammar.\n";

// Each case returns its own prose. There is no default label, so a compiler that checks switches
// over enums can warn when a subcommand is added without a case; without one it would get the text
// for `help` at the end.
std::string details(subcommand command) {
  switch (command) {
    case subcommand::check:
      return "Explains the zone, shows the local time now and the changes either side, and\n"
             "holds the zone against the machine: its zone (/etc/localtime, as the library's\n"
             "clock reads it), what the library's time() gives now under the zone, and every\n"
             "stretch of this year and the next where the two local times part. Ends with the\n"
             "value of this grammar that matches the machine.\n";
    case subcommand::explain:
      return "Every part of the zone in words (names, offsets, when daylight time starts and\n"
             "ends), this year's changes of time, and each problem with carets under the bytes\n"
             "it concerns.\n";
    case subcommand::transitions:
      return "Every change of time whose local time falls in the years --from to --to (1 to\n"
             "9999; by default this year and the next).\n";
    case subcommand::calendar:
      return "The year --year as twelve month grids, the days of daylight time and the change\n"
             "days marked: in colour on a terminal, else with * > < = after each day.\n";
    case subcommand::posix:
      return "The POSIX TZ string for the zone's local time from --from to --to (by default\n"
             "this year to 2100): the zone's own rule where it holds in every year, else the\n"
             "string wrong for the fewest hours, with those hours by year. Every POSIX form of\n"
             "day and time is tried, each held against the zone change by change.\n";
    case subcommand::from:
      // The year is put in from last_classic_year, so the help follows the constant. The line
      // breaks after it are fixed and suit a year of four digits.
      return "The value of this library's grammar for the zone's local time from --from to\n"
             "--to (by default this year to " +
             std::to_string(last_classic_year) +
             "): the zone's own rule where it holds, else\n"
             "the value wrong for the fewest hours. Rules that changed over the years are never\n"
             "mixed. With --all, every zone of the zone directory in one table, with the\n"
             "value and the POSIX TZ string for each (--csv or --json for scripts); with\n"
             "--against FILE.json, held to a table it wrote before: the zones whose POSIX string\n"
             "changed, and from when the earlier one is wrong.\n";
    case subcommand::compare:
      return "Whether two zones (zone names, zone files, POSIX TZ strings or values, in any\n"
             "pairing: a device's string and its zone, two releases' files) give the same\n"
             "local time at every instant from --from to --to (by default this year to 2100),\n"
             "where they first part, and the hours they differ by year. Status 1 when they\n"
             "differ: a check a firmware's CI can run against each new zone database.\n";
    case subcommand::convert:
      return "TIME (2027-03-28 02:30, 2027-03-28T02:30:00; with Z or UTC after it universal\n"
             "time; RFC 3339 with its offset, 2027-03-28T03:30:00+02:00; @1800000000 seconds\n"
             "since 1970) as local time of ZONE, shown in universal time and in TO-ZONE, and\n"
             "as RFC 3339. A local time the clock skips or shows twice gives both instants\n"
             "and status 1, unless --earliest or --latest chooses one. --format PATTERN\n"
             "writes each result as strftime's pattern says (%F %T %z %:z %Z ...), in\n"
             "TO-ZONE or else in ZONE, and nothing else.\n";
    // Leaves the switch for the return below, which also gives the function a result for a value
    // that matches no case.
    case subcommand::help:
      break;
  }
  return "The overview, a subcommand's help, the JSON's field names and words (json), or\n"
         "the problem codes (codes).\n";
}

// Lays out one table as indented lines of name and meaning. It takes a pointer and a count so that
// tables of different lengths can share it; the caller must pass the table's true count.
std::string word_lines(const word* words, std::size_t count, std::size_t width) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name(words[i].name);
    // resize() can cut as well as pad, and the maximum rules out cutting. With a width of 20, a
    // name of 8 letters is padded to 20, while one of 19 grows to 21: its meaning moves a column
    // to the right, but two spaces still part them.
    name.resize(std::max(name.size() + 2, width), ' ');
    text += "  " + name + std::string(words[i].meaning) + "\n";
  }
  return text;
}

}  // namespace

// The subcommand list comes from subcommands(), in that table's order, so a new entry shows up
// without a change here. The options are written out by hand and have to be kept in step with what
// the program accepts.
std::string overview_help() {
  std::string text =
      "Usage: tzcheck [SUBCOMMAND] [OPTION]... [ZONE]\n\n"
      "Explains a time zone as this library reads it (its own TZ grammar, POSIX TZ\n"
      "strings, zone files) and checks it against the machine.\n\nSubcommands:\n";
  for (const subcommand_entry& entry : subcommands()) {
    std::string name(entry.name);
    // A fixed column, unlike the one in word_lines(): a name of 11 letters is followed by two
    // spaces, and resize() would cut one longer than 13. A longer subcommand name needs a wider
    // column here.
    name.resize(13, ' ');
    text += "  " + name + std::string(entry.summary) + "\n";
  }
  // zone_rule is a string_view, which operator+ doesn't join to a string literal, so it is copied
  // into a std::string first.
  text += "\n" + std::string(zone_rule) +
          "\nOptions:\n"
          "      --json       write one JSON object instead of text\n"
          "      --posix      read ZONE as a POSIX TZ string\n"
          "      --from YEAR  first year (1 to 9999)\n"
          "      --to YEAR    last year (1 to 9999)\n"
          "      --year YEAR  the calendar's year (1 to 9999)\n"
          "      --all        from: every zone of the zone directory\n"
          "      --csv        from --all: comma-separated values\n"
          "      --earliest, --latest\n"
          "                   convert: which instant a skipped or repeated local time gives\n"
          "      --format PATTERN\n"
          "                   convert: each result as the pattern says (%F %T %:z ...)\n"
          "  -h, --help       show this help and exit\n"
          "  -V, --version    show the version and exit\n"
          "\nExit status: 0 when all is well, 1 when a problem is found, 2 for a usage error.\n"
          "\"tzcheck help SUBCOMMAND\" tells more; see tzcheck(1).\n";
  return text;
}

// Name and synopsis come from the subcommand's table entry and the body from details(), so a
// change to a subcommand's arguments may need an edit in both places.
std::string subcommand_help(subcommand command) {
  const subcommand_entry& entry = entry_of(command);
  std::string text =
      "Usage: tzcheck " + std::string(entry.name) + " " + std::string(entry.synopsis) + "\n\n" + details(command);
  // `help` takes a topic and not a zone, so the rule for reading ZONE is left out there.
  if (command != subcommand::help) text += "\n" + std::string(zone_rule);
  return text;
}

// Subcommand names are compared first and must match exactly, capitals included. A subcommand
// named "json" or "codes" would therefore hide the word list of that name.
std::optional<std::string> topic_help(std::string_view topic) {
  for (const subcommand_entry& entry : subcommands()) {
    if (entry.name == topic) return subcommand_help(entry.command);
  }
  if (topic == "json") {
    // std::size() takes each count from the array itself, so a word added to a table is listed
    // without an edit here. All four lists get the same width so that their columns line up.
    return "Field names of the JSON output:\n" + word_lines(field_words, std::size(field_words), 20) +
           "\nSources (how a zone was read):\n" + word_lines(source_words, std::size(source_words), 20) +
           "\nRule forms:\n" + word_lines(rule_form_words, std::size(rule_form_words), 20) +
           "\nNamings of the machine's zone:\n" + word_lines(naming_words, std::size(naming_words), 20);
  }
  if (topic == "codes") {
    std::string text = "Problem codes:\n";
    // Goes through the codes by number, which needs the enumerators to run from 0 to
    // problem_code_count - 1 without a gap.
    for (std::size_t i = 0; i < timelib::problem_code_count; ++i) {
      const auto code = static_cast<timelib::problem_code>(i);
      std::string name(timelib::problem_code_name(code));
      // The type is spelled out because name.size() + 2 and the literal 28 differ in type, and
      // std::max could not deduce one. As in word_lines(), a long name widens its own line and is
      // not cut.
      name.resize(std::max<std::size_t>(name.size() + 2, 28), ' ');
      text += "  " + name + std::string(timelib::problem_code_summary(code)) + "\n";
    }
    return text;
  }
  return std::nullopt;
}

}  // namespace tzcheck
