#include "qv_read_ahead_p.h"
#include "qv_text_p.h"
#include "qv_zip_archive_p.h"

#include <pkg_spreadsheet/qv_spreadsheet_error.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QV_FOLDED_CRC 1
#endif

namespace qv {

namespace {

std::string zipErrorText(zip_error_t *error)
{
    const char *text = zip_error_strerror(error);
    return text ? text : "unknown error";
}

// The archive's file as libzip reads it: through a buffer of its own, filled by pread. libzip
// reads an entry a few KB at a time and places each read, which straight on the file would take
// two or three system calls per 8 KB.
class FileSource
{
public:
    FileSource(int fd, std::uint64_t size)
        : m_fd(fd)
        , m_size(size)
        , m_bufferBytes(static_cast<std::size_t>(std::min<std::uint64_t>(size, kBufferBytes)))
    {
        zip_error_init(&m_error);
    }

    ~FileSource()
    {
        ::close(m_fd);
        zip_error_fini(&m_error);
    }

    static zip_int64_t call(void *self, void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        return static_cast<FileSource *>(self)->handle(data, length, command);
    }

private:
    // For libzip's small reads of headers. The archive's reads of deflated bytes are larger and
    // go straight to their destination (all but an entry's last few KB).
    static constexpr std::uint64_t kBufferBytes = 4 << 10;

    zip_int64_t handle(void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            m_position = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return read(static_cast<char *>(data), length);
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            zip_stat_t *stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &m_error);
            if (!stat) {
                return -1;
            }
            zip_stat_init(stat);
            stat->size = m_size;
            stat->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&m_error, data, length);
        case ZIP_SOURCE_FREE:
            delete this;
            return 0;
        case ZIP_SOURCE_SEEK: {
            const zip_int64_t position =
                zip_source_seek_compute_offset(m_position, m_size, data, length, &m_error);
            if (position < 0) {
                return -1;
            }
            m_position = static_cast<std::uint64_t>(position);
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return static_cast<zip_int64_t>(m_position);
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_SEEKABLE;
        default:
            zip_error_set(&m_error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    // Up to length bytes from the position, fewer only at the end of the file.
    zip_int64_t read(char *out, zip_uint64_t length)
    {
        length = std::min<zip_uint64_t>(length, m_size - std::min(m_position, m_size));
        zip_uint64_t done = 0;
        while (done < length) {
            if (m_position >= m_bufferStart && m_position < m_bufferStart + m_buffered) {
                const auto offset = static_cast<std::size_t>(m_position - m_bufferStart);
                const std::size_t count = static_cast<std::size_t>(
                    std::min<zip_uint64_t>(length - done, m_buffered - offset));
                std::memcpy(out + done, m_buffer.get() + offset, count);
                done += count;
                m_position += count;
                continue;
            }
            // A large read goes straight to its destination, a small one through the buffer.
            const bool direct = length - done >= m_bufferBytes;
            if (!direct && !m_buffer) {
                m_buffer = std::make_unique_for_overwrite<char[]>(m_bufferBytes);
            }
            char *target = direct ? out + done : m_buffer.get();
            const std::size_t want =
                direct ? static_cast<std::size_t>(length - done) : m_bufferBytes;
            const ssize_t got = ::pread(m_fd, target, want, static_cast<off_t>(m_position));
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                zip_error_set(&m_error, ZIP_ER_READ, errno);
                return -1;
            }
            if (got == 0) {
                break; // the file is shorter than it was
            }
            if (direct) {
                done += static_cast<zip_uint64_t>(got);
                m_position += static_cast<std::uint64_t>(got);
            } else {
                m_bufferStart = m_position;
                m_buffered = static_cast<std::size_t>(got);
            }
        }
        return static_cast<zip_int64_t>(done);
    }

    int m_fd;
    std::uint64_t m_size;
    std::uint64_t m_position = 0;
    std::size_t m_bufferBytes;
    std::unique_ptr<char[]> m_buffer;
    std::uint64_t m_bufferStart = 0;
    std::size_t m_buffered = 0;
    zip_error_t m_error;
};

#ifdef QV_FOLDED_CRC

[[gnu::target("pclmul,sse4.1")]] inline __m128i load(const unsigned char *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

// block's two halves multiplied by the two constants' and added (xor) to next.
[[gnu::target("pclmul,sse4.1")]] inline __m128i fold(__m128i block, __m128i constants, __m128i next)
{
    const __m128i low = _mm_clmulepi64_si128(block, constants, 0x00);
    const __m128i high = _mm_clmulepi64_si128(block, constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

// The CRC of size bytes (at least 64, a multiple of 16) folded four blocks of sixteen bytes at a
// time with carry-less multiplication, then reduced to 32 bits (Barrett); crc is the register as
// the CRC keeps it (not inverted). The constants are powers of x modulo the zip polynomial, bits
// reflected.
[[gnu::target("pclmul,sse4.1")]] std::uint32_t foldedCrc(
    std::uint32_t crc, const unsigned char *data, std::size_t size)
{
    alignas(16) static constexpr std::uint64_t kFold4[] = { 0x0154442bd4, 0x01c6e41596 };
    alignas(16) static constexpr std::uint64_t kFold1[] = { 0x01751997d0, 0x00ccaa009e };
    alignas(16) static constexpr std::uint64_t kFold64[] = { 0x0163cd6124, 0 };
    alignas(16) static constexpr std::uint64_t kBarrett[] = { 0x01db710641, 0x01f7011641 };
    __m128i x1 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = load(data + 16);
    __m128i x3 = load(data + 32);
    __m128i x4 = load(data + 48);
    data += 64;
    size -= 64;
    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i *>(kFold4));
    while (size >= 64) {
        x1 = fold(x1, k, load(data));
        x2 = fold(x2, k, load(data + 16));
        x3 = fold(x3, k, load(data + 32));
        x4 = fold(x4, k, load(data + 48));
        data += 64;
        size -= 64;
    }
    k = _mm_load_si128(reinterpret_cast<const __m128i *>(kFold1));
    x1 = fold(x1, k, x2);
    x1 = fold(x1, k, x3);
    x1 = fold(x1, k, x4);
    while (size >= 16) {
        x1 = fold(x1, k, load(data));
        data += 16;
        size -= 16;
    }
    // 128 bits to 64, then Barrett's reduction to 32.
    const __m128i mask = _mm_setr_epi32(~0, 0, ~0, 0);
    x2 = _mm_clmulepi64_si128(x1, k, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
    k = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(kFold64));
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask), k, 0x00), x2);
    k = _mm_load_si128(reinterpret_cast<const __m128i *>(kBarrett));
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x1, mask), k, 0x10);
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x2, mask), k, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    return static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
}

const bool g_foldedCrc = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");

#endif

} // namespace

std::uint32_t zipCrc32(std::uint32_t crc, const char *data, std::size_t size)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
#ifdef QV_FOLDED_CRC
    if (g_foldedCrc && size >= 64) {
        const std::size_t folded = size & ~std::size_t(15);
        crc = ~foldedCrc(~crc, bytes, folded);
        bytes += folded;
        size -= folded;
    }
#endif
    return static_cast<std::uint32_t>(::crc32_z(crc, bytes, size));
}

namespace {

// "The file is not a readable zip archive: " and why, naming the file when there is one.
std::string notAZipArchive(const std::filesystem::path *file, const std::string &why)
{
    const std::string which = file ? "The file '" + file->string() + "'" : "The file";
    return which + " is not a readable zip archive: " + why;
}

} // namespace

ZipArchive::ZipArchive(std::string bytes)
    : m_bytes(std::make_shared<const std::string>(std::move(bytes)))
{
    if (m_bytes->empty()) {
        throw SpreadsheetError(notAZipArchive(nullptr, "it is empty"));
    }
    openBytes();
}

void ZipArchive::openBytes()
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(m_bytes->data(), m_bytes->size(), 0, &error);
    openSource(source, &error);
}

std::unique_ptr<ZipArchive> ZipArchive::openFile(const std::filesystem::path &file)
{
    return openFile(file, nullptr);
}

std::unique_ptr<ZipArchive> ZipArchive::openFile(
    const std::filesystem::path &file, FileIdentity *expected)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);

    struct stat status
    {
    };

    if (fd < 0 || fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        const int code = fd < 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : errno;
        if (fd >= 0) {
            ::close(fd);
        }
        if (expected) {
            return nullptr;
        }
        throw SpreadsheetError("Cannot read file '" + file.string() + "': " + std::strerror(code));
    }
    const FileIdentity identity { file, static_cast<std::uint64_t>(status.st_dev),
        static_cast<std::uint64_t>(status.st_ino), static_cast<std::int64_t>(status.st_size),
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec };
    if (expected && !(identity == *expected)) {
        ::close(fd);
        return nullptr;
    }
    if (status.st_size == 0) {
        ::close(fd);
        throw SpreadsheetError(notAZipArchive(&file, "it is empty"));
    }
    std::unique_ptr<ZipArchive> archive(new ZipArchive());
    archive->m_file = identity;
    zip_error_t error;
    zip_error_init(&error);
    // The source owns the file from here on; libzip frees it with the source.
    auto *fileSource = new FileSource(fd, static_cast<std::uint64_t>(status.st_size));
    zip_source_t *source = zip_source_function_create(&FileSource::call, fileSource, &error);
    if (!source) {
        delete fileSource;
    }
    archive->openSource(source, &error);
    return archive;
}

void ZipArchive::openSource(zip_source_t *source, zip_error_t *error)
{
    const std::filesystem::path *file = m_file ? &m_file->path : nullptr;
    if (!source) {
        std::string text = zipErrorText(error);
        zip_error_fini(error);
        throw SpreadsheetError(notAZipArchive(file, text));
    }
    m_zip = zip_open_from_source(source, ZIP_RDONLY, error);
    if (!m_zip) {
        zip_source_free(source);
        std::string text = zipErrorText(error);
        zip_error_fini(error);
        throw SpreadsheetError(notAZipArchive(file, text));
    }
    zip_error_fini(error);
}

ZipArchive::~ZipArchive()
{
    if (m_zip) {
        zip_discard(m_zip);
    }
}

std::unique_ptr<ZipArchive> ZipArchive::openAgain() const
{
    std::unique_ptr<ZipArchive> again;
    if (m_file) {
        // The same file, opened anew for a read position of its own: only while it is still the
        // file first opened (not replaced or changed since).
        FileIdentity expected = *m_file;
        again = openFile(m_file->path, &expected);
    } else if (m_bytes) {
        again.reset(new ZipArchive());
        again->m_bytes = m_bytes;
        again->openBytes();
    }
    if (again) {
        again->m_inflated = m_inflated;
    }
    return again;
}

std::optional<std::uint64_t> ZipArchive::indexOf(const std::string &path) const
{
    const zip_int64_t index = zip_name_locate(m_zip, path.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0) {
        // Names stored in the archive's legacy code page are also looked up as text.
        const zip_int64_t guessed = zip_name_locate(m_zip, path.c_str(), 0);
        if (guessed < 0) {
            return std::nullopt;
        }
        return static_cast<std::uint64_t>(guessed);
    }
    return static_cast<std::uint64_t>(index);
}

bool ZipArchive::contains(const std::string &path) const
{
    return indexOf(path).has_value();
}

namespace {

// A size that the archive's directory gives for the entry at index (ZIP_STAT_SIZE or
// ZIP_STAT_COMP_SIZE), when it gives it.
std::optional<std::uint64_t> statSize(
    zip_t *archive, std::optional<std::uint64_t> index, zip_uint64_t which)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (!index || zip_stat_index(archive, *index, 0, &stat) != 0 || !(stat.valid & which)) {
        return std::nullopt;
    }
    return which == ZIP_STAT_SIZE ? stat.size : stat.comp_size;
}

} // namespace

std::optional<std::uint64_t> ZipArchive::compressedSize(const std::string &path) const
{
    return statSize(m_zip, indexOf(path), ZIP_STAT_COMP_SIZE);
}

std::optional<std::uint64_t> ZipArchive::declaredSize(const std::string &path) const
{
    return statSize(m_zip, indexOf(path), ZIP_STAT_SIZE);
}

void ZipArchive::count(std::uint64_t bytes, const std::string &path)
{
    if (m_inflated->fetch_add(bytes, std::memory_order_relaxed) + bytes
        > limits::kMaxArchiveInflatedBytes) {
        throw SpreadsheetError("The archive inflates to more than "
            + std::to_string(limits::kMaxArchiveInflatedBytes >> 20) + " MB (reached in '" + path
            + "'); it is refused as unsafe");
    }
}

std::unique_ptr<ZipArchive::Stream> ZipArchive::open(
    const std::string &path, std::uint64_t maxBytes)
{
    const auto index = indexOf(path);
    if (!index) {
        return nullptr;
    }
    // A deflated entry without encryption is inflated here, from its deflated bytes: libzip
    // would pass them through two more layers. Any other goes through libzip.
    zip_stat_t stat;
    zip_stat_init(&stat);
    constexpr zip_uint64_t kKnown = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC
        | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    const bool deflated = zip_stat_index(m_zip, *index, 0, &stat) == 0
        && (stat.valid & kKnown) == kKnown && stat.comp_method == ZIP_CM_DEFLATE
        && stat.encryption_method == ZIP_EM_NONE;
    zip_file_t *file = zip_fopen_index(m_zip, *index, deflated ? ZIP_FL_COMPRESSED : 0);
    if (!file) {
        zip_error_t *error = zip_get_error(m_zip);
        throw SpreadsheetError(
            "Cannot inflate '" + path + "' of the archive: " + zipErrorText(error));
    }
    std::unique_ptr<Stream::Inflating> inflating;
    if (deflated) {
        try {
            inflating = std::make_unique<Stream::Inflating>(stat.comp_size, stat.size, stat.crc);
        } catch (...) {
            zip_fclose(file);
            throw;
        }
    }
    return std::unique_ptr<Stream>(new Stream(*this, file, std::move(inflating), path, maxBytes));
}

std::unique_ptr<ZipArchive::Reader> ZipArchive::openAhead(
    const std::string &path, std::uint64_t maxBytes)
{
    auto stream = open(path, maxBytes);
    if (!stream) {
        return nullptr;
    }
    std::unique_ptr<Reader> reader(new Reader(std::move(stream)));
    if (compressedSize(path).value_or(0) >= limits::kReadAheadCompressedBytes) {
        // From here on the stream, and through it this archive and its count, is used on the
        // read-ahead thread only, until the reader's destructor joins it.
        Stream *inflating = reader->m_stream.get();
        // Each chunk is checked for what an XML part must be on that thread too, which has time
        // to spare beside the reader's: a chunk that passes is not checked again.
        reader->m_ahead = std::make_unique<ReadAhead>(
            [inflating](char *buffer, std::size_t size) { return inflating->read(buffer, size); },
            ReadAhead::kDefaultChunkBytes, ReadAhead::kDefaultDepth,
            [](std::string_view bytes) { return text::isUtf8WithoutNul(bytes); });
    }
    return reader;
}

std::optional<std::string> ZipArchive::read(const std::string &path, std::uint64_t maxBytes)
{
    auto stream = open(path, maxBytes);
    if (!stream) {
        return std::nullopt;
    }
    std::string bytes;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The first read takes the declared size (and one byte more, to meet the end) up to 64 KB: a
    // small part takes a small buffer. The declared size is never trusted beyond that.
    constexpr std::size_t kFirst = 1 << 16;
    std::size_t chunk = kFirst;
    if (zip_stat(m_zip, path.c_str(), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)
        && stat.size < kFirst) {
        chunk = static_cast<std::size_t>(stat.size) + 1;
    }
    for (;;) {
        const std::size_t old = bytes.size();
        bytes.resize(old + chunk);
        const std::size_t got = stream->read(bytes.data() + old, chunk);
        bytes.resize(old + got);
        if (got == 0) {
            break;
        }
        if (got < chunk) {
            // Most likely the end, which a read beside the buffer confirms without growing it.
            char probe[4096];
            const std::size_t more = stream->read(probe, sizeof probe);
            if (more == 0) {
                break;
            }
            bytes.append(probe, more);
        }
        chunk = std::min<std::size_t>(std::max(chunk, kFirst) * 2, std::size_t(1) << 22);
    }
    return bytes;
}

ZipArchive::Reader::Reader(std::unique_ptr<Stream> stream)
    : m_stream(std::move(stream))
{ }

ZipArchive::Reader::~Reader() = default;

std::size_t ZipArchive::Reader::read(char *buffer, std::size_t size)
{
    return m_ahead ? m_ahead->read(buffer, size) : m_stream->read(buffer, size);
}

static_assert(ZipArchive::Reader::kCarryBytes == ReadAhead::kCarryBytes);

std::string_view ZipArchive::Reader::readInPlace(std::string_view carry)
{
    return m_ahead->next(carry);
}

bool ZipArchive::Reader::lastReadChecked() const
{
    return m_ahead && m_ahead->lastReadChecked();
}

// The state of inflating an entry's deflated bytes: zlib's stream, the deflated bytes read and
// not yet inflated, and what the archive says the inflated bytes must come to.
struct ZipArchive::Stream::Inflating
{
    Inflating(std::uint64_t compressedSize, std::uint64_t size, std::uint32_t checksum)
        : compressedLeft(compressedSize)
        , expectedSize(size)
        , expectedCrc(checksum)
        , inputBytes(static_cast<std::size_t>(std::clamp<std::uint64_t>(compressedSize, 1,
              compressedSize >= limits::kReadAheadCompressedBytes ? kLargeDeflatedReadBytes
                                                                  : kDeflatedReadBytes)))
        , input(std::make_unique_for_overwrite<unsigned char[]>(inputBytes))
    {
        if (inflateInit2(&zlib, -MAX_WBITS) != Z_OK) {
            throw SpreadsheetError("Cannot inflate: zlib could not start");
        }
    }

    ~Inflating() { inflateEnd(&zlib); }

    Inflating(const Inflating &) = delete;
    Inflating &operator=(const Inflating &) = delete;

    z_stream zlib {};
    std::uint64_t compressedLeft; // deflated bytes not yet read from the archive
    std::uint64_t expectedSize;
    std::uint32_t expectedCrc;
    std::uint32_t crc = 0;
    bool ended = false;
    std::size_t inputBytes; // a small part takes a buffer of its own size
    std::unique_ptr<unsigned char[]> input;
};

ZipArchive::Stream::Stream(ZipArchive &archive, zip_file *file,
    std::unique_ptr<Inflating> inflating, std::string path, std::uint64_t maxBytes)
    : m_archive(archive)
    , m_file(file)
    , m_inflating(std::move(inflating))
    , m_path(std::move(path))
    , m_maxBytes(maxBytes)
{ }

ZipArchive::Stream::~Stream()
{
    zip_fclose(m_file);
}

void ZipArchive::Stream::fail(const std::string &what) const
{
    throw SpreadsheetError("Cannot inflate '" + m_path + "' of the archive: " + what);
}

std::size_t ZipArchive::Stream::read(char *buffer, std::size_t size)
{
    // Ask for one byte more than the bound allows, to tell "exactly at the bound" from "beyond".
    const std::uint64_t room = m_maxBytes - m_read + 1;
    if (size > room) {
        size = static_cast<std::size_t>(room);
    }
    std::size_t got = 0;
    if (m_inflating) {
        got = inflate(buffer, size);
    } else {
        const zip_int64_t read = zip_fread(m_file, buffer, size);
        if (read < 0) {
            fail(zipErrorText(zip_file_get_error(m_file)));
        }
        got = static_cast<std::size_t>(read);
    }
    m_read += static_cast<std::uint64_t>(got);
    if (m_read > m_maxBytes) {
        throw SpreadsheetError("The part '" + m_path + "' inflates to more than "
            + std::to_string(m_maxBytes >> 20) + " MB; the archive is refused as unsafe");
    }
    m_archive.count(static_cast<std::uint64_t>(got), m_path);
    return got;
}

// size inflated bytes, fewer only at the end. At the end the bytes must be as many as the archive
// says and have its CRC, as libzip checks them.
std::size_t ZipArchive::Stream::inflate(char *buffer, std::size_t size)
{
    Inflating &state = *m_inflating;
    z_stream &zlib = state.zlib;
    if (state.ended || size == 0) {
        return 0;
    }
    // zlib counts in 32 bits.
    size = std::min<std::size_t>(size, std::numeric_limits<uInt>::max());
    zlib.next_out = reinterpret_cast<Bytef *>(buffer);
    zlib.avail_out = static_cast<uInt>(size);
    while (zlib.avail_out > 0) {
        if (zlib.avail_in == 0) {
            if (state.compressedLeft == 0) {
                fail("the deflated data ends early");
            }
            const auto want = static_cast<zip_uint64_t>(
                std::min<std::uint64_t>(state.compressedLeft, state.inputBytes));
            const zip_int64_t read = zip_fread(m_file, state.input.get(), want);
            if (read < 0) {
                fail(zipErrorText(zip_file_get_error(m_file)));
            }
            if (read == 0) {
                fail("the deflated data ends early");
            }
            state.compressedLeft -= static_cast<std::uint64_t>(read);
            zlib.next_in = state.input.get();
            zlib.avail_in = static_cast<uInt>(read);
        }
        const int status = ::inflate(&zlib, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            state.ended = true;
            break;
        }
        if (status != Z_OK && status != Z_BUF_ERROR) {
            fail(std::string("the deflated data is damaged (")
                + (zlib.msg ? zlib.msg : "zlib error") + ")");
        }
    }
    const std::size_t got = size - zlib.avail_out;
    state.crc = zipCrc32(state.crc, buffer, got);
    if (state.ended) {
        if (zlib.total_out != state.expectedSize) {
            fail("it inflates to " + std::to_string(zlib.total_out)
                + " bytes where the archive says " + std::to_string(state.expectedSize));
        }
        if (state.crc != state.expectedCrc) {
            fail("CRC error");
        }
    }
    return got;
}

} // namespace qv
