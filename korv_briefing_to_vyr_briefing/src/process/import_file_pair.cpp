#include "briefing_paths_p.h"

#include <korv_briefing_to_vyr_briefing/import_file_pair.h>
#include <pkg_core/qv_exceptions.h>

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

void writeFile(const QString &path, const std::string &bytes)
{
    // Written to a temporary file and moved over the old one, so a failed write never leaves a
    // half-written import file behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw FileSystemException(
            QStringLiteral("Cannot write the import file"), path, file.errorString());
    }
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size()))
            != static_cast<qint64>(bytes.size())
        || !file.commit()) {
        throw FileSystemException(
            QStringLiteral("Cannot write the import file"), path, file.errorString());
    }
}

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

const std::string &briefingCell(
    const BriefingRows &rows, std::size_t rowIndex, std::size_t cellIndex)
{
    const BriefingRow &row = rows.at(rowIndex);
    if (cellIndex >= row.size()) {
        throw RangeError(QStringLiteral("Row %1 has %2 cells: cell %3 (column %4) is missing.")
                             .arg(rowIndex + 1)
                             .arg(row.size())
                             .arg(briefingCellName(rowIndex, cellIndex))
                             .arg(cellIndex + 1));
    }
    return row[cellIndex];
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

void TsvText::addLine(std::span<const std::string_view> values)
{
    if (m_lines > 0) {
        m_bytes += '\n';
    }
    bool first = true;
    for (std::string_view value : values) {
        if (!first) {
            m_bytes += '\t';
        }
        first = false;
        m_bytes += value;
    }
    ++m_lines;
}

std::span<const std::string_view> specsFileKeys()
{
    return kSpecsKeys;
}

std::span<const std::string_view> specsFileHeaders()
{
    return kSpecsHeaders;
}

void startSpecsFile(TsvText &specs)
{
    specs.addLine(kSpecsKeys);
    specs.addLine(kSpecsHeaders);
}

QString briefingRowReport(const BriefingRow &row)
{
    std::size_t size = 5;
    for (const std::string &cell : row) {
        size += cell.size() + 2;
    }
    std::string text;
    text.reserve(size);
    text += "Row: ";
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i > 0) {
            text += ", ";
        }
        text += row[i];
    }
    return QString::fromStdString(text);
}

ImportFilePaths importFilePaths(const QString &inputFile)
{
    const QString base =
        briefing_paths::beforeLast(briefing_paths::fileName(inputFile), QStringLiteral("."));
    const QString folder = briefing_paths::beforeLast(inputFile, QStringLiteral("/"));
    return { briefing_paths::withParent(base + QStringLiteral("_ZPT.tsv"), folder),
        briefing_paths::withParent(base + QStringLiteral("_ZPT_SPECS.tsv"), folder) };
}

ImportFilePaths writeImportFilePair(const QString &inputFile, const ImportFilePair &pair)
{
    const ImportFilePaths paths = importFilePaths(inputFile);
    writeFile(paths.items, pair.items.bytes());
    writeFile(paths.specs, pair.specs.bytes());
    return paths;
}

} // namespace qv
