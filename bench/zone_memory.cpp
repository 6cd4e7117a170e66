// SPDX-License-Identifier: MIT
// The heap a loaded zone holds, zone by zone over the machine's zone
// directory, for timelib, the date library, cctz and the C library: the
// C library's bytes in use (mallinfo2) before a zone is loaded and while
// it is held. Prints the mean, the largest, Europe/Berlin's, and the
// zones where timelib holds more than cctz; the size of a zone value; and
// what timelib's bytes hold, part by part of its tables.
//
//   build/bench/bench/zone_memory [--each]
//
// Each library keeps what it loaded for as long as a program would: the
// zone values, date's zones and cctz's loaded zones (cctz keeps every zone
// it loads in a process-wide map, whose node is counted with the zone);
// the C library keeps one zone, so its figure is what TZ=":<name>" holds
// beyond TZ="UTC0".

#include <cctz/time_zone.h>
#include <date/tz.h>
#include <date/tz_private.h>  // completes date::time_zone, so that it can be made from a name
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "timelib/core/zone_access.h"
#include "timelib/zone.h"
#include "timelib/zone_database.h"

namespace {

std::size_t in_use() {
  return mallinfo2().uordblks;
}

// The heap block behind an array, as the C library counts it: what it
// can use and the size word before it.
template <typename Array>
double block_of(const Array& values) {
  return values.data() == nullptr
             ? 0.0
             : static_cast<double>(malloc_usable_size(const_cast<void*>(static_cast<const void*>(values.data()))) +
                                   sizeof(std::size_t));
}

// What a zone file's table holds, part by part, summed over the zones:
// the record itself, the transitions (instants, period ids, periods), the
// indices that place an instant or a reading with one load, the starts of
// the local time line's stretches, the last rule unrolled for a century,
// and leap seconds.
struct table_parts {
  double record = 0, transitions = 0, indices = 0, local_starts = 0, unrolled = 0, leaps = 0;
  std::size_t tables = 0;
  void add(const timelib::detail::transition_table& table) {
    ++tables;
    // Made by new alone; its block rounded as the C library rounds one.
    record += static_cast<double>((sizeof table + sizeof(std::size_t) + 15) / 16 * 16);
    transitions += block_of(table.starts) + block_of(table.period_ids) + block_of(table.distinct_periods);
    indices += block_of(table.starts_index.buckets) + block_of(table.local_starts_index.buckets) +
               block_of(table.footer_index.buckets);
    local_starts += block_of(table.local_starts);
    unrolled += block_of(table.footer_starts);
    leaps += block_of(table.leaps);
  }
  void print(std::size_t zones) const {
    const auto mean = [zones](double bytes) { return bytes / static_cast<double>(zones); };
    std::printf("\ntimelib's mean by part over the %zu zones (%zu tables; sizeof(transition_table) = %zu):\n\n", zones,
                tables, sizeof(timelib::detail::transition_table));
    std::printf("| part | mean (bytes) |\n|---|---:|\n");
    std::printf("| the table's record (its last rule %zu of it) | %.0f |\n", sizeof(timelib::detail::rule_zone),
                mean(record));
    std::printf("| transitions: instants, period ids, periods | %.0f |\n", mean(transitions));
    std::printf("| the three indices | %.0f |\n", mean(indices));
    std::printf("| starts of the local time line's stretches | %.0f |\n", mean(local_starts));
    std::printf("| the last rule unrolled | %.0f |\n", mean(unrolled));
    std::printf("| leap seconds | %.0f |\n", mean(leaps));
    std::printf("| all but the indices | %.0f |\n", mean(record + transitions + local_starts + unrolled + leaps));
  }
};

struct figures {
  const char* library;
  std::vector<double> bytes;  // zone by zone
};

}  // namespace

int main(int argc, char** argv) {
  const timelib::zone_listing listing = timelib::list_zones();
  const std::chrono::sys_seconds instant{std::chrono::seconds{1'000'000'000}};
  figures ours{"timelib", {}}, date_side{"date", {}}, cctz_side{"cctz", {}}, libc{"libc", {}};
  std::vector<timelib::zone> held_ours;
  std::vector<std::unique_ptr<date::time_zone>> held_date;
  std::vector<cctz::time_zone> held_cctz;
  held_ours.reserve(listing.entries.size());
  held_date.reserve(listing.entries.size());
  held_cctz.reserve(listing.entries.size());
  std::vector<std::string> names;  // of the zones measured
  std::size_t berlin = listing.entries.size();
  // What each library makes once, at its first zone, is not any zone's.
  (void)date::time_zone("Etc/UTC", date::detail::undocumented{}).to_local(instant);
  cctz::time_zone warm;
  (void)cctz::load_time_zone("Etc/UTC", &warm);
  setenv("TZ", ":Etc/UTC", 1);
  tzset();
  const bool each = argc > 1 && std::string(argv[1]) == "--each";
  for (const timelib::zone_entry& entry : listing.entries) {
    std::size_t before = in_use();
    timelib::loaded_zone loaded = timelib::load_zone(entry.name);
    if (!loaded.value) continue;
    if (entry.name == "Europe/Berlin") berlin = ours.bytes.size();
    names.push_back(entry.name);
    held_ours.push_back(*loaded.value);
    loaded = {};
    ours.bytes.push_back(static_cast<double>(in_use() - before));

    before = in_use();
    held_date.push_back(std::make_unique<date::time_zone>(entry.name, date::detail::undocumented{}));
    (void)held_date.back()->to_local(instant);  // reads the file
    date_side.bytes.push_back(static_cast<double>(in_use() - before));

    before = in_use();
    held_cctz.emplace_back();
    (void)cctz::load_time_zone(entry.name, &held_cctz.back());
    cctz_side.bytes.push_back(static_cast<double>(in_use() - before));

    setenv("TZ", "UTC0", 1);
    tzset();
    before = in_use();
    setenv("TZ", (":" + entry.name).c_str(), 1);
    tzset();
    const std::size_t after = in_use();
    libc.bytes.push_back(after >= before ? static_cast<double>(after - before) : 0.0);
    if (each) {
      std::printf("%s %.0f %.0f %.0f %.0f\n", entry.name.c_str(), ours.bytes.back(), date_side.bytes.back(),
                  cctz_side.bytes.back(), libc.bytes.back());
    }
  }

  std::printf("%zu zones under %s; sizeof(timelib::zone) = %zu bytes\n\n", ours.bytes.size(), listing.directory.c_str(),
              sizeof(timelib::zone));
  std::printf("| library | mean (bytes) | largest (bytes) | Europe/Berlin (bytes) |\n|---|---:|---:|---:|\n");
  for (const figures* side : {&ours, &date_side, &cctz_side, &libc}) {
    double sum = 0;
    double largest = 0;
    std::size_t largest_at = 0;
    for (std::size_t i = 0; i < side->bytes.size(); ++i) {
      sum += side->bytes[i];
      if (side->bytes[i] > largest) largest = side->bytes[i], largest_at = i;
    }
    std::printf("| %s | %.0f | %.0f (%s) | %.0f |\n", side->library, sum / static_cast<double>(side->bytes.size()),
                largest, names[largest_at].c_str(), berlin < side->bytes.size() ? side->bytes[berlin] : 0.0);
  }
  std::size_t above = 0;
  double worst = 0;
  std::string worst_name;
  for (std::size_t i = 0; i < ours.bytes.size(); ++i) {
    if (cctz_side.bytes[i] == 0) continue;  // cctz's own universal time, read from no file
    if (ours.bytes[i] > cctz_side.bytes[i]) ++above;
    const double ratio = ours.bytes[i] / cctz_side.bytes[i];
    if (ratio > worst) worst = ratio, worst_name = names[i];
  }
  std::printf("\nzones where timelib holds more than cctz: %zu; the most, %.2f times cctz's: %s\n", above, worst,
              worst_name.c_str());
  table_parts parts;
  for (const timelib::zone& held : held_ours) {
    if (const timelib::detail::transition_table* table = timelib::detail::zone_access::table_of(held))
      parts.add(*table);
  }
  parts.print(held_ours.size());
  return 0;
}
