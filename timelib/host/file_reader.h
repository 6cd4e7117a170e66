// SPDX-License-Identifier: MIT
// Reading a zone file from the file system: whole, and only a regular one.
// Every refusal comes with its reason, so that whoever reads the file (the
// clock, load_zone(), a tool) can say why it isn't used.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace timelib::detail {

// The file the machine's zone is set by.
inline constexpr const char* machine_zone_path = "/etc/localtime";

enum class file_verdict : unsigned char {
  read,         // read whole
  not_found,    // no such file, a part of its path missing or no directory, or a path too long to name one
  not_regular,  // a directory, a FIFO, a device or a socket in its place
  too_large,    // larger than the reader takes
  unreadable,   // the system refused to open or read it; `error` says why
  link_loops,   // symbolic links that loop, or too many of them
};

struct file_reading {
  file_verdict verdict;
  int error;         // the system's errno for `unreadable`, else 0
  std::size_t size;  // bytes read
};

// The steps of a reading, for readers that size their own room: opens
// `path` for reading, without blocking, and keeps it open only when it is a
// regular file (`descriptor`, and `size` by fstat); reads to end of file
// into buffer[0..room), where filling the room shows the file too large;
// and closes it. A regular file returns less than a read asks only at its
// end, so a short read that reaches the `expected` size fstat gave ends the
// reading without a last read to find the end.
file_reading open_regular_file(const char* path, int& descriptor, std::size_t& size) noexcept;
file_reading read_to_end(int descriptor, unsigned char* buffer, std::size_t room, std::size_t expected) noexcept;
void close_descriptor(int descriptor) noexcept;

// Reads the regular file at `path` into buffer[0..room); a file of `room`
// bytes or more is too large. Opened without blocking, so that a FIFO or a
// device in a file's place can't hold the program up, and refused unread
// unless it is a regular file. Obtains no memory.
file_reading read_regular_file(const char* path, unsigned char* buffer, std::size_t room) noexcept;

// The same into `bytes`, for files of up to `limit` bytes (file_bytes.cpp,
// apart, as a program whose clock reads a zone needs no heap).
file_reading read_regular_file(const std::string& path, std::size_t limit, std::string& bytes);

// The system's words for an errno, as a refusal quotes them.
std::string system_reason(int error);

// The path with every link on the way followed; none where the system
// can't follow them (a link that loops, a part missing).
std::optional<std::string> resolved(const std::string& path);

}  // namespace timelib::detail
