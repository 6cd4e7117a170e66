// SPDX-License-Identifier: MIT
// The parts of a zone in English words, for the text output: durations,
// sides of universal time, and the days and times of a daylight-saving rule.
#pragma once

#include <cstdint>
#include <string>

#include "timelib/zone.h"

namespace tzcheck {

extern const char* const month_names[12];
extern const char* const weekday_names[7];

// "one hour", "five hours 30 minutes", "45 seconds", "no time"; the
// magnitude only, whole hours up to twelve in words.
std::string duration_words(std::int64_t seconds);

// "one hour east of universal time", "universal time itself".
std::string side_of_universal_time(std::int64_t seconds_east);

// "one hour ahead of", "30 minutes behind", "the same as".
std::string ahead_or_behind(std::int64_t seconds);

// The day a rule side names: "the last Sunday in March", "the Friday after
// the second Sunday in March, which can fall in April", "March 15", "April
// 31, that is May 1". The side holds values the TZ reader accepts.
std::string change_day_words(const timelib::change_rule& side);

}  // namespace tzcheck
