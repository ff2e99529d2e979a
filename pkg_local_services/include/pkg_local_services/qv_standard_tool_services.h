#pragma once

#include <pkg_local_services/qv_abstract_service.h>

#include <QString>

namespace qv {

// A service whose one operation is the standard presence check of one executable.
class StandardToolService : public AbstractService
{
public:
    bool isPresent() override;

    const QString &executableName() const { return m_executable; }

    const QString &installHint() const { return m_installHint; }

protected:
    enum class Search { standard, ownFirst };

    StandardToolService(QString className, QString executable, QString installHint, Search search);

private:
    QString m_executable;
    QString m_installHint;
    Search m_search;
};

// Presence of "xmllint".
class XmlValidatorService : public StandardToolService
{
public:
    static const QString kInstallHint;

    static XmlValidatorService &instance();

    XmlValidatorService();
};

// Presence of "exiftool".
class ExifService : public StandardToolService
{
public:
    static const QString kInstallHint;

    static ExifService &instance();

    ExifService();
};

// Presence of "fc-query".
class FontInfoService : public StandardToolService
{
public:
    static const QString kInstallHint;

    static FontInfoService &instance();

    FontInfoService();
};

// Presence of "identify".
class ImageInfoService : public StandardToolService
{
public:
    static const QString kInstallHint;

    static ImageInfoService &instance();

    ImageInfoService();
};

// Presence of "ffmpeg".
class ImagesToMovieService : public StandardToolService
{
public:
    static const QString kInstallHint;

    static ImagesToMovieService &instance();

    ImagesToMovieService();
};

// Presence of "pdftops".
class PdfCustomColorsService : public StandardToolService
{
public:
    static const QString kInstallHint;

    static PdfCustomColorsService &instance();

    PdfCustomColorsService();
};

// Presence of "pdfinfo".
class PdfInfoService : public StandardToolService
{
public:
    static const QString kInstallHint;

    static PdfInfoService &instance();

    PdfInfoService();
};

// Presence of "pdfseparate".
class PdfSplitService : public StandardToolService
{
public:
    static const QString kInstallHint;

    static PdfSplitService &instance();

    PdfSplitService();
};

// Presence of "pdftotext".
class PdfToTextService : public StandardToolService
{
public:
    static const QString kInstallHint;

    static PdfToTextService &instance();

    PdfToTextService();
};

// Presence of "pngquant".
class PngOptimizeService : public StandardToolService
{
public:
    static const QString kInstallHint;

    static PngOptimizeService &instance();

    PngOptimizeService();
};

// Presence of "rembg".
class RemoveBackgroundService : public StandardToolService
{
public:
    static const QString kInstallHint;

    static RemoveBackgroundService &instance();

    RemoveBackgroundService();
};

} // namespace qv
