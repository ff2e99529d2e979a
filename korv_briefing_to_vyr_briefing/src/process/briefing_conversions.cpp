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
#include <exception>
#include <limits>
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

// The row reports of a conversion, built ahead on threads of their own while the conversion works
// on earlier rows; the conversion takes and sends each just before its row's work, as if it had
// built it there. A row that fails leaves the reports built after it unsent.
class RowReportsAhead
{
public:
    // The reports of the rows `kept` names, in that order; of every data row when it is null.
    RowReportsAhead(const BriefingSheet &rows, const std::vector<std::size_t> *kept)
        : m_rows(rows)
        , m_kept(kept)
        , m_count(kept ? kept->size() : (rows.size() > 0 ? rows.size() - 1 : 0))
        , m_chunkCount((m_count + kChunk - 1) / kChunk)
    {
        const std::size_t threads = std::min({ builderCount(), m_chunkCount, kSlots });
        m_threads.reserve(threads);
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
        m_space.notify_all();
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
            Slot &slot = m_slots[m_taken % kSlots];
            m_ready.wait(lock, [&] { return slot.filled || slot.failure; });
            if (!slot.filled) {
                std::rethrow_exception(slot.failure);
            }
            m_current = std::move(slot.reports);
            slot.filled = false;
            ++m_taken;
            lock.unlock();
            m_space.notify_all();
            m_next = 0;
        }
        return std::move(m_current[m_next++]);
    }

private:
    // Reports are handed over in chunks, so that the threads meet once per chunk, not per row; a
    // few chunks ahead at most.
    static constexpr std::size_t kChunk = 256;
    static constexpr std::size_t kSlots = 8;

    struct Slot
    {
        std::vector<QString> reports;
        bool filled = false;
        std::exception_ptr failure;
    };

    // Building a report is mostly writing fresh memory, which one thread cannot do as fast as the
    // conversion sends them; a few share the work, chunk by chunk.
    static std::size_t builderCount()
    {
        const unsigned cores = std::thread::hardware_concurrency();
        return cores >= 4 ? 2 : 1;
    }

    // Builds every `step`th chunk from `first`, each once the conversion has room for it.
    void build(std::size_t first, std::size_t step)
    {
        for (std::size_t chunk = first; chunk < m_chunkCount; chunk += step) {
            {
                std::unique_lock lock(m_mutex);
                m_space.wait(lock, [&] { return chunk < m_taken + kSlots || m_stop; });
                if (m_stop) {
                    return;
                }
            }
            std::vector<QString> reports;
            std::exception_ptr failure;
            try {
                const std::size_t begin = chunk * kChunk;
                const std::size_t end = std::min(begin + kChunk, m_count);
                reports.reserve(end - begin);
                for (std::size_t i = begin; i < end; ++i) {
                    reports.push_back(briefingRowReport(m_rows, m_kept ? (*m_kept)[i] : i + 1));
                }
            } catch (...) {
                failure = std::current_exception();
            }
            {
                const std::lock_guard lock(m_mutex);
                Slot &slot = m_slots[chunk % kSlots];
                if (failure) {
                    slot.failure = failure;
                } else {
                    slot.reports = std::move(reports);
                    slot.filled = true;
                }
            }
            m_ready.notify_one();
            if (failure) {
                return;
            }
        }
    }

    const BriefingSheet &m_rows;
    const std::vector<std::size_t> *m_kept;
    const std::size_t m_count;
    const std::size_t m_chunkCount;
    // The converting thread's chunk.
    std::vector<QString> m_current;
    std::size_t m_next = 0;

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_space;
    std::array<Slot, kSlots> m_slots;
    std::size_t m_taken = 0; // chunks the conversion has taken
    bool m_stop = false;
    std::vector<std::thread> m_threads; // last: started once everything they use is made
};

// The characters of a cell that an error quotes at most: a cell may hold a million, which help no
// one in a log line.
constexpr std::size_t kQuotedCellCharacters = 200;

// The cell as an error quotes it: its first kQuotedCellCharacters characters (code points),
// followed by "…" when it holds more.
QString quotedCell(std::string_view text)
{
    std::size_t end = 0;
    for (std::size_t characters = 0; end < text.size() && characters < kQuotedCellCharacters;
         ++characters) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            ++end;
        }
    }
    QString quoted = QString::fromUtf8(text.data(), static_cast<qsizetype>(end));
    if (end < text.size()) {
        quoted += QChar(0x2026);
    }
    return quoted;
}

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
    const std::string storeTypes = briefingStoreTypes(inputFile).toStdString();
    std::string storeTypesInName = storeTypes;
    utf8::replaceAll(storeTypesInName, ","sv, "-"sv);
    const std::string filePrefix =
        StringExtension::beforeFirst(FileExtension::getName(inputFile), QStringLiteral("_"))
            .toStdString();

    items.addLine(kVariableItemKeys);
    items.addLine(kVariableItemHeaders);
    startSpecsFile(specs);

    std::string itemName;
    std::string specsName;
    std::string period;
    long long rowCounter = 1;
    RowReportsAhead reports(rows, nullptr);
    for (std::size_t r = 1; r < rows.size(); ++r) {
        reporter.text(reports.take());
        // The cells that the items read, looked up once; a cell the row lacks fails where it is
        // first read.
        std::array<std::string_view, 14> cells;
        const std::size_t cellCount = std::min(rows.cellCount(r), cells.size());
        for (std::size_t c = 0; c < cellCount; ++c) {
            cells[c] = rows.text(r, c);
        }
        const auto cell = [&](std::size_t index) {
            return index < cellCount ? cells[index] : briefingCell(rows, r, index);
        };
        const std::string itemNumber = std::to_string(rowCounter + 1000);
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
                        .arg(quotedCell(count)));
            }
            if (*amount <= 0) {
                continue;
            }
            itemName.clear();
            itemName.append(itemNumber)
                .append(kind.nameWord)
                .append(description)
                .append("_")
                .append(storeTypesInName)
                .append("_")
                .append(filePrefix)
                .append("_EZ");
            period = cell(10);
            utf8::replaceAll(period, "&hrt;"sv, " "sv);
            const std::string_view kindCode = findBriefingKind(kind.kindName)->kind;
            items.addLine({
                "Blocks/Parts/faskel_panel"sv,
                "Blocks/Parts/faskel_panel_extra"sv,
                kind.templateName,
                itemName,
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
                period,
                count,
                "ja"sv,
                "ja"sv,
                ""sv,
                ""sv,
                "nee"sv,
                "Folder"sv,
                kind.kindName,
                kindCode,
                storeTypes,
                "digitaal"sv,
                "blocks"sv,
            });
            specsName.assign(itemName).append(".pdf");
            specs.addLine({
                specsName,
                kind.kindName,
                storeTypes,
                "digitaal"sv,
                kind.size,
                kind.material,
                kind.finishing,
                "4/0"sv,
                "ez"sv,
                "qvp"sv,
            });
        }
        ++rowCounter;
    }
}

ImportFilePair convertVariableBriefing(
    const QString &inputFile, const BriefingSheet &rows, const BriefingReporter &reporter)
{
    ImportFilePair pair;
    convertVariableBriefing(inputFile, rows, reporter, pair.items, pair.specs);
    return pair;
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
