#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

// The CRC-32 of zip archives (and zlib's crc32()), continued from crc over size bytes: 0 is the
// start value, and crc32(crc32(0, a), b) is the CRC of a followed by b. Folds 64 bytes at a time
// with carry-less multiplication where the processor has it, about ten times zlib's speed.
std::uint32_t crc32(std::uint32_t crc, const void *data, std::size_t size);

} // namespace qv
