/*
 * Describes fifteen command-line tools in one table and builds a presence check for each from its
 * row. A service is created for a kind, finds its row through toolServiceRow, and hands the row's
 * program, hint and lookup to the shared check when isPresent is called. The template at the end
 * gives each kind a class and a per-thread instance. A new tool therefore needs a row here and an
 * instantiation below, or its service cannot be built or linked.
 */
#include "qv_thread_instance_p.h"

#include <pkg_local_services/qv_executable_lookup.h>
#include <pkg_local_services/qv_image_tool_services.h>
#include <pkg_local_services/qv_standard_tool_services.h>

#include <array>
#include <stdexcept>

namespace qv {

namespace {

// Hints that several rows share: this one serves four rows, the ImageMagick one three and the
// MuPDF one two.
const QString kPopplerHint =
    QStringLiteral("Use 'brew install poppler' to install Poppler PDF utilities.");
const QString kImageMagickHint =
    QStringLiteral("Use 'brew install imagemagick' to install ImageMagick.");
const QString kMuPdfHint = QStringLiteral(
    "Use 'brew install mupdf-tools ffmpeg imagemagick' to install MuPDF, ffmpeg and ImageMagick.");

using S = QVToolSearch;
using L = LocalService;

// The presence-only tool services: class, program, where it is looked up, install hint. The two
// ImageMagick services also try "magick"; the preview and thumbnail services look for "mutool"
// and "convert" (qv_image_tool_services.cpp).
const std::array<QVToolServiceRow, 15> &rows()
{
    // Built on the first call and then shared, read-only, by the services of all threads. It
    // copies the hint constants above, so it must not be asked for from a static initializer in
    // another file, which could run before they are set. The array size is fixed: a row more than
    // it fails to compile, and a row fewer leaves an empty entry at the end.
    static const std::array<QVToolServiceRow, 15> table { {
        { L::exif, QStringLiteral("ExifService"), QStringLiteral("exiftool"), S::standard,
            QStringLiteral(
                "https://exiftool.org\nUse 'brew install exiftool' to install Exiftool.") },
        { L::fileToPreview, QStringLiteral("FileToPreviewService"), QStringLiteral("mutool"),
            S::ownFirst, kMuPdfHint },
        { L::fileToThumbnail, QStringLiteral("FileToThumbnailService"), QStringLiteral("mutool"),
            S::ownFirst, kMuPdfHint },
        { L::fontInfo, QStringLiteral("FontInfoService"), QStringLiteral("fc-query"), S::standard,
            QStringLiteral("Use 'brew install fontconfig' to install font query utility.") },
        { L::imageInfo, QStringLiteral("ImageInfoService"), QStringLiteral("identify"), S::standard,
            kImageMagickHint },
        { L::imagesToMovie, QStringLiteral("ImagesToMovieService"), QStringLiteral("ffmpeg"),
            S::ownFirst, QStringLiteral("Use 'brew install ffmpeg to install ffmpeg.") },
        { L::pdfCustomColors, QStringLiteral("PdfCustomColorsService"), QStringLiteral("pdftops"),
            S::standard, kPopplerHint },
        { L::pdfInfo, QStringLiteral("PdfInfoService"), QStringLiteral("pdfinfo"), S::standard,
            kPopplerHint },
        { L::pdfToJpg, QStringLiteral("PdfToJpgService"), QStringLiteral("convert"), S::standard,
            kImageMagickHint },
        { L::pdfToPng, QStringLiteral("PdfToPngService"), QStringLiteral("convert"), S::standard,
            kImageMagickHint },
        { L::pdfToText, QStringLiteral("PdfToTextService"), QStringLiteral("pdftotext"),
            S::standard, kPopplerHint },
        { L::pdfSplit, QStringLiteral("PdfSplitService"), QStringLiteral("pdfseparate"),
            S::standard, kPopplerHint },
        { L::pngOptimize, QStringLiteral("PngOptimizeService"), QStringLiteral("pngquant"),
            S::standard,
            QStringLiteral(
                "Use 'brew install pngquant' to install PNG image optimizing utility.") },
        { L::removeBackground, QStringLiteral("RemoveBackgroundService"), QStringLiteral("rembg"),
            S::standard,
            QStringLiteral("https://github.com/danielgatis/rembg\nUse 'pip install rembg[cli]' to "
                           "install rembg,\nor 'pip install rembg[gpu,cli]' to install rembg "
                           "with CUDA support.") },
        { L::xmlValidator, QStringLiteral("XmlValidatorService"), QStringLiteral("xmllint"),
            S::standard, QStringLiteral("Use 'brew install libxml2' to install XML toolkit.") },
    } };
    return table;
}

} // namespace

// Searches by kind, so the order of the rows does not matter; if a kind stood there twice, the
// first row would win. The reference stays valid until the program exits, as the table is static.
const QVToolServiceRow &toolServiceRow(LocalService kind)
{
    for (const QVToolServiceRow &row : rows()) {
        if (row.kind == kind) {
            return row;
        }
    }
    // Reached for a kind that has no row. Since the constructor below calls this for its base
    // class, such a service is never created.
    throw std::out_of_range("no presence-only tool service: " + toString(kind).toStdString());
}

// The row is looked up twice because the base class needs the name before m_row exists.
StandardToolService::StandardToolService(LocalService kind)
    : AbstractService(toolServiceRow(kind).className)
    , m_row(toolServiceRow(kind))
{ }

bool StandardToolService::isPresent()
{
    // The row picks the lookup: imagesToMovie searches for ffmpeg with ownFirst, while fontInfo
    // searches for fc-query with the standard one.
    return standardPresenceCheck(m_row.executable, m_row.installHint,
        m_row.search == QVToolSearch::ownFirst ? &QVExecutableLookup::ownFirst
                                               : &QVExecutableLookup::standard);
}

// Defined here and not in a header, so other files can link to it just for the pairs instantiated
// below.
template <class Check, LocalService Kind>
QVToolService<Check, Kind> &QVToolService<Check, Kind>::instance()
{
    return detail::threadInstance<QVToolService>();
}

// The kind has to match a row of the table, and the first argument picks the class that does the
// check. These eleven use the row's program as it stands.
template class QVToolService<StandardToolService, LocalService::exif>;
template class QVToolService<StandardToolService, LocalService::fontInfo>;
template class QVToolService<StandardToolService, LocalService::imageInfo>;
template class QVToolService<StandardToolService, LocalService::imagesToMovie>;
template class QVToolService<StandardToolService, LocalService::pdfCustomColors>;
template class QVToolService<StandardToolService, LocalService::pdfInfo>;
template class QVToolService<StandardToolService, LocalService::pdfSplit>;
template class QVToolService<StandardToolService, LocalService::pdfToText>;
template class QVToolService<StandardToolService, LocalService::pngOptimize>;
template class QVToolService<StandardToolService, LocalService::removeBackground>;
template class QVToolService<StandardToolService, LocalService::xmlValidator>;
// The check class differs here because the row's "convert" is not the one name tried.
template class QVToolService<ImageMagickToolService, LocalService::pdfToJpg>;
template class QVToolService<ImageMagickToolService, LocalService::pdfToPng>;
// Both kinds need a check that looks for two programs, while their rows name just "mutool".
template class QVToolService<MuPdfOrImageMagickService, LocalService::fileToPreview>;
template class QVToolService<MuPdfOrImageMagickService, LocalService::fileToThumbnail>;

} // namespace qv
