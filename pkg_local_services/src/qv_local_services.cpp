/*
 * Maps each service kind to the calling thread's instance and runs the presence checks of a list.
 * require gathers the hints of the checks that throw and raises them as one exception at the end,
 * so that one missing tool does not hide the next. Since the instances cache their presence, an
 * earlier check on the same thread affects the outcome. A reset works by raising the thread's
 * generation counter.
 */
#include "qv_thread_instance_p.h"

#include <pkg_local_services/qv_brew_service.h>
#include <pkg_local_services/qv_cpu_architecture_service.h>
#include <pkg_local_services/qv_crash_service.h>
#include <pkg_local_services/qv_depotra_mount_service.h>
#include <pkg_local_services/qv_image_tool_services.h>
#include <pkg_local_services/qv_local_service_not_present_exception.h>
#include <pkg_local_services/qv_local_services.h>
#include <pkg_local_services/qv_spreadsheet_service.h>
#include <pkg_local_services/qv_sql_query_service.h>
#include <pkg_local_services/qv_standard_tool_services.h>

#include <QStringList>

namespace qv {

// One counter per thread, starting at 0, so a reset on one thread leaves the others alone.
quint64 &detail::threadGeneration()
{
    thread_local quint64 generation = 0;
    return generation;
}

AbstractService &LocalServices::service(LocalService kind)
{
    switch (kind) {
    case LocalService::brew:
        return BrewService::instance();
    case LocalService::cpuArchitecture:
        return CpuArchitectureService::instance();
    case LocalService::crash:
        return CrashService::instance();
    case LocalService::exif:
        return ExifService::instance();
    case LocalService::fileToPreview:
        return FileToPreviewService::instance();
    case LocalService::fileToThumbnail:
        return FileToThumbnailService::instance();
    case LocalService::fontInfo:
        return FontInfoService::instance();
    case LocalService::imageInfo:
        return ImageInfoService::instance();
    case LocalService::imagesToMovie:
        return ImagesToMovieService::instance();
    case LocalService::depotraMount:
        return DepotraMountService::instance();
    case LocalService::pdfCustomColors:
        return PdfCustomColorsService::instance();
    case LocalService::pdfInfo:
        return PdfInfoService::instance();
    case LocalService::pdfToJpg:
        return PdfToJpgService::instance();
    case LocalService::pdfToPng:
        return PdfToPngService::instance();
    case LocalService::pdfToText:
        return PdfToTextService::instance();
    case LocalService::pdfSplit:
        return PdfSplitService::instance();
    case LocalService::pngOptimize:
        return PngOptimizeService::instance();
    case LocalService::removeBackground:
        return RemoveBackgroundService::instance();
    case LocalService::spreadsheet:
        return SpreadsheetService::instance();
    case LocalService::sqlQuery:
        return SqlQueryService::instance();
    case LocalService::xmlValidator:
        return XmlValidatorService::instance();
    }
    // The switch has no default, so the compiler can warn of a kind without a case. Reaching this
    // point with a value outside the enum is undefined behaviour.
    Q_UNREACHABLE();
}

bool LocalServices::require(const QList<LocalService> &services)
{
    QString buffer;
    for (const auto kind : services) {
        try {
            // Only a throw counts; the answer is ignored. A tool that an earlier standard check
            // found missing answers false here and adds no hint.
            service(kind).isPresent();
        } catch (const LocalServiceNotPresentException &missing) {
            buffer += missing.message() + QStringLiteral("\n\n");
        }
    }
    if (buffer.isEmpty()) {
        return true;
    }
    QStringList kept;
    // The hints "A\nB" and "A\nC" give the lines A, B, "", A, C, "", "", of which A, B, "" and C
    // are kept. Blank lines are deduplicated too, so only the first one remains.
    for (const auto &line : buffer.split(QLatin1Char('\n'))) {
        if (!kept.contains(line)) {
            kept.append(line);
        }
    }
    throw LocalServiceNotPresentException(kept.join(QLatin1Char('\n')));
}

void LocalServices::resetThreadInstances()
{
    ++detail::threadGeneration();
}

} // namespace qv
