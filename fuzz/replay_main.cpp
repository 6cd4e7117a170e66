// SPDX-License-Identifier: MIT
// Runs a fuzz target over saved inputs, for builds without libFuzzer: every
// file named on the command line, and every file in every directory named,
// in name order. Fails when there is nothing to replay or a path can't be
// read; a broken invariant aborts inside the target.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// Reads a whole file into a block of exactly its size, so that AddressSanitizer
// sees a read past the input's end.
bool replay_file(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::vector<std::uint8_t> contents;
  std::uint8_t chunk[4096];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) contents.insert(contents.end(), chunk, chunk + got);
  const bool read_whole = std::ferror(file) == 0;
  std::fclose(file);
  if (!read_whole) return false;

  const std::unique_ptr<std::uint8_t[]> input(new std::uint8_t[contents.size()]);
  std::copy(contents.begin(), contents.end(), input.get());
  LLVMFuzzerTestOneInput(input.get(), contents.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      std::vector<std::filesystem::path> found;
      for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
        if (entry.is_regular_file(error)) found.push_back(entry.path());
      }
      if (error) {
        std::fprintf(stderr, "can't list %s\n", argv[i]);
        return 1;
      }
      std::sort(found.begin(), found.end());
      files.insert(files.end(), found.begin(), found.end());
    } else {
      files.push_back(path);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "no inputs to replay\n");
    return 1;
  }
  for (const auto& file : files) {
    if (!replay_file(file)) {
      std::fprintf(stderr, "can't read %s\n", file.c_str());
      return 1;
    }
  }
  std::printf("replayed %zu inputs\n", files.size());
  return 0;
}
