#include "qv_thread_instance_p.h"

#include <pkg_core/qv_process_runner.h>
#include <pkg_core/qv_replaceable.h>
#include <pkg_local_services/qv_executable_lookup.h>
#include <pkg_local_services/qv_spreadsheet_service.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <atomic>

namespace qv {

const QString SpreadsheetService::kExecutable = QStringLiteral("soffice");
const QString SpreadsheetService::kInstallHint =
    QStringLiteral("Use 'brew install --cask libreoffice' to install LibreOffice.");

namespace {

QVReplaceable<QString> &userInstallation()
{
    static QVReplaceable<QString> url;
    return url;
}

std::atomic<qint64> g_timeLimitMs {
    std::chrono::milliseconds(SpreadsheetService::kConversionTimeLimit).count()
};

// The first line of a text, as a line splitter that ends lines at "\n", "\r\n" or "\r" sees it;
// nullopt for a text without lines (an empty file).
std::optional<QString> firstLine(const QString &text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    qsizetype end = 0;
    while (end < text.size() && text.at(end) != QLatin1Char('\n')
        && text.at(end) != QLatin1Char('\r')) {
        ++end;
    }
    return text.left(end);
}

// The workbook path: the input's folder, its name less the last extension, and ".xlsx".
QString workbookPathFor(const QFileInfo &input)
{
    QString name = input.fileName();
    const auto dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        name.truncate(dot);
    }
    QString folder = input.absolutePath();
    return (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + name
        + QStringLiteral(".xlsx");
}

// The names of the files in a folder, hidden ones included.
QStringList fileNames(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Removes what a suite that was stopped left beside its input: the workbook, whole or not, and
// the lock files and temporary files it makes while it converts ("lu....tmp", which becomes the
// workbook). Only files that were not there before it started are touched.
void removeLeftovers(const QString &folder, const QStringList &before, const QFileInfo &input,
    const QString &workbook)
{
    QFile::remove(workbook);
    const QStringList locks { QStringLiteral(".~lock.") + input.fileName() + QLatin1Char('#'),
        QStringLiteral(".~lock.") + QFileInfo(workbook).fileName() + QLatin1Char('#') };
    for (const QString &name : fileNames(folder)) {
        const bool temporary =
            name.startsWith(QLatin1String("lu")) && name.endsWith(QLatin1String(".tmp"));
        if ((temporary || locks.contains(name)) && !before.contains(name)) {
            QFile::remove(folder + QLatin1Char('/') + name);
        }
    }
}

} // namespace

SpreadsheetService &SpreadsheetService::instance()
{
    return detail::threadInstance<SpreadsheetService>();
}

SpreadsheetService::SpreadsheetService()
    : AbstractService(QStringLiteral("SpreadsheetService"))
{ }

bool SpreadsheetService::isPresent()
{
    return standardPresenceCheck(kExecutable, kInstallHint, &QVExecutableLookup::standard);
}

QString SpreadsheetService::toXLSX(const QString &file)
{
    return convert(file);
}

QString SpreadsheetService::columnFormats(int columns)
{
    QStringList pairs;
    for (int column = 1; column <= columns; ++column) {
        pairs.append(QString::number(column) + QStringLiteral("/2"));
    }
    return pairs.join(QLatin1Char('/'));
}

QString SpreadsheetService::importFilter(const QString &formats)
{
    // The quotes belong to the argument itself: no shell runs in between.
    return QStringLiteral("--infilter=\"csv:9,,76,1,") + formats + QLatin1Char('"');
}

void SpreadsheetService::setUserInstallation(const QString &fileUrl)
{
    userInstallation().set(fileUrl);
}

void SpreadsheetService::setConversionTimeLimit(std::chrono::milliseconds limit)
{
    g_timeLimitMs = limit.count();
}

QString SpreadsheetService::convert(const QString &file)
{
    ensureReady();

    const QFileInfo input(file);
    QFile source(input.absoluteFilePath());
    if (!source.open(QIODevice::ReadOnly)) {
        throw FileSystemException(
            QStringLiteral("Cannot open file"), input.absoluteFilePath(), source.errorString());
    }
    const QByteArray bytes = source.readAll();
    source.close();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        throw FileSystemException(QStringLiteral("Failed to decode data using encoding 'utf-8'"),
            input.absoluteFilePath());
    }

    QString formats;
    if (const auto line = firstLine(text)) {
        formats = columnFormats(int(line->count(QLatin1Char('\t'))) + 1);
    }

    const QString workbook = workbookPathFor(input);
    const QString folder = QFileInfo(workbook).absolutePath();

    // A workbook left by an earlier run would make a failed conversion look like a success.
    if (QFile::exists(workbook)) {
        QFile stale(workbook);
        if (!stale.remove()) {
            throw FileSystemException(QStringLiteral("Cannot delete the earlier workbook"),
                workbook, stale.errorString());
        }
    }

    QStringList arguments;
    if (const QString profile = userInstallation().get(); !profile.isEmpty()) {
        arguments << QStringLiteral("-env:UserInstallation=") + profile;
    }
    arguments << QStringLiteral("--calc") << QStringLiteral("--headless")
              << QStringLiteral("--convert-to") << QStringLiteral("xlsx") << importFilter(formats)
              << input.absoluteFilePath();

    // The suite's temporary folders ("lu....tmp") go into a folder of this conversion's own,
    // removed with everything in it when the conversion ends, however it ends: a suite that is
    // stopped never removes them itself.
    const QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/qv-office-suite-XXXXXX"));
    if (!temporary.isValid()) {
        throw FileSystemException(QStringLiteral("Cannot make a temporary folder for the office "
                                                 "suite"),
            QDir::tempPath(), temporary.errorString());
    }

    const QStringList before = fileNames(folder);
    trace(logger(),
        QStringLiteral("[PROCESS] ")
            + (QStringList { m_executablePath } + arguments).join(QLatin1Char(' ')));
    const qint64 limitMs = g_timeLimitMs.load();
    const QVProcessResult result = QVProcessRunner::defaultRunner().run(m_executablePath, arguments,
        folder, static_cast<int>(limitMs), { { QStringLiteral("TMPDIR"), temporary.path() } });
    if (!result.stdOut.trimmed().isEmpty()) {
        trace(logger(), result.stdOut);
    }
    if (!result.stdErr.trimmed().isEmpty()) {
        error(logger(), result.stdErr);
    }

    if (result.timedOut || result.stopped) {
        // What a stopped suite left is no workbook to trust, and its lock files would keep the
        // user's office suite from opening the files.
        removeLeftovers(folder, before, input, workbook);
        QString message = result.stopped
            ? QStringLiteral("The office suite was stopped before it had converted '%1', as the "
                             "application closes: no workbook '%2'.")
                  .arg(input.absoluteFilePath(), workbook)
            : QStringLiteral("The office suite did not finish converting '%1' within %2 seconds "
                             "and was stopped: no workbook '%3'.")
                  .arg(input.absoluteFilePath())
                  .arg(limitMs / 1000.0)
                  .arg(workbook);
        if (!result.stdErr.trimmed().isEmpty()) {
            message += QLatin1Char('\n') + result.stdErr.trimmed();
        }
        error(logger(), message);
        throw SpreadsheetConversionException(message);
    }
    if (!QFile::exists(workbook)) {
        QStringList printed;
        if (!result.started) {
            printed << QStringLiteral("The office suite could not be started: ") + result.errorText;
        }
        if (!result.stdOut.trimmed().isEmpty()) {
            printed << result.stdOut.trimmed();
        }
        if (!result.stdErr.trimmed().isEmpty()) {
            printed << result.stdErr.trimmed();
        }
        QString message =
            QStringLiteral("The office suite did not convert '%1': no workbook '%2' appeared.")
                .arg(input.absoluteFilePath(), workbook);
        if (!printed.isEmpty()) {
            message += QLatin1Char('\n') + printed.join(QLatin1Char('\n'));
        }
        error(logger(), message);
        throw SpreadsheetConversionException(message);
    }
    return workbook;
}

} // namespace qv
