// Blocks of memory advised for huge pages.
#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace platform {

unsigned char* newBlock() {
  // Twice the size is mapped, so that an aligned block lies inside; the
  // rest is given back.
  const std::size_t span = 2 * BLOCK_BYTES;
  void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t aligned = (start + BLOCK_BYTES - 1) & ~static_cast<std::uintptr_t>(BLOCK_BYTES - 1);
  if (aligned > start) munmap(p, aligned - start);
  const std::uintptr_t end = aligned + BLOCK_BYTES;
  if (start + span > end) munmap(reinterpret_cast<void*>(end), start + span - end);
  auto* block = reinterpret_cast<unsigned char*>(aligned);
#ifdef MADV_HUGEPAGE
  madvise(block, BLOCK_BYTES, MADV_HUGEPAGE);  // advice only: small pages serve as well
#endif
  return block;
}

}  // namespace platform
