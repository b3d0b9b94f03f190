// Binary records: direct access through an in-process page cache, and
// sequential records framed by their byte count.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fileio/fileio.h"
#include "fileio/unitfile.h"
#include "platform/memory.h"

namespace fileio {

namespace detail {

namespace {
// 64 pages of 64 KiB: a few MiB per file, whatever the number of steps.
constexpr std::size_t PAGE = 64 * 1024;
constexpr std::size_t MAX_PAGES = 64;

// The bytes of the cache pages, taken from the platform's blocks and kept:
// a page that a closed file gave back serves the next file, whose pages
// then need no fresh memory. The list is never destroyed, so that the caches
// that the end of the program closes can still give their pages back.
std::vector<unsigned char*>& freePages() {
  static auto* pages = new std::vector<unsigned char*>;
  return *pages;
}

// A new block is taken only when no page is free, and it is then cut into BLOCK_BYTES / PAGE
// pages. They are pushed from the block's end, so a block of 4 pages pushes offsets 3, 2, 1, 0 and
// back() hands out offset 0 first.
unsigned char* takePage() {
  // A block that did not split into whole pages would leave a last page running past the block's
  // end.
  static_assert(platform::BLOCK_BYTES % PAGE == 0);
  std::vector<unsigned char*>& free = freePages();
  if (free.empty()) {
    unsigned char* block = platform::newBlock();
    for (std::size_t at = platform::BLOCK_BYTES; at > 0; at -= PAGE) free.push_back(block + at - PAGE);
  }
  unsigned char* p = free.back();
  free.pop_back();
  return p;
}

}  // namespace

// A page is kept for the next cache instead of being freed. A null pointer, from a page that never
// got bytes, adds nothing.
void GiveBack::operator()(unsigned char* p) const {
  if (p != nullptr) freePages().push_back(p);
}

// Nothing is cached yet, so the logical size and the size on disk start equal.
PageCache::PageCache(std::FILE* f, std::int64_t size) : f_(f), size_(size), onDisk_(size) {
  // Below MAX_PAGES, emplace_back never reallocates, so last_, prev_ and the Page* handed out stay
  // valid.
  pages_.reserve(MAX_PAGES);  // pointers into pages_ stay valid
}

bool PageCache::load(Page& p, std::int64_t index) {
  // Index -1 leaves a page whose read fails unmatched by any later lookup.
  p.index = -1;
  p.dirty = false;
  const std::int64_t start = index * static_cast<std::int64_t>(PAGE);
  // Only bytes already on disk are read. With onDisk_ 100000, page 1 reads 34464 bytes; page 2
  // clamps to 0 and reads none.
  const std::int64_t there = std::clamp<std::int64_t>(onDisk_ - start, 0, PAGE);
  const auto n = static_cast<std::size_t>(there);
  if (n > 0 && (std::fseek(f_, static_cast<long>(start), SEEK_SET) != 0 ||
                std::fread(p.bytes.get(), 1, n, f_) != n))
    return false;
  p.valid = n;  // the rest was never written: zeros
  p.index = index;
  return true;
}

// Zeros are written only past `valid`, so stale bytes from the page's previous use never show.
void PageCache::Page::zeroTo(std::size_t end) {
  if (end <= valid) return;
  std::memset(bytes.get() + valid, 0, end - valid);
  valid = end;
}

bool PageCache::store(Page& p) {
  const std::int64_t start = p.index * static_cast<std::int64_t>(PAGE);
  // Only up to the logical size is written. With size_ 70000, page 1 writes 4464 bytes, and zeroTo
  // fills any unwritten gap below that.
  const std::int64_t len = std::clamp<std::int64_t>(size_ - start, 0, PAGE);
  const auto n = static_cast<std::size_t>(len);
  p.zeroTo(n);
  if (n > 0 && (std::fseek(f_, static_cast<long>(start), SEEK_SET) != 0 ||
                std::fwrite(p.bytes.get(), 1, n, f_) != n))
    return false;
  // Later loads then read these bytes back instead of taking them for zeros.
  onDisk_ = std::max(onDisk_, start + len);
  p.dirty = false;
  return true;
}

// Returns the cached page for a page index, or null when a store or load fails. The last two pages
// used are checked before the full search, and `used` takes a fresh clock value for the
// least-recently-used choice.
PageCache::Page* PageCache::page(std::int64_t index) {
  Page* p = nullptr;
  if (last_ && last_->index == index) {
    p = last_;
  } else if (prev_ && prev_->index == index) {
    p = prev_;  // two regions used in turn: a previous step read, the current one written
  } else {
    p = lookup(index);
    if (!p) return nullptr;
  }
  p->used = ++clock_;
  // prev_ shifts only when a different page becomes last, so repeated use of one page keeps the
  // other region at hand.
  if (p != last_) {
    prev_ = last_;
    last_ = p;
  }
  return p;
}

// Searches linearly. The cache grows to MAX_PAGES, then evicts the least recently used page,
// storing it first when dirty. A failed store returns null with the victim still dirty.
PageCache::Page* PageCache::lookup(std::int64_t index) {
  Page* p = nullptr;
  for (Page& q : pages_) {
    if (q.index == index) {
      p = &q;
      break;
    }
  }
  if (!p) {
    if (pages_.size() < MAX_PAGES) {
      p = &pages_.emplace_back();
      p->bytes.reset(takePage());
    } else {
      p = &*std::min_element(pages_.begin(), pages_.end(),
                             [](const Page& a, const Page& b) { return a.used < b.used; });
      if (p->dirty && !store(*p)) return nullptr;
    }
    // The evicted page no longer holds the region prev_ stood for, so the shortcut forgets it.
    if (p == prev_) prev_ = nullptr;
    if (!load(*p, index)) return nullptr;
  }
  return p;
}

template <class Copy>
bool PageCache::transfer(std::int64_t offset, std::size_t n, bool writing, Copy copy) {
  std::size_t done = 0;
  while (done < n) {
    const std::int64_t index = offset / static_cast<std::int64_t>(PAGE);
    const auto at = static_cast<std::size_t>(offset % static_cast<std::int64_t>(PAGE));
    const std::size_t len = std::min(n - done, PAGE - at);
    Page* p = page(index);
    if (!p) return false;
    // A read zeroes through the end of its chunk, so never-written bytes read as zeros. A write
    // zeroes only the gap before its start, which it then covers itself.
    p->zeroTo(writing ? at : at + len);  // the bytes before a write, or under a read
    copy(p->bytes.get() + at, done, len);
    if (writing) {
      p->dirty = true;
      p->valid = std::max(p->valid, at + len);
    }
    offset += static_cast<std::int64_t>(len);
    done += len;
  }
  return true;
}

bool PageCache::read(std::int64_t offset, void* data, std::size_t n) {
  auto* out = static_cast<unsigned char*>(data);
  return transfer(offset, n, false,
                  [out](unsigned char* page, std::size_t done, std::size_t len) {
                    std::memcpy(out + done, page, len);
                  });
}

bool PageCache::write(std::int64_t offset, const void* data, std::size_t n) {
  // The size grows before the copy, so store writes the page up to the new end.
  size_ = std::max(size_, offset + static_cast<std::int64_t>(n));
  const auto* in = static_cast<const unsigned char*>(data);
  return transfer(offset, n, true, [in](unsigned char* page, std::size_t done, std::size_t len) {
    // Null data writes zeros; dwrite pads records this way.
    if (in)
      std::memcpy(page, in + done, len);
    else
      std::memset(page, 0, len);
  });
}

// Writes dirty pages in ascending file order and stops at the first failed store, leaving the rest
// dirty.
bool PageCache::flush() {
  std::vector<Page*> dirty;
  for (Page& p : pages_)
    if (p.dirty) dirty.push_back(&p);
  std::sort(dirty.begin(), dirty.end(), [](const Page* a, const Page* b) { return a->index < b->index; });
  for (Page* p : dirty)
    if (!store(*p)) return false;
  return std::fflush(f_) == 0;
}

}  // namespace detail

namespace {

// Every failed check ends the run through fail. A write shorter than the record is allowed; a
// longer one is not.
detail::Connection& directUnit(int unit, int rec, std::size_t n) {
  detail::Connection* c = detail::find(unit);
  if (!c) fail("a record access to a unit that has no connection", unit);
  if (c->access != Access::DIRECT) fail("a record access to a sequential file", unit);
  if (n > static_cast<std::size_t>(c->recl))
    fail(std::to_string(n) + " bytes do not fit in records of " + std::to_string(c->recl) + " bytes", unit);
  if (rec < 1) fail("record number " + std::to_string(rec) + " is not positive", unit);
  return *c;
}

// Records count from 1: with recl 40, record 3 starts at byte 80.
std::int64_t offsetOf(const detail::Connection& c, int rec) {
  return static_cast<std::int64_t>(rec - 1) * c.recl;
}

[[noreturn]] void beyondEnd(int unit, int rec) {
  fail("record " + std::to_string(rec) + " lies beyond the end of the file", unit);
}

// A run of whole records: its connection, its byte offset and its length.
struct Run {
  detail::Connection& c;
  std::int64_t at;
  std::size_t n;
};

// The run's record length must equal the unit's own. Record 5, count 3, recl 16 gives offset 64
// and 48 bytes.
Run recordRun(int unit, int rec, int count, std::size_t recl) {
  detail::Connection& c = directUnit(unit, rec, recl);
  if (recl != static_cast<std::size_t>(c.recl))
    fail(std::to_string(recl) + "-byte records on a file of " + std::to_string(c.recl) + "-byte records", unit);
  return {c, offsetOf(c, rec), static_cast<std::size_t>(count) * recl};
}

}  // namespace

void dwrite(int unit, int rec, const void* data, std::size_t n) {
  detail::Connection& c = directUnit(unit, rec, n);
  const std::int64_t at = offsetOf(c, rec);
  // With recl 40 and n 24, 16 zero bytes follow the data, so the file covers the whole record and
  // dread's end test sees it.
  const std::size_t rest = static_cast<std::size_t>(c.recl) - n;
  const bool ok = c.cache->write(at, data, n) &&
                  (rest == 0 || c.cache->write(at + static_cast<std::int64_t>(n), nullptr, rest));
  if (!ok) fail("the file system refused the write of record " + std::to_string(rec), unit);
}

IoStat dread(int unit, int rec, void* data, std::size_t n, int exits) {
  detail::Connection& c = directUnit(unit, rec, n);
  const std::int64_t at = offsetOf(c, rec);
  // The test uses the full record, even when fewer bytes are read.
  if (at + c.recl > c.cache->size()) {
    if (exits & ERREXIT) return IoStat::ERR;
    beyondEnd(unit, rec);
  }
  if (!c.cache->read(at, data, n)) fail("the file system refused the read of record " + std::to_string(rec), unit);
  return IoStat::OK;
}

void dwriteRecords(int unit, int rec, int count, const void* data, std::size_t recl) {
  // An empty run returns before the unit is checked.
  if (count <= 0) return;
  const Run r = recordRun(unit, rec, count, recl);
  if (!r.c.cache->write(r.at, data, r.n))
    fail("the file system refused the write of records " + std::to_string(rec) + " on", unit);
}

void dreadRecords(int unit, int rec, int count, void* data, std::size_t recl) {
  if (count <= 0) return;
  const Run r = recordRun(unit, rec, count, recl);
  if (r.at + static_cast<std::int64_t>(r.n) > r.c.cache->size())
    beyondEnd(unit, static_cast<int>(std::max<std::int64_t>(rec, r.c.cache->size() / r.c.recl + 1)));
  if (!r.c.cache->read(r.at, data, r.n))
    fail("the file system refused the read of records " + std::to_string(rec) + " on", unit);
}

void bwrite(int unit, const void* data, std::size_t n) {
  detail::Connection& c = detail::forWriting(unit, false);
  if (n > 0xFFFFFFFFu) fail("a binary record longer than 4 GiB", unit);
  const auto count = static_cast<std::uint32_t>(n);
  // Little-endian count: n 300 gives bytes 44, 1, 0, 0, written before and after the data.
  const unsigned char frame[4] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
                                  static_cast<unsigned char>(count >> 16),
                                  static_cast<unsigned char>(count >> 24)};
  detail::put(c, unit, frame, 4);
  detail::put(c, unit, data, n);
  detail::put(c, unit, frame, 4);
}

}  // namespace fileio
