// SPDX-License-Identifier: MIT
// parse_tzif(): a zone file's sound part as a shared transition table, and
// its flaws in words.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "timelib/core/posix_messages.h"
#include "timelib/core/posix_reader.h"
#include "timelib/core/rule_zone.h"
#include "timelib/core/transition_table.h"
#include "timelib/core/tzif_reader.h"
#include "timelib/core/tzif_zone.h"
#include "timelib/core/zone_access.h"
#include "timelib/describe.h"
#include "timelib/zone.h"

namespace timelib {

namespace detail {

namespace {

period period_of(const tzif_view& view, std::size_t type, std::int32_t correction) {
  const tzif_type record = tzif_type_record(view, type);
  const std::string_view name(reinterpret_cast<const char*>(view.designations) + record.name_at, record.name_length);
  return {abbreviation(name), record.offset - correction, 0, record.is_daylight};
}

bool same_shown(const period& a, const period& b) {
  return a.offset == b.offset && a.daylight == b.daylight && a.name == b.name;
}

// The table's distinct periods as the walk meets them, each given the id
// of its first use. A period is its type's, moved by the leap seconds
// elapsed, with the window its start makes: those three name it. A real
// file has a handful, kept here and found by a look along them, so that
// loading makes one allocation for them; a file with more (leap records
// that each change the correction) has them looked up by key.
class period_numbering {
 public:
  std::uint32_t id_of(const period& holding, std::size_t type, std::int32_t correction) {
    const key named{type, correction, holding.window};
    if (many_.empty()) {
      // Most often the type's period is the one it had last time.
      std::uint32_t& last = last_of_type_[type % last_of_type_.size()];
      if (last < few_count_ && few_keys_[last] == named) return last;
      for (std::size_t id = 0; id < few_count_; ++id) {
        if (few_keys_[id] == named) return last = static_cast<std::uint32_t>(id);
      }
      if (few_count_ < few_.size()) {
        few_keys_[few_count_] = named;
        few_[few_count_] = holding;
        return last = static_cast<std::uint32_t>(few_count_++);
      }
      for (std::size_t id = 0; id < few_count_; ++id) {
        by_key_.emplace(few_keys_[id], static_cast<std::uint32_t>(id));
        many_.push_back(few_[id]);
      }
    }
    // Ids stay within 32 bits: a table has fewer periods than its file has bytes.
    const auto [place, added] = by_key_.try_emplace(named, static_cast<std::uint32_t>(many_.size()));
    if (added) many_.push_back(holding);
    return place->second;
  }

  // The periods by id.
  void store(transition_table& table) {
    if (many_.empty()) {
      table.distinct_periods.assign(few_.begin(), few_.begin() + static_cast<std::ptrdiff_t>(few_count_));
    } else {
      many_.shrink_to_fit();
      table.distinct_periods = std::move(many_);
    }
  }

 private:
  using key = std::tuple<std::size_t, std::int32_t, std::int32_t>;
  static constexpr std::array<std::uint32_t, 256> filled_with_none() {
    std::array<std::uint32_t, 256> ids{};
    ids.fill(std::numeric_limits<std::uint32_t>::max());
    return ids;
  }
  std::array<period, 32> few_;
  std::array<key, 32> few_keys_;
  std::size_t few_count_ = 0;
  std::array<std::uint32_t, 256> last_of_type_ = filled_with_none();  // a file has at most 256 types
  std::vector<period> many_;                                          // once there are more than the few: all of them
  std::map<key, std::uint32_t> by_key_;
};

}  // namespace

shared_table build_transition_table(const tzif_view& view) {
  auto table = std::make_unique<transition_table>();
  table->has_footer = view.has_footer;
  if (view.has_footer) table->footer = make_rule_zone(view.footer);
  table->footer_after = view.transition_count == 0 ? std::numeric_limits<std::int64_t>::min()
                                                   : tzif_transition_time(view, view.transition_count - 1);
  table->footer_everywhere = view.has_footer && view.transition_count == 0;
  for (std::size_t i = 0; i < view.leap_count; ++i) {
    table->leaps.push_back({tzif_leap_time(view, i), tzif_leap_correction(view, i)});
  }

  // The file's transitions and leap-second records in one walk of time:
  // each may change the offset shown, and only a change makes a period.
  table->starts.reserve(view.transition_count + view.leap_count + 1);
  table->period_ids.reserve(view.transition_count + view.leap_count + 1);
  period_numbering ids;
  period current = period_of(view, 0, 0);
  table->period_ids.push_back(ids.id_of(current, 0, 0));
  std::size_t type = 0;
  std::int32_t correction = 0;
  std::size_t next_transition = 0;
  std::size_t next_leap = 0;
  const auto leap_in_table = [&](std::size_t i) {
    return i < view.leap_count && (!view.has_footer || tzif_leap_time(view, i) <= table->footer_after);
  };
  while (next_transition < view.transition_count || leap_in_table(next_leap)) {
    std::int64_t at = std::numeric_limits<std::int64_t>::max();
    if (next_transition < view.transition_count) at = tzif_transition_time(view, next_transition);
    if (leap_in_table(next_leap)) at = std::min(at, tzif_leap_time(view, next_leap));
    if (next_transition < view.transition_count && tzif_transition_time(view, next_transition) == at) {
      type = tzif_transition_type(view, next_transition++);
    }
    if (leap_in_table(next_leap) && tzif_leap_time(view, next_leap) == at) {
      correction = tzif_leap_correction(view, next_leap++);
    }
    period holding = period_of(view, type, correction);
    if (same_shown(holding, current)) continue;
    // A start of daylight time ahead of the time before it: the first
    // seconds of that difference are its start window.
    if (holding.daylight && !current.daylight && holding.offset > current.offset) {
      holding.window = holding.offset - current.offset;
    }
    table->starts.push_back(at);
    table->period_ids.push_back(ids.id_of(holding, type, correction));
    current = holding;
  }
  ids.store(*table);
  finish_table(*table);
  return shared_table(table.release());
}

}  // namespace detail

namespace {

using detail::problem_report;

std::string number(std::int64_t value) {
  return std::to_string(value);
}

struct message_context {
  std::string_view bytes;
  std::vector<problem>* problems;
};

std::string tzif_message(const problem_report& report, std::string_view bytes) {
  switch (report.code) {
    case problem_code::tzif_not_a_zone_file:
      return "not a zone file: the first bytes are \"" + shown_bytes(bytes.substr(0, 4)) + "\", not \"TZif\"";
    case problem_code::tzif_truncated:
      return "the file ends after " + number(report.value) + " bytes, inside its data, which runs to byte " +
             number(report.other);
    case problem_code::tzif_counts_inconsistent:
      return "the header breaks the format: no types, more than 256, no names, indicators for some types "
             "only, or no second header where the counts of the first put it";
    case problem_code::tzif_unknown_version:
      return "version \"" + shown_bytes(bytes.substr(report.offset, 1)) +
             "\" is not known; it is read as version 4, as later versions only add";
    case problem_code::tzif_transition_unusable:
      return "transition " + number(report.value) +
             (report.other < 0 ? " is not later than the one before it"
                               : " names type " + number(report.other) + ", which is unusable or missing") +
             ": it and the transitions after it are not used";
    case problem_code::tzif_offset_out_of_range:
      return "type " + number(report.other) + " has the offset " + number(report.value) +
             " seconds, beyond 25:59:59 either way, so it is not used";
    case problem_code::tzif_leap_record_unusable:
      return "leap-second record " + number(report.value) +
             " is out of order or corrects by more than a day: it and the records after it are not used";
    case problem_code::tzif_designation_unusable:
      return "the name of type " + number(report.other) + " starts at byte " + number(report.value) +
             " of the names, where no name ends: the type has no name";
    case problem_code::tzif_name_too_long:
      return "the name of type " + number(report.other) + " has " + number(report.value) +
             " bytes: names are kept to " + number(static_cast<std::int64_t>(abbreviation::capacity)) +
             " bytes, so it is cut";
    case problem_code::tzif_footer_unreadable:
      return "the rule for the years after the last transition can't be read, so the last transition's type "
             "stays in force";
    default:
      break;
  }
  // A problem of the footer's POSIX TZ string, at its place in the file.
  const std::size_t footer_begin = bytes.rfind('\n', report.offset == 0 ? 0 : report.offset - 1);
  const std::size_t begin = footer_begin == std::string_view::npos ? 0 : footer_begin + 1;
  const std::size_t end = bytes.find('\n', begin);
  problem_report in_footer = report;
  in_footer.offset -= begin;
  return "in the rule after the last transition: " +
         detail::posix_problem_message(in_footer,
                                       bytes.substr(begin, end == std::string_view::npos ? end : end - begin));
}

void collect(void* context, const problem_report& report) {
  auto& messages = *static_cast<message_context*>(context);
  messages.problems->push_back({report.offset, report.length, report.code, tzif_message(report, messages.bytes)});
}

}  // namespace

zone detail::universal_time() {
  posix_rules rules{};
  rules.standard_name = abbreviation("UTC");
  return zone_access::make(make_rule_zone(rules));
}

bool detail::read_tzif_zone(std::string_view bytes, zone& value, std::vector<problem>& problems) {
  message_context context{bytes, &problems};
  const problem_sink sink{collect, &context};
  tzif_view view{};
  if (!read_tzif(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), view, &sink)) return false;
  value = zone_access::make(build_transition_table(view));
  return true;
}

parsed_zone parse_tzif(std::string_view bytes) {
  parsed_zone result;
  if (!detail::read_tzif_zone(bytes, result.value, result.problems)) result.value = detail::universal_time();
  return result;
}

}  // namespace timelib
