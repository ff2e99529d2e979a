#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct zip;
struct zip_file;
struct zip_source;
struct zip_error;

namespace qv {

class ReadAhead;

// The CRC-32 of a zip entry (zlib's crc32_z): crc of the bytes before, updated with size bytes
// more. Folded sixteen bytes at a time with carry-less multiplication where the processor has
// it, as fast as the bytes inflate; zlib's table-driven crc32_z elsewhere.
std::uint32_t zipCrc32(std::uint32_t crc, const char *data, std::size_t size);

// Bounds that keep a hostile archive from exhausting memory; far above any real briefing.
namespace limits {
// Inflated size of one part that is parsed as a whole document (workbook, styles, ...): such a
// part is held whole with its tree, so it is bounded well below a streamed one.
inline constexpr std::uint64_t kMaxDocumentPartBytes = 64ULL << 20;
// Nodes (elements, attributes, texts) of one part parsed as a whole document: a tree node takes
// some 40 to 64 bytes, far more than the few bytes of an empty element.
inline constexpr std::uint64_t kMaxDocumentNodes = 2'000'000;
// Bytes of one XML node (a text, a tag, a comment) that the scanner holds at once. A text of
// kMaxCellTextCharacters takes at most 13 bytes a character (a character reference).
inline constexpr std::uint64_t kMaxNodeBytes = 16ULL << 20;
// Characters of one cell's text; a spreadsheet program writes at most 32,767.
inline constexpr std::uint64_t kMaxCellTextCharacters = 1'000'000;
// Inflated size of one part that is read in pieces (worksheets).
inline constexpr std::uint64_t kMaxStreamedPartBytes = 2ULL << 30;
// Inflated bytes of all parts of one archive together.
inline constexpr std::uint64_t kMaxArchiveInflatedBytes = 4ULL << 30;
// Cells and rows that one workbook may write out (repeats and gaps included).
inline constexpr std::uint64_t kMaxCells = 30'000'000;
// Entries of a shared-strings table: no workbook can use more texts than it may write out cells,
// and an empty entry of five bytes would otherwise cost its table far more than its bytes.
inline constexpr std::uint64_t kMaxSharedStrings = kMaxCells;
// Bytes of text that the cells of one workbook's sheets (or one delimited-text file) show
// together, each cell counted every time it stands: a shared string at each of its references, a
// repeated cell or row at each repeat. A few bytes of XML can otherwise stand for gigabytes of
// cells, and everything made of a sheet (its rows, a row's report, the import files) is made of
// that text. A large briefing (50,000 rows) shows about 9 MB, the largest the job is measured on
// (500,000 rows) 90 MB; the job's cost grows with the text of a row (its report), so that the
// bound is what keeps a briefing of one huge row within seconds and half a gigabyte.
inline constexpr std::uint64_t kMaxSheetTextBytes = 128ULL << 20;
// Compressed size of the shared-strings part from which it is read on a thread of its own, while
// the worksheets decode.
inline constexpr std::uint64_t kSharedStringsThreadCompressedBytes = 128ULL << 10;
// Compressed size from which openAhead() inflates an entry on a second thread.
inline constexpr std::uint64_t kReadAheadCompressedBytes = 1ULL << 20;
} // namespace limits

// A zip archive held in memory, read with libzip: entries by exact path, inflated whole or in
// pieces, every read counted against the bounds above.
class ZipArchive
{
public:
    // Throws SpreadsheetError when the bytes are not a zip archive.
    explicit ZipArchive(std::string bytes);
    // The archive in the file, read from the file as its entries are read (never written).
    // Throws SpreadsheetError when the file cannot be read or is not a zip archive.
    static std::unique_ptr<ZipArchive> openFile(const std::filesystem::path &file);
    ~ZipArchive();
    // A second handle on the same archive, to read another entry on another thread at the same
    // time (one handle serves one thread at a time). Both handles count against one bound of
    // inflated bytes. nullptr when the file can no longer be opened or is no longer the same file.
    std::unique_ptr<ZipArchive> openAgain() const;
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // How many deflated bytes the archive reads at a time: few for a small entry, so that it
    // touches little fresh memory, more for one large enough to be read ahead.
    static constexpr std::size_t kDeflatedReadBytes = 16 << 10;
    static constexpr std::size_t kLargeDeflatedReadBytes = 64 << 10;

    bool contains(const std::string &path) const;
    // The compressed size of the entry, when it has one and the archive tells it.
    std::optional<std::uint64_t> compressedSize(const std::string &path) const;
    // The inflated size the archive gives for the entry, when it gives one: a guess only, as
    // nothing checks it before the entry is read.
    std::optional<std::uint64_t> declaredSize(const std::string &path) const;

    // The inflated bytes of the entry, or nullopt when there is none. Throws SpreadsheetError
    // for a corrupt entry or one beyond maxBytes.
    std::optional<std::string> read(
        const std::string &path, std::uint64_t maxBytes = limits::kMaxDocumentPartBytes);

    // An entry inflated in pieces.
    class Stream
    {
    public:
        ~Stream();
        Stream(const Stream &) = delete;
        Stream &operator=(const Stream &) = delete;
        // Up to size inflated bytes into buffer; 0 at the end. Throws SpreadsheetError.
        std::size_t read(char *buffer, std::size_t size);

    private:
        friend class ZipArchive;
        struct Inflating;
        // file gives the inflated bytes (libzip inflates and checks them), or with inflating the
        // deflated bytes, which the stream inflates and checks itself.
        Stream(ZipArchive &archive, zip_file *file, std::unique_ptr<Inflating> inflating,
            std::string path, std::uint64_t maxBytes);
        std::size_t inflate(char *buffer, std::size_t size);
        [[noreturn]] void fail(const std::string &what) const;
        ZipArchive &m_archive;
        zip_file *m_file;
        std::unique_ptr<Inflating> m_inflating;
        std::string m_path;
        std::uint64_t m_maxBytes;
        std::uint64_t m_read = 0;
    };

    // A stream over the entry, or nullptr when there is none.
    std::unique_ptr<Stream> open(
        const std::string &path, std::uint64_t maxBytes = limits::kMaxStreamedPartBytes);

    // An entry inflated in pieces like a Stream; a large one is inflated on a second thread ahead
    // of the reader, so that inflating overlaps with parsing.
    class Reader
    {
    public:
        ~Reader();
        Reader(const Reader &) = delete;
        Reader &operator=(const Reader &) = delete;
        // Up to size inflated bytes into buffer; 0 at the end. Throws SpreadsheetError (an
        // inflate error or a bound is reported after every byte inflated before it).
        std::size_t read(char *buffer, std::size_t size);

        // Whether the entry is inflated on a second thread.
        bool readsAhead() const { return m_ahead != nullptr; }

        // Bytes that readInPlace() carries at most.
        static constexpr std::size_t kCarryBytes = std::size_t(64) << 10;

        // When it reads ahead: the inflated bytes in place rather than copied by read(), a
        // chunk at a time, each with carry (at most kCarryBytes, the end of the last chunk or
        // anywhere else) copied in front of it; only carry at the end (ReadAhead::next()).
        std::string_view readInPlace(std::string_view carry);

        // Whether the bytes of the last read() were found, on the second thread, to be valid
        // UTF-8 without a NUL character, beginning and ending on whole characters with what they
        // were read from; false when not checked (reading on the calling thread) or not so.
        bool lastReadChecked() const;

    private:
        friend class ZipArchive;
        explicit Reader(std::unique_ptr<Stream> stream);
        std::unique_ptr<Stream> m_stream;
        std::unique_ptr<ReadAhead>
            m_ahead; // after m_stream: its thread stops before the stream closes
    };

    // A reader over the entry, or nullptr when there is none; it reads ahead when the entry's
    // compressed size is at least limits::kReadAheadCompressedBytes. Throws SpreadsheetError
    // when the entry cannot be opened. While a reader lives, its thread may use the archive:
    // destroy the reader before any other use of the archive, from any thread, and before the
    // archive itself.
    std::unique_ptr<Reader> openAhead(
        const std::string &path, std::uint64_t maxBytes = limits::kMaxStreamedPartBytes);

private:
    ZipArchive() = default;
    void openSource(::zip_source *source, ::zip_error *error);
    // Opens m_bytes.
    void openBytes();
    std::optional<std::uint64_t> indexOf(const std::string &path) const;
    void count(std::uint64_t bytes, const std::string &path);

    // The file an archive read from a file came from, and what it was when first opened.
    struct FileIdentity
    {
        std::filesystem::path path;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modifiedNs = 0;
        bool operator==(const FileIdentity &) const = default;
    };

    static std::unique_ptr<ZipArchive> openFile(
        const std::filesystem::path &file, FileIdentity *expected);

    std::shared_ptr<const std::string> m_bytes; // an archive held in memory, shared by its handles
    std::optional<FileIdentity> m_file; // an archive read from a file
    zip *m_zip = nullptr;
    std::shared_ptr<std::atomic<std::uint64_t>> m_inflated =
        std::make_shared<std::atomic<std::uint64_t>>(0);
};

} // namespace qv
