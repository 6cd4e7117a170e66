// SPDX-License-Identifier: MIT
// The report's output channel: a small buffered writer over one file
// descriptor, with its own formatted print.
//
// What reaches the descriptor: every line feed becomes carriage return and
// line feed at delivery (the buffer keeps the text as printed). A channel is
// line buffered or fully buffered; see `buffering`. A delivery the system
// takes in parts is completed part by part. The first write that is refused,
// or that takes nothing, sets the error indicator: the undelivered text is
// dropped and the channel writes nothing more.
//
// The print knows two conversions, "%s" (a text; null prints "(null)") and
// "%ld" (a signed 32-bit number). The format must be a string literal and
// is checked against the arguments when the program is compiled, so a value
// from outside can only ever be an argument, never a format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace varnel {

// The platform calls behind a channel. Tests replace them to script short
// writes, refusals and interruptions.
struct output_system {
  // As POSIX write(): the count of bytes written, or -1 with errno set.
  long (*write)(int fd, const void* data, std::size_t size);
  // Blocks until fd can take more bytes; false when that can't be waited for.
  bool (*wait_writable)(int fd);
};

const output_system& posix_output_system();

inline constexpr std::size_t output_buffer_size = 4096;

enum class buffering {
  // Each print call delivers everything up to its last line feed before it
  // returns; the rest waits for a later line feed, a full buffer or the flush.
  line,
  // Text is delivered in blocks of a full buffer, and what is left by the flush.
  full,
};

// Line buffering for a character device (a terminal), full buffering for
// anything else: file, pipe, socket, or a descriptor that can't be examined.
buffering buffering_for(int fd);

struct output_channel {
  int fd;
  const output_system* system;
  buffering mode;
  bool failed;       // error indicator; once set it stays set
  std::size_t used;  // bytes waiting in buffer, [0, output_buffer_size]
  char buffer[output_buffer_size];
};

void open_channel(output_channel& channel, int fd, buffering mode, const output_system& system);

// One value for a conversion: `text` for "%s", `number` for "%ld".
struct print_argument {
  const char* text;
  std::int32_t number;
};

// Renders `format` with `arguments` and hands the result to the channel.
// Returns the count of bytes rendered, or -1 when the channel has failed.
// Interrupt, hang-up, quit and termination signals are held back while it
// runs, so a print is never cut off half-way; a held signal takes effect when
// the call returns.
long print(output_channel& channel, const char* format, const print_argument* arguments, std::size_t argument_count);

// Delivers whatever the channel still holds, with the same signal hold.
void flush(output_channel& channel);

// ---- the program's standard output ----------------------------------------

extern output_channel standard_output;

// Sets up standard_output on descriptor 1. A write to a pipe whose reader has
// gone, or past the process's file-size limit, becomes a failed write instead
// of a death by SIGPIPE or SIGXFSZ.
void open_standard_output();

// The normal end of the program: delivers what standard output still holds.
void close_standard_output();

namespace detail {

enum class conversion : unsigned char { text, number };

template <typename T>
inline constexpr bool is_text_argument =
    std::is_same_v<T, const char*> || std::is_same_v<T, char*> || std::is_same_v<T, std::nullptr_t>;
template <typename T>
inline constexpr bool is_number_argument = std::is_same_v<T, std::int32_t>;

template <typename T>
consteval conversion conversion_for() {
  static_assert(is_text_argument<T> || is_number_argument<T>,
                "print takes texts for %s and 32-bit numbers for %ld, nothing else");
  return is_text_argument<T> ? conversion::text : conversion::number;
}

// Never defined: reaching one of these while checking a format at compile
// time stops the build and names the fault.
void format_has_a_conversion_other_than_s_or_ld();
void format_and_arguments_differ_in_count();
void format_conversion_does_not_fit_its_argument();

template <typename... Args>
struct checked_format {
  const char* text;

  template <std::size_t N>
  consteval checked_format(const char (&literal)[N]) : text(literal) {
    // The extra last entry only keeps the array from being empty.
    const conversion expected[] = {conversion_for<Args>()..., conversion::text};
    std::size_t next = 0;
    for (std::size_t i = 0; i + 1 < N; ++i) {
      if (literal[i] != '%') continue;
      conversion found = conversion::text;
      if (literal[i + 1] == 's') {
        i += 1;
      } else if (literal[i + 1] == 'l' && literal[i + 2] == 'd') {
        found = conversion::number;
        i += 2;
      } else {
        format_has_a_conversion_other_than_s_or_ld();
      }
      if (next == sizeof...(Args)) format_and_arguments_differ_in_count();
      if (expected[next] != found) format_conversion_does_not_fit_its_argument();
      ++next;
    }
    if (next != sizeof...(Args)) format_and_arguments_differ_in_count();
  }
};

inline print_argument to_argument(const char* text) {
  return {text, 0};
}
inline print_argument to_argument(std::nullptr_t) {
  return {nullptr, 0};
}
inline print_argument to_argument(std::int32_t number) {
  return {nullptr, number};
}

}  // namespace detail

// A checked print to any channel: print_to(channel, "TZ = %s\n", value).
template <typename... Args>
long print_to(output_channel& channel, detail::checked_format<std::type_identity_t<Args>...> format,
              Args... arguments) {
  const print_argument converted[] = {detail::to_argument(arguments)..., {nullptr, 0}};
  return print(channel, format.text, converted, sizeof...(Args));
}

// The report's print to standard output.
template <typename... Args>
long printf(detail::checked_format<std::type_identity_t<Args>...> format, Args... arguments) {
  return print_to<Args...>(standard_output, format, arguments...);
}

}  // namespace varnel
