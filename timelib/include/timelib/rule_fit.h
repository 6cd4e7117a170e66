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
// against the zone by walk_differences(), transition by transition. The
// zone's own text wins whenever it holds in every year asked: it is the
// rule the zone keeps to from then on. Otherwise the candidate whose local
// time is wrong for the fewest seconds over the years asked wins, a tie
// going to the one that stays right longest from the first year (the rule
// in force now). A rule exact in more years can be the worse answer: one
// exact only in 2037 is wrong for weeks in every other year, while a fixed
// offset may be wrong a month a year.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "timelib/agreement.h"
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
  std::int64_t exact_years = 0;    // how many years `exact` holds
  std::vector<name_change> names;  // in the order standard, daylight
  // The other years, with how long local time is wrong in each, in order;
  // and the seconds over all of them.
  std::vector<year_wrong> wrong = {};
  std::int64_t wrong_seconds = 0;
  // What the search covered: the rules the zone's changes follow in these
  // years (one for each run of years of one rule, and the zone's own text),
  // and how many of them were held against the zone, the ones followed in
  // the most years first (at most fit_rules_checked_limit besides the
  // zone's own text). Rules a candidate test refused count as found only.
  std::size_t rules_found = 0;
  std::size_t rules_checked = 0;
};

// The rules held against the zone at most, besides its own text: a zone
// file whose every year follows a rule of its own offers thousands.
inline constexpr std::size_t fit_rules_checked_limit = 16;

// Which candidates may be the answer. A caller that needs a text some other
// reader takes the same way (a device's C library) passes a test; by
// default every candidate may be.
using candidate_test = std::function<bool(const zone& candidate, std::string_view text)>;

// The rule zone of `grammar` (zone_kind::tz or zone_kind::posix) that fits
// `reference` best from `first_year` to `last_year` of its local time,
// among the candidates `accept` takes. None when no candidate can be
// written in the grammar (an offset it can't say, a span of years with no
// regular changes at all) or passes the test, when the years are out of
// order or span more than 100 000 years, or for zone_kind::tzif. Offsets a
// grammar can't hold exactly (this grammar's whole minutes) give no
// candidate rather than an inexact one. A POSIX candidate names each change
// by every form the grammar has: Mm.w.d, Jn and n, on its own day or up to
// six days before or after it with a time from -167 to 167 hours.
std::optional<rule_fit> fit_rules(const zone& reference, std::int64_t first_year, std::int64_t last_year,
                                  zone_kind grammar, const candidate_test& accept = {});

// The names written for this grammar when a zone's own can't be.
inline constexpr std::string_view tz_standard_stand_in = "STD";
inline constexpr std::string_view tz_daylight_stand_in = "DST";

}  // namespace timelib
