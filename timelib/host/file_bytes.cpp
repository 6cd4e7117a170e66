// SPDX-License-Identifier: MIT
// Zone files read whole into a string, for the readers that keep a zone.

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "timelib/host/file_reader.h"

namespace timelib::detail {

file_reading read_regular_file(const std::string& path, std::size_t limit, std::string& bytes) {
  int descriptor = -1;
  std::size_t size = 0;
  const file_reading opened = open_regular_file(path.c_str(), descriptor, size);
  if (opened.verdict != file_verdict::read) return opened;
  // A file its size says is too large is refused unread: a sparse file of
  // gigabytes costs nothing.
  if (size > limit) {
    close_descriptor(descriptor);
    return {file_verdict::too_large, 0, 0};
  }
  // Room for the size fstat gave and one byte more, so that the read that
  // brings the file comes back short and is known to be the last; should
  // the file have grown, the room grows up to one byte past the limit,
  // which a read fills only when the file is too large.
  bytes.resize(size + 1);
  std::size_t filled = 0;
  file_reading reading{file_verdict::read, 0, 0};
  for (;;) {
    reading = read_to_end(descriptor, reinterpret_cast<unsigned char*>(bytes.data()) + filled, bytes.size() - filled,
                          size > filled ? size - filled : 0);
    filled += reading.size;
    if (reading.verdict != file_verdict::too_large || bytes.size() > limit) break;
    bytes.resize(bytes.size() * 2 < limit + 1 ? bytes.size() * 2 : limit + 1);
  }
  close_descriptor(descriptor);
  bytes.resize(filled);
  reading.size = filled;
  return reading;
}

std::string system_reason(int error) {
  char buffer[256];
  // The GNU strerror_r: its result may or may not be the buffer.
  return ::strerror_r(error, buffer, sizeof buffer);
}

std::optional<std::string> resolved(const std::string& path) {
  char* const full = ::realpath(path.c_str(), nullptr);
  if (full == nullptr) return std::nullopt;
  std::string text = full;
  std::free(full);
  return text;
}

}  // namespace timelib::detail
