#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_worker.h>
#include <pkg_local_services/qv_spreadsheet_service.h>
#include <pkg_simple_runner/receive_port.h>
#include <pkg_simple_runner/register_event.h>
#include <pkg_simple_runner/send_port_extension.h>
#include <pkg_spreadsheet/qv_spreadsheet.h>

#include <QFile>

#include <filesystem>

namespace qv {

namespace {

Spreadsheet readBriefing(const QString &file)
{
    Spreadsheet spreadsheet(std::filesystem::path(QFile::encodeName(file).toStdString()));
    spreadsheet.readSync();
    return spreadsheet;
}

} // namespace

BriefingReporter KorvBriefingToVyrBriefingWorker::reporter() const
{
    const SendPort port = m_parameters.sendPort();
    return { [port](const QString &text) { port.send(text); },
        [port](const QString &text) { SendPortExtension::sendError(port, text); } };
}

void KorvBriefingToVyrBriefingWorker::run()
{
    // Opened for the registration only: the job is never interrupted, so nothing reads it.
    ReceivePort abortPort;
    const QString &file = m_parameters.file();
    if (isStaticBriefing(file)) {
        generateBriefingStatics();
    } else {
        generateBriefingVariables();
    }
    m_parameters.sendPort().send(RegisterEvent { abortPort.sendPort() });
    m_parameters.sendPort().send(
        QStringLiteral("perform work on File: '") + file + QLatin1Char('\''));
    abortPort.close();
}

void KorvBriefingToVyrBriefingWorker::generateBriefingVariables()
{
    generateBriefing(convertVariableBriefing);
}

void KorvBriefingToVyrBriefingWorker::generateBriefingStatics()
{
    generateBriefing(convertStaticBriefing);
}

void KorvBriefingToVyrBriefingWorker::generateBriefing(Conversion convert)
{
    const Spreadsheet spreadsheet = readBriefing(m_parameters.file());
    // The rows are read where the sheet holds them and their lines streamed to the files.
    ImportFileWriter files(m_parameters.file());
    convert(m_parameters.file(), spreadsheet.getFirstSheet().data, reporter(), files.items(),
        files.specs());
    convertWorkbooks(files.commit());
}

void KorvBriefingToVyrBriefingWorker::renameInputFile(
    const QString &mediaName, const QString &itemName)
{
    renameBriefingMedia(briefingMediaFolder(m_parameters.file()), mediaName, itemName, reporter());
}

void KorvBriefingToVyrBriefingWorker::convertWorkbooks(const ImportFilePaths &paths)
{
    if (!m_convertWorkbooks) {
        return;
    }
    // The worker has its own service instance: its first check looks for the suite anew and
    // throws the install hint when it is missing, after the pair was written.
    SpreadsheetService &service = SpreadsheetService::instance();
    if (service.isPresent()) {
        service.toXLSX(paths.items);
        service.toXLSX(paths.specs);
    }
}

void korv_briefing_to_vyr_briefingWorkerCallback(const WorkerParameters &parameters)
{
    KorvBriefingToVyrBriefingWorker job(
        dynamic_cast<const KorvBriefingToVyrBriefingWorkerParameters &>(parameters));
    job.run();
}

} // namespace qv
