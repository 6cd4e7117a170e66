// SPDX-License-Identifier: MIT
// The C interface's zones written back as text, into the caller's buffer.

#include <cstddef>

#include "timelib/c/stored_zone.h"
#include "timelib/core/rule_text.h"
#include "timelib/timelib_c.h"

// Checks arguments, then the record, then the rules as read, and only after that has the core
// write the text into a local rule_text. The caller's buffer therefore gets a whole text with its
// zero byte or, once the record is accepted and there is room, an empty string.
static_assert(TIMELIB_TEXT_CAPACITY == timelib::detail::rule_text::capacity + 1, "every text and its zero byte");

extern "C" timelib_status timelib_zone_text(const timelib_zone* zone, int form, char* buffer, size_t capacity,
                                            size_t* length) {
  namespace detail = timelib::detail;
  const bool known_form = form == timelib_tz_text || form == timelib_tz_text_names_cut || form == timelib_posix_text;
  if (zone == nullptr || length == nullptr || (buffer == nullptr && capacity != 0) || !known_form) {
    return timelib_invalid_argument;
  }
  const detail::rule_zone* rules = timelib::c_interface::stored_rules(*zone);
  if (rules == nullptr) return timelib_not_a_zone;
  if (capacity != 0) buffer[0] = '\0';
  if (!timelib::c_interface::rules_as_read_usable(*zone)) return timelib_no_text;
  detail::rule_text text;
  const bool written =
      form == timelib_posix_text
          ? detail::write_posix_text(*rules, text)
          : detail::write_tz_text(*rules, form == timelib_tz_text ? timelib::name_fit::exact : timelib::name_fit::cut,
                                  text);
  if (!written) return timelib_no_text;
  const std::size_t size = text.view().size();
  *length = size;
  // The length is already stored, so a caller told the text is too long can come back with length
  // + 1 bytes. A size equal to the capacity fails too, since the zero byte needs a place.
  if (size >= capacity) return timelib_text_too_long;
  for (std::size_t i = 0; i < size; ++i) buffer[i] = text.view().data()[i];
  buffer[size] = '\0';
  return timelib_ok;
}
