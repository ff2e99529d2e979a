#include "qv_thread_instance_p.h"

#include <pkg_local_services/qv_executable_lookup.h>
#include <pkg_local_services/qv_standard_tool_services.h>

namespace qv {

StandardToolService::StandardToolService(
    QString className, QString executable, QString installHint, Search search)
    : AbstractService(std::move(className))
    , m_executable(std::move(executable))
    , m_installHint(std::move(installHint))
    , m_search(search)
{ }

bool StandardToolService::isPresent()
{
    return standardPresenceCheck(m_executable, m_installHint,
        m_search == Search::ownFirst ? &QVExecutableLookup::ownFirst
                                     : &QVExecutableLookup::standard);
}

const QString XmlValidatorService::kInstallHint =
    QStringLiteral("Use 'brew install libxml2' to install XML toolkit.");

XmlValidatorService &XmlValidatorService::instance()
{
    return detail::threadInstance<XmlValidatorService>();
}

XmlValidatorService::XmlValidatorService()
    : StandardToolService(QStringLiteral("XmlValidatorService"), QStringLiteral("xmllint"),
        kInstallHint, Search::standard)
{ }

const QString ExifService::kInstallHint =
    QStringLiteral("https://exiftool.org\nUse 'brew install exiftool' to install Exiftool.");

ExifService &ExifService::instance()
{
    return detail::threadInstance<ExifService>();
}

ExifService::ExifService()
    : StandardToolService(
        QStringLiteral("ExifService"), QStringLiteral("exiftool"), kInstallHint, Search::standard)
{ }

const QString FontInfoService::kInstallHint =
    QStringLiteral("Use 'brew install fontconfig' to install font query utility.");

FontInfoService &FontInfoService::instance()
{
    return detail::threadInstance<FontInfoService>();
}

FontInfoService::FontInfoService()
    : StandardToolService(QStringLiteral("FontInfoService"), QStringLiteral("fc-query"),
        kInstallHint, Search::standard)
{ }

const QString ImageInfoService::kInstallHint =
    QStringLiteral("Use 'brew install imagemagick' to install ImageMagick.");

ImageInfoService &ImageInfoService::instance()
{
    return detail::threadInstance<ImageInfoService>();
}

ImageInfoService::ImageInfoService()
    : StandardToolService(QStringLiteral("ImageInfoService"), QStringLiteral("identify"),
        kInstallHint, Search::standard)
{ }

const QString ImagesToMovieService::kInstallHint =
    QStringLiteral("Use 'brew install ffmpeg to install ffmpeg.");

ImagesToMovieService &ImagesToMovieService::instance()
{
    return detail::threadInstance<ImagesToMovieService>();
}

ImagesToMovieService::ImagesToMovieService()
    : StandardToolService(QStringLiteral("ImagesToMovieService"), QStringLiteral("ffmpeg"),
        kInstallHint, Search::ownFirst)
{ }

const QString PdfCustomColorsService::kInstallHint =
    QStringLiteral("Use 'brew install poppler' to install Poppler PDF utilities.");

PdfCustomColorsService &PdfCustomColorsService::instance()
{
    return detail::threadInstance<PdfCustomColorsService>();
}

PdfCustomColorsService::PdfCustomColorsService()
    : StandardToolService(QStringLiteral("PdfCustomColorsService"), QStringLiteral("pdftops"),
        kInstallHint, Search::standard)
{ }

const QString PdfInfoService::kInstallHint =
    QStringLiteral("Use 'brew install poppler' to install Poppler PDF utilities.");

PdfInfoService &PdfInfoService::instance()
{
    return detail::threadInstance<PdfInfoService>();
}

PdfInfoService::PdfInfoService()
    : StandardToolService(
        QStringLiteral("PdfInfoService"), QStringLiteral("pdfinfo"), kInstallHint, Search::standard)
{ }

const QString PdfSplitService::kInstallHint =
    QStringLiteral("Use 'brew install poppler' to install Poppler PDF utilities.");

PdfSplitService &PdfSplitService::instance()
{
    return detail::threadInstance<PdfSplitService>();
}

PdfSplitService::PdfSplitService()
    : StandardToolService(QStringLiteral("PdfSplitService"), QStringLiteral("pdfseparate"),
        kInstallHint, Search::standard)
{ }

const QString PdfToTextService::kInstallHint =
    QStringLiteral("Use 'brew install poppler' to install Poppler PDF utilities.");

PdfToTextService &PdfToTextService::instance()
{
    return detail::threadInstance<PdfToTextService>();
}

PdfToTextService::PdfToTextService()
    : StandardToolService(QStringLiteral("PdfToTextService"), QStringLiteral("pdftotext"),
        kInstallHint, Search::standard)
{ }

const QString PngOptimizeService::kInstallHint =
    QStringLiteral("Use 'brew install pngquant' to install PNG image optimizing utility.");

PngOptimizeService &PngOptimizeService::instance()
{
    return detail::threadInstance<PngOptimizeService>();
}

PngOptimizeService::PngOptimizeService()
    : StandardToolService(QStringLiteral("PngOptimizeService"), QStringLiteral("pngquant"),
        kInstallHint, Search::standard)
{ }

const QString RemoveBackgroundService::kInstallHint =
    QStringLiteral("https://github.com/danielgatis/rembg\nUse 'pip install rembg[cli]' to install "
                   "rembg,\nor 'pip install rembg[gpu,cli]' to install rembg with CUDA support.");

RemoveBackgroundService &RemoveBackgroundService::instance()
{
    return detail::threadInstance<RemoveBackgroundService>();
}

RemoveBackgroundService::RemoveBackgroundService()
    : StandardToolService(QStringLiteral("RemoveBackgroundService"), QStringLiteral("rembg"),
        kInstallHint, Search::standard)
{ }

} // namespace qv
