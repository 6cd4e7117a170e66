// SPDX-License-Identifier: MIT
// Every zone of the answers' table (answers.h) asked through the C
// interface at the table's own instants and at some thousands more, near
// and far, with one line per zone: a digest of every answer. Built once
// with compact zones and once with zones that keep speed tables, the two
// programs must write the same lines: the tables only save work.

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "answers.h"
#include "timelib/timelib_c.h"

enum { random_instants = 200 };

// FNV-1a over 64 bits, fed field by field, so padding never counts.
static void feed(uint64_t* digest, int64_t value) {
  uint64_t bits = (uint64_t)value;
  int i;
  for (i = 0; i < 8; ++i) {
    *digest = (*digest ^ (bits & 0xffu)) * 0x100000001b3u;
    bits >>= 8;
  }
}

static void feed_local(uint64_t* digest, const timelib_local_time* local) {
  size_t i;
  feed(digest, local->local);
  feed(digest, local->offset);
  feed(digest, local->state);
  for (i = 0; i < sizeof local->name; ++i) feed(digest, local->name[i]);
}

static uint64_t random_state = 0x9e3779b97f4a7c15u;
static uint64_t next_random(void) {
  random_state ^= random_state << 13;
  random_state ^= random_state >> 7;
  random_state ^= random_state << 17;
  return random_state;
}

// Every answer at one instant, which also stands for a local time.
static void ask(uint64_t* digest, const timelib_zone* zone, int64_t instant) {
  timelib_local_time local;
  timelib_instant earliest;
  timelib_instant latest;
  timelib_transition change;
  feed(digest, timelib_to_local(zone, instant, &local));
  feed_local(digest, &local);
  feed(digest, timelib_to_sys(zone, instant, timelib_earliest, &earliest));
  feed(digest, timelib_to_sys(zone, instant, timelib_latest, &latest));
  feed(digest, earliest.instant);
  feed(digest, latest.instant);
  feed(digest, earliest.kind);
  if (timelib_next_transition(zone, instant, &change) == timelib_ok) {
    feed(digest, change.at);
    feed_local(digest, &change.before);
    feed_local(digest, &change.after);
    // Either side of the change: the seconds where a mistake shows.
    feed(digest, timelib_to_sys(zone, change.after.local, timelib_earliest, &earliest));
    feed(digest, earliest.instant);
    feed(digest, timelib_to_sys(zone, change.before.local, timelib_latest, &latest));
    feed(digest, latest.instant);
  }
  if (timelib_previous_transition(zone, instant, &change) == timelib_ok) feed(digest, change.at);
}

int main(void) {
  // Years 1600 to 2400, where a zone's tables serve, and the whole range.
  const int64_t near_first = -11676096000;
  const uint64_t near_span = 25246080000u;
  size_t row;
  for (row = 0; row < answer_zone_count; ++row) {
    const struct answer_zone* answers = &answer_zones[row];
    timelib_zone zone;
    size_t found = 0;
    uint64_t digest = 0xcbf29ce484222325u;
    uint32_t i;
    if (answers->grammar == answer_posix_grammar) {
      timelib_parse_posix(&zone, answers->text, answers->length, NULL, 0, &found);
    } else {
      timelib_parse_tz(&zone, answers->text, answers->length, NULL, 0, &found);
    }
    for (i = 0; i < answers->local_count; ++i) ask(&digest, &zone, answers->locals[i].instant);
    for (i = 0; i < answers->sys_count; ++i) ask(&digest, &zone, answers->sys[i].local);
    for (i = 0; i < answers->transition_count; ++i) ask(&digest, &zone, answers->transitions[i].from);
    for (i = 0; i < random_instants; ++i) {
      const uint64_t bits = next_random();
      ask(&digest, &zone, i % 8 == 0 ? (int64_t)bits : near_first + (int64_t)(bits % near_span));
    }
    printf("row %u: %016llx\n", (unsigned)row, (unsigned long long)digest);
  }
  return 0;
}
