// SPDX-License-Identifier: MIT
#include "report/output.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace varnel {

namespace {

long posix_write(int fd, const void* data, std::size_t size) {
  return ::write(fd, data, size);
}

bool posix_wait_writable(int fd) {
  pollfd request{fd, POLLOUT, 0};
  for (;;) {
    const int ready = ::poll(&request, 1, -1);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

const output_system posix_system = {posix_write, posix_wait_writable};

// Holds back the signals that would end the program from a terminal or a
// supervisor, for as long as it lives. A signal that arrived meanwhile is
// delivered when the previous mask comes back, and its default action ends
// the process there, without a flush.
class held_signals {
 public:
  held_signals() {
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGHUP);
    sigaddset(&ending, SIGQUIT);
    sigaddset(&ending, SIGTERM);
    sigprocmask(SIG_BLOCK, &ending, &previous_);
  }
  ~held_signals() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  held_signals(const held_signals&) = delete;
  held_signals& operator=(const held_signals&) = delete;

 private:
  sigset_t previous_;
};

// Largest delivery: a full buffer of line feeds, each doubled.
constexpr std::size_t max_delivery_size = 2 * output_buffer_size;

std::size_t translate_line_ends(const char* text, std::size_t size, char* out) {
  std::size_t written = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (text[i] == '\n') out[written++] = '\r';
    out[written++] = text[i];
  }
  return written;
}

// Delivers every byte, in as many writes as the system takes. A write may
// take only part of a block (a pipe with little room, a terminal stopped and
// continued); the rest is offered again from where it stopped, so no byte is
// written twice. A write interrupted before it took anything is retried, and
// one refused for now on a descriptor left non-blocking waits until the
// descriptor can take more. Only a refusal, or a write that takes nothing,
// is a failure.
bool write_block(const output_channel& channel, const char* data, std::size_t size) {
  while (size > 0) {
    const long written = channel.system->write(channel.fd, data, size);
    if (written > 0) {
      const auto taken = static_cast<std::size_t>(written);  // [1, size]
      data += taken;
      size -= taken;
      continue;
    }
    if (written == 0) return false;
    if (errno == EINTR) continue;
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && channel.system->wait_writable(channel.fd)) continue;
    return false;
  }
  return true;
}

// Delivers the first `count` buffered bytes and keeps the rest. On failure
// everything buffered is lost and the error indicator is set.
void deliver(output_channel& channel, std::size_t count) {
  char translated[max_delivery_size];
  const std::size_t size = translate_line_ends(channel.buffer, count, translated);
  if (!write_block(channel, translated, size)) {
    channel.failed = true;
    channel.used = 0;
    return;
  }
  std::memmove(channel.buffer, channel.buffer + count, channel.used - count);
  channel.used -= count;
}

// A full buffer is delivered only when more text follows, so a print that
// exactly fills it leaves it full for the next print or the flush.
void append(output_channel& channel, const char* data, std::size_t size) {
  while (size > 0 && !channel.failed) {
    if (channel.used == output_buffer_size) {
      deliver(channel, channel.used);
      continue;
    }
    const std::size_t room = output_buffer_size - channel.used;
    const std::size_t taken = size < room ? size : room;
    std::memcpy(channel.buffer + channel.used, data, taken);
    channel.used += taken;
    data += taken;
    size -= taken;
  }
}

// Decimal digits of a 32-bit value: at most a sign and ten digits.
std::size_t render_number(std::int32_t value, char (&digits)[11]) {
  // The magnitude of INT32_MIN doesn't fit in int32_t; it does in uint32_t.
  std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  char reversed[10];
  std::size_t count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + magnitude % 10u);
    magnitude /= 10u;
  } while (magnitude != 0);
  std::size_t length = 0;
  if (value < 0) digits[length++] = '-';
  while (count > 0) digits[length++] = reversed[--count];
  return length;
}

}  // namespace

const output_system& posix_output_system() {
  return posix_system;
}

buffering buffering_for(int fd) {
  struct stat status;
  if (::fstat(fd, &status) == 0 && S_ISCHR(status.st_mode)) return buffering::line;
  return buffering::full;
}

void open_channel(output_channel& channel, int fd, buffering mode, const output_system& system) {
  channel.fd = fd;
  channel.system = &system;
  channel.mode = mode;
  channel.failed = false;
  channel.used = 0;
}

long print(output_channel& channel, const char* format, const print_argument* arguments, std::size_t argument_count) {
  const held_signals hold;
  if (channel.failed) return -1;

  long rendered = 0;
  std::size_t next_argument = 0;
  const char* literal_start = format;
  const char* cursor = format;
  const auto append_counted = [&](const char* data, std::size_t size) {
    append(channel, data, size);
    rendered += static_cast<long>(size);
  };

  while (*cursor != '\0') {
    const bool is_text = cursor[0] == '%' && cursor[1] == 's';
    const bool is_number = cursor[0] == '%' && cursor[1] == 'l' && cursor[2] == 'd';
    if ((!is_text && !is_number) || next_argument == argument_count) {
      ++cursor;
      continue;
    }
    append_counted(literal_start, static_cast<std::size_t>(cursor - literal_start));
    const print_argument& argument = arguments[next_argument++];
    if (is_text) {
      const char* text = argument.text != nullptr ? argument.text : "(null)";
      append_counted(text, std::strlen(text));
      cursor += 2;
    } else {
      char digits[11];
      append_counted(digits, render_number(argument.number, digits));
      cursor += 3;
    }
    literal_start = cursor;
  }
  append_counted(literal_start, static_cast<std::size_t>(cursor - literal_start));

  if (channel.mode == buffering::line && !channel.failed) {
    std::size_t through_last_line_feed = channel.used;
    while (through_last_line_feed > 0 && channel.buffer[through_last_line_feed - 1] != '\n') --through_last_line_feed;
    if (through_last_line_feed > 0) deliver(channel, through_last_line_feed);
  }
  return channel.failed ? -1 : rendered;
}

void flush(output_channel& channel) {
  const held_signals hold;
  if (!channel.failed && channel.used > 0) deliver(channel, channel.used);
}

output_channel standard_output;

void open_standard_output() {
  // A pipe whose reader has gone (SIGPIPE) and a file that has reached the
  // process's size limit (SIGXFSZ) would end the program; ignored, each
  // becomes what it is, a write that fails (EPIPE, EFBIG).
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
  open_channel(standard_output, STDOUT_FILENO, buffering_for(STDOUT_FILENO), posix_output_system());
}

void close_standard_output() {
  flush(standard_output);
}

}  // namespace varnel
