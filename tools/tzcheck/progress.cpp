// SPDX-License-Identifier: MIT
#include "tools/tzcheck/progress.h"

#include "timelib/describe.h"

namespace tzcheck {

namespace {

constexpr std::int64_t delay_ms = 1000;    // nothing for a run shorter than this
constexpr std::int64_t interval_ms = 100;  // at most ten lines a second
constexpr std::size_t longest_item = 40;   // of the item shown, escaped

}  // namespace

progress::progress(const platform& system, std::string_view what)
    : system_(system), what_(what), terminal_(system.errors_is_terminal()), started_(system.milliseconds()) {}

progress::~progress() {
  // Carriage return, then erase the line: the terminal is left as it was.
  if (shown_) system_.show_progress("\r\x1b[K");
}

void progress::step(std::size_t done, std::size_t total, std::string_view item) {
  if (!terminal_) return;
  const std::int64_t now = system_.milliseconds();
  if (now - started_ < delay_ms || (shown_ && now - last_shown_ < interval_ms)) return;
  std::string shown = timelib::shown_bytes(item);
  if (shown.size() > longest_item) shown = shown.substr(0, longest_item) + "...";
  system_.show_progress("\r\x1b[Ktzcheck: " + what_ + ": " + std::to_string(done) + " of " + std::to_string(total) +
                        " " + shown);
  shown_ = true;
  last_shown_ = now;
}

}  // namespace tzcheck
