#include "qv_read_ahead_p.h"

#include <algorithm>
#include <cstring>

namespace qv {

ReadAhead::ReadAhead(Source source, std::size_t chunkBytes, std::size_t depth, Check check)
    : m_source(std::move(source))
    , m_check(std::move(check))
    , m_chunkBytes(std::max<std::size_t>(chunkBytes, 1))
    , m_depth(std::max<std::size_t>(depth, 1))
    , m_nextChunkBytes(std::min<std::size_t>(m_chunkBytes, std::size_t(1) << 16))
{
    // One block for all slots: a large one in huge pages (FlatBuffer), which the inflating fills
    // with a fault per 2 MB rather than per 4 KB.
    m_slots.reserve((kCarryBytes + m_chunkBytes) * (m_depth + 2));
    for (std::size_t i = m_depth + 2; i-- > 0;) {
        m_spare.push_back(m_slots.data() + i * (kCarryBytes + m_chunkBytes) + kCarryBytes);
    }
    m_thread = std::thread(&ReadAhead::produce, this);
}

ReadAhead::~ReadAhead()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_roomChanged.notify_all();
    m_thread.join();
}

void ReadAhead::produce()
{
    for (;;) {
        Chunk chunk;
        {
            std::unique_lock lock(m_mutex);
            m_roomChanged.wait(lock, [this] { return m_stop || m_ready.size() < m_depth; });
            if (m_stop) {
                return;
            }
            // Fewer than m_depth queued: of the m_depth + 2 slots at least two are free.
            chunk.bytes = m_spare.back();
            m_spare.pop_back();
        }
        const bool last = fill(chunk);
        if (m_check && !chunk.error && chunk.size > 0) {
            try {
                chunk.checked = m_check(std::string_view(chunk.bytes, chunk.size));
            } catch (...) {
                chunk.checked = false; // the reader checks the bytes itself
            }
        }
        {
            std::lock_guard lock(m_mutex);
            if (m_stop) {
                return;
            }
            m_ready.push_back(std::move(chunk));
        }
        m_readyChanged.notify_one();
        if (last) {
            return;
        }
    }
}

bool ReadAhead::fill(Chunk &chunk)
{
    try {
        const std::size_t size = m_nextChunkBytes;
        m_nextChunkBytes = std::min(m_nextChunkBytes * 2, m_chunkBytes);
        while (chunk.size < size) {
            const std::size_t got = m_source(chunk.bytes + chunk.size, size - chunk.size);
            if (got == 0) {
                chunk.end = true;
                return true;
            }
            chunk.size += got;
            // A source that gives little at a time is asked again and again; a reader that
            // stopped is not kept waiting for the whole chunk.
            if (chunk.size < size) {
                std::lock_guard lock(m_mutex);
                if (m_stop) {
                    return true;
                }
            }
        }
    } catch (...) {
        chunk.error = std::current_exception();
        return true;
    }
    return false;
}

char *ReadAhead::takeNext()
{
    char *const previous = m_current.bytes;
    {
        std::unique_lock lock(m_mutex);
        m_readyChanged.wait(lock, [this] { return !m_ready.empty(); });
        m_current = std::move(m_ready.front());
        m_ready.pop_front();
    }
    m_position = 0;
    m_roomChanged.notify_one();
    return previous;
}

void ReadAhead::release(char *slot)
{
    if (!slot) {
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_spare.push_back(slot);
    }
    m_roomChanged.notify_one();
}

std::size_t ReadAhead::read(char *buffer, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::string_view bytes = view();
    if (bytes.empty()) {
        return 0;
    }
    const std::size_t count = std::min(size, bytes.size());
    std::memcpy(buffer, bytes.data(), count);
    skip(count);
    return count;
}

std::string_view ReadAhead::view()
{
    release(m_held);
    m_held = nullptr;
    while (m_position == m_current.size) {
        if (m_current.error) {
            std::rethrow_exception(m_current.error);
        }
        if (m_current.end) {
            return {};
        }
        release(takeNext());
    }
    return { m_current.bytes + m_position, m_current.size - m_position };
}

std::string_view ReadAhead::next(std::string_view carry)
{
    // The slots of chunks that carry may lie in, given back once it is copied.
    char *const earlier = m_held;
    m_held = nullptr;
    m_position = m_current.size;
    while (m_position == m_current.size) {
        if (m_current.error) {
            release(earlier);
            std::rethrow_exception(m_current.error);
        }
        if (m_current.end) {
            // Nothing is read into the slots any more: carry stays as it is.
            release(earlier);
            return carry;
        }
        // Only a last chunk is empty: a chunk taken before it is given back the same way.
        release(m_held);
        m_held = takeNext();
    }
    char *const start = m_current.bytes - carry.size();
    if (!carry.empty()) {
        std::memmove(start, carry.data(), carry.size());
    }
    release(m_held);
    m_held = nullptr;
    release(earlier);
    m_position = m_current.size;
    return { start, carry.size() + m_current.size };
}

} // namespace qv
