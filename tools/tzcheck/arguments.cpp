// SPDX-License-Identifier: MIT
#include "tools/tzcheck/arguments.h"

#include <getopt.h>

#include <algorithm>
#include <array>

#include "timelib/describe.h"
#include "tools/tzcheck/ascii.h"

namespace tzcheck {

using timelib::quoted;

namespace {

// Long options without a short form get codes past every character.
enum option_code : int {
  // These two codes are the very characters in parse_arguments' ":hV", so -h and --help come back
  // from getopt_long as the same value and share one case.
  option_help = 'h',
  option_version = 'V',
  // 256 is one past the largest unsigned char; the enumerators below count up from it, so
  // option_csv is 257 and none can collide with a short option's character.
  option_json = 256,
  option_csv,
  option_all,
  option_posix,
  option_earliest,
  option_latest,
  option_from,
  option_to,
  option_year,
  option_format,
  option_libc,
  option_against,
};

// With a null flag pointer, getopt_long returns a row's last field, so each code here needs its
// case in parse_arguments. The all-zero row ends the table for getopt_long, which is given no
// length.
constexpr option long_options[] = {
    {"json", no_argument, nullptr, option_json},
    {"csv", no_argument, nullptr, option_csv},
    {"all", no_argument, nullptr, option_all},
    {"posix", no_argument, nullptr, option_posix},
    {"earliest", no_argument, nullptr, option_earliest},
    {"latest", no_argument, nullptr, option_latest},
    {"help", no_argument, nullptr, option_help},
    {"version", no_argument, nullptr, option_version},
    {"from", required_argument, nullptr, option_from},
    {"to", required_argument, nullptr, option_to},
    {"year", required_argument, nullptr, option_year},
    {"format", required_argument, nullptr, option_format},
    {"libc", required_argument, nullptr, option_libc},
    {"against", required_argument, nullptr, option_against},
    {nullptr, 0, nullptr, 0},
};

// Row order matters beyond the help: entry_of falls back to the first row, and likely_subcommand
// settles ties in favour of the earlier one. The synopses are text alone; misuse_of holds the
// rules they describe, so a change to one calls for a change to the other.
constexpr std::array<subcommand_entry, 9> subcommand_table = {{
    {"check", subcommand::check, "[--json] [--posix] [--libc NAME] [ZONE]",
     "the zone explained, and held against the machine (the default)"},
    {"explain", subcommand::explain, "[--json] [--posix] [--libc NAME] [ZONE]",
     "every part of the zone in words, and its problems"},
    {"transitions", subcommand::transitions, "[--from YEAR] [--to YEAR] [--json] [--posix] [ZONE]",
     "every change of time from --from to --to"},
    {"calendar", subcommand::calendar, "[--year YEAR] [--json] [--posix] [ZONE]",
     "the year's months, daylight time and the change days marked"},
    {"posix", subcommand::posix, "[--from YEAR] [--to YEAR] [--json] [--posix] [--libc NAME] [ZONE]",
     "the POSIX TZ string for the zone, and the years it is exact"},
    {"from", subcommand::from,
     "[--from YEAR] [--to YEAR] [--json] [--posix] ZONE | --all [--csv | --json] [--against FILE.json] [--libc NAME]",
     "this library's value for the zone, or for --all zones"},
    {"compare", subcommand::compare, "[--from YEAR] [--to YEAR] [--json] [--posix] ZONE ZONE",
     "whether two zones give the same local time, and where they first part"},
    {"convert", subcommand::convert,
     "[--earliest | --latest] [--format PATTERN] [--json] [--posix] TIME ZONE [TO-ZONE]",
     "a time from one zone to another, or to universal time"},
    {"help", subcommand::help, "[SUBCOMMAND | json | codes]", "this help, a subcommand's, or the output's words"},
}};

// A year from 1 to 9999, in decimal digits only.
std::optional<std::int64_t> year_from(std::string_view text) {
  // Four digits at most keep the value within 9999, so the loop needs no overflow test. Leading
  // zeros count towards the four: "0099" gives 99, while "02027" is refused.
  if (text.empty() || text.size() > 4) return std::nullopt;
  std::int64_t year = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    year = year * 10 + (c - '0');
  }
  // "0" and "0000" pass the digit test, and are turned away here.
  if (year < 1) return std::nullopt;
  return year;
}

const char* option_name(int code) {
  // Looks the code up by value, skipping the closing row, whose name is null. A code without a row
  // gives an empty string rather than null, so callers can build a std::string from it.
  for (const option& entry : long_options) {
    if (entry.name != nullptr && entry.val == code) return entry.name;
  }
  return "";
}

// "glibc, musl, newlib, newlib-nano or picolibc"
std::string library_names() {
  const std::span<const timelib::c_library_traits> libraries = timelib::c_libraries();
  std::string names;
  for (std::size_t i = 0; i < libraries.size(); ++i) {
    // The last name is joined with " or " and the ones before it with commas; a single name gets
    // no separator.
    if (i > 0) names += i + 1 == libraries.size() ? " or " : ", ";
    names += libraries[i].name;
  }
  return names;
}

// getopt_long says what went wrong through optopt: 0 for an unknown long
// option; for a long option given a value it takes none of, its code; else
// the unknown short option.
std::string unknown_option_error(std::string_view argument) {
  if (optopt == 0) return "unknown option " + quoted(argument);
  if (argument.starts_with("--")) return "option \"--" + std::string(option_name(optopt)) + "\" takes no value";
  // The letter comes from optopt, not from the argument, so in the cluster "-hx" the message names
  // "-x".
  return "unknown option " + quoted(std::string("-") + static_cast<char>(optopt));
}

bool takes_years(subcommand command) {
  return command == subcommand::transitions || command == subcommand::posix || command == subcommand::from ||
         command == subcommand::compare;
}

bool reads_a_zone(subcommand command) {
  return command != subcommand::help;
}

// A word of lowercase letters, as a subcommand is typed.
bool lowercase_word(std::string_view word) {
  // all_of is true for an empty range, hence the separate test for an empty word.
  return !word.empty() && std::all_of(word.begin(), word.end(), is_small_letter);
}

// How many letters to insert, delete, change or swap to turn one word into
// the other.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  // d[i][j] is the cost of turning the first i letters of a into the first j of b. The extra row
  // and column stand for the empty prefix, reached by deleting or inserting every letter.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      // In order: delete a letter of a, insert a letter of b, or change one into the other, which
      // is free when they are equal.
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // Two neighbouring letters swapped cost one step instead of two changes: for "form" and
      // "from", d[3][3] becomes d[1][1] + 1 = 1, and the equal "m" keeps the result at 1. The
      // bounds on i and j keep the indexes from going below zero.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// What the options allow for the subcommand, once all are read.
std::string misuse_of(const command_line& line) {
  // The checks run in order and the first that fails gives the message; an empty string means the
  // line is acceptable.
  const std::string name(entry_of(line.command).name);
  const std::size_t operands = line.operands.size();
  if ((line.from_year || line.to_year) && !takes_years(line.command)) {
    return std::string(line.from_year ? "--from" : "--to") + " applies to transitions, posix, from and compare only";
  }
  if (line.year && line.command != subcommand::calendar) return "--year applies to calendar only";
  if (line.libc && line.command != subcommand::explain && line.command != subcommand::check &&
      line.command != subcommand::posix && !(line.command == subcommand::from && line.all)) {
    return "--libc applies to explain, check, posix and from --all only";
  }
  // Equal years pass, as a range of one year. With one end given there is nothing to compare yet;
  // years_of fits the other end to it.
  if (line.from_year && line.to_year && *line.from_year > *line.to_year) {
    return "--from " + std::to_string(*line.from_year) + " comes after --to " + std::to_string(*line.to_year);
  }
  // This comes before the tests below so that they can look at line.all alone: past this point it
  // implies the from subcommand.
  if (line.all && line.command != subcommand::from) return "--all applies to from only";
  if (line.csv && !line.all) return "--csv applies to from --all only";
  if (line.csv && line.json) return "--csv and --json can't be given together";
  if (line.against && !line.all) return "--against applies to from --all only";
  if (line.against && line.csv) return "--against and --csv can't be given together: the changes come as text or JSON";
  if (line.choice && line.command != subcommand::convert) return "--earliest and --latest apply to convert only";
  if (line.format && line.command != subcommand::convert) return "--format applies to convert only";
  if (line.format && line.json) return "--format and --json can't be given together";
  if (line.posix && (!reads_a_zone(line.command) || line.all)) return "--posix applies to a zone operand only";
  // compare and convert settle their own operand counts and return. The others leave the switch
  // for the shared limit of one operand, where none at all is also accepted.
  switch (line.command) {
    case subcommand::from:
      if (line.all && operands > 0) return "from --all takes no ZONE";
      if (!line.all && operands == 0) {
        return "from needs a ZONE (a zone name, a zone file, a POSIX TZ string or a value), or --all";
      }
      break;
    case subcommand::compare:
      if (operands != 2) return "compare takes two ZONEs: tzcheck compare Europe/Berlin 'CET-1CEST,M3.5.0,M10.5.0/3'";
      return "";
    case subcommand::convert:
      if (operands < 2) return "convert needs a TIME and a ZONE: tzcheck convert '2027-03-28 02:30' Europe/Berlin";
      if (operands > 3)
        return "too many operands: convert takes TIME, ZONE and TO-ZONE, each in quotes if it holds spaces";
      return "";
    default:
      break;
  }
  if (operands > 1) {
    return "too many operands: " + name + " takes one ZONE at most, in quotes if it holds spaces";
  }
  return "";
}

}  // namespace

std::span<const subcommand_entry> subcommands() {
  return subcommand_table;
}

// The reference points into the static table, so it stays valid for the whole run. A value without
// a row gets the first entry, check.
const subcommand_entry& entry_of(subcommand command) {
  for (const subcommand_entry& entry : subcommand_table) {
    if (entry.command == command) return entry;
  }
  return subcommand_table.front();
}

std::optional<std::string_view> likely_subcommand(std::string_view word) {
  // Zone names and TZ strings with a capital, digit, slash or sign stop here, so "Europe/Berlin"
  // is not taken for a mistyped subcommand.
  if (!lowercase_word(word) || word.size() < 2) return std::nullopt;
  std::optional<std::string_view> by_prefix;
  std::size_t prefixed = 0;
  for (const subcommand_entry& entry : subcommand_table) {
    // An abbreviation can be further from its name than the typo limit below allows: "trans" lacks
    // five letters of "transitions" but is found as its start.
    if (word.size() >= 3 && entry.name.starts_with(word)) {
      by_prefix = entry.name;
      ++prefixed;
    }
  }
  if (prefixed == 1) return by_prefix;
  std::optional<std::string_view> nearest;
  std::size_t best = word.size() <= 4 ? 1 : 2;  // the most letters a typo changes
  for (const subcommand_entry& entry : subcommand_table) {
    const std::size_t distance = edit_distance(word, entry.name);
    // best begins as the limit and then becomes the smallest distance found. The first match may
    // equal the limit; a later one must be strictly closer, so a tie keeps the earlier row.
    if (distance <= best && (!nearest || distance < best)) {
      nearest = entry.name;
      best = distance;
    }
  }
  return nearest;
}

// Works in stages: getopt_long fills line, the first operand may name the subcommand, then
// misuse_of judges the combination, which has to wait because options may come before the
// subcommand. result.line is set on the successful paths alone, so an early return with an error
// leaves it empty.
parsed_arguments parse_arguments(const std::vector<std::string>& arguments) {
  // getopt_long permutes the array it is given, so it gets copies.
  std::vector<std::string> copies = arguments;
  if (copies.empty()) copies.push_back("tzcheck");
  std::vector<char*> pointers;
  // The pointers refer to the strings inside copies, so copies must not grow or change its strings
  // after this.
  for (std::string& argument : copies) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  const int count = static_cast<int>(copies.size());

  command_line line;
  parsed_arguments result;
  optind = 0;  // glibc: start afresh, its internal state included
  opterr = 0;  // the messages are ours
  for (;;) {
    // The leading ':' makes getopt_long return ':' for a missing value, rather than the '?' it
    // gives for an unknown option.
    const int code = getopt_long(count, pointers.data(), ":hV", long_options, nullptr);
    if (code == -1) break;
    switch (code) {
      case option_json:
        line.json = true;
        break;
      case option_csv:
        line.csv = true;
        break;
      case option_all:
        line.all = true;
        break;
      case option_posix:
        line.posix = true;
        break;
      case option_earliest:
      case option_latest: {
        const timelib::choose choice = code == option_earliest ? timelib::choose::earliest : timelib::choose::latest;
        // Repeating the same option is accepted. A clash has to be caught here, since choice holds
        // one value and the later option would overwrite the earlier before misuse_of runs.
        if (line.choice && *line.choice != choice) {
          result.error = "--earliest and --latest can't be given together";
          return result;
        }
        line.choice = choice;
        break;
      }
      case option_format:
        // optarg points into copies, which ends with this call, so the text is copied into the
        // line.
        line.format = std::string(optarg);
        break;
      case option_help:
        line.help = true;
        break;
      case option_version:
        line.version = true;
        break;
      case option_against:
        line.against = optarg;
        break;
      case option_from:
      case option_to:
      case option_year: {
        const std::optional<std::int64_t> year = year_from(optarg);
        if (!year) {
          result.error = "--" + std::string(option_name(code)) + " takes a year from 1 to 9999, not " + quoted(optarg);
          return result;
        }
        (code == option_from ? line.from_year : code == option_to ? line.to_year : line.year) = year;
        break;
      }
      case option_libc:
        line.libc = timelib::c_library_named(optarg);
        if (!line.libc) {
          result.error = "--libc takes " + library_names() + ", not " + quoted(optarg);
          return result;
        }
        break;
      case ':':
        // A value is missing only when the option is the last argument, so optind - 1 is the
        // option itself. In "--from --json" the second word is taken as the value and fails as a
        // year instead.
        result.error = "option " + quoted(pointers[static_cast<std::size_t>(optind - 1)]) +
                       (optopt == option_format    ? " needs a pattern"
                        : optopt == option_libc    ? " needs a library: " + library_names()
                        : optopt == option_against ? " needs a file: an earlier table's JSON"
                                                   : " needs a year");
        return result;
      default:
        result.error = unknown_option_error(pointers[static_cast<std::size_t>(optind - 1)]);
        return result;
    }
  }

  // getopt_long has by now moved the operands behind the options, so they run from optind to
  // count, which leaves out the closing null pointer.
  std::vector<std::string> operands(pointers.begin() + optind, pointers.begin() + count);
  if (!operands.empty()) {
    const auto named = std::find_if(subcommand_table.begin(), subcommand_table.end(),
                                    [&](const subcommand_entry& entry) { return operands.front() == entry.name; });
    // Only the first operand is tried as a subcommand. In "tzcheck Europe/Berlin" nothing matches,
    // so the command stays check and the word stays as its ZONE; in "tzcheck check Europe/Berlin"
    // the name is removed and the same operand remains.
    if (named != subcommand_table.end()) {
      line.command = named->command;
      operands.erase(operands.begin());
    } else if (const std::optional<std::string_view> meant = likely_subcommand(operands.front())) {
      // A word like a subcommand, where a zone is never written so.
      result.error =
          "unknown subcommand " + quoted(operands.front()) + ": did you mean \"" + std::string(*meant) + "\"?";
      return result;
    }
  }
  line.operands = std::move(operands);
  // Returning before misuse_of lets "tzcheck compare --help" succeed without its two ZONEs.
  if (line.help || line.version) {
    result.line = line;
    return result;
  }
  // The operand of help is a subcommand or a topic, not a ZONE, so its count is checked here with
  // its own message; whether the word names anything is not tested.
  if (line.command == subcommand::help) {
    if (line.operands.size() > 1) {
      result.error = "help takes one SUBCOMMAND at most";
      return result;
    }
    result.line = line;
    return result;
  }
  result.error = misuse_of(line);
  if (!result.error.empty()) return result;
  result.line = line;
  return result;
}

years years_of(const command_line& line, years defaults) {
  // With defaults of 2020 to 2030, --from 2025 gives 2025 to 2030, and --from 2040 gives 2040 to
  // 2040. The next line mirrors this: --to 2010 gives 2010 to 2010.
  if (line.from_year && !line.to_year) return {*line.from_year, std::max(*line.from_year, defaults.last)};
  if (line.to_year && !line.from_year) return {std::min(*line.to_year, defaults.first), *line.to_year};
  // Reached with both ends given or neither. Both are used as they stand, since misuse_of has
  // already refused a --from later than --to.
  return {line.from_year.value_or(defaults.first), line.to_year.value_or(defaults.last)};
}

}  // namespace tzcheck
