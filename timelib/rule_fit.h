// SPDX-License-Identifier: MIT
// timelib/rule_fit.h: the zone of rules that gives another zone's local
// time over the years that matter: what a zone file or a POSIX TZ string
// is in this library's TZ grammar, and what any zone is as a POSIX TZ
// string.
//
//   const timelib::loaded_zone berlin = timelib::load_zone("Europe/Berlin");
//   timelib::fit_rules(*berlin.value, 2026, 2037, timelib::zone_kind::tz)
//   // text "CET-1CES,3,-1,0,7200,10,-1,0,10800,3600", exact {{2026, 2037}},
//   // names {{daylight, "CEST", "CES", cut}}
//
// The candidates come from the zone's own changes of time, year by year:
// each run of years whose changes one rule of the grammar names gives that
// rule, and the zone's own text in the grammar (a zone file's footer, a
// rule zone written in the other grammar) is a candidate too. Each is held
// against the zone by years_in_agreement(), transition by transition; the
// one exact in the most years wins, a tie going to the one that holds
// later. So a zone whose rules changed over the years gets the rule of its
// longest era, never one that mixes the start of one era with the end of
// another.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "timelib/zone.h"

namespace timelib {

// A name the grammar can't write as it is, and what is written instead.
struct name_change {
  enum class side : std::uint8_t { standard, daylight };
  enum class how : std::uint8_t {
    cut,       // letters past what the grammar holds are left off: "CEST" as "CES"
    stand_in,  // the grammar can't write it at all: "-03" as "STD", "A" as "<+01>"
  };
  side which;
  how way;
  std::string original;
  std::string written;
  bool operator==(const name_change&) const = default;
};

struct rule_fit {
  zone value;        // a zone of rules of the kind asked for
  std::string text;  // how its grammar writes it; its parser reads it back whole, without a problem
  // The years of the reference's local time in which `value` shows the same
  // offset and daylight flag at every instant, as runs; empty when there are none.
  std::vector<year_range> exact;
  std::int64_t exact_years;        // how many years `exact` holds
  std::vector<name_change> names;  // in the order standard, daylight
};

// The rule zone of `grammar` (zone_kind::tz or zone_kind::posix) that fits
// `reference` best from `first_year` to `last_year` of its local time. None
// when no candidate can be written in the grammar (an offset it can't say,
// a span of years with no regular changes at all), when the years are out
// of order or span more than 100 000 years, or for zone_kind::tzif.
// Offsets a grammar can't hold exactly (this grammar's whole minutes) give
// no candidate rather than an inexact one.
std::optional<rule_fit> fit_rules(const zone& reference, std::int64_t first_year, std::int64_t last_year,
                                  zone_kind grammar);

// The names written for this grammar when a zone's own can't be.
inline constexpr std::string_view tz_standard_stand_in = "STD";
inline constexpr std::string_view tz_daylight_stand_in = "DST";

}  // namespace timelib
