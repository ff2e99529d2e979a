#include "qv_flat_buffer_p.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace qv::flat {

namespace {

#if defined(__linux__)
// From this size on a block is a mapping of its own, which grows by remapping.
constexpr std::size_t kMapFrom = std::size_t(256) << 10;
// From this size on the mapping is in whole huge pages and asks for them. A smaller one is in
// 4 KB pages: a huge page is dearer to fault in than the few small pages a small buffer touches.
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kPage = std::size_t(4) << 10;

std::size_t mappedSize(std::size_t capacity)
{
    const std::size_t unit = capacity >= kHugePage ? kHugePage : kPage;
    return (capacity + unit - 1) & ~(unit - 1);
}

// A fresh mapping of size bytes (a multiple of the huge page size) starting on a huge page, so
// that the kernel can back it with huge pages.
void *mapAligned(std::size_t size)
{
    const std::size_t span = size + kHugePage;
    void *raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const std::uintptr_t end = start + span;
    if (end > aligned + size)
        munmap(reinterpret_cast<void *>(aligned + size), end - (aligned + size));
    void *block = reinterpret_cast<void *>(aligned);
    madvise(block, size, MADV_HUGEPAGE);
    return block;
}

#if !defined(MADV_POPULATE_WRITE)
#define MADV_POPULATE_WRITE 23
#endif

// From this capacity on, the fresh pages of a block in small pages are faulted in by one call
// as it is made, not one at a time as they are first written: on a paravirtualised machine a
// fault costs several microseconds, and a growing buffer is mostly written. A kernel without the
// call leaves them to be faulted one at a time.
constexpr std::size_t kPopulateFrom = std::size_t(16) << 10;

void populate(void *from, std::size_t bytes)
{
    const auto start = (reinterpret_cast<std::uintptr_t>(from) + kPage - 1) & ~(kPage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(from) + bytes) & ~(kPage - 1);
    if (end > start)
        madvise(reinterpret_cast<void *>(start), end - start, MADV_POPULATE_WRITE);
}

void *map(std::size_t size)
{
    if (size >= kHugePage)
        return mapAligned(size);
    void *block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    return block;
}
#endif

} // namespace

void *grow(
    void *old, std::size_t size, std::size_t oldCapacity, std::size_t newCapacity, bool &mapped)
{
#if defined(__linux__)
    if (newCapacity >= kMapFrom) {
        const std::size_t wanted = mappedSize(newCapacity);
        if (mapped) {
            // Pages already written move with the mapping instead of being copied.
            const std::size_t had = mappedSize(oldCapacity);
            void *moved = mremap(old, had, wanted, MREMAP_MAYMOVE);
            if (moved == MAP_FAILED)
                throw std::bad_alloc();
            if (wanted >= kHugePage)
                madvise(moved, wanted, MADV_HUGEPAGE);
            else
                populate(static_cast<char *>(moved) + had, wanted - had);
            return moved;
        }
        void *block = map(wanted);
        if (wanted < kHugePage)
            populate(block, wanted);
        if (size > 0)
            std::memcpy(block, old, size);
        std::free(old);
        mapped = true;
        return block;
    }
#else
    (void)oldCapacity;
#endif
    void *block = std::realloc(old, newCapacity);
    if (!block)
        throw std::bad_alloc();
#if defined(__linux__)
    if (newCapacity >= kPopulateFrom)
        populate(static_cast<char *>(block) + size, newCapacity - size);
#endif
    (void)size;
    mapped = false;
    return block;
}

void release(void *block, std::size_t capacity, bool mapped)
{
#if defined(__linux__)
    if (mapped) {
        munmap(block, mappedSize(capacity));
        return;
    }
#else
    (void)capacity;
    (void)mapped;
#endif
    std::free(block);
}

} // namespace qv::flat

namespace qv {

LargeBlock::LargeBlock(std::size_t size)
    : m_size(size)
{
    m_data = static_cast<char *>(flat::grow(nullptr, 0, 0, size == 0 ? 1 : size, m_mapped));
}

LargeBlock::~LargeBlock()
{
    flat::release(m_data, m_size == 0 ? 1 : m_size, m_mapped);
}

} // namespace qv
