#pragma once

#include <pkg_local_services/qv_abstract_service.h>
#include <pkg_local_services/qv_local_service.h>

#include <QString>

namespace qv {

// Where a tool service looks its program up: the standard look-up (the fixed search path's
// folders first) or the own-first look-up (the process's own search path first).
enum class QVToolSearch { standard, ownFirst };

// What sets one presence-only tool service apart from the others. The table of them holds one
// row per service; the checks take their program, search and hint from it.
struct QVToolServiceRow
{
    LocalService kind;
    QString className; // also the logger's name
    QString executable;
    QVToolSearch search;
    QString installHint;
};

// The table's row of `kind`. Throws std::out_of_range for a kind that is no presence-only tool
// service (brew, crash, the office suite, ...).
const QVToolServiceRow &toolServiceRow(LocalService kind);

// A service whose one operation is the standard presence check of its row's program.
class StandardToolService : public AbstractService
{
public:
    bool isPresent() override;

    const QString &executableName() const { return m_row.executable; }

    const QString &installHint() const { return m_row.installHint; }

protected:
    explicit StandardToolService(LocalService kind);

private:
    const QVToolServiceRow &m_row;
};

// The tool service of `Kind`, whose check is Check's (the standard one, or one of those in
// qv_image_tool_services.h). One instance per thread, as for every local service.
template <class Check, LocalService Kind> class QVToolService final : public Check
{
public:
    static QVToolService &instance();

    QVToolService()
        : Check(Kind)
    { }
};

using ExifService = QVToolService<StandardToolService, LocalService::exif>;
using FontInfoService = QVToolService<StandardToolService, LocalService::fontInfo>;
using ImageInfoService = QVToolService<StandardToolService, LocalService::imageInfo>;
using ImagesToMovieService = QVToolService<StandardToolService, LocalService::imagesToMovie>;
using PdfCustomColorsService = QVToolService<StandardToolService, LocalService::pdfCustomColors>;
using PdfInfoService = QVToolService<StandardToolService, LocalService::pdfInfo>;
using PdfSplitService = QVToolService<StandardToolService, LocalService::pdfSplit>;
using PdfToTextService = QVToolService<StandardToolService, LocalService::pdfToText>;
using PngOptimizeService = QVToolService<StandardToolService, LocalService::pngOptimize>;
using RemoveBackgroundService = QVToolService<StandardToolService, LocalService::removeBackground>;
using XmlValidatorService = QVToolService<StandardToolService, LocalService::xmlValidator>;

} // namespace qv
