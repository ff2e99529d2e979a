/*
 * Lists the services and gives their names from one table indexed by the enum's numeric value, so
 * the table must follow the enum's order.
 */
#include <pkg_local_services/qv_local_service.h>

#include <array>

namespace qv {

namespace {

constexpr std::array kNames = {
    "brew",
    "cpuArchitecture",
    "crash",
    "exif",
    "fileToPreview",
    "fileToThumbnail",
    "fontInfo",
    "imageInfo",
    "imagesToMovie",
    "depotraMount",
    "pdfCustomColors",
    "pdfInfo",
    "pdfToJpg",
    "pdfToPng",
    "pdfToText",
    "pdfSplit",
    "pngOptimize",
    "removeBackground",
    "spreadsheet",
    "sqlQuery",
    "xmlValidator",
};

// Stops the build when an enumerator lacks its name, provided xmlValidator stays last; names in
// the wrong order pass unnoticed.
static_assert(kNames.size() == static_cast<std::size_t>(LocalService::xmlValidator) + 1);

} // namespace

QList<LocalService> localServiceValues()
{
    QList<LocalService> values;
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        values.append(static_cast<LocalService>(i));
    }
    return values;
}

QString localServiceName(LocalService service)
{
    // at throws std::out_of_range for a value beyond the table.
    return QString::fromLatin1(kNames.at(static_cast<std::size_t>(service)));
}

QString toString(LocalService service)
{
    return QStringLiteral("LocalService.") + localServiceName(service);
}

} // namespace qv
