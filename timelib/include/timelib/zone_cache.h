// SPDX-License-Identifier: MIT
// timelib/zone_cache.h: zones by name, each file read once and then handed
// out from memory, to any number of threads, until a reload finds the file
// changed.
//
//   timelib::zone_cache& zones = timelib::shared_zone_cache();
//   const timelib::loaded_zone& berlin = zones.find("Europe/Berlin");  // read now
//   zones.find("Europe/Berlin");             // the same record, from memory
//   zones.reload();                          // 0: no file held has changed
//
// load_zone() reads the file at every call; a program that converts in
// many zones, or looks a zone up per request, asks the cache instead.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "timelib/zone.h"
#include "timelib/zone_database.h"

namespace timelib {

class zone_cache {
 public:
  // Over the zone directory load_zone() looks in ($TZDIR when set and not
  // empty, else /usr/share/zoneinfo), as it is when the cache is made.
  zone_cache();
  explicit zone_cache(std::string_view directory);
  ~zone_cache();
  zone_cache(const zone_cache&) = delete;
  zone_cache& operator=(const zone_cache&) = delete;

  // What load_zone(name, directory) gives, read at the first call for the
  // name and then the same record at every call, from any thread, until
  // reload() finds its file changed. A name with no zone is held with its
  // problems too, so a name asked for again and again costs no file system
  // call. Names are taken as given: "Europe/Berlin" and ":Europe/Berlin"
  // are held apart, each with the same zone.
  //
  // The record stays valid, unchanged, as long as the cache: a reload puts
  // a new record beside it rather than freeing it, as another thread may
  // still be reading it. A file that changes often therefore costs a table
  // per change read.
  const loaded_zone& find(std::string_view name);

  // Looks at every file held (its device, inode, size and time of last
  // change, as stat gives them), reads again those that changed since they
  // were read, a file that has come or gone too, and from then on hands
  // out the new records. Returns how many changed. Lookups in other
  // threads go on meanwhile, each given the record before or after.
  std::size_t reload();

  // The number of names held.
  std::size_t size() const;

 private:
  struct held;   // a record with what its file was when read
  struct entry;  // a name and its current record
  struct slots;  // the table the names are found in

  held load(std::string_view name) const;
  const entry* lookup(std::string_view name, std::size_t hash) const noexcept;
  void insert(entry* added, std::size_t hash);

  std::string directory_;
  // Read without a lock: lookups take the current table, whose slots are
  // only ever filled, never emptied or moved. Adding a name, growing the
  // table and reloading take `writing_`.
  std::atomic<const slots*> table_;
  mutable std::mutex writing_;
  std::size_t count_ = 0;
  // Everything ever handed out or searched, freed with the cache.
  std::vector<std::unique_ptr<slots>> tables_;
  std::vector<std::unique_ptr<entry>> entries_;
  std::vector<std::unique_ptr<held>> records_;
};

// One cache over the zone directory, shared by the whole process: made at
// the first call and never destroyed, so that threads still converting at
// exit keep their zones.
zone_cache& shared_zone_cache();

}  // namespace timelib
