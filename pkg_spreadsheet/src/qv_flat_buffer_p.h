#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace qv {

// A growable array of trivially copyable values for the large arrays of a sheet (tens of millions
// of cells). Large capacities come straight from the system as anonymous mappings that grow by
// remapping, without copying, and from 2 MB ask for huge pages: fresh memory is the dearest part
// of reading a large sheet.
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
        if (m_size == m_capacity)
            grow(m_size + 1);
        m_data[m_size++] = value;
    }

    void append(const T *values, std::size_t count)
    {
        if (count == 0)
            return;
        if (m_capacity - m_size < count)
            grow(m_size + count);
        std::memcpy(static_cast<void *>(m_data + m_size), values, count * sizeof(T));
        m_size += count;
    }

    // Capacity for count values in all, so that a generous guess at what a buffer will hold saves
    // it from growing by copies. Below 2 MB the room is faulted in at once, as growing room is: a
    // page faulted in and never written costs a microsecond and its 4 KB, one faulted at its
    // first write several microseconds. Larger room costs nothing until written.
    void reserve(std::size_t count)
    {
        if (count > m_capacity)
            grow(count);
    }

    // Room for count more values at the end, to be filled by the caller before commit().
    T *reserveTail(std::size_t count)
    {
        if (m_capacity - m_size < count)
            grow(m_size + count);
        return m_data + m_size;
    }

    void commit(std::size_t count) { m_size += count; }

    // Only shrinks.
    void truncate(std::size_t size)
    {
        if (size < m_size)
            m_size = size;
    }

    // Appends count copies of value.
    void fill(std::size_t count, T value)
    {
        T *tail = reserveTail(count);
        for (std::size_t i = 0; i < count; ++i)
            tail[i] = value;
        m_size += count;
    }

private:
    void grow(std::size_t minimum);
    void release();

    T *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    bool m_mapped = false;
};

// A fixed block of fresh memory for large buffers: from a few hundred KB on a mapping of its own,
// from 2 MB in whole huge pages that asks the kernel for huge pages, below that from the heap.
// Touching fresh memory a huge page at a time costs a small part of doing it 4 KB at a time.
class LargeBlock
{
public:
    explicit LargeBlock(std::size_t size);
    ~LargeBlock();
    LargeBlock(const LargeBlock &) = delete;
    LargeBlock &operator=(const LargeBlock &) = delete;

    char *data() const { return m_data; }

    std::size_t size() const { return m_size; }

private:
    char *m_data = nullptr;
    std::size_t m_size = 0;
    bool m_mapped = false;
};

namespace flat {
// Allocation behind FlatBuffer, in bytes. grow() keeps the first size bytes of old; mapped tells
// whether the block is a mapping (true) or from the heap.
void *grow(
    void *old, std::size_t size, std::size_t oldCapacity, std::size_t newCapacity, bool &mapped);
void release(void *block, std::size_t capacity, bool mapped);
} // namespace flat

template <typename T> void FlatBuffer<T>::grow(std::size_t minimum)
{
    std::size_t capacity = m_capacity < 64 ? 64 : m_capacity * 2;
    if (capacity < minimum)
        capacity = minimum;
    if (capacity > static_cast<std::size_t>(-1) / sizeof(T) / 2)
        throw std::bad_alloc();
    m_data = static_cast<T *>(flat::grow(
        m_data, m_size * sizeof(T), m_capacity * sizeof(T), capacity * sizeof(T), m_mapped));
    m_capacity = capacity;
}

template <typename T> void FlatBuffer<T>::release()
{
    if (m_data)
        flat::release(m_data, m_capacity * sizeof(T), m_mapped);
    m_data = nullptr;
    m_size = m_capacity = 0;
    m_mapped = false;
}

} // namespace qv
