#pragma once

#include <pkg_local_services/qv_abstract_service.h>

#include <QString>

namespace qv {

// Presence of ImageMagick's "convert" for turning PDF pages into images. With ImageMagick 7 the
// program to use is "magick"; the check then looks that up instead.
class ImageMagickToolService : public AbstractService
{
public:
    static const QString kInstallHint; // "Use 'brew install imagemagick' to install ImageMagick."

    // Standard check for "convert", then the ImageMagick 7 test. Throws the install hint only when
    // "convert" itself is missing.
    bool isPresent() override;

protected:
    explicit ImageMagickToolService(QString className);
};

class PdfToJpgService : public ImageMagickToolService
{
public:
    static PdfToJpgService &instance();

    PdfToJpgService();
};

class PdfToPngService : public ImageMagickToolService
{
public:
    static PdfToPngService &instance();

    PdfToPngService();
};

// Presence of MuPDF's "mutool" (1.24.0 or later) and/or ImageMagick, for previews and thumbnails.
class MuPdfOrImageMagickService : public AbstractService
{
public:
    // "Use 'brew install mupdf-tools ffmpeg imagemagick' to install MuPDF, ffmpeg and ImageMagick."
    static const QString kInstallHint;
    static const QString kMinimumMuPdfVersion; // "1.24.0"

    // Present when a recent enough MuPDF or else ImageMagick is found; throws the install hint
    // when neither is. A MuPDF version text that is no semantic version makes the check fail
    // with the version reader's error.
    bool isPresent() override;

    const QString &muPdfPath() const { return m_muPdfPath; }

    const QString &imageMagickPath() const { return m_imageMagickPath; }

protected:
    explicit MuPdfOrImageMagickService(QString className);

private:
    QString m_muPdfPath;
    QString m_imageMagickPath;
};

class FileToPreviewService : public MuPdfOrImageMagickService
{
public:
    static FileToPreviewService &instance();

    FileToPreviewService();
};

class FileToThumbnailService : public MuPdfOrImageMagickService
{
public:
    static FileToThumbnailService &instance();

    FileToThumbnailService();
};

} // namespace qv
