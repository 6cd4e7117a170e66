// SPDX-License-Identifier: MIT
// The output channel through a scripted write call: line ends, the points
// of delivery in both buffering modes, every kind of failed write, the two
// conversions, and the holding back of ending signals.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "report/output.h"

namespace {

using varnel::buffering;
using varnel::output_buffer_size;
using varnel::output_channel;
using varnel::print_to;

// What the scripted descriptor does with one write call.
struct write_step {
  enum kind { accept, take_only, refuse } what;
  long count;  // take_only: bytes taken
  int error;   // refuse: errno
};

struct scripted_descriptor {
  std::deque<write_step> script;  // when empty, every write is accepted
  // Holds one entry for each write that returned a count, so the entries show where one write
  // ended and the next began; a write that took 0 bytes leaves an empty entry.
  std::vector<std::string> delivered;
  // Counts refused writes too, which leave no entry in delivered.
  int attempts = 0;
  int waits = 0;
  bool can_wait = true;
};

// The write and wait calls take no context argument, so they reach the running test's script
// through this pointer; it must be set before a channel writes.
scripted_descriptor* descriptor = nullptr;

// Uses up one step per call, retries included, so a script reads as the outcomes of consecutive
// attempts. Once the steps run out, writes are accepted, and a test need only script the troubled
// ones.
long scripted_write(int, const void* data, std::size_t size) {
  ++descriptor->attempts;
  write_step step{write_step::accept, 0, 0};
  if (!descriptor->script.empty()) {
    step = descriptor->script.front();
    descriptor->script.pop_front();
  }
  const char* bytes = static_cast<const char*>(data);
  switch (step.what) {
    case write_step::accept:
      descriptor->delivered.emplace_back(bytes, size);
      return static_cast<long>(size);
    // The count must not exceed the size of the block, since that many bytes are copied from it.
    case write_step::take_only:
      descriptor->delivered.emplace_back(bytes, static_cast<std::size_t>(step.count));
      return step.count;
    case write_step::refuse:
      errno = step.error;
      return -1;
  }
  return -1;
}

bool scripted_wait(int) {
  ++descriptor->waits;
  return descriptor->can_wait;
}

const varnel::output_system scripted_system = {scripted_write, scripted_wait};

// GoogleTest builds a new fixture for each test, so script, counters and channel start afresh, and
// SetUp() points the scripted calls at this test's own descriptor.
class Channel : public ::testing::Test {
 protected:
  void SetUp() override { descriptor = &fake_; }
  void TearDown() override { descriptor = nullptr; }

  // Descriptor 1 is only a placeholder: both scripted calls ignore the number, so nothing reaches
  // standard output.
  void open(buffering mode) { varnel::open_channel(channel_, 1, mode, scripted_system); }
  std::string all_delivered() const {
    std::string all;
    for (const std::string& block : fake_.delivered) all += block;
    return all;
  }

  scripted_descriptor fake_;
  output_channel channel_{};
};

TEST_F(Channel, FullBufferingDeliversAShortReportOnlyAtTheFlush) {
  open(buffering::full);
  print_to(channel_, "first line\n");
  print_to(channel_, "second %s\n\n", "line");
  EXPECT_EQ(fake_.attempts, 0);
  varnel::flush(channel_);
  ASSERT_EQ(fake_.delivered.size(), 1u);
  EXPECT_EQ(fake_.delivered[0], "first line\r\nsecond line\r\n\r\n");
}

// A line feed is translated without regard to the byte before it, so "\r\n" in the text comes out
// as "\r\r\n".
TEST_F(Channel, EveryLineFeedBecomesCrLfAndOtherBytesPassUnchanged) {
  open(buffering::full);
  print_to(channel_, "a\nb\r\nc\rd\n\n\x7f\xff");
  varnel::flush(channel_);
  EXPECT_EQ(all_delivered(), "a\r\nb\r\r\nc\rd\r\n\r\n\x7f\xff");
}

// A buffer filled to the last byte is still held back; the next byte that finds no room is what
// sends it.
TEST_F(Channel, FullBufferingDeliversAFullBufferOnlyWhenMoreTextFollows) {
  open(buffering::full);
  const std::string full(output_buffer_size, 'x');
  print_to(channel_, "%s", full.c_str());
  EXPECT_EQ(fake_.attempts, 0);
  print_to(channel_, "y");
  ASSERT_EQ(fake_.delivered.size(), 1u);
  EXPECT_EQ(fake_.delivered[0], full);
  varnel::flush(channel_);
  ASSERT_EQ(fake_.delivered.size(), 2u);
  EXPECT_EQ(fake_.delivered[1], "y");
}

// The buffer is measured before translation: with the carriage return added, the delivered block
// is one byte longer than output_buffer_size.
TEST_F(Channel, ALineFeedInTheLastSlotIsTranslatedWithTheFullBuffer) {
  open(buffering::full);
  const std::string text = std::string(output_buffer_size - 1, 'x') + "\n";
  print_to(channel_, "%s", text.c_str());
  print_to(channel_, "z");
  ASSERT_EQ(fake_.delivered.size(), 1u);
  EXPECT_EQ(fake_.delivered[0], std::string(output_buffer_size - 1, 'x') + "\r\n");
}

// The worst case for translation, where each byte becomes two; whatever holds the translated block
// needs room for twice the buffer.
TEST_F(Channel, ABufferOfNothingButLineFeedsDoublesInOneWrite) {
  open(buffering::full);
  const std::string line_feeds(output_buffer_size, '\n');
  print_to(channel_, "%s", line_feeds.c_str());
  varnel::flush(channel_);
  ASSERT_EQ(fake_.delivered.size(), 1u);
  EXPECT_EQ(fake_.delivered[0].size(), 2 * output_buffer_size);
}

// "ef" stays behind after the second print and leads the next block. The third print holds two
// line feeds but makes one write, up to the later of them, and "i" waits for the flush.
TEST_F(Channel, LineBufferingDeliversThroughTheLastLineFeedOfEachPrint) {
  open(buffering::line);
  print_to(channel_, "abc");
  EXPECT_EQ(fake_.attempts, 0);
  print_to(channel_, "d\nef");
  ASSERT_EQ(fake_.delivered.size(), 1u);
  EXPECT_EQ(fake_.delivered[0], "abcd\r\n");
  print_to(channel_, "g\nh\ni");
  ASSERT_EQ(fake_.delivered.size(), 2u);
  EXPECT_EQ(fake_.delivered[1], "efg\r\nh\r\n");
  varnel::flush(channel_);
  ASSERT_EQ(fake_.delivered.size(), 3u);
  EXPECT_EQ(fake_.delivered[2], "i");
}

// Expects two writes: a full buffer, sent because more text follows, then the remaining x's
// through the line feed. "tail" has no line feed and stays until the flush.
TEST_F(Channel, LineBufferingDeliversFullBuffersOfALongLineAsTheyFill) {
  open(buffering::line);
  const std::string text = std::string(5000, 'x') + "\ntail";
  print_to(channel_, "%s", text.c_str());
  ASSERT_EQ(fake_.delivered.size(), 2u);
  EXPECT_EQ(fake_.delivered[0], std::string(output_buffer_size, 'x'));
  EXPECT_EQ(fake_.delivered[1], std::string(5000 - output_buffer_size, 'x') + "\r\n");
  varnel::flush(channel_);
  EXPECT_EQ(fake_.delivered.back(), "tail");
}

TEST_F(Channel, ATextLongerThanTheBufferArrivesWholeAndInOrder) {
  open(buffering::full);
  std::string text;
  // The letters run in a cycle of 26, so a piece lost, repeated or out of place changes the text,
  // which a run of one letter would hide.
  for (int i = 0; i < 3000; ++i) text += static_cast<char>('a' + i % 26);
  const std::string value = text + text + text;  // 9000 bytes
  print_to(channel_, "TZ = %s\n", value.c_str());
  varnel::flush(channel_);
  EXPECT_EQ(all_delivered(), "TZ = " + value + "\r\n");
  // The text is 9006 bytes before translation: two full buffers and a remainder.
  EXPECT_EQ(fake_.delivered.size(), 3u);
}

TEST_F(Channel, ARefusedWriteLosesTheTextAndStopsAllLaterOutput) {
  for (const int error : {EPIPE, ENOSPC, EBADF, EIO}) {
    SCOPED_TRACE(error);
    fake_ = scripted_descriptor{};
    fake_.script = {{write_step::refuse, 0, error}};
    // The channel is reused for each error, so opening it must also clear the failure of the round
    // before; otherwise the print would make no attempt and the count of 1 below would not hold.
    open(buffering::line);
    EXPECT_EQ(print_to(channel_, "lost\n"), -1);
    EXPECT_TRUE(channel_.failed);
    EXPECT_EQ(print_to(channel_, "never\n"), -1);
    varnel::flush(channel_);
    EXPECT_EQ(fake_.attempts, 1);
    EXPECT_TRUE(fake_.delivered.empty());
  }
}

// Short counts are in translated bytes. The 14 bytes "abcdef\r\nmore\r\n" go out as 3, then 1,
// then the remaining 10, each write starting where the last one stopped.
TEST_F(Channel, AShortWriteIsFollowedByItsRestAndNothingIsWrittenTwice) {
  fake_.script = {{write_step::take_only, 3, 0}, {write_step::take_only, 1, 0}};
  open(buffering::full);
  print_to(channel_, "abcdef\n");
  print_to(channel_, "more\n");
  varnel::flush(channel_);
  EXPECT_EQ(fake_.delivered, (std::vector<std::string>{"abc", "d", "ef\r\nmore\r\n"}));
  EXPECT_FALSE(channel_.failed);
}

// A return of 0 sets no errno, yet must end the output like a refusal. The script is empty after
// it, so a further attempt would be accepted and show up in both the count and the text.
TEST_F(Channel, AWriteThatTakesNothingIsAFailureAndTheRestIsNeverDelivered) {
  fake_.script = {{write_step::take_only, 3, 0}, {write_step::take_only, 0, 0}};
  open(buffering::full);
  print_to(channel_, "abcdef\n");
  varnel::flush(channel_);
  print_to(channel_, "after\n");
  varnel::flush(channel_);
  EXPECT_EQ(fake_.attempts, 2);
  EXPECT_EQ(all_delivered(), "abc");
  EXPECT_TRUE(channel_.failed);
}

// The print reports -1 although "li" has already gone out; a partly delivered text counts as
// failed.
TEST_F(Channel, ARefusalAfterAShortWriteDropsTheRest) {
  fake_.script = {{write_step::take_only, 2, 0}, {write_step::refuse, 0, EFBIG}};
  open(buffering::line);
  EXPECT_EQ(print_to(channel_, "line\n"), -1);
  EXPECT_EQ(print_to(channel_, "next\n"), -1);
  EXPECT_EQ(all_delivered(), "li");
  EXPECT_EQ(fake_.attempts, 2);
}

TEST_F(Channel, AShortWriteOnANonBlockingDescriptorWaitsThenGoesOn) {
  fake_.script = {{write_step::take_only, 2, 0}, {write_step::refuse, 0, EAGAIN}};
  open(buffering::line);
  // The result counts the bytes of the text before translation: 5 for "line\n", though 6 are
  // delivered.
  EXPECT_EQ(print_to(channel_, "line\n"), 5);
  EXPECT_EQ(fake_.waits, 1);
  EXPECT_EQ(fake_.delivered, (std::vector<std::string>{"li", "ne\r\n"}));
}

// With full buffering the refusal comes at the flush, after the print has returned, so it is the
// failed flag that shows it. The second flush must not try the lost text again.
TEST_F(Channel, AFailedFlushWritesNothingMore) {
  fake_.script = {{write_step::refuse, 0, ENOSPC}};
  open(buffering::full);
  print_to(channel_, "report\n");
  varnel::flush(channel_);
  varnel::flush(channel_);
  EXPECT_EQ(fake_.attempts, 1);
  EXPECT_TRUE(channel_.failed);
}

TEST_F(Channel, AnInterruptedWriteIsRetried) {
  fake_.script = {{write_step::refuse, 0, EINTR}, {write_step::refuse, 0, EINTR}};
  open(buffering::line);
  EXPECT_EQ(print_to(channel_, "line\n"), 5);
  EXPECT_EQ(fake_.attempts, 3);
  EXPECT_EQ(all_delivered(), "line\r\n");
  EXPECT_FALSE(channel_.failed);
}

TEST_F(Channel, ANonBlockingDescriptorIsWaitedForAndRetried) {
  fake_.script = {{write_step::refuse, 0, EAGAIN}};
  open(buffering::line);
  print_to(channel_, "line\n");
  EXPECT_EQ(fake_.waits, 1);
  EXPECT_EQ(all_delivered(), "line\r\n");
  EXPECT_FALSE(channel_.failed);
}

// When the wait itself fails, the write is not tried again: one attempt, although the empty script
// would have accepted a second.
TEST_F(Channel, ANonBlockingDescriptorThatCantBeWaitedForFails) {
  fake_.script = {{write_step::refuse, 0, EAGAIN}};
  fake_.can_wait = false;
  open(buffering::line);
  print_to(channel_, "line\n");
  EXPECT_TRUE(channel_.failed);
  EXPECT_EQ(fake_.attempts, 1);
}

// INT_MIN is the edge case among the numbers, as its magnitude does not fit in a signed 32-bit
// integer. Here "%ld" is given a std::int32_t.
TEST_F(Channel, ConversionsRenderTextsAndThirtyTwoBitNumbers) {
  open(buffering::full);
  const struct {
    std::int32_t value;
    const char* text;
  } numbers[] = {
      {0, "0"}, {-1, "-1"}, {7, "7"}, {1000000000, "1000000000"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
  for (const auto& number : numbers) {
    SCOPED_TRACE(number.text);
    fake_.delivered.clear();
    print_to(channel_, "[%ld]", number.value);
    varnel::flush(channel_);
    EXPECT_EQ(all_delivered(), std::string("[") + number.text + "]");
  }

  fake_.delivered.clear();
  const char* none = nullptr;
  // A null text prints as "(null)", and conversions inside an inserted text are copied, not
  // interpreted. The count is 5 for "TZ = ", 6 for "(null)", 8 for the second text and 2 for the
  // bars, 21 in all.
  EXPECT_EQ(print_to(channel_, "TZ = %s|%s|%s", none, "%s%ld%n\\", ""), 21);
  varnel::flush(channel_);
  EXPECT_EQ(all_delivered(), "TZ = (null)|%s%ld%n\\|");
}

TEST(Buffering, LineForATerminalLikeDeviceFullForEverythingElse) {
  // /dev/null is a character device but no terminal, so a choice made by isatty() alone would give
  // full buffering here.
  const int device = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(device, 0);
  EXPECT_EQ(varnel::buffering_for(device), buffering::line);
  ::close(device);

  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  EXPECT_EQ(varnel::buffering_for(pipe_ends[1]), buffering::full);
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);

  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(varnel::buffering_for(::fileno(file)), buffering::full);
  std::fclose(file);

  // An invalid descriptor gets full buffering too, not an error.
  EXPECT_EQ(varnel::buffering_for(-1), buffering::full);
}

// Writes the block to standard error, raising SIGTERM during the first
// write only.
long write_raising_termination(int, const void* data, std::size_t size) {
  static bool raised = false;
  if (!raised) {
    raised = true;
    ::raise(SIGTERM);
  }
  // Reached after the raise only if SIGTERM is being held back; with its default action in effect,
  // the process would end before this write.
  return ::write(STDERR_FILENO, data, size);
}
bool never_wait(int) {
  return false;
}
const varnel::output_system raising_system = {write_raising_termination, never_wait};

// The child must die of SIGTERM with "END" as the last thing on standard error. If the signal were
// lost, the child would reach _Exit(0) and the exit check would fail; if it acted at once, "END"
// would be missing.
TEST(ChannelDeathTest, ATerminationDuringAPrintTakesEffectOnlyWhenThePrintReturns) {
  EXPECT_EXIT(
      {
        output_channel channel{};
        varnel::open_channel(channel, STDERR_FILENO, buffering::line, raising_system);
        // The first full buffer is written with SIGTERM arriving; the rest of
        // the print, up to "END", must still come out. The text after the
        // print must never be delivered.
        const std::string text = std::string(5000, 'x') + "\nEND\n";
        print_to(channel, "%s", text.c_str());
        print_to(channel, "AFTER");
        varnel::flush(channel);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "END\r\n$");
}

}  // namespace
