// Blocks of memory advised for huge pages.
#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace platform {

namespace {

// The bytes of the whole blocks that hold `bytes`, one block at least.
std::size_t wholeBlocks(std::size_t bytes) {
  if (bytes == 0) return BLOCK_BYTES;
  return (bytes + BLOCK_BYTES - 1) / BLOCK_BYTES * BLOCK_BYTES;
}

}  // namespace

void* mapBlocks(std::size_t bytes) {
  const std::size_t size = wholeBlocks(bytes);
  if (size < bytes) throw std::bad_alloc();  // the rounding overflowed
  // A block more is mapped, so that an aligned span lies inside; the rest is
  // given back.
  const std::size_t span = size + BLOCK_BYTES;
  if (span < size) throw std::bad_alloc();
  void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t aligned = (start + BLOCK_BYTES - 1) & ~static_cast<std::uintptr_t>(BLOCK_BYTES - 1);
  if (aligned > start) munmap(p, aligned - start);
  const std::uintptr_t end = aligned + size;
  if (start + span > end) munmap(reinterpret_cast<void*>(end), start + span - end);
  auto* at = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  madvise(at, size, MADV_HUGEPAGE);  // advice only: small pages serve as well
#endif
  return at;
}

void freeBlocks(void* p, std::size_t bytes) {
  if (p != nullptr) munmap(p, wholeBlocks(bytes));
}

unsigned char* newBlock() { return static_cast<unsigned char*>(mapBlocks(BLOCK_BYTES)); }

}  // namespace platform
