#pragma once

#include <pkg_local_services/qv_standard_tool_services.h>

#include <QString>

namespace qv {

// Presence of ImageMagick's "convert" for turning PDF pages into images. With ImageMagick 7 the
// program to use is "magick"; the check then looks that up instead.
class ImageMagickToolService : public AbstractService
{
public:
    // Standard check for "convert", then the ImageMagick 7 test. Throws the row's install hint
    // only when "convert" itself is missing.
    bool isPresent() override;

protected:
    explicit ImageMagickToolService(LocalService kind);

private:
    const QVToolServiceRow &m_row;
};

// Presence of MuPDF's "mutool" (1.24.0 or later) and/or ImageMagick, for previews and thumbnails.
class MuPdfOrImageMagickService : public AbstractService
{
public:
    static const QString kMinimumMuPdfVersion; // "1.24.0"

    // Present when a recent enough MuPDF or else ImageMagick is found; throws the row's install
    // hint when neither is. A MuPDF version text that is no semantic version makes the check
    // fail with the version reader's error.
    bool isPresent() override;

    const QString &muPdfPath() const { return m_muPdfPath; }

    const QString &imageMagickPath() const { return m_imageMagickPath; }

protected:
    explicit MuPdfOrImageMagickService(LocalService kind);

private:
    const QVToolServiceRow &m_row;
    QString m_muPdfPath;
    QString m_imageMagickPath;
};

using PdfToJpgService = QVToolService<ImageMagickToolService, LocalService::pdfToJpg>;
using PdfToPngService = QVToolService<ImageMagickToolService, LocalService::pdfToPng>;
using FileToPreviewService = QVToolService<MuPdfOrImageMagickService, LocalService::fileToPreview>;
using FileToThumbnailService =
    QVToolService<MuPdfOrImageMagickService, LocalService::fileToThumbnail>;

} // namespace qv
