// SPDX-License-Identifier: MIT
// Fuzzes asctime() with any field values: the text must keep its 25 fixed
// positions and zero byte, match the independent model, and never write
// outside its 26-byte block (the heap seam hands out exactly 26 bytes, so
// AddressSanitizer sees any byte past them).
//
// Input: seven int32 fields (sec, min, hour, mday, mon, year, wday), then
// one byte whose low bits make the first heap request fail.
//
// A digit is the byte 48 + d cut to eight bits, so a field such as an hour of
// -480 puts a zero byte inside the text: the 25 positions are checked byte by
// byte, not with strlen.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/asctime_model.h"
#include "fuzz/byte_reader.h"
#include "fuzz/fuzz_check.h"
#include "timelib/classic/internal.h"
#include "timelib/timelib.h"

namespace {

using varnel_fuzz::require;

constexpr std::size_t text_block_size = 26;

int heap_requests = 0;
bool refuse_first_request = false;

void* exact_text_block(std::size_t size) {
  ++heap_requests;
  require(size == text_block_size, "asctime asks the heap for exactly 26 bytes");
  if (refuse_first_request && heap_requests == 1) return nullptr;
  return std::malloc(text_block_size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  varnel_fuzz::byte_reader input{data, size, 0};
  timelib::tm value{};
  value.tm_sec = varnel_fuzz::take_i32(input);
  value.tm_min = varnel_fuzz::take_i32(input);
  value.tm_hour = varnel_fuzz::take_i32(input);
  value.tm_mday = varnel_fuzz::take_i32(input);
  value.tm_mon = varnel_fuzz::take_i32(input);
  value.tm_year = varnel_fuzz::take_i32(input);
  value.tm_wday = varnel_fuzz::take_i32(input);
  value.tm_yday = 0;
  value.tm_isdst = 0;
  refuse_first_request = (varnel_fuzz::take_byte(input) & 7) == 7;

  // A fresh block every run, so each run's writes are checked against it.
  std::free(timelib::asctime_buffer);
  timelib::asctime_buffer = nullptr;
  heap_requests = 0;
  const timelib::heap_request real_heap = timelib::heap_allocate;
  timelib::heap_allocate = exact_text_block;

  require(timelib::asctime(nullptr) == nullptr, "a null record gives no text");
  const timelib::tm before = value;
  char* text = timelib::asctime(&value);
  if (refuse_first_request) {
    require(text == nullptr && timelib::asctime_buffer == nullptr, "a refused heap request gives no text");
    text = timelib::asctime(&value);
    require(heap_requests == 2, "the next call asks the heap again");
  } else {
    require(heap_requests == 1, "one heap request for the first text");
  }
  require(text != nullptr && text == timelib::asctime_buffer, "the text lives in the shared buffer");
  require(std::memcmp(&before, &value, sizeof value) == 0, "asctime leaves the record alone");

  require(text[10] == ' ' && text[19] == ' ', "blanks at 10 and 19");
  require(text[13] == ':' && text[16] == ':', "colons at 13 and 16");
  require(text[24] == '\n' && text[25] == '\0', "line feed at 24, zero byte at 25");
  const varnel_fuzz::asctime_text expected = varnel_fuzz::expected_asctime(value);
  require(std::memcmp(text, expected.data(), expected.size()) == 0, "text equals the model");

  // A second call reuses the block without asking the heap.
  require(timelib::asctime(&value) == text && heap_requests == (refuse_first_request ? 2 : 1),
          "later calls reuse the buffer");

  timelib::heap_allocate = real_heap;
  return 0;
}
