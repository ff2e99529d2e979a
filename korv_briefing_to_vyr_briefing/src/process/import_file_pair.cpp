#include <korv_briefing_to_vyr_briefing/import_file_pair.h>
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_file_extension.h>
#include <pkg_core/qv_string_extension.h>

#include <QSaveFile>

#include <array>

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

// One file of the pair, streamed to its temporary file in large pieces.
class ImportFileWriter::File final : public TsvLines
{
public:
    explicit File(const QString &path)
        : m_file(path)
    {
        if (!m_file.open(QIODevice::WriteOnly)) {
            fail();
        }
        m_buffer.reserve(kPiece + 4096);
    }

    using TsvLines::addLine;

    void addLine(std::span<const std::string_view> values) override
    {
        appendLine(m_buffer, values);
        if (m_buffer.size() >= kPiece) {
            flush();
        }
    }

    void commit()
    {
        flush();
        if (!m_file.commit()) {
            fail();
        }
    }

private:
    // Large enough that a write per piece costs little, small enough to stay in the cache.
    static constexpr std::size_t kPiece = std::size_t(1) << 20;

    void flush()
    {
        if (!m_buffer.empty()
            && m_file.write(m_buffer.data(), static_cast<qint64>(m_buffer.size()))
                != static_cast<qint64>(m_buffer.size())) {
            fail();
        }
        m_buffer.clear();
    }

    [[noreturn]] void fail()
    {
        throw FileSystemException(QStringLiteral("Cannot write the import file"), m_file.fileName(),
            m_file.errorString());
    }

    // A temporary file beside the import file, moved over it by commit() and removed when the
    // writer goes without one.
    QSaveFile m_file;
    std::string m_buffer;
};

ImportFileWriter::ImportFileWriter(const QString &inputFile)
    : m_paths(importFilePaths(inputFile))
    , m_items(std::make_unique<File>(m_paths.items))
    , m_specs(std::make_unique<File>(m_paths.specs))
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
    m_items->commit();
    m_specs->commit();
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
