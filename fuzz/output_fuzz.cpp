// SPDX-License-Identifier: MIT
// Fuzzes the output channel over a scripted descriptor: a sequence of prints
// and flushes, with each write answered as the input says (taken whole, cut
// short, refused with EPIPE, ENOSPC or EBADF, or interrupted by EINTR or
// EAGAIN, which must be retried; the rest of a short write must be offered
// next, and a write that takes nothing is a failure).
//
// The model is all text printed with each line feed turned into CR LF. Each
// write must offer the model's next bytes, so what the descriptor received
// is always a prefix of the model; after the first failed write (refused, or
// short, whose bytes still count) nothing more is written. Points of
// delivery: a fully buffered channel writes whole 4096-byte buffers until a
// flush; a line-buffered one has written everything through the last line
// feed when a print returns.
//
// Input: one byte for the buffering mode, then operations (a print with its
// format and arguments, or a flush), with the write answers read from the
// same input whenever a write happens.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/byte_reader.h"
#include "fuzz/fuzz_check.h"
#include "report/output.h"

namespace {

using varnel_fuzz::require;

constexpr int fake_fd = 7;
constexpr std::size_t max_text_length = 10000;
constexpr int max_operations = 64;

// The descriptor's side of the run.
struct descriptor_state {
  varnel_fuzz::byte_reader* input;
  varnel::buffering mode;
  std::string model;            // everything printed, line ends translated
  std::size_t model_lines_end;  // model bytes through the last line feed printed
  std::size_t printed;          // everything printed, untranslated
  std::size_t flushed_through;  // `printed` at the last completed flush
  std::string received;
  std::size_t received_line_feeds;
  bool failed;  // a write has failed
  bool flushing;
  bool wait_expected;      // a write was refused for now
  std::size_t retry_size;  // size of a write that must come again, or 0
  bool continuing;         // the next write is the rest of a short one
};

descriptor_state state{};

// Line feeds are found with memchr: a byte-by-byte loop here would be
// traced by the fuzzer's instrumentation and cost most of each run.
std::size_t line_feeds_in(const char* data, std::size_t size) {
  std::size_t count = 0;
  const char* end = data + size;
  for (const char* at = data; at < end; ++count) {
    const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    if (found == nullptr) break;
    at = static_cast<const char*>(found) + 1;
  }
  return count;
}

void take_bytes(const char* data, std::size_t count) {
  state.received.append(data, count);
  state.received_line_feeds += line_feeds_in(data, count);
}

long scripted_write(int fd, const void* data, std::size_t size) {
  require(fd == fake_fd, "writes go to the channel's descriptor");
  require(!state.failed, "nothing is written after a failed write");
  require(!state.wait_expected, "a write refused for now waits before it is retried");
  require(state.retry_size == 0 || size == state.retry_size,
          "an interrupted write is retried whole, and a short one goes on with its rest");
  state.retry_size = 0;
  const bool continuing = state.continuing;
  state.continuing = false;
  const char* bytes = static_cast<const char*>(data);
  require(size <= 2 * varnel::output_buffer_size, "one write carries at most a buffer, doubled");
  require(state.received.size() + size <= state.model.size() &&
              std::memcmp(state.model.data() + state.received.size(), bytes, size) == 0,
          "each write continues the model text");
  const std::size_t buffered = size - line_feeds_in(bytes, size);  // the bytes as they were printed
  if (!state.flushing && !continuing) {
    const bool whole_buffer = buffered == varnel::output_buffer_size;
    if (state.mode == varnel::buffering::full) {
      require(whole_buffer, "full buffering writes whole buffers until the flush");
    } else {
      require(whole_buffer || bytes[size - 1] == '\n', "line buffering writes whole buffers or up to a line feed");
    }
  }

  const int answer = exhausted(*state.input) ? 0 : varnel_fuzz::take_byte(*state.input) % 16;
  switch (answer) {
    case 9:
    case 10: {
      const std::size_t taken = varnel_fuzz::take_u16(*state.input) % size;
      if (taken == 0) {
        state.failed = true;  // no progress
        return 0;
      }
      take_bytes(bytes, taken);
      state.retry_size = size - taken;
      state.continuing = true;
      return static_cast<long>(taken);
    }
    case 11:
      errno = EPIPE;
      state.failed = true;
      return -1;
    case 12:
      errno = ENOSPC;
      state.failed = true;
      return -1;
    case 13:
      errno = EBADF;
      state.failed = true;
      return -1;
    case 14:
      errno = EINTR;
      state.retry_size = size;
      state.continuing = continuing;  // the retry is still the rest of a short write
      return -1;
    case 15:
      errno = EAGAIN;
      state.wait_expected = true;
      state.retry_size = size;
      state.continuing = continuing;
      return -1;
    default:
      take_bytes(bytes, size);
      return static_cast<long>(size);
  }
}

bool scripted_wait(int fd) {
  require(fd == fake_fd, "waits are for the channel's descriptor");
  require(state.wait_expected, "a wait follows a write refused for now");
  state.wait_expected = false;
  const bool ready = exhausted(*state.input) || varnel_fuzz::take_byte(*state.input) % 4 != 0;
  if (!ready) {
    state.failed = true;  // the refused write took nothing
    state.retry_size = 0;
    state.continuing = false;
  }
  return ready;
}

const varnel::output_system scripted_system = {scripted_write, scripted_wait};

// ---- prints ------------------------------------------------------------------------

// Formats as the compile-time check accepts them, with their argument kinds
// in order: 't' a text, 'n' a number.
struct format_case {
  const char* format;
  const char* kinds;
};
constexpr format_case formats[] = {
    {"%s", "t"}, {"%ld", "n"},   {"%s\n", "t"},       {"%ld\n", "n"},      {"<%s|%ld>\r\n", "tn"}, {"line\n", ""},
    {"", ""},    {"%s%s", "tt"}, {"\n\n%ld%s", "nt"}, {"no line end", ""}, {"%s\n%s", "tt"},       {"%ld%ld\n", "nn"},
};

// A text of up to max_text_length bytes: a short chunk from the input,
// repeated; a zero byte in it ends the text early, as for any C string.
std::string fuzzed_text(varnel_fuzz::byte_reader& input) {
  const std::size_t length = varnel_fuzz::take_u16(input) % (max_text_length + 1);
  const std::size_t chunk_length = 1 + varnel_fuzz::take_byte(input) % 16;
  std::string chunk;
  for (std::size_t i = 0; i < chunk_length; ++i) chunk += static_cast<char>(varnel_fuzz::take_byte(input));
  // Doubling keeps the building to a few appends.
  std::string text = chunk;
  while (text.size() < length) text += std::string(text);
  text.resize(length);
  return text;
}

void append_to_model(const std::string& rendered) {
  std::size_t from = 0;
  for (std::size_t lf = rendered.find('\n'); lf != std::string::npos; lf = rendered.find('\n', from)) {
    state.model.append(rendered, from, lf - from);
    state.model += "\r\n";
    state.model_lines_end = state.model.size();
    from = lf + 1;
  }
  state.model.append(rendered, from, std::string::npos);
  state.printed += rendered.size();
}

// What is printed but not yet written, as printed; meaningful while no write
// has failed, when the received text never ends between a CR and its LF.
std::size_t pending() {
  return state.printed - (state.received.size() - state.received_line_feeds);
}

void run_print(varnel::output_channel& channel, varnel_fuzz::byte_reader& input) {
  const format_case& chosen = formats[varnel_fuzz::take_byte(input) % (sizeof formats / sizeof formats[0])];
  std::string texts[2];
  varnel::print_argument arguments[2] = {};
  std::size_t count = 0;
  for (const char* kind = chosen.kinds; *kind != '\0'; ++kind, ++count) {
    if (*kind == 'n') {
      arguments[count] = {nullptr, varnel_fuzz::take_i32(input)};
    } else if (varnel_fuzz::take_byte(input) % 16 == 0) {
      arguments[count] = {nullptr, 0};  // prints "(null)"
    } else {
      texts[count] = fuzzed_text(input);
      arguments[count] = {texts[count].c_str(), 0};
    }
  }

  // The model's rendering, by its own means.
  std::string rendered;
  std::size_t next = 0;
  for (const char* f = chosen.format; *f != '\0'; ++f) {
    if (f[0] == '%' && f[1] == 's') {
      const char* text = arguments[next++].text;
      rendered += text != nullptr ? text : "(null)";
      f += 1;
    } else if (f[0] == '%' && f[1] == 'l' && f[2] == 'd') {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%ld", static_cast<long>(arguments[next++].number));
      rendered += digits;
      f += 2;
    } else {
      rendered += *f;
    }
  }
  append_to_model(rendered);

  const long result = varnel::print(channel, chosen.format, arguments, count);
  if (state.failed) {
    require(result == -1 && channel.failed && channel.used == 0, "a failed channel drops its text and says -1");
    return;
  }
  require(result == static_cast<long>(rendered.size()) && !channel.failed, "print returns the bytes rendered");
  require(channel.used == pending() && pending() <= varnel::output_buffer_size, "the buffer holds what is unwritten");
  if (state.mode == varnel::buffering::line) {
    require(state.received.size() >= state.model_lines_end, "line buffering has written through the last line feed");
  } else {
    require((pending() == 0) == (state.printed == state.flushed_through),
            "full buffering keeps a full buffer until more text follows");
  }
}

void run_flush(varnel::output_channel& channel) {
  state.flushing = true;
  varnel::flush(channel);
  state.flushing = false;
  if (state.failed) {
    require(channel.failed && channel.used == 0, "a failed flush drops the text");
    return;
  }
  require(state.received == state.model && channel.used == 0, "a flush writes everything printed");
  state.flushed_through = state.printed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  varnel_fuzz::byte_reader input{data, size, 0};
  state = descriptor_state{};
  state.input = &input;
  state.mode = varnel_fuzz::take_byte(input) % 2 == 0 ? varnel::buffering::full : varnel::buffering::line;

  static varnel::output_channel channel;
  varnel::open_channel(channel, fake_fd, state.mode, scripted_system);
  for (int i = 0; i < max_operations && !exhausted(input); ++i) {
    if (varnel_fuzz::take_byte(input) % 8 == 0) {
      run_flush(channel);
    } else {
      run_print(channel, input);
    }
  }
  run_flush(channel);  // as the program's end does
  require(state.model.compare(0, state.received.size(), state.received) == 0,
          "the descriptor received a prefix of the model");
  require(!state.wait_expected && state.retry_size == 0 && !state.continuing, "no write is left half done");
  return 0;
}
