#include <korv_briefing_to_vyr_briefing/briefing_conversions.h>
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_file_extension.h>
#include <pkg_core/qv_string_extension.h>
#include <pkg_core/qv_utf8_text.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qv {

namespace {

using namespace std::string_view_literals;

bool isBlank(std::string_view text)
{
    return utf8::trim(text).empty();
}

// UTF-8 of a text that may end in half a surrogate pair (the description part is cut after 15
// UTF-16 code units): the half becomes U+FFFD, as UTF-8 has no form for it.
std::string toUtf8(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (text[i].isSurrogate()) {
            text[i] = QChar::ReplacementCharacter;
        }
    }
    return text.toStdString();
}

// --- variable briefings ---

struct VariableKind
{
    std::size_t countCell;
    std::string_view kindName;
    std::string_view templateName;
    std::string_view nameWord;
    std::string_view size;
    std::string_view material;
    std::string_view finishing;
};

// Size, material and finishing are fixed per kind here; the wobbler is punched, unlike the kind
// table's cut wobblers of static briefings.
constexpr std::array<VariableKind, 3> kVariableKinds { {
    { 11, "Schapkaart"sv, "TP_KORV_001"sv, "_schapkrt_"sv, "130x78"sv, "250 grs hv silk mc"sv,
        "Schoonsnijden"sv },
    { 12, "OTC kaart"sv, "TP_KORV_002"sv, "_otckrt_"sv, "80x78"sv, "250 grs hv silk mc"sv,
        "Schoonsnijden"sv },
    { 13, "Wobbler"sv, "TP_KORV_003"sv, "_wobbler_"sv, "90x90"sv, "300 grs 1zijdig sulfaat"sv,
        "Stansen"sv },
} };

constexpr std::array<std::string_view, 27> kVariableItemKeys {
    "tp_faskel_panel"sv,
    "tp_faskel_panel_extra"sv,
    "pdflib_block_template"sv,
    "name"sv,
    "campaignItemDescription"sv,
    "tp_heading"sv,
    "tp_heading_artikel"sv,
    "tp_platte_tekst"sv,
    "tp_van_prijs"sv,
    "tp_voor_prijs"sv,
    "tp_actiepanel"sv,
    "tp_actiepanel_extra"sv,
    "tp_gift"sv,
    "tp_disclaimer"sv,
    "tp_looptijd"sv,
    "campaignItemOrderAmount"sv,
    "active"sv,
    "campaignItemOrder"sv,
    "campaignItemOrderAmountMaximum"sv,
    "campaignItemOrderAmountMinimum"sv,
    "campaignItemOrderAmountFixed"sv,
    "sortCampaign"sv,
    "sortItem"sv,
    "campaignItemKind"sv,
    "campaignWinkeltypes"sv,
    "production_output"sv,
    // The last column has its key and header the other way round in the media manager's layout.
    "Template Type"sv,
};

constexpr std::array<std::string_view, 27> kVariableItemHeaders {
    "Faskel panel"sv,
    "Faskel panel extra"sv,
    "Template"sv,
    "Naam"sv,
    "Omschrijving"sv,
    "HeadingMerk"sv,
    "HeadingDeelassortimentArtikel"sv,
    "Platte tekst"sv,
    "Van prijs"sv,
    "Voor prijs"sv,
    "Actiepanel 1"sv,
    "Actiepanel 2"sv,
    "Gift"sv,
    "Disclaimer"sv,
    "Looptijd"sv,
    "Aantal"sv,
    "Actief"sv,
    "Bestellen"sv,
    "Maximum"sv,
    "Minimum"sv,
    "Vast aantal"sv,
    "Sorteer Campagne"sv,
    "Sorteer item"sv,
    "Soort"sv,
    "Type winkel"sv,
    "Production"sv,
    "fileType"sv,
};

// Accented letters U+00C0..U+00FF and their plain letters; 0 where the table has no entry.
constexpr std::array<char16_t, 64> kDiacritics = [] {
    std::array<char16_t, 64> table {};
    const auto set = [&table](std::u16string_view letters, char16_t plain) {
        for (char16_t letter : letters) {
            table[letter - 0xC0] = plain;
        }
    };
    set(u"\u00E1\u00E0\u00E2\u00E4\u00E3\u00E5", u'a');
    set(u"\u00E9\u00E8\u00EA\u00EB", u'e');
    set(u"\u00ED\u00EC\u00EE\u00EF", u'i');
    set(u"\u00F3\u00F2\u00F4\u00F6\u00F5", u'o');
    set(u"\u00FA\u00F9\u00FB\u00FC", u'u');
    set(u"\u00FD\u00FF", u'y');
    set(u"\u00F1", u'n');
    set(u"\u00E7", u'c');
    set(u"\u00C1\u00C0\u00C2\u00C4\u00C3\u00C5", u'A');
    set(u"\u00C9\u00C8\u00CA\u00CB", u'E');
    set(u"\u00CD\u00CC\u00CE\u00CF", u'I');
    set(u"\u00D3\u00D2\u00D4\u00D6\u00D5", u'O');
    set(u"\u00DA\u00D9\u00DB\u00DC", u'U');
    set(u"\u00DD", u'Y');
    set(u"\u00D1", u'N');
    set(u"\u00C7", u'C');
    return table;
}();

// --- static briefings ---

constexpr std::array<std::string_view, 12> kStaticItemKeys {
    "name"sv,
    "active"sv,
    "campaignItemOrder"sv,
    "campaignItemOrderAmountFixed"sv,
    "campaignItemOrderAmount"sv,
    "campaignItemOrderAmountMinimum"sv,
    "campaignItemOrderAmountMaximum"sv,
    "sortCampaign"sv,
    "sortItem"sv,
    "campaignItemKind"sv,
    "campaignItemDescription"sv,
    "campaignWinkeltypes"sv,
};

constexpr std::array<std::string_view, 12> kStaticItemHeaders {
    "Naam"sv,
    "Actief"sv,
    "Bestellen"sv,
    "Vast aantal"sv,
    "Aantal"sv,
    "Minimum"sv,
    "Maximum"sv,
    "Sorteer Campagne"sv,
    "Sorteer item"sv,
    "Soort"sv,
    "Omschrijving"sv,
    "Type winkel"sv,
};

constexpr std::string_view kAllStoreTypes = "KORV,FRIMLE,GLIMRA"sv;

// A name from the workbook that is used as one file name inside the media folder: it must not
// reach another folder.
bool staysInFolder(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QChar(u'\0')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

// The row reports of a conversion, built ahead on threads of their own while the conversion
// works on earlier rows; the conversion takes and sends each just before its row's work, as if it
// had built it there. A row that fails leaves the reports built after it unsent.
class RowReportsAhead
{
public:
    // The reports of the rows `kept` names, in that order; of every data row when it is null.
    // Chunks of reports are built by `threads` threads taking turns.
    RowReportsAhead(
        const BriefingSheet &rows, const std::vector<std::size_t> *kept, std::size_t threads = 1)
        : m_rows(rows)
        , m_kept(kept)
        , m_count(kept ? kept->size() : (rows.size() > 0 ? rows.size() - 1 : 0))
    {
        const std::size_t chunks = (m_count + kChunk - 1) / kChunk;
        threads = std::min(threads, chunks);
        for (std::size_t t = 0; t < threads; ++t) {
            m_threads.emplace_back([this, t, threads] { build(t, threads); });
        }
    }

    ~RowReportsAhead()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        for (std::thread &thread : m_threads) {
            thread.join();
        }
    }

    RowReportsAhead(const RowReportsAhead &) = delete;
    RowReportsAhead &operator=(const RowReportsAhead &) = delete;

    // The next report, in order; waits while it is being built.
    QString take()
    {
        if (m_next == m_current.size()) {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] {
                return m_ready.count(m_taken) > 0 || (m_failure && m_failureChunk == m_taken);
            });
            const auto ready = m_ready.find(m_taken);
            if (ready == m_ready.end()) {
                std::rethrow_exception(m_failure);
            }
            m_current = std::move(ready->second);
            m_ready.erase(ready);
            ++m_taken;
            lock.unlock();
            m_changed.notify_all();
            m_next = 0;
        }
        return std::move(m_current[m_next++]);
    }

private:
    // Reports are handed over in chunks, so that the threads meet once per chunk, not per row; a
    // few chunks ahead at most.
    static constexpr std::size_t kChunk = 256;
    static constexpr std::size_t kMostChunks = 8;

    // Builds the chunks first, first + step, ...
    void build(std::size_t first, std::size_t step)
    {
        std::size_t chunk = first;
        try {
            for (; chunk * kChunk < m_count; chunk += step) {
                {
                    std::unique_lock lock(m_mutex);
                    m_changed.wait(lock, [&] { return chunk < m_taken + kMostChunks || m_stop; });
                    if (m_stop) {
                        return;
                    }
                }
                const std::size_t end = std::min(m_count, (chunk + 1) * kChunk);
                std::vector<QString> reports;
                reports.reserve(end - chunk * kChunk);
                for (std::size_t i = chunk * kChunk; i < end; ++i) {
                    reports.push_back(briefingRowReport(m_rows, m_kept ? (*m_kept)[i] : i + 1));
                }
                {
                    const std::lock_guard lock(m_mutex);
                    m_ready.emplace(chunk, std::move(reports));
                }
                m_changed.notify_all();
            }
        } catch (...) {
            const std::lock_guard lock(m_mutex);
            if (!m_failure || chunk < m_failureChunk) {
                m_failure = std::current_exception();
                m_failureChunk = chunk;
            }
            m_changed.notify_all();
        }
    }

    const BriefingSheet &m_rows;
    const std::vector<std::size_t> *m_kept;
    const std::size_t m_count;
    // The converting thread's chunk.
    std::vector<QString> m_current;
    std::size_t m_next = 0;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::size_t, std::vector<QString>> m_ready; // by chunk number
    std::size_t m_taken = 0; // chunks taken
    std::exception_ptr m_failure;
    std::size_t m_failureChunk = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads; // last: started once everything they use is made
};

// The lines of a variable briefing's rows, one row at a time and in order: the store types and
// the file prefix worked out once, the row counter carried from row to row.
class VariableRows
{
public:
    // Starts both files with their key and header lines.
    VariableRows(const QString &inputFile, TsvLines &items, TsvLines &specs)
        : m_storeTypes(briefingStoreTypes(inputFile).toStdString())
        , m_storeTypesInName(m_storeTypes)
        , m_filePrefix(
              StringExtension::beforeFirst(FileExtension::getName(inputFile), QStringLiteral("_"))
                  .toStdString())
        , m_items(items)
        , m_specs(specs)
    {
        utf8::replaceAll(m_storeTypesInName, ","sv, "-"sv);
        m_items.addLine(kVariableItemKeys);
        m_items.addLine(kVariableItemHeaders);
        startSpecsFile(m_specs);
    }

    // The data rows of the sheet from row `from` on, each after its report, which `reports`
    // gives in order.
    void convertSheetRows(const BriefingSheet &rows, std::size_t from, RowReportsAhead &reports,
        const BriefingReporter &reporter)
    {
        for (std::size_t r = from; r < rows.size(); ++r) {
            reporter.text(reports.take());
            convertSheetRow(rows, r);
        }
    }

    // The sheet's row `r`, the next data row. Throws RangeError for a cell that the row lacks,
    // where it is first read.
    void convertSheetRow(const BriefingSheet &rows, std::size_t r)
    {
        // The cells that the items read, looked up once.
        std::array<std::string_view, 14> cells;
        const std::size_t cellCount = std::min(rows.cellCount(r), cells.size());
        for (std::size_t c = 0; c < cellCount; ++c) {
            cells[c] = rows.text(r, c);
        }
        convert(r, [&](std::size_t index) {
            return index < cellCount ? cells[index] : briefingCell(rows, r, index);
        });
    }

    // Appends the lines of the sheet row `r` (the next data row), whose cell texts cell(index)
    // gives. Throws FormatException for a count cell that is not a whole number.
    template <typename Cell> void convert(std::size_t r, const Cell &cell)
    {
        const std::string itemNumber = std::to_string(m_rowCounter + 1000);
        const std::string description = briefingDescriptionPart(cell(1));

        for (const VariableKind &kind : kVariableKinds) {
            const std::string_view count = cell(kind.countCell);
            const std::optional<std::int64_t> amount = parseWholeNumber(count);
            if (!amount) {
                throw FormatException(
                    QStringLiteral("Row %1, cell %2 (column %3): the count '%4' is not a whole "
                                   "number.")
                        .arg(r + 1)
                        .arg(briefingCellName(r, kind.countCell))
                        .arg(kind.countCell + 1)
                        .arg(
                            QString::fromUtf8(count.data(), static_cast<qsizetype>(count.size()))));
            }
            if (*amount <= 0) {
                continue;
            }
            m_itemName.clear();
            m_itemName.append(itemNumber)
                .append(kind.nameWord)
                .append(description)
                .append("_")
                .append(m_storeTypesInName)
                .append("_")
                .append(m_filePrefix)
                .append("_EZ");
            m_period = cell(10);
            utf8::replaceAll(m_period, "&hrt;"sv, " "sv);
            const std::string_view kindCode = findBriefingKind(kind.kindName)->kind;
            m_items.addLine({
                "Blocks/Parts/faskel_panel"sv,
                "Blocks/Parts/faskel_panel_extra"sv,
                kind.templateName,
                m_itemName,
                cell(1),
                cell(1),
                cell(2),
                cell(3),
                cell(4),
                cell(5),
                cell(6),
                cell(7),
                cell(8),
                cell(9),
                m_period,
                count,
                "ja"sv,
                "ja"sv,
                ""sv,
                ""sv,
                "nee"sv,
                "Folder"sv,
                kind.kindName,
                kindCode,
                m_storeTypes,
                "digitaal"sv,
                "blocks"sv,
            });
            m_specsName.assign(m_itemName).append(".pdf");
            m_specs.addLine({
                m_specsName,
                kind.kindName,
                m_storeTypes,
                "digitaal"sv,
                kind.size,
                kind.material,
                kind.finishing,
                "4/0"sv,
                "ez"sv,
                "qvp"sv,
            });
        }
        ++m_rowCounter;
    }

private:
    const std::string m_storeTypes;
    std::string m_storeTypesInName;
    const std::string m_filePrefix;
    TsvLines &m_items;
    TsvLines &m_specs;
    long long m_rowCounter = 1;
    std::string m_itemName;
    std::string m_specsName;
    std::string m_period;
};

} // namespace

bool isStaticBriefing(const QString &inputFile)
{
    return FileExtension::getName(inputFile).toLower().startsWith(QLatin1String("briefing"));
}

std::optional<std::int64_t> parseWholeNumber(std::string_view text)
{
    text = utf8::trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        // Hexadecimal literals may use all 64 bits, as two's complement.
        text.remove_prefix(2);
        std::uint64_t value = 0;
        for (char c : text) {
            int digit = c >= '0' && c <= '9' ? c - '0'
                : c >= 'a' && c <= 'f'       ? c - 'a' + 10
                : c >= 'A' && c <= 'F'       ? c - 'A' + 10
                                             : -1;
            if (digit < 0 || value > (std::numeric_limits<std::uint64_t>::max() >> 4)) {
                return std::nullopt;
            }
            value = (value << 4) | static_cast<std::uint64_t>(digit);
        }
        const auto signedValue = static_cast<std::int64_t>(value);
        return negative ? static_cast<std::int64_t>(0 - value) : signedValue;
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // Accumulated negatively so that the smallest 64-bit number is accepted too.
    std::int64_t value = 0;
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const int digit = c - '0';
        if (value < (lowest + digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 - digit;
    }
    if (negative) {
        return value;
    }
    if (value == lowest) {
        return std::nullopt;
    }
    return -value;
}

QString removeDiacritics(const QString &text)
{
    QString result = text;
    for (QChar &unit : result) {
        const char16_t c = unit.unicode();
        if (c >= 0xC0 && c <= 0xFF && kDiacritics[c - 0xC0] != 0) {
            unit = QChar(kDiacritics[c - 0xC0]);
        }
    }
    return result;
}

QString briefingDescriptionPart(const QString &text)
{
    QString part = removeDiacritics(text).toLower();
    part.replace(QLatin1Char(' '), QLatin1Char('_'));
    part.remove(QLatin1Char(','));
    part.remove(QLatin1Char('\''));
    part.remove(QLatin1Char('.'));
    return part.left(15);
}

std::string briefingDescriptionPart(std::string_view text)
{
    // Texts of Latin-1 letters only, most of them, are worked on as bytes: there the diacritics
    // table, lower-casing (A to Z and U+00C0 to U+00DE but U+00D7 move by 0x20) and the cut
    // after 15 code units act on whole characters. Any other text goes through QString.
    std::string part;
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size() && units < 15;) {
        char32_t c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            if (c < 0xC2 || c > 0xC3 || i + 1 >= text.size()
                || (static_cast<unsigned char>(text[i + 1]) & 0xC0) != 0x80) {
                return toUtf8(briefingDescriptionPart(
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))));
            }
            c = ((c & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
            i += 2;
        } else {
            ++i;
        }
        if (c >= 0xC0 && kDiacritics[c - 0xC0] != 0) {
            c = kDiacritics[c - 0xC0];
        }
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
            c += 0x20;
        }
        if (c == ',' || c == '\'' || c == '.') {
            continue;
        }
        if (c == ' ') {
            c = '_';
        }
        if (c < 0x80) {
            part.push_back(static_cast<char>(c));
        } else {
            part.push_back(static_cast<char>(0xC0 | (c >> 6)));
            part.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        ++units;
    }
    return part;
}

QString briefingStoreTypes(const QString &inputFile)
{
    const QString code = StringExtension::beforeLast(
        StringExtension::afterLast(FileExtension::getName(inputFile), QStringLiteral("_")),
        QStringLiteral("."))
                             .toLower();
    if (code == QLatin1String("korv")) {
        return QString::fromLatin1(kAllStoreTypes);
    }
    if (code == QLatin1String("aspkorv")) {
        return QStringLiteral("ASPKORV");
    }
    return {};
}

void convertVariableBriefing(const QString &inputFile, const BriefingSheet &rows,
    const BriefingReporter &reporter, TsvLines &items, TsvLines &specs)
{
    VariableRows converter(inputFile, items, specs);
    RowReportsAhead reports(rows, nullptr);
    converter.convertSheetRows(rows, 1, reports, reporter);
}

ImportFilePair convertVariableBriefing(
    const QString &inputFile, const BriefingSheet &rows, const BriefingReporter &reporter)
{
    ImportFilePair pair;
    convertVariableBriefing(inputFile, rows, reporter, pair.items, pair.specs);
    return pair;
}

namespace {

// One more than the position of the last non-empty cell of a batch's row; 0 for none.
std::size_t filledLength(const SheetRowBatch &batch, std::size_t row)
{
    std::size_t length = batch.cellCount(row);
    while (length > 0 && batch.text(row, length - 1).empty()) {
        --length;
    }
    return length;
}

// The conversion of a variable briefing's rows on a thread of its own while the reader hands them
// over. A row is converted only when its lines are sure to be those of the read sheet's row: the
// cells it reads lie within the width of the rows seen so far (the sheet is at least that wide)
// and the row is not empty (the sheet drops empty rows at its bottom). At the first row that is
// not sure, or when the rows start over, the conversion stops and leaves the rest to be converted
// from the read sheet. Nothing is sent meanwhile: a report shows the row's cells up to the sheet's
// width, which only the whole sheet gives.
class VariableRowsWhileReading
{
public:
    VariableRowsWhileReading(const QString &inputFile, ImportFileWriter::WriteBytes write)
        : m_inputFile(inputFile)
        , m_write(std::move(write))
    {
        m_thread = std::thread([this] { convertRows(); });
    }

    ~VariableRowsWhileReading()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_readEnded = true;
            m_abandoned = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    VariableRowsWhileReading(const VariableRowsWhileReading &) = delete;
    VariableRowsWhileReading &operator=(const VariableRowsWhileReading &) = delete;

    // From the reading thread: takes the batch's rows, leaving it the room of a batch already
    // converted; waits while a few batches are waiting already.
    void add(SheetRowBatch &rows)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_batches.size() < kMostBatches; });
        std::unique_ptr<SheetRowBatch> batch;
        if (m_spare.empty()) {
            batch = std::make_unique<SheetRowBatch>();
        } else {
            batch = std::move(m_spare.back());
            m_spare.pop_back();
        }
        batch->swap(rows);
        m_batches.push_back(std::move(batch));
        lock.unlock();
        m_changed.notify_all();
    }

    // The sheet is read: converts the batches still waiting and ends the thread.
    void finish()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_readEnded = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    // After finish(), on the calling thread: sends the reports of the rows converted, then
    // converts the rest against the read sheet, each row after its report. Returns nullptr when
    // the rows converted cannot stand (the rows started over, or the sheet turned out narrower
    // than the rows seen): then nothing was sent, and the caller converts the sheet from the
    // start.
    std::unique_ptr<ImportFileWriter> complete(
        const SheetData &data, const BriefingReporter &reporter)
    {
        if (!m_files) {
            // Creating the files failed: as it would once the sheet was read, before any row.
            std::rethrow_exception(m_failure);
        }
        const std::size_t width = data.empty() ? 0 : data.front().size();
        const std::size_t lastRow = m_failure ? m_nextRow : m_nextRow - 1;
        if (m_restarted || m_width > width || (lastRow > 0 && lastRow >= data.size())) {
            return nullptr;
        }
        const BriefingSheet rows(data);
        // Built on a few threads: the reports held up to here are the only work left of most
        // rows.
        RowReportsAhead reports(rows, nullptr, kReportThreads);
        for (std::size_t r = 1; r <= lastRow; ++r) {
            reporter.text(reports.take());
        }
        if (m_failure) {
            std::rethrow_exception(m_failure);
        }
        m_rows->convertSheetRows(rows, m_nextRow, reports, reporter);
        return std::move(m_files);
    }

private:
    // Batches waiting at most; the reader waits beyond that.
    static constexpr std::size_t kMostBatches = 16;
    // The cells a variable row reads: 0 to 13.
    static constexpr std::size_t kVariableCells = 14;
    static constexpr std::size_t kReportThreads = 3;

    void convertRows()
    {
        bool stopped = false;
        try {
            m_files = std::make_unique<ImportFileWriter>(m_inputFile, m_write);
            m_rows.emplace(m_inputFile, m_files->items(), m_files->specs());
        } catch (...) {
            m_failure = std::current_exception();
            stopped = true;
        }
        for (;;) {
            std::unique_ptr<SheetRowBatch> batch;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return !m_batches.empty() || m_readEnded; });
                if (m_abandoned || m_batches.empty()) {
                    return;
                }
                batch = std::move(m_batches.front());
                m_batches.pop_front();
            }
            m_changed.notify_all();
            // Rows that start over are looked for also once the conversion has stopped: the rows
            // it stopped at were not the first sheet's either.
            if (batch->firstRow() != m_rowsSeen) {
                m_restarted = true;
                stopped = true;
            }
            m_rowsSeen += batch->size();
            if (!stopped) {
                stopped = !convert(*batch);
            }
            const std::lock_guard lock(m_mutex);
            m_spare.push_back(std::move(batch));
        }
    }

    // Converts the batch's rows; false at the first row that stops the conversion.
    bool convert(const SheetRowBatch &batch)
    {
        for (std::size_t i = 0; i < batch.size(); ++i) {
            m_width = std::max(m_width, filledLength(batch, i));
        }
        for (std::size_t i = batch.firstRow() == 0 ? 1 : 0; i < batch.size(); ++i) {
            if (m_width < kVariableCells || filledLength(batch, i) == 0) {
                return false;
            }
            try {
                m_rows->convert(m_nextRow, [&](std::size_t index) { return batch.text(i, index); });
            } catch (...) {
                m_failure = std::current_exception();
                return false;
            }
            ++m_nextRow;
        }
        return true;
    }

    const QString m_inputFile;
    const ImportFileWriter::WriteBytes m_write;

    // The converting thread's, and the calling thread's once the thread has ended.
    std::unique_ptr<ImportFileWriter> m_files;
    std::optional<VariableRows> m_rows;
    std::size_t m_rowsSeen = 0;
    std::size_t m_width = 0; // of the rows seen
    std::size_t m_nextRow = 1; // the first row not converted
    std::exception_ptr m_failure; // at m_nextRow, or creating the files
    bool m_restarted = false;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<SheetRowBatch>> m_batches;
    std::vector<std::unique_ptr<SheetRowBatch>> m_spare; // converted, their room for the next
    bool m_readEnded = false;
    bool m_abandoned = false;
    std::thread m_thread; // last: started once everything it uses is made
};

} // namespace

std::unique_ptr<ImportFileWriter> convertVariableBriefingWhileReading(const QString &inputFile,
    const BriefingRead &read, const BriefingReporter &reporter, ImportFileWriter::WriteBytes write)
{
    SheetData data;
    std::unique_ptr<ImportFileWriter> files;
    {
        VariableRowsWhileReading conversion(inputFile, write);
        // A failing read ends the conversion unfinished, removing its files.
        data = read([&conversion](SheetRowBatch &batch) { conversion.add(batch); });
        conversion.finish();
        files = conversion.complete(data, reporter);
    }
    if (!files) {
        files = std::make_unique<ImportFileWriter>(inputFile, std::move(write));
        convertVariableBriefing(inputFile, data, reporter, files->items(), files->specs());
    }
    return files;
}

QString staticItemName(const QString &cell1, const QString &cell3)
{
    return cell1.rightJustified(4, QLatin1Char('0')) + QLatin1Char('_') + cell3
        + QStringLiteral(".pdf");
}

QString briefingMediaFolder(const QString &inputFile)
{
    return StringExtension::beforeLast(inputFile, QStringLiteral("/")) + QStringLiteral("/media");
}

void renameBriefingMedia(const QString &mediaFolder, const QString &mediaName,
    const QString &itemName, const BriefingReporter &reporter)
{
    for (const QString &name : { mediaName, itemName }) {
        if (!staysInFolder(name)) {
            reporter.error(QStringLiteral("Error: PDF not renamed: the name '%1' would leave the "
                                          "media folder '%2'.")
                               .arg(name, mediaFolder));
            return;
        }
    }
    const QString source = mediaFolder + QLatin1Char('/') + mediaName + QStringLiteral(".pdf");
    if (!QFileInfo(source).isFile()) {
        reporter.text(QStringLiteral("PDF file not found: ") + mediaName);
        return;
    }
    const QString target = mediaFolder + QLatin1Char('/') + itemName;
    const QFileInfo existing(target);
    if (existing.exists() || existing.isSymLink()) {
        reporter.error(QStringLiteral("Error: PDF not renamed: '%1' already exists; '%2' and '%1' "
                                      "are left as they are.")
                           .arg(target, source));
        return;
    }
    // QFile::rename never replaces an existing file, so a file that appears meanwhile is kept too.
    QFile file(source);
    if (!file.rename(target)) {
        throw FileSystemException(QStringLiteral("Cannot rename the PDF to '%1'").arg(target),
            source, file.errorString());
    }
    reporter.text(QStringLiteral("File renamed to: ") + target);
}

void convertStaticBriefing(const QString &inputFile, const BriefingSheet &rows,
    const BriefingReporter &reporter, TsvLines &items, TsvLines &specs)
{
    // The filter runs over every data row before the first one is converted.
    std::vector<std::size_t> kept;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        bool filled = false;
        for (std::size_t c = 0; c < 4; ++c) {
            filled = !isBlank(briefingCell(rows, r, c)) || filled;
        }
        if (filled) {
            kept.push_back(r);
        }
    }

    const QString mediaFolder = briefingMediaFolder(inputFile);
    items.addLine(kStaticItemKeys);
    items.addLine(kStaticItemHeaders);
    startSpecsFile(specs);

    RowReportsAhead reports(rows, &kept);
    for (std::size_t r : kept) {
        reporter.text(reports.take());
        const auto cell = [&rows, r](std::size_t index) { return briefingCell(rows, r, index); };
        const auto qtext = [&cell](std::size_t index) {
            const std::string_view text = cell(index);
            return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        };
        const QString mediaName = qtext(3);
        const QString itemNameText = staticItemName(qtext(1), mediaName);
        const std::string itemName = itemNameText.toStdString();

        const std::string_view amount = cell(10);
        const std::string_view kindName = cell(4);
        const BriefingKind *kind = findBriefingKind(kindName);
        items.addLine({
            itemName,
            "ja"sv,
            "ja"sv,
            ""sv,
            amount,
            ""sv,
            ""sv,
            "Folder"sv,
            kindName,
            kind ? kind->kind : kindName,
            cell(5),
            kAllStoreTypes,
        });

        renameBriefingMedia(mediaFolder, mediaName, itemNameText, reporter);

        std::string size(cell(7));
        utf8::replaceAll(size, "mm"sv, ""sv);
        utf8::replaceAll(size, " "sv, ""sv);
        const std::string_view printing = cell(9);
        specs.addLine({
            itemName,
            kindName,
            kAllStoreTypes,
            kind ? kind->production : ""sv,
            size,
            kind ? kind->material : ""sv,
            kind ? kind->afwerking : ""sv,
            printing,
            printing == "4/0" ? "ez"sv : "dzzb"sv,
            "qvp"sv,
        });
    }
}

ImportFilePair convertStaticBriefing(
    const QString &inputFile, const BriefingSheet &rows, const BriefingReporter &reporter)
{
    ImportFilePair pair;
    convertStaticBriefing(inputFile, rows, reporter, pair.items, pair.specs);
    return pair;
}

} // namespace qv
