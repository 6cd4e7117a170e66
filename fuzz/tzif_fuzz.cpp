// SPDX-License-Identifier: MIT
// Fuzzes the zone-file reader with any bytes as a zone file: parse_tzif(),
// and the clock's own reading of the same bytes.
//
// Input: the whole input is the file. It is asked about fixed instants from
// one end of the 64-bit range to the other and, once its sound part is
// known, around its own transitions and leap seconds.
//
// What the reader keeps must be sound: transitions and leap records in
// strictly increasing order, type indexes below the count of types, type
// offsets within the format's range (-24:59:59 to +25:59:59) and leap
// corrections within the reader's bound of a day. Then, for every instant:
//   - parse_tzif() gives a zone file's zone exactly when the clock's reader
//     takes the bytes, and else universal time, with a problem to say why;
//     every problem lies within the file;
//   - the zone's offset is the clock's, and what a plain reading of the kept
//     part gives: the type of the last transition at or before the instant
//     (type 0 before the first), less the correction of the last leap record
//     at or before it; past the last transition with a footer, one of the
//     footer's offsets less that correction. The daylight flag and the name
//     are those of the same type;
//   - without leap records, nothing changes between an instant and the next
//     transition, which lies after it, and the transition at or before it is
//     the one before; and lookup() of the local time finds the instant;
//   - a walk of a few transitions from the last one reaches into the footer;
//   - at every instant asked, the ends of the range among them, the reading
//     is the instant plus the offset as far as the range holds it, lookup()
//     and to_sys() answer in order, the transitions either side hold
//     together (without leap records), and the date texts are those of an
//     independent calendar;
//   - the zone has POSIX rules exactly when the footer reads whole, and then
//     writes them back with posix_text() as text that reads back, whole, to
//     the same rules; without leap records the zone shows, past the last
//     transition, what the zone of that text shows. A zone file has no text
//     of this library's grammar.
// Once per input the same bytes are also read as a file, through
// read_host_clock_at, which must give the reading of the offset above, or of
// universal time when the file is refused or larger than the clock reads.
// AddressSanitizer sees any read past the input.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/zone_properties.h"
#include "timelib/core/tzif_reader.h"
#include "timelib/host/host_clock.h"
#include "timelib/zone.h"
#include "timelib/zone_database.h"

namespace {

using std::chrono::local_seconds;
using std::chrono::seconds;
using std::chrono::sys_seconds;
using timelib::detail::tzif_view;
using varnel_fuzz::require;

constexpr std::int64_t min_instant = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t max_instant = std::numeric_limits<std::int64_t>::max();

// The format's offsets, -24:59:59 to +25:59:59, and the reader's bound on a
// leap correction.
constexpr std::int32_t lowest_offset = -89999;
constexpr std::int32_t highest_offset = 93599;
constexpr std::int32_t largest_correction = 86400;

// Asked of every input: both ends of the 64-bit range, the ends of 32-bit
// time, 1900, 2001 and 2100, and points between.
constexpr std::int64_t fixed_instants[] = {min_instant,
                                           min_instant + 1,
                                           -(std::int64_t{1} << 62),
                                           -(std::int64_t{1} << 59),
                                           -2208988800,
                                           INT32_MIN,
                                           -1,
                                           0,
                                           1,
                                           1000000000,
                                           INT32_MAX,
                                           std::int64_t{INT32_MAX} + 1,
                                           4102444800,
                                           std::int64_t{1} << 40,
                                           std::int64_t{1} << 59,
                                           std::int64_t{1} << 62,
                                           max_instant - 1,
                                           max_instant};

// The transitions and leap records probed, from each end of their lists.
constexpr std::size_t probed_from_each_end = 16;
// Transitions walked from the last one.
constexpr int walked_changes = 8;

sys_seconds at(std::int64_t t) {
  return sys_seconds{seconds{t}};
}

std::int64_t count(sys_seconds t) {
  return t.time_since_epoch().count();
}

void check_view_sound(const tzif_view& view) {
  using namespace timelib::detail;
  require(view.type_count > 0, "a file taken has a type");
  for (std::size_t i = 0; i < view.transition_count; ++i) {
    require(i == 0 || tzif_transition_time(view, i - 1) < tzif_transition_time(view, i),
            "a file taken has its transitions in increasing order");
    require(tzif_transition_type(view, i) < view.type_count, "a file taken has no type index past its types");
    const std::int32_t offset = tzif_type_record(view, tzif_transition_type(view, i)).offset;
    require(offset >= lowest_offset && offset <= highest_offset,
            "every type a transition names has its offset in range");
  }
  const std::int32_t first = tzif_type_record(view, 0).offset;
  require(first >= lowest_offset && first <= highest_offset, "the first type has its offset in range");
  for (std::size_t i = 0; i < view.leap_count; ++i) {
    require(i == 0 || tzif_leap_time(view, i - 1) < tzif_leap_time(view, i),
            "a file taken has its leap records in increasing order");
    const std::int32_t correction = tzif_leap_correction(view, i);
    require(correction >= -largest_correction && correction <= largest_correction,
            "a file taken has its leap corrections in range");
  }
}

// What the kept part says about one instant, read plainly.
struct plain_reading {
  bool footer_rules;        // past the last transition, with a footer
  std::size_t type;         // else the type in force
  std::int64_t correction;  // the leap seconds elapsed
};

// Walks the transitions and leap records once, alongside `instants` in
// increasing order.
std::vector<plain_reading> read_plainly(const tzif_view& view, const std::vector<std::int64_t>& instants) {
  using namespace timelib::detail;
  std::vector<plain_reading> readings;
  std::size_t passed = 0;
  std::size_t leaps = 0;
  std::int64_t correction = 0;
  for (const std::int64_t instant : instants) {
    while (passed < view.transition_count && tzif_transition_time(view, passed) <= instant) ++passed;
    for (; leaps < view.leap_count && tzif_leap_time(view, leaps) <= instant; ++leaps) {
      correction = tzif_leap_correction(view, leaps);
    }
    const bool past_last =
        passed == view.transition_count && (passed == 0 || tzif_transition_time(view, passed - 1) < instant);
    const std::size_t type = passed == 0 ? 0 : tzif_transition_type(view, passed - 1);
    readings.push_back({view.has_footer && past_last, type, correction});
  }
  return readings;
}

void check_against_plain_reading(const tzif_view& view, const plain_reading& plain,
                                 const timelib::local_time_info& local) {
  const std::int64_t before_correction = local.offset.count() + plain.correction;
  if (plain.footer_rules) {
    const timelib::posix_rules& footer = view.footer;
    require(before_correction == footer.standard_offset ||
                (footer.has_daylight_time && before_correction == footer.daylight_offset),
            "past the last transition the offset is one of the footer's");
    return;
  }
  const timelib::detail::tzif_type type = timelib::detail::tzif_type_record(view, plain.type);
  require(before_correction == type.offset, "the offset is that of the type in force");
  require(timelib::is_daylight(local.state) == type.is_daylight, "the daylight flag is that of the type in force");
  const std::string_view name(reinterpret_cast<const char*>(view.designations) + type.name_at, type.name_length);
  require(local.name.view() == name.substr(0, timelib::abbreviation::capacity),
          "the name is the designation of the type in force");
}

// Nothing changes from the second after `instant` to the second before the
// next transition, and the transition at or before that one is itself.
void check_steady_until_next_transition(const timelib::zone& zone, std::int64_t instant) {
  const std::optional<timelib::transition> next = zone.next_transition(at(instant));
  if (!next) return;
  require(next->at > at(instant), "the next transition lies after the instant");
  const std::optional<timelib::transition> same = zone.previous_transition(next->at);
  require(same && same->at == next->at, "the transition at or before a transition is itself");
  require(next->before.offset != next->after.offset || next->before.name != next->after.name ||
              timelib::is_daylight(next->before.state) != timelib::is_daylight(next->after.state),
          "a transition changes the offset, the daylight flag or the name");
  const std::int64_t change = count(next->at);
  if (change - 1 <= instant + 1) return;
  const timelib::local_time_info first = zone.to_local(at(instant + 1));
  const timelib::local_time_info last = zone.to_local(at(change - 1));
  require(first.offset == last.offset && timelib::is_daylight(first.state) == timelib::is_daylight(last.state) &&
              first.name == last.name,
          "nothing changes between one transition and the next");
}

// The local time of an instant is found again by lookup().
void check_lookup(const timelib::zone& zone, std::int64_t instant) {
  const timelib::local_time_info local = zone.to_local(at(instant));
  const std::int64_t reading = local.time.time_since_epoch().count();
  if (reading <= min_instant + 200000 || reading >= max_instant - 200000) return;
  const timelib::local_lookup found = zone.lookup(local.time);
  require(found.kind != timelib::local_kind::skipped, "a local time an instant shows is not skipped");
  require(found.earlier <= at(instant) && at(instant) <= found.later, "lookup() finds the instant again");
  require(zone.to_local(found.earlier).time == local.time && zone.to_local(found.later).time == local.time,
          "the instants lookup() gives show that local time");
}

// The instants asked about a file that was taken: around each transition and
// leap record near either end of its list.
void add_file_instants(const tzif_view& view, std::vector<std::int64_t>& instants) {
  using namespace timelib::detail;
  const auto add_around = [&](std::int64_t point) {
    for (const std::int64_t step : {-1, 0, 1}) {
      std::int64_t instant = 0;
      if (!__builtin_add_overflow(point, step, &instant)) instants.push_back(instant);
    }
  };
  const auto probed = [](std::size_t i, std::size_t count_of) {
    return i < probed_from_each_end || i >= count_of - std::min(count_of, probed_from_each_end);
  };
  for (std::size_t i = 0; i < view.transition_count; ++i) {
    if (probed(i, view.transition_count)) add_around(tzif_transition_time(view, i));
  }
  for (std::size_t i = 0; i < view.leap_count; ++i) {
    if (probed(i, view.leap_count)) add_around(tzif_leap_time(view, i));
  }
}

// The walk from the last transition into the footer's rules.
void walk_changes(const tzif_view& view, const timelib::zone& zone) {
  std::int64_t instant =
      view.transition_count == 0 ? 0 : timelib::detail::tzif_transition_time(view, view.transition_count - 1);
  for (int step = 0; step < walked_changes && instant < max_instant; ++step) {
    const std::optional<timelib::transition> next = zone.next_transition(at(instant));
    if (!next) return;
    require(count(next->at) > instant, "each transition lies after the one before");
    if (view.leap_count == 0) check_steady_until_next_transition(zone, count(next->at));
    instant = count(next->at);
  }
}

// The footer's rules, written back as POSIX text and read again, and what
// the zone shows past its last transition against the zone of that text.
void check_footer(const tzif_view& view, const timelib::zone& zone, const std::vector<std::int64_t>& instants,
                  const std::vector<plain_reading>& plain) {
  require(!zone.tz_text() && !zone.tz_text(timelib::name_fit::cut), "a zone file has no text of this grammar");
  require(zone.posix().has_value() == view.has_footer, "a zone file has POSIX rules exactly when its footer reads");
  const std::optional<std::string> text = zone.posix_text();
  if (!view.has_footer) {
    require(!text.has_value(), "a zone file without a footer has no POSIX text");
    return;
  }
  require(*zone.posix() == view.footer, "the zone's POSIX rules are its footer's");
  require(text.has_value(), "a footer that reads writes itself back");
  varnel_fuzz::check_text_round_trips(zone, 1960, 2040);
  if (view.leap_count != 0) return;
  const timelib::zone footer = timelib::parse_posix_zone(*text).value;
  for (std::size_t i = 0; i < instants.size(); ++i) {
    if (!plain[i].footer_rules) continue;
    const timelib::local_time_info ours = zone.to_local(at(instants[i]));
    const timelib::local_time_info theirs = footer.to_local(at(instants[i]));
    require(ours.offset == theirs.offset && timelib::is_daylight(ours.state) == timelib::is_daylight(theirs.state) &&
                ours.name == theirs.name,
            "past the last transition the zone shows what its footer's text shows");
  }
}

// ---- the same bytes as a file ------------------------------------------------

// A file in memory, made once; -1 when the system has none to give.
int memory_file() {
  static const int descriptor = memfd_create("tzif_fuzz", MFD_CLOEXEC);
  return descriptor;
}

void check_read_as_file(const std::uint8_t* data, std::size_t size, const timelib::zone* zone) {
  const int descriptor = memory_file();
  if (descriptor < 0 || ftruncate(descriptor, 0) != 0) return;
  std::size_t written = 0;
  while (written < size) {
    const ssize_t got = pwrite(descriptor, data + written, size - written, static_cast<off_t>(written));
    if (got <= 0) return;
    written += static_cast<std::size_t>(got);
  }
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", descriptor);

  constexpr std::int64_t instant = 1000000000;  // 2001-09-09 01:46:40 UT
  std::int32_t offset = 0;
  if (zone != nullptr && size <= timelib::machine_zone_file_limit) {
    offset = static_cast<std::int32_t>(zone->to_local(at(instant)).offset.count());
  }
  const timelib::clock_reading expected = timelib::civil_reading(instant, offset);
  const timelib::clock_reading read = timelib::read_host_clock_at(path, instant);
  require(std::memcmp(&read, &expected, sizeof read) == 0,
          "read_host_clock_at reads the file as parse_tzif reads its bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const timelib::parsed_zone parsed = timelib::parse_tzif(bytes);
  tzif_view view{};
  const bool taken = timelib::detail::read_tzif(data, size, view, nullptr);
  require(taken == (parsed.value.kind() == timelib::zone_kind::tzif),
          "parse_tzif gives a file's zone exactly when the clock's reader takes it");
  require(taken || !parsed.problems.empty(), "a file not taken has a problem that says why");
  for (const timelib::problem& problem : parsed.problems) {
    require(problem.offset <= size && problem.length <= size - problem.offset, "every problem lies within the file");
  }

  std::vector<std::int64_t> instants(std::begin(fixed_instants), std::end(fixed_instants));
  std::vector<plain_reading> plain;
  if (taken) {
    check_view_sound(view);
    add_file_instants(view, instants);
    std::sort(instants.begin(), instants.end());
    plain = read_plainly(view, instants);
  }
  for (std::size_t i = 0; i < instants.size(); ++i) {
    const std::int64_t instant = instants[i];
    std::int32_t offset = 0;
    require(timelib::zone_offset_at(data, size, instant, offset) == taken,
            "the clock takes the file exactly when parse_tzif does");
    if (!taken) continue;
    const timelib::local_time_info local = parsed.value.to_local(at(instant));
    require(local.offset.count() == offset, "the zone's offset is the clock's");
    require(offset >= lowest_offset - largest_correction && offset <= highest_offset + largest_correction,
            "the offset lies within the format's range and a leap correction");
    check_against_plain_reading(view, plain[i], local);
    if (view.leap_count == 0 && instant < max_instant) check_steady_until_next_transition(parsed.value, instant);
    check_lookup(parsed.value, instant);
    varnel_fuzz::check_at_any_instant(parsed.value, instant, view.leap_count == 0);
  }
  if (taken) varnel_fuzz::check_extremes(parsed.value, view.leap_count == 0);
  if (taken) {
    walk_changes(view, parsed.value);
    check_footer(view, parsed.value, instants, plain);
  }
  check_read_as_file(data, size, taken ? &parsed.value : nullptr);
  return 0;
}
