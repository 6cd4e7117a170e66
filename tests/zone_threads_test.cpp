// SPDX-License-Identifier: MIT
// One zone value shared between threads. Several threads convert through one
// const zone, and through copies of it made while the others read, and check
// every answer against the one the main thread worked out before any of them
// started. A zone from a zone file shares one table between its copies, so
// there the threads also copy and drop it while others read, and each loads
// the same file itself. Under ThreadSanitizer (the tsan preset) a conversion that writes
// anything shared, a cache or a scratch buffer, is reported as a race; in any
// build a wrong answer fails the test.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <latch>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "tests/support/fresh_library.h"
#include "timelib/classic/internal.h"
#include "timelib/timelib.h"
#include "timelib/zone.h"
#include "timelib/zone_database.h"

namespace {

using std::chrono::local_seconds;
using std::chrono::seconds;
using std::chrono::sys_seconds;
using timelib::choose;
using timelib::local_kind;

const char* const german = "CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600";

constexpr unsigned thread_count = 4;
constexpr int rounds = 3;

// Everything the conversions say about one instant and one local reading.
struct answers {
  sys_seconds instant;
  local_seconds reading;
  timelib::local_time_info local;
  timelib::local_lookup found;
  sys_seconds earliest;
  sys_seconds latest;
  std::optional<timelib::transition> next;
  std::optional<timelib::transition> previous;
  bool operator==(const answers&) const = default;
};

answers answers_for(const timelib::zone& zone, sys_seconds instant, local_seconds reading) {
  return {instant,
          reading,
          zone.to_local(instant),
          zone.lookup(reading),
          zone.to_sys(reading, choose::earliest),
          zone.to_sys(reading, choose::latest),
          zone.next_transition(instant),
          zone.previous_transition(instant)};
}

// Instants at and around every change from 1900 to 2100, and random ones
// from 1800 to 2200. Each comes with a local reading half an hour after its
// own, so that readings near a change fall into the hour the clock skips or
// shows twice.
std::vector<answers> single_threaded_answers(const timelib::zone& zone) {
  std::vector<sys_seconds> instants;
  std::optional<timelib::transition> change = zone.next_transition(sys_seconds{seconds{-2208988800}});  // 1900
  for (; change && change->at < sys_seconds{seconds{4102444800}}; change = zone.next_transition(change->at)) {
    for (const std::int64_t step : {-3601, -1, 0, 1, 1800, 3600}) instants.push_back(change->at + seconds{step});
  }
  std::mt19937_64 generator(20010909);
  std::uniform_int_distribution<std::int64_t> any_second(-5364662400, 7258118400);  // 1800 to 2200
  for (int i = 0; i < 1000; ++i) instants.push_back(sys_seconds{seconds{any_second(generator)}});

  std::vector<answers> all;
  for (const sys_seconds instant : instants) {
    all.push_back(answers_for(zone, instant, zone.to_local(instant).time + seconds{1800}));
  }
  return all;
}

// The probes reach every kind of local reading, or the threads would never
// take the paths that handle them.
void expect_every_kind(const std::vector<answers>& all) {
  bool seen[3] = {};
  for (const answers& one : all) seen[static_cast<int>(one.found.kind)] = true;
  EXPECT_TRUE(seen[static_cast<int>(local_kind::unique)]);
  EXPECT_TRUE(seen[static_cast<int>(local_kind::skipped)]);
  EXPECT_TRUE(seen[static_cast<int>(local_kind::repeated)]);
}

// What one thread found: how many answers differed, and the first of them.
struct thread_report {
  std::size_t wrong = 0;
  std::size_t first_wrong = 0;
};

// Makes, on the thread that calls it, a zone equal to the shared one.
using zone_maker = std::function<timelib::zone()>;

// Runs the probes in an order of its own, alternating between the shared
// zone, a copy made here each round while other threads read the original,
// and a zone made here from the same source; and goes on past its rounds
// until `may_stop`, so that work on another thread surely overlaps with it.
void convert_alongside_others(const timelib::zone& shared, const std::vector<answers>& expected, const zone_maker& make,
                              unsigned index, std::latch& start, const std::atomic<bool>& may_stop,
                              std::atomic<unsigned>& finished, thread_report& report) {
  start.arrive_and_wait();
  const timelib::zone own = make();
  const std::size_t n = expected.size();
  for (int round = 0; round < rounds || !may_stop.load(); ++round) {
    const timelib::zone copy = shared;
    const timelib::zone* zones[3] = {&shared, &copy, &own};
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t i = (k * (2 * index + 1) + index * n / thread_count) % n;
      const answers& want = expected[i];
      const timelib::zone& zone = *zones[(k + index + static_cast<unsigned>(round)) % 3];
      if (answers_for(zone, want.instant, want.reading) != want && report.wrong++ == 0) report.first_wrong = i;
    }
  }
  ++finished;
}

class ZoneThreads : public varnel_test::fresh_library {
 protected:
  // Starts the threads, which begin converting together once every party
  // `start` counts has arrived. Each thread writes only its own report; the
  // main thread reads them after joining.
  void start_threads(
      const timelib::zone& shared, const std::vector<answers>& expected, std::latch& start,
      zone_maker make = [] { return timelib::parse_zone(german).value; }) {
    reports_.assign(thread_count, {});
    make_ = std::move(make);
    for (unsigned index = 0; index < thread_count; ++index) {
      threads_.emplace_back(convert_alongside_others, std::cref(shared), std::cref(expected), std::cref(make_), index,
                            std::ref(start), std::cref(may_stop_), std::ref(finished_), std::ref(reports_[index]));
    }
  }

  bool all_finished() const { return finished_.load() == thread_count; }

  void join_and_check(const std::vector<answers>& expected) {
    for (std::thread& thread : threads_) thread.join();
    for (unsigned index = 0; index < thread_count; ++index) {
      SCOPED_TRACE(::testing::Message() << "thread " << index);
      EXPECT_EQ(reports_[index].wrong, 0u)
          << "first at the instant " << expected[reports_[index].first_wrong].instant.time_since_epoch().count();
    }
  }

  // Whether the threads may end after their rounds; a test that needs them
  // to overlap with its own work clears it before starting them.
  std::atomic<bool> may_stop_{true};

 private:
  std::atomic<unsigned> finished_{0};
  zone_maker make_;
  std::vector<thread_report> reports_;
  std::vector<std::thread> threads_;
};

TEST_F(ZoneThreads, EveryThreadGetsTheSingleThreadedAnswers) {
  const timelib::parsed_zone parsed = timelib::parse_zone(german);
  ASSERT_TRUE(parsed.problems.empty());
  const timelib::zone& shared = parsed.value;
  const std::vector<answers> expected = single_threaded_answers(shared);
  expect_every_kind(expected);

  std::latch start(thread_count);
  start_threads(shared, expected, start);
  join_and_check(expected);
}

// A zone from a zone file: one shared table, its reference count moved by
// every thread's copies while the others convert through it.
TEST_F(ZoneThreads, AZoneFromAFileSharesItsTableBetweenThreads) {
  const auto load = [] { return timelib::load_zone("Europe/Berlin", "/usr/share/zoneinfo"); };
  const timelib::loaded_zone loaded = load();
  ASSERT_TRUE(loaded.value) << loaded.problems.front().message;
  const timelib::zone& shared = *loaded.value;
  const std::vector<answers> expected = single_threaded_answers(shared);
  expect_every_kind(expected);

  std::latch start(thread_count);
  start_threads(shared, expected, start, [load] {
    const timelib::loaded_zone own = load();
    return own.value ? *own.value : timelib::zone{};
  });
  join_and_check(expected);
}

// The zone value keeps nothing in the process-wide settings: tzset() on
// another thread, switching TZ back and forth the whole time, moves none of
// its answers and races with none of its reads.
TEST_F(ZoneThreads, AnswersUnmovedByTzsetOnAnotherThread) {
  const timelib::zone shared = timelib::parse_zone(german).value;
  const std::vector<answers> expected = single_threaded_answers(shared);

  const char* const japanese[] = {"HOME=/root", "TZ=JST-9", nullptr};
  const char* const eastern[] = {"HOME=/root", "TZ=EST5EDT,4,1,0,3600,10,-1,0,7200,3600", nullptr};
  const char* const* const environments[2] = {japanese, eastern};

  // The threads keep converting until tzset() has switched a few times, so
  // that a busy machine can't let them finish before it starts.
  constexpr std::size_t fewest_switches = 4;
  may_stop_ = false;
  std::latch start(thread_count + 1);
  start_threads(shared, expected, start);
  start.arrive_and_wait();
  const timelib::time_t t = 1000000000;  // 2001-09-09 01:46:40 UT
  std::size_t switches = 0;
  std::size_t wrong_hours = 0;  // the classic calls answer for the TZ just set
  for (; !all_finished(); ++switches) {
    if (switches == fewest_switches) may_stop_ = true;
    timelib::fill_environment_table(environments[switches % 2]);
    timelib::tzset();
    const timelib::tm* local = timelib::localtime(&t);
    if (local == nullptr || local->tm_hour != (switches % 2 == 0 ? 10 : 21)) ++wrong_hours;
  }
  join_and_check(expected);
  EXPECT_GT(switches, 1u);
  EXPECT_EQ(wrong_hours, 0u);
}

}  // namespace
