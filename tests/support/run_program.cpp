// SPDX-License-Identifier: MIT
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace varnel_test {

namespace {

// Runs a program as a forked child whose standard output is the requested kind of descriptor, then
// gathers what it wrote and how it ended. Standard error goes to a temporary file instead of a
// second pipe, so the parent has at most one pipe to drain. That pipe is read to its end before
// waitpid(), since a child blocked on a full pipe would never exit; the temporary files are read
// only after the child has ended. The namespace probe and the machine-zone run are both command
// lines handed to run_program().
std::string read_all(int fd) {
  std::string text;
  char block[4096];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got > 0) {
      text.append(block, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      // End of file and every error but EINTR end the loop, and the text gathered so far is
      // returned; an interrupted read is simply tried again.
      return text;
    }
  }
}

// Reads in small bites with pauses between them, so the writer keeps finding
// the pipe full.
std::string read_slowly(int fd) {
  std::string text;
  char bite[512];
  for (;;) {
    const ssize_t got = ::read(fd, bite, sizeof bite);
    if (got > 0) {
      text.append(bite, static_cast<std::size_t>(got));
      ::usleep(200);
    } else if (got == 0 || errno != EINTR) {
      return text;
    }
  }
}

// The child's descriptor shares its file offset with this one, so after the run the offset stands
// behind the last byte written. Without the seek the read would find nothing.
std::string read_file_from_start(std::FILE* file) {
  ::lseek(::fileno(file), 0, SEEK_SET);
  return read_all(::fileno(file));
}

// The pointers lead into the strings' own storage, so `strings` must outlive the result and stay
// unchanged until execve() has used it. The closing null is how execve() finds the end of the
// array.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

program_result run_program(const std::string& path, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment, standard_output_kind kind,
                           long file_size_limit) {
  // The path doubles as argv[0], so `arguments` starts at argv[1].
  std::vector<std::string> argv_strings{path};
  argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env_strings = environment;
  // Both arrays are complete before fork(), which leaves the child nothing to allocate between
  // fork() and execve().
  std::vector<char*> argv = pointers_to(argv_strings);
  std::vector<char*> envp = pointers_to(env_strings);

  std::FILE* errors = std::tmpfile();
  std::FILE* output_file = kind == standard_output_kind::file ? std::tmpfile() : nullptr;
  int pipe_ends[2] = {-1, -1};
  const bool slow_pipe = kind == standard_output_kind::slow_nonblocking_pipe;
  if (kind == standard_output_kind::pipe || kind == standard_output_kind::broken_pipe || slow_pipe) {
    if (::pipe(pipe_ends) != 0) std::abort();
  }
  // O_NONBLOCK belongs to the open pipe end, not to the descriptor number, so it survives fork()
  // and dup2() and reaches the program. The reading end stays blocking, which the parent's read
  // loop relies on.
  if (slow_pipe && ::fcntl(pipe_ends[1], F_SETFL, O_NONBLOCK) != 0) std::abort();
  // Closing the reading end before the child exists leaves the pipe without
  // any reader, so the program's first write is sure to meet EPIPE.
  if (kind == standard_output_kind::broken_pipe) ::close(pipe_ends[0]);

  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(::fileno(errors), STDERR_FILENO);
    if (file_size_limit >= 0) {
      // The limit holds for every regular file the child writes, the temporary file behind
      // standard error included. Writing past it raises SIGXFSZ, which by default ends the program
      // and then shows up in `signal`.
      const rlimit limit{static_cast<rlim_t>(file_size_limit), static_cast<rlim_t>(file_size_limit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    switch (kind) {
      case standard_output_kind::pipe:
      case standard_output_kind::slow_nonblocking_pipe:
        ::dup2(pipe_ends[1], STDOUT_FILENO);
        ::close(pipe_ends[0]);
        ::close(pipe_ends[1]);
        break;
      case standard_output_kind::broken_pipe:
        ::dup2(pipe_ends[1], STDOUT_FILENO);
        ::close(pipe_ends[1]);
        break;
      case standard_output_kind::file:
        ::dup2(::fileno(output_file), STDOUT_FILENO);
        break;
      case standard_output_kind::full_device:
      case standard_output_kind::character_device: {
        const char* device = kind == standard_output_kind::full_device ? "/dev/full" : "/dev/null";
        const int opened = ::open(device, O_WRONLY);
        ::dup2(opened, STDOUT_FILENO);
        ::close(opened);
        break;
      }
      case standard_output_kind::closed:
        ::close(STDOUT_FILENO);
        break;
    }
    ::execve(path.c_str(), argv.data(), envp.data());
    // Reached only when execve() fails. 127 is the shell's status for a command not found, and
    // _Exit() keeps the child from flushing stdio buffers it inherited from the parent.
    std::_Exit(127);
  }

  program_result result;
  // The parent has to give up its own copy of the writing end first: as long as one writer is
  // open, the read loop never sees end of file.
  if (kind == standard_output_kind::pipe || slow_pipe) {
    ::close(pipe_ends[1]);
    result.output = slow_pipe ? read_slowly(pipe_ends[0]) : read_all(pipe_ends[0]);
    ::close(pipe_ends[0]);
  } else if (kind == standard_output_kind::broken_pipe) {
    ::close(pipe_ends[1]);
  }

  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal leaves exit_status at its initial -1, and one that exits leaves
  // signal at 0.
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  if (output_file != nullptr) {
    result.output = read_file_from_start(output_file);
    std::fclose(output_file);
  }
  result.errors = read_file_from_start(errors);
  std::fclose(errors);
  return result;
}

bool can_make_mount_namespaces() {
  // Tries the real thing instead of asking for the user id: the status is 0 only if unshare made
  // the namespace and ran `true`. A missing unshare gives 127 and so counts as no.
  return run_program("/usr/bin/unshare", {"--mount", "true"}, {"PATH=/usr/bin:/bin"}, standard_output_kind::pipe)
             .exit_status == 0;
}

program_result run_with_machine_zone(const std::string& zone_file, const std::string& path,
                                     const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& environment, standard_output_kind kind) {
  // After `sh -c script`, the first operand becomes $0 and the rest "$@", so the zone file is what
  // gets mounted and the path with its arguments is what gets run. The && keeps the program from
  // running under the wrong zone when the mount fails, and exec leaves the program's own status as
  // the shell's.
  std::vector<std::string> command{"20",      "/usr/bin/unshare",
                                   "--mount", "/bin/sh",
                                   "-c",      "mount --bind \"$0\" /etc/localtime && exec \"$@\"",
                                   zone_file, path};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return run_program("/usr/bin/timeout", command, environment, kind);
}

}  // namespace varnel_test
