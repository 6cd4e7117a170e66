// SPDX-License-Identifier: MIT
// Runs a program in a child process with a chosen environment and a chosen
// kind of standard output, and collects what it wrote and how it ended.
#pragma once

#include <string>
#include <vector>

namespace varnel_test {

enum class standard_output_kind {
  pipe,              // read by the test while the program runs
  file,              // a regular file, read afterwards
  full_device,       // /dev/full: every write fails with ENOSPC
  closed,            // descriptor 1 not open at all
  broken_pipe,       // a pipe whose reader is gone before the program writes
  character_device,  // /dev/null, which the program takes for a terminal
  // A pipe left non-blocking, as another process sharing it may leave it,
  // read a little at a time so that it runs full while the program writes.
  slow_nonblocking_pipe,
};

struct program_result {
  int exit_status = -1;  // -1 when ended by a signal
  int signal = 0;        // the ending signal, or 0
  std::string output;    // standard output, for the pipe and file kinds
  std::string errors;    // standard error, always
};

// file_size_limit: when not negative, the largest file in bytes the program
// may write (as "ulimit -f" sets it, but to the byte).
program_result run_program(const std::string& path, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment, standard_output_kind kind,
                           long file_size_limit = -1);

// Whether this process may make a private mount namespace (it needs root).
bool can_make_mount_namespaces();

// run_program with `zone_file` bound over /etc/localtime in a private mount
// namespace, seen by this run alone. A run that hangs is ended after 20
// seconds (status 124).
program_result run_with_machine_zone(const std::string& zone_file, const std::string& path,
                                     const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& environment, standard_output_kind kind);

}  // namespace varnel_test
