#pragma once

#include "qv_flat_buffer_p.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace qv {

// Reads a byte source ahead of its reader on a second thread, so that producing the bytes (a zip
// entry inflating) overlaps with consuming them (parsing). At most `depth` filled chunks wait
// for the reader, so memory stays at about (depth + 2) x chunkBytes. Chunks start at 64 KB and
// double up to chunkBytes: the reader gets its first bytes early, and a source of a few MB does
// not make the full set of large chunks (whose first touch is dear).
class ReadAhead
{
public:
    // Fills up to size bytes and returns how many, 0 at the end; may throw.
    using Source = std::function<std::size_t(char *, std::size_t)>;

    // A test of a chunk's bytes made on the second thread, whose answer the reader asks for.
    using Check = std::function<bool(std::string_view)>;

    static constexpr std::size_t kDefaultChunkBytes = std::size_t(1) << 20;
    static constexpr std::size_t kDefaultDepth = 4;

    // Starts the thread that calls source. The source, and whatever it reads from, must outlive
    // this object; it is only ever called on that thread, never after the destructor returns,
    // and never again once it returned 0 or threw. A chunk size or depth of 0 counts as 1. check,
    // when given, is called on that thread too, once for each chunk of bytes.
    explicit ReadAhead(Source source, std::size_t chunkBytes = kDefaultChunkBytes,
        std::size_t depth = kDefaultDepth, Check check = {});
    // Stops the thread early when the reader did not read to the end, and waits for it: the
    // source call in progress, if any, is let finish.
    ~ReadAhead();
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // Up to size bytes of the source into buffer, in order; 0 only at the end (or for size 0).
    // Blocks until bytes are ready. When the source threw, every byte it gave before is read
    // first, then each further call rethrows that exception. Call from one thread at a time.
    std::size_t read(char *buffer, std::size_t size);
    // The same bytes without a copy: those of the current chunk not read yet, taking the next
    // chunk once it is used up; empty only at the end, and rethrows like read(). They stay valid
    // until a call of read() or view() takes the next chunk. skip() marks count of them read.
    std::string_view view();

    void skip(std::size_t count) { m_position += count; }

    // Room before every chunk for bytes carried in front of it by next().
    static constexpr std::size_t kCarryBytes = std::size_t(64) << 10;

    // For a reader that reads the chunks in place: every byte after those given so far, up to the
    // end of a chunk, all of them counted as read, with carry copied in front of them; the view
    // returned starts with carry's bytes. carry (at most kCarryBytes) may lie in what the last
    // call gave, which stays valid until it is copied. At the end only carry is given back, as it
    // was; rethrows like read(). The bytes stay valid until the next call of read(), view() or
    // next().
    std::string_view next(std::string_view carry);

    // Whether check passed the chunk the last read() or view() took its bytes from: each call
    // takes them from one chunk. False without a check.
    bool lastReadChecked() const { return m_current.checked; }

private:
    struct Chunk
    {
        char *bytes = nullptr; // a slot of m_slots
        std::size_t size = 0;
        bool end = false; // the source ended after these bytes
        bool checked = false; // check passed these bytes
        std::exception_ptr error; // the source threw after these bytes
    };

    void produce();
    bool fill(Chunk &chunk);
    // Takes the next chunk to read from and returns the slot of the one before (or nullptr), which
    // the caller gives back with release().
    char *takeNext();
    void release(char *slot);

    Source m_source;
    Check m_check;
    const std::size_t m_chunkBytes;
    const std::size_t m_depth;
    // A slot of kCarryBytes and m_chunkBytes for every chunk there can be at once: queued,
    // filling, read from. Its room is the slots; its size stays 0.
    FlatBuffer<char> m_slots;
    std::size_t m_nextChunkBytes; // the producer's: the size of the next chunk it makes

    // Shared between the two threads, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_readyChanged; // a chunk was queued
    std::condition_variable m_roomChanged; // a chunk was taken, or the reader stops
    std::deque<Chunk> m_ready;
    std::vector<char *> m_spare; // slots not queued, filling or read from
    bool m_stop = false;

    // The reader's own: the chunk it copies out of, taken off the queue.
    Chunk m_current;
    std::size_t m_position = 0;
    char *m_held = nullptr; // a chunk read before m_current, whose bytes next() gave back as carry

    std::thread m_thread; // last: it starts once everything above exists
};

} // namespace qv
