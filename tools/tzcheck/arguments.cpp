// SPDX-License-Identifier: MIT
#include "tools/tzcheck/arguments.h"

#include <getopt.h>

#include <algorithm>
#include <string_view>

#include "tools/tzcheck/shown_bytes.h"

namespace tzcheck {

namespace {

// Long options without a short form get codes past every character.
enum option_code : int {
  option_help = 'h',
  option_version = 'V',
  option_json = 256,
  option_from,
  option_to,
  option_year,
};

constexpr option long_options[] = {
    {"json", no_argument, nullptr, option_json},
    {"help", no_argument, nullptr, option_help},
    {"version", no_argument, nullptr, option_version},
    {"from", required_argument, nullptr, option_from},
    {"to", required_argument, nullptr, option_to},
    {"year", required_argument, nullptr, option_year},
    {nullptr, 0, nullptr, 0},
};

struct subcommand_name {
  const char* name;
  subcommand command;
};
constexpr subcommand_name subcommand_names[] = {
    {"check", subcommand::check},       {"explain", subcommand::explain}, {"transitions", subcommand::transitions},
    {"calendar", subcommand::calendar}, {"posix", subcommand::posix},     {"from", subcommand::from},
};

// A year from 1 to 9999, in decimal digits only.
std::optional<std::int64_t> year_from(std::string_view text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  std::int64_t year = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    year = year * 10 + (c - '0');
  }
  if (year < 1) return std::nullopt;
  return year;
}

const char* option_name(int code) {
  for (const option& entry : long_options) {
    if (entry.name != nullptr && entry.val == code) return entry.name;
  }
  return "";
}

// getopt_long says what went wrong through optopt: 0 for an unknown long
// option; for a long option given a value it takes none of, its code; else
// the unknown short option.
std::string unknown_option_error(std::string_view argument) {
  if (optopt == 0) return "unknown option \"" + shown_bytes(argument) + "\"";
  if (argument.starts_with("--")) return "option \"--" + std::string(option_name(optopt)) + "\" takes no value";
  return "unknown option \"-" + shown_bytes(std::string(1, static_cast<char>(optopt))) + "\"";
}

bool takes_year_range(subcommand command) {
  return command == subcommand::transitions || command == subcommand::posix || command == subcommand::from;
}

// What the options allow for the subcommand, once all are read.
std::string misuse_of(const command_line& line, std::size_t operands) {
  if ((line.from_year || line.to_year) && !takes_year_range(line.command)) {
    return std::string(line.from_year ? "--from" : "--to") + " applies to transitions, posix and from only";
  }
  if (line.year && line.command != subcommand::calendar) return "--year applies to calendar only";
  if (line.from_year && line.to_year && *line.from_year > *line.to_year) {
    return "--from " + std::to_string(*line.from_year) + " comes after --to " + std::to_string(*line.to_year);
  }
  if (line.command == subcommand::from && operands == 0)
    return "from needs a ZONE: a zone name, a zone file or a POSIX TZ string";
  if (operands > 1) return "too many operands: one TZ value at most, in quotes if it holds spaces";
  return "";
}

}  // namespace

parsed_arguments parse_arguments(const std::vector<std::string>& arguments) {
  // getopt_long permutes the array it is given, so it gets copies.
  std::vector<std::string> copies = arguments;
  if (copies.empty()) copies.push_back("tzcheck");
  std::vector<char*> pointers;
  for (std::string& argument : copies) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  const int count = static_cast<int>(copies.size());

  command_line line;
  parsed_arguments result;
  optind = 0;  // glibc: start afresh, its internal state included
  opterr = 0;  // the messages are ours
  for (;;) {
    const int code = getopt_long(count, pointers.data(), ":hV", long_options, nullptr);
    if (code == -1) break;
    switch (code) {
      case option_json:
        line.json = true;
        break;
      case option_help:
        line.help = true;
        break;
      case option_version:
        line.version = true;
        break;
      case option_from:
      case option_to:
      case option_year: {
        const std::optional<std::int64_t> year = year_from(optarg);
        if (!year) {
          result.error = "--" + std::string(option_name(code)) + " takes a year from 1 to 9999, not \"" +
                         shown_bytes(optarg) + "\"";
          return result;
        }
        (code == option_from ? line.from_year : code == option_to ? line.to_year : line.year) = year;
        break;
      }
      case ':':
        result.error = "option \"" + shown_bytes(pointers[static_cast<std::size_t>(optind - 1)]) + "\" needs a year";
        return result;
      default:
        result.error = unknown_option_error(pointers[static_cast<std::size_t>(optind - 1)]);
        return result;
    }
  }

  std::vector<std::string> operands(pointers.begin() + optind, pointers.begin() + count);
  if (!operands.empty()) {
    const auto named = std::find_if(std::begin(subcommand_names), std::end(subcommand_names),
                                    [&](const subcommand_name& entry) { return operands.front() == entry.name; });
    if (named != std::end(subcommand_names)) {
      line.command = named->command;
      operands.erase(operands.begin());
    }
  }
  if (line.help || line.version) {
    result.line = line;
    return result;
  }
  result.error = misuse_of(line, operands.size());
  if (!result.error.empty()) return result;
  if (!operands.empty()) line.operand = operands.front();
  result.line = line;
  return result;
}

year_range years_of(const command_line& line, year_range defaults) {
  if (line.from_year && !line.to_year) return {*line.from_year, std::max(*line.from_year, defaults.last)};
  if (line.to_year && !line.from_year) return {std::min(*line.to_year, defaults.first), *line.to_year};
  return {line.from_year.value_or(defaults.first), line.to_year.value_or(defaults.last)};
}

}  // namespace tzcheck
