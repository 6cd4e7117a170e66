// SPDX-License-Identifier: MIT
// The checks of agreement.h for zones read from POSIX text and from a zone
// file: each pair must answer alike before it is timed.

#include <cctz/civil_time.h>
#include <cctz/time_zone.h>
#include <date/tz.h>
#include <date/tz_private.h>  // completes date::time_zone, so that one can be made and dropped here

#include <chrono>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "bench/agreement.h"
#include "bench/bench_inputs.h"
#include "bench/zone_file_inputs.h"
#include "bench/zone_inputs.h"
#include "bench/zones.h"
#include "timelib/zone.h"
#include "timelib/zone_database.h"

namespace varnel_bench {

namespace {

using std::chrono::local_seconds;
using std::chrono::seconds;
using std::chrono::sys_seconds;

// Builds the text by which a check fails: each check below returns the first such text it meets,
// and an empty string when the whole input set agrees.
std::string differs_at(const char* operation, const char* other, const std::string& input) {
  return std::string(operation) + ": timelib and " + other + " differ at " + input;
}

std::string instant_text(sys_seconds instant) {
  return "time " + std::to_string(instant.time_since_epoch().count());
}

std::string reading_text(local_seconds reading) {
  return "local reading " + std::to_string(reading.time_since_epoch().count());
}

// A broken-down local time as seconds on the local time line, counted with
// std::chrono's calendar.
local_seconds local_time_of(const std::tm& tm) {
  using namespace std::chrono;
  // tm_year counts from 1900 and tm_mon from 0, so tm_year 101, tm_mon 8 and tm_mday 9 give 9
  // September 2001.
  const year_month_day date{year{tm.tm_year + 1900}, month{static_cast<unsigned>(tm.tm_mon + 1)},
                            day{static_cast<unsigned>(tm.tm_mday)}};
  return local_days{date} + hours{tm.tm_hour} + minutes{tm.tm_min} + seconds{tm.tm_sec};
}

local_seconds local_time_of(const cctz::civil_second& local) {
  // The difference of two civil_second values is a plain count of calendar seconds with no zone
  // involved, so it lands on the same local time line as the overload above.
  return local_seconds{seconds{local - cctz::civil_second(1970, 1, 1, 0, 0, 0)}};
}

// localtime_r of the instant says what `ours` says, name included.
bool libc_agrees(const timelib::local_time_info& ours, std::time_t instant) {
  std::tm host{};
  // localtime_r converts under the process's time zone, so that must already be the zone `ours`
  // came from. A negative tm_isdst, meaning unknown, compares as standard time, and tm_zone is
  // tested for null before its text is compared.
  return localtime_r(&instant, &host) != nullptr && local_time_of(host) == ours.time &&
         host.tm_gmtoff == ours.offset.count() && (host.tm_isdst > 0) == timelib::is_daylight(ours.state) &&
         host.tm_zone != nullptr && ours.name.view() == host.tm_zone;
}

// The last change the date library knows of in a zone file: the start of
// its answer for a time far past the file's transitions.
sys_seconds date_last_change(const date::time_zone& zone) {
  return zone.get_info(sys_seconds{std::chrono::sys_days{std::chrono::year{2100} / 12 / 31}}).begin;
}

bool same_info(const date::sys_info& a, const date::sys_info& b) {
  return a.begin == b.begin && a.end == b.end && a.offset == b.offset && a.save == b.save && a.abbrev == b.abbrev;
}

// The kinds of reading, in timelib's words, as cctz and the date library say them.
timelib::local_kind kind_of(cctz::time_zone::civil_lookup::civil_kind kind) {
  switch (kind) {
    case cctz::time_zone::civil_lookup::SKIPPED:
      return timelib::local_kind::skipped;
    case cctz::time_zone::civil_lookup::REPEATED:
      return timelib::local_kind::repeated;
    case cctz::time_zone::civil_lookup::UNIQUE:
      break;
  }
  return timelib::local_kind::unique;
}

// The date library keeps local_info::result as a plain int, which is what selects this overload.
timelib::local_kind kind_of(int date_result) {
  if (date_result == date::local_info::nonexistent) return timelib::local_kind::skipped;
  if (date_result == date::local_info::ambiguous) return timelib::local_kind::repeated;
  return timelib::local_kind::unique;
}

bool cctz_agrees(const timelib::local_lookup& ours, const cctz::time_zone::civil_lookup& theirs) {
  if (kind_of(theirs.kind) != ours.kind) return false;
  switch (ours.kind) {
    case timelib::local_kind::unique:
      return theirs.pre == ours.earlier;
    case timelib::local_kind::repeated:
      return theirs.pre == ours.earlier && theirs.post == ours.later;
    // cctz's pre applies the offset from before the change and post the one from after it, so in a
    // gap their order in time turns round. With +1h before and +2h after, a skipped 02:30 gives
    // pre 01:30 and post 00:30 universal time: post is the earlier.
    case timelib::local_kind::skipped:
      return theirs.post == ours.earlier && theirs.pre == ours.later;
  }
  return false;
}

bool date_agrees(const timelib::zone& zone, const timelib::local_lookup& ours, local_seconds reading,
                 const date::time_zone& theirs, sys_seconds last_change) {
  const date::local_seconds their_reading{reading.time_since_epoch()};
  const date::local_info info = theirs.get_info(their_reading);
  const sys_seconds earliest = theirs.to_sys(their_reading, date::choose::earliest);
  // From its last known change on, the date library keeps one offset, so it is held to that offset
  // and not to `ours`. If the change left +1h, a July noon decades later must give 11:00 universal
  // time, even where the zone's rule says +2h and 10:00. Kinds are not compared here, since a gap
  // or overlap set by the rule is an ordinary reading to the date library.
  if (info.result == date::local_info::unique && info.first.begin >= last_change) {
    return earliest.time_since_epoch() == (reading - zone.to_local(last_change).offset).time_since_epoch();
  }
  if (kind_of(info.result) != ours.kind) return false;
  if (ours.kind != timelib::local_kind::skipped) return earliest == ours.earlier;
  // For a skipped reading the date library answers with the instant of the change itself,
  // whichever choice is asked for. That instant lies between the two of the lookup: for 02:30
  // skipped by a change at 01:00 universal time, earlier is 00:30 and later 01:30. So the first
  // transition after earlier must come no later than later, and be the answer.
  const std::optional<timelib::transition> change = zone.next_transition(ours.earlier);
  return change && change->at <= ours.later && earliest == change->at;
}

// Taken by value because mktime normalizes the tm it is given, and the shared inputs must stay as
// they were built.
bool mktime_agrees(const timelib::local_lookup& ours, std::tm reading) {
  const std::time_t theirs = std::mktime(&reading);
  // With tm_isdst -1 the C library picks either instant of a repeated or skipped reading, so both
  // are accepted there; a unique reading has one right answer.
  return theirs == ours.earlier.time_since_epoch().count() ||
         (ours.kind != timelib::local_kind::unique && theirs == ours.later.time_since_epoch().count());
}

}  // namespace

std::string to_local_posix_disagreement() {
  const zone_inputs& in = zone_value_inputs();
  const timelib::zone& posix = german_posix_zone_value();
  const timelib::zone& grammar = german_zone_value();
  for (std::size_t i = 0; i < input_count; ++i) {
    const timelib::local_time_info ours = posix.to_local(in.instants[i]);
    if (!libc_agrees(ours, in.libc_instants[i])) {
      return differs_at("to_local_posix", "the C library", instant_text(in.instants[i]));
    }
    const timelib::local_time_info same_rules = grammar.to_local(in.instants[i]);
    // The same instant under the zone built from the grammar must give equal time, offset and
    // state; the name is not part of this comparison.
    if (same_rules.time != ours.time || same_rules.offset != ours.offset || same_rules.state != ours.state) {
      return differs_at("to_local_posix", "its own grammar", instant_text(in.instants[i]));
    }
  }
  return {};
}

std::string to_local_zone_file_disagreement() {
  const zone_file_inputs& in = zone_file_value_inputs();
  const timelib::zone& berlin = german_file_zone_value();
  const cctz::time_zone& berlin_cctz = german_cctz_zone();
  const date::time_zone& berlin_date = *german_date_zone();
  const sys_seconds last_change = date_last_change(berlin_date);
  // What the zone says at the date library's last change: the offset, daylight state and name that
  // library goes on giving for later instants.
  const timelib::local_time_info kept = berlin.to_local(last_change);
  for (std::size_t i = 0; i < input_count; ++i) {
    const sys_seconds instant = in.instants[i];
    const timelib::local_time_info ours = berlin.to_local(instant);
    if (!libc_agrees(ours, in.libc_instants[i]))
      return differs_at("to_local_tzif", "the C library", instant_text(instant));

    const cctz::time_zone::absolute_lookup cctz_local = berlin_cctz.lookup(instant);
    if (local_time_of(cctz_local.cs) != ours.time || cctz_local.offset != ours.offset.count() ||
        cctz_local.is_dst != timelib::is_daylight(ours.state) || ours.name.view() != cctz_local.abbr) {
      return differs_at("to_local_tzif", "cctz", instant_text(instant));
    }

    // Before the last change the date library must match timelib; from that instant on it must
    // match `kept`, whatever the zone's rule says for the year.
    const timelib::local_time_info& expected = instant < last_change ? ours : kept;
    const date::sys_info date_info = berlin_date.get_info(instant);
    // Durations since the epoch are compared because the date library's local time points are a
    // different type from std::chrono's. A save other than zero is its way of saying daylight
    // time.
    if (berlin_date.to_local(instant).time_since_epoch() != (instant + expected.offset).time_since_epoch() ||
        date_info.offset != expected.offset ||
        (date_info.save != std::chrono::minutes{0}) != timelib::is_daylight(expected.state) ||
        date_info.abbrev != expected.name.view()) {
      return differs_at("to_local_tzif", "the date library", instant_text(instant));
    }
  }
  return {};
}

std::string to_sys_zone_file_disagreement() {
  const zone_file_inputs& in = zone_file_value_inputs();
  const timelib::zone& berlin = german_file_zone_value();
  const cctz::time_zone& berlin_cctz = german_cctz_zone();
  const date::time_zone& berlin_date = *german_date_zone();
  const sys_seconds last_change = date_last_change(berlin_date);
  for (std::size_t i = 0; i < input_count; ++i) {
    const local_seconds reading = in.readings[i];
    const timelib::local_lookup ours = berlin.lookup(reading);
    // Ties to_sys to lookup first, so that the comparisons of `ours` with the other libraries
    // below speak for both calls.
    if (berlin.to_sys(reading, timelib::choose::earliest) != ours.earlier) {
      return differs_at("to_sys_tzif", "its own lookup", reading_text(reading));
    }
    if (!cctz_agrees(ours, berlin_cctz.lookup(in.cctz_readings[i]))) {
      return differs_at("to_sys_tzif", "cctz", reading_text(reading));
    }
    if (!date_agrees(berlin, ours, reading, berlin_date, last_change)) {
      return differs_at("to_sys_tzif", "the date library", reading_text(reading));
    }
    if (!mktime_agrees(ours, in.libc_readings[i]))
      return differs_at("to_sys_tzif", "the C library", reading_text(reading));
  }
  return {};
}

std::string load_zone_disagreement() {
  const timelib::loaded_zone loaded = timelib::load_zone(german_zone_file);
  // The test for a value comes first, as the last operand dereferences it. A load that yields a
  // zone but also reports problems counts as a disagreement.
  if (!loaded.value || !loaded.problems.empty() || !(*loaded.value == german_file_zone_value())) {
    return std::string("load_zone: timelib's load of ") + german_zone_file + " differs from the shared one";
  }
  // Made straight from the name with the library's internal constructor tag, apart from the zone
  // that german_date_zone() points to. It reads its file when first asked, so the loop below
  // checks the load as well as the answers.
  const date::time_zone fresh(german_zone_file, date::detail::undocumented{});
  const date::time_zone& located = *german_date_zone();
  const zone_file_inputs& in = zone_file_value_inputs();
  for (std::size_t i = 0; i < input_count; ++i) {
    if (!same_info(fresh.get_info(in.instants[i]), located.get_info(in.instants[i]))) {
      return differs_at("load_zone", "the date library's located zone", instant_text(in.instants[i]));
    }
  }
  return {};
}

}  // namespace varnel_bench
