// SPDX-License-Identifier: MIT
#include "tools/tzcheck/run.h"

#include "timelib/describe.h"
#include "tools/tzcheck/arguments.h"
#include "tools/tzcheck/commands.h"
#include "tools/tzcheck/help.h"
#include "tools/tzcheck/json_writer.h"
#include "tools/tzcheck/progress.h"

#ifndef TZCHECK_VERSION
// Takes the program from its arguments to a run_result without writing anything itself, except
// progress through the platform. run() settles usage errors, version and help first, then hands
// the command line to one subcommand's compute function and its result to a text or JSON writer.
// The exit status is derived from the computed result, so it doesn't depend on the output format.
// The version must be a string literal, because run() joins it to its neighbours at compile time.
#define TZCHECK_VERSION "unknown"
#endif

namespace tzcheck {

namespace {

// Whether the command line asks for JSON, read before it is understood: a
// script that gave --json reads standard output as JSON, even when the
// rest of the line is wrong. An operand after "--" is no option.
bool asks_for_json(const std::vector<std::string>& arguments) {
  // Starts at 1 to pass over the program's own name.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "--") return false;
    if (arguments[i] == "--json") return true;
  }
  return false;
}

// The message on standard error, as a tool's own; under --json also a JSON
// error on standard output, with the code scripts test.
run_result usage_error(const std::string& message, bool json) {
  // The text for standard error is made in both modes; JSON adds to it and doesn't replace it.
  run_result result{status_usage_error, "", "tzcheck: " + message + "\nTry 'tzcheck --help' for more information.\n"};
  if (json) {
    json_writer writer;
    writer.begin_object();
    writer.key(field::error);
    writer.begin_object();
    writer.string_field(field::code, timelib::problem_code_name(timelib::problem_code::usage_error));
    writer.string_field(field::message, message);
    writer.end_object();
    writer.end_object();
    result.output = writer.text();
  }
  return result;
}

// Computes, then renders as the command line asks.
template <typename Result, typename Text, typename Json>
run_result rendered(const command_line& line, const Result& result, Text text, Json json, int status) {
  // Only the writer asked for is called. The template lets each subcommand pass its own result
  // type with the two functions that render it.
  if (!line.json) return {status, text(result), ""};
  json_writer writer;
  json(result, writer);
  return {status, writer.text(), ""};
}

}  // namespace

run_result run(const std::vector<std::string>& arguments, const platform& system) {
  const bool json = asks_for_json(arguments);
  // Carries the JSON flag, so that each error below needs only its message. The qualified name is
  // required: inside this initializer the plain one would mean the lambda itself.
  const auto usage_error = [json](const std::string& message) { return tzcheck::usage_error(message, json); };
  const parsed_arguments parsed = parse_arguments(arguments);
  if (!parsed.line) return usage_error(parsed.error);
  const command_line& line = *parsed.line;
  // Tested before help, so --version wins when both are given.
  if (line.version) return {status_fine, "tzcheck (Varnel) " TZCHECK_VERSION "\n", ""};
  if (line.help) {
    return {status_fine, line.command == subcommand::check ? overview_help() : subcommand_help(line.command), ""};
  }
  switch (line.command) {
    case subcommand::help: {
      if (line.operands.empty()) return {status_fine, overview_help(), ""};
      const std::optional<std::string> text = topic_help(line.operands.front());
      // An unknown topic is a usage error with status 2, not an empty help page.
      if (!text)
        return usage_error("no help on " + ('"' + timelib::shown_bytes(line.operands.front()) + '"') +
                           ": give a subcommand, json or codes");
      return {status_fine, *text, ""};
    }
    case subcommand::check: {
      const check_result result = compute_check(line, system);
      return rendered(line, result, check_text, check_json, check_status(result));
    }
    case subcommand::explain: {
      const explain_result result = compute_explain(line, system);
      return rendered(line, result, explain_text, explain_json, explain_status(result));
    }
    case subcommand::transitions: {
      const transitions_result result = compute_transitions(line, system);
      // The report is written even when the zone isn't whole; only the status tells of it.
      return rendered(line, result, transitions_text, transitions_json,
                      result.zone.whole() ? status_fine : status_problem);
    }
    case subcommand::calendar: {
      const calendar_result result = compute_calendar(line, system);
      return rendered(line, result, calendar_report_text, calendar_json,
                      result.zone.whole() ? status_fine : status_problem);
    }
    // Both names lead to the same code, and `all` chooses between every zone and a single value.
    case subcommand::posix:
    case subcommand::from: {
      if (line.all) {
        std::optional<earlier_table> earlier;
        if (line.against) {
          // The earlier table is read before the zones are computed, so a file that can't be used
          // ends the run at once and not after the long part.
          earlier = read_earlier_table(*line.against, system);
          if (!earlier->error.empty()) {
            return usage_error("--against " + ('"' + timelib::shown_bytes(*line.against) + '"') + ": " +
                               earlier->error);
          }
        }
        // Declared outside the block so that it outlives the progress display. The block's end
        // runs the destructor, which clears the progress line before the comparison and before any
        // report or message is written.
        all_zones_result result;
        {
          progress shown(system, "from --all");
          result = compute_all_zones(line, system, shown);
        }
        // The table is moved from here, so `earlier` mustn't be read afterwards.
        if (earlier) hold_against(result, std::move(*earlier), system);
        if (line.csv) return {all_zones_status(result), all_zones_csv(result), ""};
        return rendered(line, result, all_zones_text, all_zones_json, all_zones_status(result));
      }
      const fit_result result = compute_fit(line, system);
      return rendered(line, result, fit_text, fit_json, fit_status(result));
    }
    case subcommand::compare: {
      const compare_result result = compute_compare(line, system);
      return rendered(line, result, compare_text, compare_json, compare_status(result));
    }
    case subcommand::convert: {
      const convert_result result = compute_convert(line, system);
      // A TIME that couldn't be read leaves `input` empty. It is reported as a usage error before
      // anything is rendered.
      if (!result.input) {
        return usage_error("TIME " + ('"' + timelib::shown_bytes(result.time_text) + '"') +
                           " is not a time: " + result.time_error);
      }
      return rendered(line, result, convert_text, convert_json, convert_status(result));
    }
  }
  // Each case above returns, so this is reached only by a command value that has no case.
  return usage_error("no such subcommand");
}

}  // namespace tzcheck
