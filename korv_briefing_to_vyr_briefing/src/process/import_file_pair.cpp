#include <korv_briefing_to_vyr_briefing/import_file_pair.h>
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_file_extension.h>
#include <pkg_core/qv_string_extension.h>

#include <QFile>
#include <QSaveFile>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qv {

namespace {

using namespace std::string_view_literals;

constexpr std::array<BriefingKind, 12> kKinds { {
    { "Schapkaart"sv, "250 grs hv silk mc"sv, "Schoonsnijden"sv, "digitaal"sv,
        "rvt_sm_schapkaart"sv },
    { "OTC kaart"sv, "250 grs hv silk mc"sv, "Schoonsnijden"sv, "digitaal"sv, "rvt_sm_otckaart"sv },
    { "Wobbler"sv, "300 grs 1zijdig sulfaat"sv, "Schoonsnijden"sv, "digitaal"sv,
        "rvt_sm_wobbler"sv },
    { "Wobblers"sv, "300 grs 1zijdig sulfaat"sv, "Schoonsnijden"sv, "digitaal"sv,
        "rvt_sm_wobbler"sv },
    { "A4 kaart"sv, "250 grs hv silk mc"sv, "Schoonsnijden"sv, "digitaal"sv,
        "rvt_sm_avierkaart"sv },
    { "A5 kaart"sv, "170 grs hv silk mc"sv, "Schoonsnijden"sv, "digitaal"sv,
        "rvt_sm_avijfkaart"sv },
    { "A1 poster"sv, "150 grs hv silk mc"sv, "Schoonsnijden"sv, "offset"sv,
        "rvt_sm_stoepborden"sv },
    { "Plafondflap"sv, "300 grs 2zijdig sulfaat"sv, "Schoonsnijden, rillen"sv, "offset"sv,
        "rvt_sm_plafondflappen"sv },
    { "Plafondbord"sv, "130 grs hv gesat mc"sv, "Schoonsnijden"sv, "offset"sv,
        "rvt_sm_plafondborden"sv },
    { "Raamsticker"sv, "easydot"sv, "Schoonsnijden"sv, "offset"sv, "rvt_sm_raamsticker"sv },
    // The media manager has no code of its own for shelf strips.
    { "Schapstrook"sv, "300 grs hv silk mc"sv, "Schoonsnijden"sv, "offset"sv,
        "rvt_sm_raamsticker"sv },
    { "Winkelinstructie"sv, "130 grs hv silk mc"sv, "Schoonsnijden"sv, "digitaal"sv,
        "rvt_sm_winkelinstructie"sv },
} };

constexpr std::array<std::string_view, 10> kSpecsKeys {
    "name"sv,
    "sortItem"sv,
    "campaignWinkeltypes"sv,
    "campaignProductionOutputType"sv,
    "campaignProductionSize"sv,
    "campaignProductionMaterial"sv,
    "campaignProductionFinishing"sv,
    "campaignProductionPrinting"sv,
    "campaignProductionEzDZ"sv,
    "campaignProductionProducer"sv,
};

constexpr std::array<std::string_view, 10> kSpecsHeaders {
    "Naam"sv,
    "Sorteer item"sv,
    "Type winkel"sv,
    "Production"sv,
    "Formaat"sv,
    "Materiaal"sv,
    "Afwerking"sv,
    "Uitvoering"sv,
    "EZDZ"sv,
    "Producent"sv,
};

} // namespace

QString briefingCellName(std::size_t rowIndex, std::size_t cellIndex)
{
    QString letters;
    std::size_t n = cellIndex + 1;
    while (n > 0) {
        const std::size_t digit = (n - 1) % 26;
        letters.prepend(QChar(static_cast<char16_t>(u'A' + digit)));
        n = (n - 1) / 26;
    }
    return letters + QString::number(rowIndex + 1);
}

std::string_view briefingCell(
    const BriefingSheet &rows, std::size_t rowIndex, std::size_t cellIndex)
{
    const std::size_t cells = rows.cellCount(rowIndex);
    if (cellIndex >= cells) {
        throw RangeError(QStringLiteral("Row %1 has %2 cells: cell %3 (column %4) is missing.")
                             .arg(rowIndex + 1)
                             .arg(cells)
                             .arg(briefingCellName(rowIndex, cellIndex))
                             .arg(cellIndex + 1));
    }
    return rows.text(rowIndex, cellIndex);
}

std::span<const BriefingKind> briefingKindTable()
{
    return kKinds;
}

const BriefingKind *findBriefingKind(std::string_view name)
{
    for (const BriefingKind &kind : kKinds) {
        if (kind.name == name) {
            return &kind;
        }
    }
    return nullptr;
}

std::span<const std::string_view> specsFileKeys()
{
    return kSpecsKeys;
}

std::span<const std::string_view> specsFileHeaders()
{
    return kSpecsHeaders;
}

void startSpecsFile(TsvLines &specs)
{
    specs.addLine(kSpecsKeys);
    specs.addLine(kSpecsHeaders);
}

QString briefingRowReport(const BriefingSheet &rows, std::size_t rowIndex)
{
    const std::size_t cells = rows.cellCount(rowIndex);
    std::size_t size = 5;
    for (std::size_t i = 0; i < cells; ++i) {
        size += rows.text(rowIndex, i).size() + 2;
    }
    std::string text;
    text.reserve(size);
    text += "Row: ";
    for (std::size_t i = 0; i < cells; ++i) {
        if (i > 0) {
            text += ", ";
        }
        text += rows.text(rowIndex, i);
    }
    return QString::fromStdString(text);
}

QString briefingRowReport(const BriefingRow &row)
{
    const BriefingRows rows { row };
    return briefingRowReport(rows, 0);
}

ImportFilePaths importFilePaths(const QString &inputFile)
{
    const QString base =
        StringExtension::beforeLast(FileExtension::getName(inputFile), QStringLiteral("."));
    const QString folder = StringExtension::beforeLast(inputFile, QStringLiteral("/"));
    return { FileExtension::withParent(base + QStringLiteral("_ZPT.tsv"), folder),
        FileExtension::withParent(base + QStringLiteral("_ZPT_SPECS.tsv"), folder) };
}

// One file of the pair, streamed to its temporary file in large pieces. A thread of the file's
// own writes the pieces and starts the disk on them while the conversion fills the next ones, and
// flushes the finished file, so that the conversion seldom waits for the disk. The pieces go to
// the temporary file's descriptor directly, so that a failing write keeps the system's own reason
// (writing through QSaveFile reported a full disk as "Unknown error").
class ImportFileWriter::File final : public TsvLines
{
public:
    File(const QString &path, const WriteBytes &write)
        : m_file(path)
        , m_write(write)
    {
        if (!m_file.open(QIODevice::WriteOnly)) {
            fail(m_file.errorString());
        }
        m_fd = m_file.handle();
        m_buffer.reserve(kPiece + 4096);
        m_thread = std::thread([this] { writePieces(); });
    }

    ~File() override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    using TsvLines::addLine;

    void addLine(std::span<const std::string_view> values) override
    {
        appendLine(m_buffer, values);
        if (m_buffer.size() >= kPiece) {
            handOver();
        }
    }

    // Hands what is left to the file's thread, which writes it and flushes the file to the disk.
    void startFinish()
    {
        handOver();
        {
            const std::lock_guard lock(m_mutex);
            m_finishing = true;
        }
        m_wake.notify_all();
    }

    // Waits until the file is whole on the disk, though not yet in its place.
    void waitFinished()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_synced || m_error; });
        if (m_error) {
            fail(*m_error);
        }
    }

    // Moves the finished file into place.
    void commit()
    {
        if (!m_file.commit()) {
            fail(m_file.errorString());
        }
    }

private:
    // Large enough that a write per piece costs little, small enough to stay in the cache.
    static constexpr std::size_t kPiece = std::size_t(1) << 20;
    // Pieces waiting for the thread at most; the conversion waits beyond that.
    static constexpr std::size_t kMostPending = 4;

    void handOver()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_pending.size() < kMostPending || m_error; });
        if (m_error) {
            fail(*m_error);
        }
        if (!m_buffer.empty()) {
            m_pending.push_back(std::move(m_buffer));
            if (m_spare.empty()) {
                m_buffer = std::string();
                m_buffer.reserve(kPiece + 4096);
            } else {
                m_buffer = std::move(m_spare.back());
                m_spare.pop_back();
            }
        }
        lock.unlock();
        m_wake.notify_all();
    }

    // The file's thread: writes the pieces in order, then flushes the file once it is finished.
    void writePieces()
    {
        std::unique_lock lock(m_mutex);
        std::size_t written = 0;
        for (;;) {
            m_wake.wait(lock,
                [this] { return m_closing || (!m_error && (!m_pending.empty() || m_finishing)); });
            if (m_closing) {
                return;
            }
            if (m_pending.empty()) {
                lock.unlock();
                std::optional<QString> error;
                if (::fdatasync(m_fd) != 0 && errno != EINVAL && errno != EROFS) {
                    // EINVAL and EROFS only say that the file system offers no such flush.
                    error = qt_error_string(errno);
                }
                lock.lock();
                m_synced = !error;
                m_error = std::move(error);
                m_changed.notify_all();
                m_finishing = false;
                continue;
            }
            std::string piece = std::move(m_pending.front());
            m_pending.pop_front();
            lock.unlock();
            std::optional<QString> error = writeAll(piece);
#ifdef __linux__
            if (!error) {
                // The disk starts on the piece now, so that the flush of the finished file has
                // little left to wait for. Only a hint: its errors surface in the flush.
                ::sync_file_range(m_fd, static_cast<off_t>(written),
                    static_cast<off_t>(piece.size()), SYNC_FILE_RANGE_WRITE);
            }
#endif
            written += piece.size();
            piece.clear();
            lock.lock();
            m_spare.push_back(std::move(piece));
            if (error) {
                m_error = std::move(error);
                m_pending.clear();
            }
            m_changed.notify_all();
        }
    }

    std::optional<QString> writeAll(const std::string &piece)
    {
        const char *data = piece.data();
        std::size_t left = piece.size();
        while (left > 0) {
            const qint64 written = m_write(m_fd, data, left);
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return qt_error_string(errno);
            }
            if (written == 0) {
                return QStringLiteral("No bytes could be written");
            }
            data += written;
            left -= static_cast<std::size_t>(written);
        }
        return std::nullopt;
    }

    [[noreturn]] void fail(const QString &reason)
    {
        throw FileSystemException(
            QStringLiteral("Cannot write the import file"), m_file.fileName(), reason);
    }

    // A temporary file beside the import file, moved over it by commit() and removed when the
    // writer goes without one.
    QSaveFile m_file;
    int m_fd = -1;
    const WriteBytes &m_write;
    std::string m_buffer; // the piece being filled, on the converting thread

    std::mutex m_mutex;
    std::condition_variable m_wake; // for the file's thread
    std::condition_variable m_changed; // for the converting thread
    std::deque<std::string> m_pending;
    std::vector<std::string> m_spare;
    bool m_finishing = false;
    bool m_synced = false;
    bool m_closing = false;
    std::optional<QString> m_error;
    std::thread m_thread; // last: started once everything it uses is made
};

ImportFileWriter::ImportFileWriter(const QString &inputFile, WriteBytes write)
    : m_paths(importFilePaths(inputFile))
    , m_write(write ? std::move(write) : WriteBytes([](int fd, const char *data, std::size_t size) {
        return static_cast<qint64>(::write(fd, data, size));
    }))
    , m_items(std::make_unique<File>(m_paths.items, m_write))
    , m_specs(std::make_unique<File>(m_paths.specs, m_write))
{ }

ImportFileWriter::~ImportFileWriter() = default;

TsvLines &ImportFileWriter::items()
{
    return *m_items;
}

TsvLines &ImportFileWriter::specs()
{
    return *m_specs;
}

ImportFilePaths ImportFileWriter::commit()
{
    // Both files are whole on the disk before either moves into place: a disk that fills up
    // while the last pieces are written leaves the earlier pair as it was, not a new items file
    // beside an old specs file.
    m_items->startFinish();
    m_specs->startFinish();
    m_items->waitFinished();
    m_specs->waitFinished();
    // The pair being replaced stays open until both new files are in place, and is closed on a
    // thread of its own: the file system frees a replaced file's blocks when its last handle
    // goes (a fifth of a second for a large pair), which the job need not wait for.
    std::vector<int> replaced;
    for (const QString &path : { m_paths.items, m_paths.specs }) {
        // Never waits: not even for a pipe of that name.
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) {
            replaced.push_back(fd);
        }
    }
    const auto release = [&replaced] {
        if (replaced.empty()) {
            return;
        }
        try {
            std::thread([replaced] {
                for (const int fd : replaced) {
                    ::close(fd);
                }
            }).detach();
        } catch (const std::system_error &) {
            // No thread to be had: closed here, at the cost of the wait.
            for (const int fd : replaced) {
                ::close(fd);
            }
        }
    };
    try {
        m_items->commit();
        m_specs->commit();
    } catch (...) {
        release();
        throw;
    }
    release();
    return m_paths;
}

ImportFilePaths writeImportFilePair(const QString &inputFile, const ImportFilePair &pair)
{
    ImportFileWriter writer(inputFile);
    // Each text is one piece: its lines are already joined.
    writer.items().addLine({ std::string_view(pair.items.bytes()) });
    writer.specs().addLine({ std::string_view(pair.specs.bytes()) });
    return writer.commit();
}

} // namespace qv
