// Inside the file layer: the connection of one unit and the operations that
// the connection table, the free-format reader and the binary records share.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fileio/fileio.h"

namespace fileio::detail {

// Hands a cache page's bytes back to the pool that every cache takes its
// pages from (fileio/binary.cpp); the pool keeps them for the next cache.
struct GiveBack {
  void operator()(unsigned char* p) const;
};

// In-process cache of a direct-access file: fixed-size pages, a bounded number
// of them, the least recently used one written back when a new page is needed.
// `size` is the logical size of the file, buffered writes included.
class PageCache {
 public:
  PageCache(std::FILE* f, std::int64_t size);
  std::int64_t size() const { return size_; }
  // Each returns false when the file system refuses the transfer.
  bool read(std::int64_t offset, void* data, std::size_t n);
  bool write(std::int64_t offset, const void* data, std::size_t n);  // nullptr: zeros
  bool flush();  // every changed page to the file

 private:
  // The bytes from `valid` on stand for zeros that are not yet in `bytes`:
  // they are put there only where a transfer or a store needs them, so that
  // a page written from its start is never cleared first.
  struct Page {
    std::int64_t index = -1;
    bool dirty = false;
    std::uint64_t used = 0;
    std::size_t valid = 0;
    std::unique_ptr<unsigned char[], GiveBack> bytes;  // PAGE bytes from the pool
    void zeroTo(std::size_t end);            // bytes before `end` valid
  };
  Page* page(std::int64_t index);    // nullptr when the file refuses a transfer
  Page* lookup(std::int64_t index);  // a cached page, or one loaded in place of the oldest
  bool load(Page& p, std::int64_t index);
  bool store(Page& p);
  template <class Copy>
  bool transfer(std::int64_t offset, std::size_t n, bool writing, Copy copy);

  std::FILE* f_;
  std::int64_t size_;      // logical size
  std::int64_t onDisk_;    // bytes the file holds on disk
  std::uint64_t clock_ = 0;
  Page* last_ = nullptr;   // the page of the latest access
  Page* prev_ = nullptr;   // the page used before it
  std::vector<Page> pages_;
};

// A record left open by "$" on a unit or on the console.
struct OpenRecord {
  std::string text;
  bool open = false;
  std::size_t column = 0;  // position reached, pending skips included
};

struct Connection {
  std::string name;  // as given, trailing blanks removed
  std::string path;  // absolute, fixed at the open
  Access access = Access::SEQUENTIAL;
  bool formatted = true;
  bool readOnly = false;  // opened for reading only: never written
  int recl = 0;
  std::FILE* f = nullptr;
  enum class Mode { IDLE, READING, WRITING } mode = Mode::IDLE;
  bool lineRead = false;             // a text line has been read since the open
  long long line = 0;                // text lines read since the open
  OpenRecord record;                 // sequential text only
  std::unique_ptr<PageCache> cache;  // direct access only
};

Connection* find(int unit);  // nullptr when the unit has no connection
// The connection a sequential write uses: the existing one, or the default
// file "fort.N" in the current directory.
Connection& forWriting(int unit, bool formatted);
// Appends bytes at the write position; the first write after an open or a
// read cuts the file there. A refusal ends the run.
void put(Connection& c, int unit, const void* data, std::size_t n);
// The longest line a text file may hold, without its line end: far beyond
// any record, it keeps a device or a file without line ends from being read
// into memory as one line.
constexpr std::size_t LINE_LIMIT = 64 * 1024;
// The next line of a text unit or of the console, CR before LF dropped;
// false at the end of the file. A longer line of a file ends the run, naming
// the file and the line.
bool nextLine(int unit, std::string& line);
// "file:line:", the place of the line last read from the unit, for the
// messages on its values ("" for the console).
std::string placeOfLine(int unit);
// Ends the run with `message` as the layer's error message.
[[noreturn]] void failWith(const std::string& message);
// A line of the layer that the user must see: on the console and on
// standard error, after any record the console has left open.
void notice(const std::string& line);

}  // namespace fileio::detail
