#include "qv_read_ahead_p.h"
#include "qv_zip_archive_p.h"

#include <pkg_spreadsheet/qv_spreadsheet_error.h>
#include <test_support/qv_workbook_writer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>
#include <zlib.h>

namespace {

using qv::ReadAhead;

constexpr std::size_t kNoFailure = std::string::npos;

// Bytes that differ from their neighbours and do not repeat with any small period.
std::string pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    }
    return bytes;
}

std::string randomBytes(std::size_t size)
{
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char &byte : bytes) {
        byte = static_cast<char>(random() & 0xff);
    }
    return bytes;
}

// Everything a reader gives, read size bytes at a time, up to its end.
template <typename Reader> std::string readAll(Reader &reader, std::size_t size)
{
    std::string all;
    std::string buffer(size, '\0');
    while (const std::size_t got = reader.read(buffer.data(), size)) {
        EXPECT_LE(got, size);
        all.append(buffer, 0, got);
    }
    return all;
}

// The same through view() and skip(), `size` bytes at a time, every other step by read().
std::string viewAll(ReadAhead &reader, std::size_t size)
{
    std::string all;
    std::string buffer(size, '\0');
    for (bool byView = true;; byView = !byView) {
        if (byView) {
            const std::string_view bytes = reader.view();
            if (bytes.empty()) {
                break;
            }
            const std::size_t count = std::min(size, bytes.size());
            all.append(bytes.substr(0, count));
            reader.skip(count);
        } else if (const std::size_t got = reader.read(buffer.data(), size)) {
            all.append(buffer, 0, got);
        }
    }
    return all;
}

// The same through next(), a few of the last bytes given (up to the most it carries) carried in
// front of the next chunk each time: each chunk must start with them and go on where the last
// one ended.
std::string nextAll(ReadAhead &reader)
{
    std::string all;
    std::string_view last;
    for (std::size_t k = 0;; ++k) {
        const std::size_t count =
            std::min({ last.size(), ReadAhead::kCarryBytes, k % 3 == 0 ? std::size_t(-1) : k % 5 });
        const std::string carried(last.substr(last.size() - count));
        const std::string_view bytes = reader.next(last.substr(last.size() - count));
        EXPECT_EQ(bytes.substr(0, count), carried);
        if (bytes.size() == count) {
            return all;
        }
        all.append(bytes.substr(count));
        last = bytes;
    }
}

// A source over given bytes that gives at most `piece` bytes a call and throws once `failAfter`
// bytes are out. Only the read-ahead thread touches it until the ReadAhead is destroyed.
struct ScriptedSource
{
    std::string bytes;
    std::size_t piece;
    std::size_t failAfter = kNoFailure;
    std::size_t position = 0;
    bool finished = false;
    int callsAfterFinish = 0;

    ReadAhead::Source source()
    {
        return [this](char *buffer, std::size_t size) -> std::size_t {
            if (finished) {
                ++callsAfterFinish;
            }
            if (position == failAfter) {
                finished = true;
                throw std::runtime_error("inflate failed");
            }
            const std::size_t count =
                std::min({ size, piece, bytes.size() - position, failAfter - position });
            std::memcpy(buffer, bytes.data() + position, count);
            position += count;
            finished = count == 0;
            return count;
        };
    }
};

TEST(QVReadAhead, GivesTheSourceBytesInOrder)
{
    struct Case
    {
        const char *name;
        std::size_t size;
        std::size_t chunk;
        std::size_t depth;
        std::size_t piece; // most bytes per source call
        std::size_t readSize; // bytes the reader asks for per read
    };

    static const Case cases[] = {
        { "empty source", 0, 16, 4, 16, 16 },
        { "one byte per source call", 1000, 64, 2, 1, 7 },
        { "bytes not a multiple of the chunk", 1000, 64, 4, 64, 100 },
        { "bytes a multiple of the chunk", 1024, 64, 4, 64, 64 },
        { "reads larger than a chunk", 5000, 100, 3, 37, 4096 },
        { "reads of one byte", 3000, 128, 4, 1000, 1 },
        { "depth one", 5000, 10, 1, 3, 11 },
        { "chunk and depth of 0 count as 1", 100, 0, 0, 5, 5 },
        { "default chunk and depth", (5u << 20) + 3, ReadAhead::kDefaultChunkBytes,
            ReadAhead::kDefaultDepth, 1u << 16, 1u << 16 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSource source { pattern(c.size), c.piece };
        {
            ReadAhead ahead(source.source(), c.chunk, c.depth);
            EXPECT_EQ(readAll(ahead, c.readSize), source.bytes);
            char byte = 0;
            EXPECT_EQ(ahead.read(&byte, 1), 0u); // the end stays the end
        }
        EXPECT_EQ(source.callsAfterFinish, 0);
        ScriptedSource viewed { pattern(c.size), c.piece };
        {
            ReadAhead ahead(viewed.source(), c.chunk, c.depth);
            EXPECT_EQ(viewAll(ahead, c.readSize), viewed.bytes);
            EXPECT_TRUE(ahead.view().empty());
        }
        ScriptedSource inPlace { pattern(c.size), c.piece };
        {
            ReadAhead ahead(inPlace.source(), c.chunk, c.depth);
            EXPECT_EQ(nextAll(ahead), inPlace.bytes);
            EXPECT_EQ(ahead.next("ab"), "ab"); // the end stays the end
        }
    }
}

TEST(QVReadAhead, ReportsTheSourceErrorAfterTheBytesBeforeIt)
{
    struct Case
    {
        const char *name;
        std::size_t failAfter;
        std::size_t piece;
    };

    static const Case cases[] = {
        { "before any byte", 0, 16 },
        { "inside the first chunk", 10, 16 },
        { "at a chunk boundary", 32, 16 },
        { "several chunks in, in small pieces", 100, 7 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSource source { pattern(200), c.piece, c.failAfter };
        {
            ReadAhead ahead(source.source(), 16, 2);
            std::string got;
            std::string message;
            char buffer[5];
            try {
                while (const std::size_t count = ahead.read(buffer, sizeof buffer)) {
                    got.append(buffer, count);
                }
            } catch (const std::runtime_error &error) {
                message = error.what();
            }
            EXPECT_EQ(got, source.bytes.substr(0, c.failAfter));
            EXPECT_EQ(message, "inflate failed");
            EXPECT_THROW(ahead.read(buffer, sizeof buffer), std::runtime_error);
        }
        ScriptedSource viewed { pattern(200), c.piece, c.failAfter };
        {
            ReadAhead ahead(viewed.source(), 16, 2);
            std::string got;
            try {
                for (std::string_view bytes; !(bytes = ahead.view()).empty();
                     ahead.skip(bytes.size())) {
                    got.append(bytes);
                }
                ADD_FAILURE() << "no error";
            } catch (const std::runtime_error &error) {
                EXPECT_STREQ(error.what(), "inflate failed");
            }
            EXPECT_EQ(got, viewed.bytes.substr(0, c.failAfter));
        }
        ScriptedSource inPlace { pattern(200), c.piece, c.failAfter };
        {
            ReadAhead ahead(inPlace.source(), 16, 2);
            std::string got;
            try {
                for (std::string_view bytes; !(bytes = ahead.next({})).empty();) {
                    got.append(bytes);
                }
                ADD_FAILURE() << "no error";
            } catch (const std::runtime_error &error) {
                EXPECT_STREQ(error.what(), "inflate failed");
            }
            EXPECT_EQ(got, inPlace.bytes.substr(0, c.failAfter));
        }
        EXPECT_EQ(source.callsAfterFinish, 0);
    }
}

// A source without end that fills whatever it is asked for, counts its calls and can hold one
// of them until the test releases it.
class GatedSource
{
public:
    explicit GatedSource(std::size_t piece, std::size_t holdAtCall = 0)
        : m_piece(piece)
        , m_holdAtCall(holdAtCall)
    { }

    ReadAhead::Source source()
    {
        return [this](char *buffer, std::size_t size) {
            std::unique_lock lock(m_mutex);
            ++m_calls;
            if (m_destroyed) {
                ++m_callsAfterDestroy;
            }
            m_changed.notify_all();
            if (m_calls == m_holdAtCall) {
                m_changed.wait(lock, [this] { return m_released; });
            }
            const std::size_t count = std::min(size, m_piece);
            std::memset(buffer, 'x', count);
            return count;
        };
    }

    void waitForCalls(std::size_t calls)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_calls >= calls; });
    }

    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

    void markDestroyed()
    {
        std::lock_guard lock(m_mutex);
        m_destroyed = true;
    }

    std::size_t calls()
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

    std::size_t callsAfterDestroy()
    {
        std::lock_guard lock(m_mutex);
        return m_callsAfterDestroy;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const std::size_t m_piece;
    const std::size_t m_holdAtCall;
    std::size_t m_calls = 0;
    bool m_released = false;
    bool m_destroyed = false;
    std::size_t m_callsAfterDestroy = 0;
};

TEST(QVReadAhead, FillsAtMostDepthChunksAheadAndStopsWhenTheReaderStops)
{
    // The source fills a chunk in one call, so its calls count the chunks filled: depth queued,
    // plus the one the reader took off the queue.
    struct Case
    {
        const char *name;
        std::size_t bytesRead;
        std::size_t chunksFilled;
    };

    static const Case cases[] = {
        { "nothing read", 0, 3 },
        { "one byte read", 1, 4 },
        { "a chunk and a byte read", 9, 5 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GatedSource source(8);
        {
            ReadAhead ahead(source.source(), 8, 3);
            std::string buffer(c.bytesRead, '\0');
            std::size_t read = 0;
            while (read < c.bytesRead) {
                read += ahead.read(buffer.data() + read, c.bytesRead - read);
            }
            source.waitForCalls(c.chunksFilled);
        }
        EXPECT_EQ(source.calls(), c.chunksFilled);
    }
}

TEST(QVReadAhead, StopsWhileTheSourceIsInsideACall)
{
    // One byte a call into large chunks: the thread is in the middle of filling a chunk.
    GatedSource source(1, 5);
    auto ahead = std::make_unique<ReadAhead>(source.source(), 1 << 20, 2);
    source.waitForCalls(5);
    std::thread destroyer([&] {
        ahead.reset();
        source.markDestroyed();
    });
    source.release();
    destroyer.join();
    EXPECT_EQ(source.callsAfterDestroy(), 0u);
}

TEST(QVZipArchiveReader, GivesTheBytesOfReadDirectOrAhead)
{
    // Random bytes stay as large deflated as they are, so these entries read ahead.
    const std::string small = pattern(300'000);
    const std::string large = randomBytes(3u << 20);
    const std::string archive = qv::test::makeZip({ { "xl/worksheets/small.xml", small },
        { "xl/worksheets/large.bin", large }, { "xl/worksheets/stored.bin", large, true } });

    struct Case
    {
        const char *path;
        std::uint64_t maxBytes;
        bool ahead;
        std::size_t bytesBeforeError; // npos: no error
    };

    // A read that crosses the bound gives none of its bytes: read directly in pieces of 10,000
    // that is the first read; read ahead in chunks of 64, 128, 256, 512 and 1024 KiB it is the
    // fifth chunk.
    static const Case cases[] = {
        { "xl/worksheets/small.xml", qv::limits::kMaxStreamedPartBytes, false, kNoFailure },
        { "xl/worksheets/large.bin", qv::limits::kMaxStreamedPartBytes, true, kNoFailure },
        { "xl/worksheets/stored.bin", qv::limits::kMaxStreamedPartBytes, true, kNoFailure },
        { "xl/worksheets/small.xml", 1000, false, 0 },
        { "xl/worksheets/large.bin", 1u << 20, true, (64u + 128 + 256 + 512) << 10 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " up to " + std::to_string(c.maxBytes));
        qv::ZipArchive zip(archive);
        const std::string expected = *zip.read(c.path);
        auto reader = zip.openAhead(c.path, c.maxBytes);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->readsAhead(), c.ahead);
        std::string got;
        std::string message;
        std::string buffer(10'000, '\0');
        try {
            while (const std::size_t count = reader->read(buffer.data(), buffer.size())) {
                got.append(buffer, 0, count);
            }
        } catch (const qv::SpreadsheetError &error) {
            message = error.what();
        }
        if (c.bytesBeforeError == kNoFailure) {
            EXPECT_EQ(got, expected);
            EXPECT_EQ(message, "");
        } else {
            EXPECT_EQ(got, expected.substr(0, c.bytesBeforeError));
            EXPECT_NE(message.find("The part '" + std::string(c.path) + "' inflates to more than"),
                std::string::npos)
                << message;
        }
    }
    qv::ZipArchive zip(archive);
    EXPECT_EQ(zip.openAhead("xl/worksheets/missing.xml"), nullptr);
}

// Deflated entries are inflated and checked by the archive itself: the text comes out whole in any
// pieces, and an entry whose bytes do not add up to what the archive says is refused by name.
TEST(QVZipArchive, InflatesEntriesAndRefusesThoseThatDoNotCheckOut)
{
    std::string content;
    for (int i = 0; i < 400; ++i) {
        content += "<row r=\"" + std::to_string(i) + "\"><c><v>" + std::to_string(i * 37)
            + "</v></c></row>";
    }
    const std::string archive = qv::test::makeZip({ { "xl/part.xml", content } });
    // The sizes and CRC stand in the local header (from offset 14) and in the central directory
    // entry (from offset 16 of it); a change is made in both.
    const std::size_t central = archive.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    auto field = [&](std::size_t at) {
        std::uint32_t value;
        std::memcpy(&value, archive.data() + at, 4);
        return value;
    };
    auto patched = [&](int which, std::uint32_t value) {
        std::string bytes = archive;
        std::memcpy(bytes.data() + 14 + 4 * which, &value, 4);
        std::memcpy(bytes.data() + central + 16 + 4 * which, &value, 4);
        return bytes;
    };
    const std::uint32_t crc = field(14);
    const std::uint32_t compressed = field(18);
    const std::uint32_t size = field(22);
    ASSERT_EQ(size, content.size());
    ASSERT_LT(compressed, size / 4);
    std::string damagedData = archive;
    damagedData[30 + std::strlen("xl/part.xml") + compressed / 2] ^= 0x10;

    struct Case
    {
        const char *name;
        std::string bytes;
        const char *error; // nullptr: reads as written
    };

    const Case cases[] = {
        { "intact", archive, nullptr },
        { "another CRC", patched(0, crc ^ 1), "CRC error" },
        { "one byte more declared", patched(2, size + 1), "where the archive says" },
        { "deflated bytes cut short", patched(1, compressed - 8), "the deflated data ends early" },
        { "a deflated byte changed", damagedData, nullptr },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::size_t piece : { 7u, 1u << 16 }) {
            std::string got;
            std::string message;
            try {
                qv::ZipArchive zip(c.bytes);
                auto stream = zip.open("xl/part.xml");
                ASSERT_NE(stream, nullptr);
                got = readAll(*stream, piece);
            } catch (const qv::SpreadsheetError &error) {
                message = error.what();
            }
            if (std::string(c.name) == "a deflated byte changed") {
                // Found by zlib or by the CRC, whichever comes first; never passed on as text.
                EXPECT_EQ(message.rfind("Cannot inflate 'xl/part.xml' of the archive: ", 0), 0u)
                    << message;
            } else if (c.error) {
                EXPECT_EQ(message.rfind("Cannot inflate 'xl/part.xml' of the archive: ", 0), 0u)
                    << message;
                EXPECT_NE(message.find(c.error), std::string::npos) << message;
            } else {
                EXPECT_EQ(message, "");
                EXPECT_EQ(got, content);
            }
        }
    }
}

// The archive's CRC gives zlib's for every length and alignment, the folded part and the rest
// alike, and for a text checked in pieces of any sizes.
TEST(QVZipArchive, ComputesTheCrcAsZlibDoes)
{
    const std::string bytes = randomBytes(4096 + 64);
    auto zlibCrc = [](std::uint32_t crc, const char *data, std::size_t size) {
        return static_cast<std::uint32_t>(
            crc32_z(crc, reinterpret_cast<const Bytef *>(data), size));
    };
    for (std::size_t offset = 0; offset < 16; ++offset) {
        for (std::size_t size = 0; size <= 300; ++size) {
            ASSERT_EQ(qv::zipCrc32(0, bytes.data() + offset, size),
                zlibCrc(0, bytes.data() + offset, size))
                << "offset " << offset << ", size " << size;
        }
    }
    const std::uint32_t whole = zlibCrc(0, bytes.data(), bytes.size());
    EXPECT_EQ(qv::zipCrc32(0, bytes.data(), bytes.size()), whole);
    for (const std::size_t piece : { 1u, 63u, 64u, 100u, 1000u }) {
        std::uint32_t crc = 0;
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            crc = qv::zipCrc32(crc, bytes.data() + at, std::min(piece, bytes.size() - at));
        }
        EXPECT_EQ(crc, whole) << "pieces of " << piece;
    }
}

// The archive inflates deflated entries itself; libzip inflates them through zlib on its own
// path. Both give the same bytes for the same entries: empty, tiny, text that deflates well,
// bytes that do not (stored in deflate's raw blocks), and entries of several megabytes, each
// deflated at the fastest and the best level.
TEST(QVZipArchive, InflatesEntriesAsLibzipDoes)
{
    std::string text;
    for (int i = 0; text.size() < (3u << 20); ++i) {
        text += "<row r=\"" + std::to_string(i) + "\"><c r=\"A1\" t=\"s\"><v>"
            + std::to_string(i % 97) + "</v></c></row>";
    }
    const std::vector<std::string> contents = { "", "x", "<a>tiny</a>", text.substr(0, 70'000),
        randomBytes(70'000), text, randomBytes(2u << 20) };
    for (const int level : { 1, 9 }) {
        std::vector<qv::test::ZipEntry> entries;
        for (std::size_t i = 0; i < contents.size(); ++i) {
            entries.push_back({ "part" + std::to_string(i), contents[i] });
        }
        std::string bytes = qv::test::makeZip(entries);
        if (level == 9) {
            // The same entries deflated at the best level, through libzip's own writer.
            zip_error_t error;
            zip_error_init(&error);
            zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
            zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
            zip_source_keep(buffer);
            for (const auto &entry : entries) {
                const zip_int64_t index = zip_file_add(archive, entry.path.c_str(),
                    zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0), 0);
                zip_set_file_compression(
                    archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
            }
            ASSERT_EQ(zip_close(archive), 0);
            zip_source_open(buffer);
            zip_source_seek(buffer, 0, SEEK_END);
            bytes.assign(static_cast<std::size_t>(zip_source_tell(buffer)), '\0');
            zip_source_seek(buffer, 0, SEEK_SET);
            zip_source_read(buffer, bytes.data(), bytes.size());
            zip_source_close(buffer);
            zip_source_free(buffer);
        }
        qv::ZipArchive own(bytes);
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t *source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        zip_t *libzip = zip_open_from_source(source, ZIP_RDONLY, &error);
        ASSERT_NE(libzip, nullptr);
        for (std::size_t i = 0; i < contents.size(); ++i) {
            SCOPED_TRACE("level " + std::to_string(level) + ", entry " + std::to_string(i));
            const std::string path = "part" + std::to_string(i);
            std::string theirs(contents[i].size() + 1, '\0');
            zip_file_t *file = zip_fopen(libzip, path.c_str(), 0);
            ASSERT_NE(file, nullptr);
            theirs.resize(static_cast<std::size_t>(zip_fread(file, theirs.data(), theirs.size())));
            zip_fclose(file);
            const auto ours = own.read(path);
            ASSERT_TRUE(ours.has_value());
            EXPECT_TRUE(*ours == theirs);
            EXPECT_TRUE(theirs == contents[i]);
            auto stream = own.open(path);
            EXPECT_TRUE(readAll(*stream, 4093) == contents[i]);
        }
        zip_close(libzip);
    }
}

} // namespace
