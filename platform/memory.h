// Memory for buffers that the program keeps to its end, taken in blocks
// that the system may back with huge pages: filling such a block costs a
// page fault or two instead of one for every 4 KiB, and on some virtual
// machines each fault is slow.
#pragma once
#include <cstddef>

namespace platform {

// Bytes of a block: a multiple of every buffer size that is taken from it.
constexpr std::size_t BLOCK_BYTES = std::size_t{2} << 20;

// A new block of BLOCK_BYTES, aligned to its size; never released. Throws
// std::bad_alloc when the system refuses it.
unsigned char* newBlock();

}  // namespace platform
