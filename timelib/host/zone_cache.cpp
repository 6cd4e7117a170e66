// SPDX-License-Identifier: MIT
// The zone cache: names found without a lock in an open-addressed table
// that is only ever added to, records read once and kept.

#include "timelib/zone_cache.h"

#include <sys/stat.h>

#include <atomic>
#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "timelib/zone.h"
#include "timelib/zone_database.h"

namespace timelib {

namespace {

// What tells a file's new contents from its old without reading it: a
// file replaced by a rename has another inode, one rewritten in place
// another size or time of last change.
struct file_identity {
  bool present = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::timespec modified{};
  bool operator==(const file_identity& other) const noexcept {
    return present == other.present && device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

file_identity identity_of(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return {};
  return {true, status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

// The file load_zone(name, directory) reads, or an empty path for a name it
// refuses before looking: the same rules, so that the file can be looked
// at before it is read.
std::string path_of(std::string_view name, std::string_view directory) {
  if (!name.empty() && name.front() == ':') name.remove_prefix(1);
  if (name.empty()) return {};
  if (name.front() == '/') return std::string(name);
  return std::string(directory) + "/" + std::string(name);
}

}  // namespace

struct zone_cache::held {
  loaded_zone loaded;
  file_identity identity;  // as it was just before the file was read
  bool watched = false;    // a file was looked for: reload() looks again
};

struct zone_cache::entry {
  std::string name;
  std::size_t hash = 0;
  std::atomic<const held*> current{nullptr};
};

// A power of two of slots, at most half of them filled, so that every
// search ends at an empty one. A slot once filled keeps its entry.
struct zone_cache::slots {
  explicit slots(std::size_t capacity) : mask(capacity - 1), at(new std::atomic<const entry*>[capacity]) {
    for (std::size_t i = 0; i < capacity; ++i) at[i].store(nullptr, std::memory_order_relaxed);
  }
  std::size_t capacity() const noexcept { return mask + 1; }
  std::size_t mask;
  std::unique_ptr<std::atomic<const entry*>[]> at;
};

namespace {
constexpr std::size_t first_capacity = 64;
}  // namespace

zone_cache::zone_cache() : zone_cache(zone_directory()) {}

zone_cache::zone_cache(std::string_view directory) : directory_(directory) {
  tables_.push_back(std::make_unique<slots>(first_capacity));
  table_.store(tables_.back().get(), std::memory_order_release);
}

zone_cache::~zone_cache() = default;

// The file is looked at before it is read: a change made while it is read
// then shows at the next reload, never hides behind an identity taken after.
zone_cache::held zone_cache::load(std::string_view name) const {
  held record;
  const std::string path = path_of(name, directory_);
  record.identity = identity_of(path);
  record.loaded = load_zone(name, directory_);
  record.watched = !record.loaded.path.empty() && record.loaded.path == path;
  return record;
}

const zone_cache::entry* zone_cache::lookup(std::string_view name, std::size_t hash) const noexcept {
  const slots* table = table_.load(std::memory_order_acquire);
  for (std::size_t i = hash & table->mask;; i = (i + 1) & table->mask) {
    const entry* found = table->at[i].load(std::memory_order_acquire);
    if (found == nullptr) return nullptr;
    if (found->hash == hash && found->name == name) return found;
  }
}

void zone_cache::insert(entry* added, std::size_t hash) {
  const auto put = [](const slots& table, const entry* value, std::size_t key) {
    std::size_t i = key & table.mask;
    while (table.at[i].load(std::memory_order_relaxed) != nullptr) i = (i + 1) & table.mask;
    table.at[i].store(value, std::memory_order_release);
  };
  const slots* current = tables_.back().get();
  if ((count_ + 1) * 2 > current->capacity()) {
    // A new table, filled before any lookup sees it; lookups still in the
    // old one find what they look for there, as it stays.
    auto grown = std::make_unique<slots>(current->capacity() * 2);
    for (const std::unique_ptr<entry>& kept : entries_) put(*grown, kept.get(), kept->hash);
    tables_.push_back(std::move(grown));
    current = tables_.back().get();
    table_.store(current, std::memory_order_release);
  }
  put(*current, added, hash);
  ++count_;
}

const loaded_zone& zone_cache::find(std::string_view name) {
  const std::size_t hash = std::hash<std::string_view>{}(name);
  if (const entry* found = lookup(name, hash)) [[likely]] {
    return found->current.load(std::memory_order_acquire)->loaded;
  }
  const std::lock_guard<std::mutex> lock(writing_);
  // Another thread may have added it while this one waited.
  if (const entry* found = lookup(name, hash)) return found->current.load(std::memory_order_acquire)->loaded;
  records_.push_back(std::make_unique<held>(load(name)));
  auto added = std::make_unique<entry>();
  added->name = std::string(name);
  added->hash = hash;
  added->current.store(records_.back().get(), std::memory_order_relaxed);
  entries_.push_back(std::move(added));
  insert(entries_.back().get(), hash);
  return records_.back()->loaded;
}

std::size_t zone_cache::reload() {
  const std::lock_guard<std::mutex> lock(writing_);
  std::size_t changed = 0;
  for (const std::unique_ptr<entry>& named : entries_) {
    const held* now = named->current.load(std::memory_order_relaxed);
    if (!now->watched || identity_of(now->loaded.path) == now->identity) continue;
    records_.push_back(std::make_unique<held>(load(named->name)));
    named->current.store(records_.back().get(), std::memory_order_release);
    ++changed;
  }
  return changed;
}

std::size_t zone_cache::size() const {
  const std::lock_guard<std::mutex> lock(writing_);
  return count_;
}

zone_cache& shared_zone_cache() {
  static zone_cache* const shared = new zone_cache();
  return *shared;
}

}  // namespace timelib
