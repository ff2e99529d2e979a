#pragma once

#include <pkg_core/qv_exceptions.h>
#include <pkg_local_services/qv_abstract_service.h>

#include <QString>
#include <QStringList>

#include <chrono>

namespace qv {

// Raised when the office suite leaves no workbook; the message carries what it printed. Its text
// form is that of a plain exception: "Exception: " followed by the message.
class SpreadsheetConversionException : public Exception
{
public:
    explicit SpreadsheetConversionException(QString message)
        : Exception(std::move(message))
    { }
};

// The office suite ("soffice"): converts a tab-separated file into an xlsx workbook beside it,
// every column of the first line read as text.
class SpreadsheetService : public AbstractService
{
public:
    static const QString kExecutable; // "soffice"
    static const QString
        kInstallHint; // "Use 'brew install --cask libreoffice' to install LibreOffice."

    // The calling thread's instance.
    static SpreadsheetService &instance();

    SpreadsheetService();

    // Standard presence check for "soffice"; the first check of a missing suite throws
    // LocalServiceNotPresentException with the install hint, later ones answer false.
    bool isPresent() override;

    // Converts `file` (a tab-separated UTF-8 file) into the workbook of the same path with the
    // extension "xlsx" and answers that path. Blocks until the office suite has finished.
    // Throws LocalServiceNotPresentException when the service is not ready, FileSystemException
    // when the file cannot be read or is not UTF-8 (nothing runs), and
    // SpreadsheetConversionException when no workbook appears (the message carries what the
    // office suite printed), or when the suite did not finish within the time limit or was
    // stopped (QVQProcessRunner::stopAll): then what it left beside the input is removed (the
    // workbook, whole or not, and the lock and temporary files it made). A stale workbook of the
    // target name is removed before the suite runs; FileSystemException when that fails. The
    // suite runs with a temporary folder of the conversion's own (TMPDIR, in the system's
    // temporary folder), removed with its content when the conversion ends, however it ends.
    QString toXLSX(const QString &file);

    // The office suite's column-format list for a first line of `columns` fields:
    // "1/2/2/2/3/2" for three; "" for none.
    static QString columnFormats(int columns);

    // The import-filter argument for those column formats, double quotes included.
    static QString importFilter(const QString &columnFormats);

    // A profile folder (a file:// address) for the office suite, passed as
    // -env:UserInstallation, so that parallel runs do not share one profile; "" (the default)
    // keeps the suite's own. Process-wide.
    static void setUserInstallation(const QString &fileUrl);

    // How long one conversion may take before the office suite (and what it started) is
    // stopped and the conversion fails: far beyond what the largest briefing needs, but not for
    // ever, as a suite that hangs (its profile held by an instance that never ends) would.
    static constexpr std::chrono::minutes kConversionTimeLimit { 10 };

    // Changes that limit, process-wide (tests shorten it).
    static void setConversionTimeLimit(std::chrono::milliseconds limit);

private:
    QString convert(const QString &file);
};

} // namespace qv
