// Memory that the system may back with huge pages: filling it costs a page
// fault or two instead of one for every 4 KiB, and on some virtual machines
// each fault is slow; an array swept again and again (a band matrix) also
// needs far fewer address translations.
#pragma once
#include <cstddef>
#include <new>

namespace platform {

// Bytes of a block: a multiple of every buffer size that is taken from it.
constexpr std::size_t BLOCK_BYTES = std::size_t{2} << 20;

// A new block of BLOCK_BYTES, aligned to its size; never released. Throws
// std::bad_alloc when the system refuses it.
unsigned char* newBlock();

// A mapping of whole blocks holding at least `bytes`, aligned to a block and
// advised for huge pages before anything touches it; zeros. Throws
// std::bad_alloc when the system refuses it. freeBlocks gives it back.
void* mapBlocks(std::size_t bytes);
void freeBlocks(void* p, std::size_t bytes);

// The allocator of large arrays: those of a block or more come from
// mapBlocks, smaller ones from the free store.
template <typename T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <typename U>
  LargeAllocator(const LargeAllocator<U>&) {}
  static bool large(std::size_t n) { return n >= BLOCK_BYTES / sizeof(T); }
  T* allocate(std::size_t n) {
    if (large(n)) return static_cast<T*>(mapBlocks(n * sizeof(T)));
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) {
    if (large(n))
      freeBlocks(p, n * sizeof(T));
    else
      ::operator delete(p);
  }
  template <typename U>
  bool operator==(const LargeAllocator<U>&) const {
    return true;  // any one frees what another took; != follows from it
  }
};

}  // namespace platform
