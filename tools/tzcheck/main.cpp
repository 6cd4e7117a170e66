// SPDX-License-Identifier: MIT
// tzcheck: explains a time zone as timelib reads it and checks it against
// the machine. Everything but the system calls is in run().

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "tools/tzcheck/platform.h"
#include "tools/tzcheck/run.h"

namespace {

// The whole text, retried after a short write or an interruption.
bool write_all(int descriptor, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t done = ::write(descriptor, text.data() + written, text.size() - written);
    if (done > 0) {
      written += static_cast<std::size_t>(done);
    } else if (done < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit is a write that fails (EFBIG), like a full disk, not
  // a signal that ends the program before it can say so.
  std::signal(SIGXFSZ, SIG_IGN);
  // So is a pipe whose reader has gone (EPIPE), as when `head` has read
  // what it wanted: the man page promises status 2 and a message for every
  // output that can't be written, and scripts tell it from a crash.
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> arguments(argv, argv + argc);
  const tzcheck::run_result result = tzcheck::run(arguments, tzcheck::system_platform());
  if (!write_all(STDOUT_FILENO, result.output)) {
    const std::string message = std::string("tzcheck: can't write the output: ") + std::strerror(errno) + "\n";
    write_all(STDERR_FILENO, result.errors + message);
    return 2;
  }
  write_all(STDERR_FILENO, result.errors);
  return result.status;
}
