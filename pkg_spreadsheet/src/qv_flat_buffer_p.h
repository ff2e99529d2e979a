#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <type_traits>
#include <utility>

namespace qv {

// Copies size bytes between buffers that do not overlap. A cell's text is mostly a few bytes
// long, where a call into the C library costs more than the copy: up to 16 bytes are moved in
// two words that may overlap.
inline void copyBytes(char *out, const char *in, std::size_t size)
{
    if (size > 16) {
        std::memcpy(out, in, size);
    } else if (size >= 8) {
        std::uint64_t head;
        std::uint64_t tail;
        std::memcpy(&head, in, 8);
        std::memcpy(&tail, in + size - 8, 8);
        std::memcpy(out, &head, 8);
        std::memcpy(out + size - 8, &tail, 8);
    } else if (size >= 4) {
        std::uint32_t head;
        std::uint32_t tail;
        std::memcpy(&head, in, 4);
        std::memcpy(&tail, in + size - 4, 4);
        std::memcpy(out, &head, 4);
        std::memcpy(out + size - 4, &tail, 4);
    } else {
        for (std::size_t i = 0; i < size; ++i) {
            out[i] = in[i];
        }
    }
}

// A growable array of trivially copyable values for the large arrays of a sheet (tens of millions
// of cells), grown by doubling; from 4 MB on a mapping of its own in huge pages (flat::mapHuge()).
// Unlike std::vector it leaves room it hands out unwritten, so that a caller can write in place
// and commit() what it wrote.
template <typename T> class FlatBuffer
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    FlatBuffer() = default;

    ~FlatBuffer() { release(); }

    FlatBuffer(const FlatBuffer &other) { append(other.data(), other.size()); }

    FlatBuffer &operator=(const FlatBuffer &other)
    {
        if (this != &other) {
            m_size = 0;
            append(other.data(), other.size());
        }
        return *this;
    }

    FlatBuffer(FlatBuffer &&other) noexcept { swap(other); }

    FlatBuffer &operator=(FlatBuffer &&other) noexcept
    {
        if (this != &other) {
            release();
            swap(other);
        }
        return *this;
    }

    void swap(FlatBuffer &other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_mapped, other.m_mapped);
    }

    T *data() { return m_data; }

    const T *data() const { return m_data; }

    std::size_t size() const { return m_size; }

    bool empty() const { return m_size == 0; }

    T &operator[](std::size_t i) { return m_data[i]; }

    const T &operator[](std::size_t i) const { return m_data[i]; }

    T &back() { return m_data[m_size - 1]; }

    const T &back() const { return m_data[m_size - 1]; }

    // By value: the value may come from this buffer, which growing moves.
    void push_back(T value)
    {
        if (m_size == m_capacity) {
            grow(m_size + 1);
        }
        m_data[m_size++] = value;
    }

    void append(const T *values, std::size_t count)
    {
        if (count == 0) {
            return;
        }
        if (m_capacity - m_size < count) {
            grow(m_size + count);
        }
        std::memcpy(static_cast<void *>(m_data + m_size), values, count * sizeof(T));
        m_size += count;
    }

    // Capacity for count values in all, so that a good guess at what a buffer will hold saves it
    // from growing by copies. Room never written costs no memory.
    void reserve(std::size_t count)
    {
        if (count > m_capacity) {
            grow(count);
        }
    }

    // Room for count more values at the end, to be filled by the caller before commit().
    T *reserveTail(std::size_t count)
    {
        if (m_capacity - m_size < count) {
            grow(m_size + count);
        }
        return m_data + m_size;
    }

    void commit(std::size_t count) { m_size += count; }

    // Only shrinks.
    void truncate(std::size_t size)
    {
        if (size < m_size) {
            m_size = size;
        }
    }

    // Appends count copies of value.
    void fill(std::size_t count, T value)
    {
        T *tail = reserveTail(count);
        for (std::size_t i = 0; i < count; ++i) {
            tail[i] = value;
        }
        m_size += count;
    }

private:
    void grow(std::size_t minimum);
    void release();

    T *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    bool m_mapped = false; // m_data is a mapping of its own (else from the heap)
};

namespace flat {

// From this size on a buffer is a mapping of its own in whole huge pages, starting on one, that
// asks for huge pages: filling it then faults once per 2 MB instead of once per 4 KB page, which
// on a paravirtualised machine costs several microseconds a fault (some 40 ms for 16 MB written).
// A buffer grown by realloc moves by remapping, off the huge-page boundary.
inline constexpr std::size_t kHugePage = std::size_t(2) << 20;
inline constexpr std::size_t kMapFrom = 2 * kHugePage;

// A mapping of bytes (a multiple of kHugePage) that starts on a huge page and asks for huge
// pages: a fresh one, or with old (a mapping of oldBytes made here) moved into its start, its
// pages moved rather than copied. nullptr when the system gives none; old is then kept.
inline void *mapHuge(std::size_t bytes, void *old = nullptr, std::size_t oldBytes = 0)
{
    // A span a huge page longer than needed, of which the part on a huge-page boundary is kept.
    const std::size_t span = bytes + kHugePage;
    void *raw = ::mmap(nullptr, span, old ? PROT_NONE : PROT_READ | PROT_WRITE,
        MAP_PRIVATE | MAP_ANONYMOUS | (old ? MAP_NORESERVE : 0), -1, 0);
    if (raw == MAP_FAILED) {
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (old
        && ::mremap(old, oldBytes, bytes, MREMAP_MAYMOVE | MREMAP_FIXED,
               reinterpret_cast<void *>(aligned))
            == MAP_FAILED) {
        ::munmap(raw, span);
        return nullptr;
    }
    if (aligned > start) {
        ::munmap(raw, aligned - start);
    }
    if (start + span > aligned + bytes) {
        ::munmap(reinterpret_cast<void *>(aligned + bytes), start + span - (aligned + bytes));
    }
    ::madvise(reinterpret_cast<void *>(aligned), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void *>(aligned);
}

} // namespace flat

template <typename T> void FlatBuffer<T>::grow(std::size_t minimum)
{
    std::size_t capacity = m_capacity < 64 ? 64 : m_capacity * 2;
    if (capacity < minimum) {
        capacity = minimum;
    }
    if (capacity > static_cast<std::size_t>(-1) / sizeof(T) / 2) {
        throw std::bad_alloc();
    }
    if (capacity * sizeof(T) >= flat::kMapFrom) {
        const std::size_t bytes =
            (capacity * sizeof(T) + flat::kHugePage - 1) & ~(flat::kHugePage - 1);
        if (m_mapped) {
            void *moved = flat::mapHuge(bytes, m_data, m_capacity * sizeof(T));
            if (!moved) {
                throw std::bad_alloc();
            }
            m_data = static_cast<T *>(moved);
            m_capacity = bytes / sizeof(T);
            return;
        }
        void *mapped = flat::mapHuge(bytes);
        if (!mapped) {
            throw std::bad_alloc();
        }
        const std::size_t size = m_size;
        if (size > 0) {
            std::memcpy(mapped, static_cast<const void *>(m_data), size * sizeof(T));
        }
        release();
        m_data = static_cast<T *>(mapped);
        m_size = size;
        m_capacity = bytes / sizeof(T);
        m_mapped = true;
        return;
    }
    void *grown = std::realloc(m_data, capacity * sizeof(T));
    if (!grown) {
        throw std::bad_alloc();
    }
    m_data = static_cast<T *>(grown);
    m_capacity = capacity;
}

template <typename T> void FlatBuffer<T>::release()
{
    if (m_mapped) {
        ::munmap(static_cast<void *>(m_data), m_capacity * sizeof(T));
    } else {
        std::free(m_data);
    }
    m_data = nullptr;
    m_size = m_capacity = 0;
    m_mapped = false;
}

} // namespace qv
