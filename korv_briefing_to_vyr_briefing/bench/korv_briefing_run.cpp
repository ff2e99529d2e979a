// Runs the briefing job on one briefing as the background worker does, without the office
// suite: prints the job's reports and closing text, writes the import file pair beside the
// input, and exits with 1 and the failure's text when the job fails.
//
//   korv_briefing_run <briefing.xlsx>

#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_worker.h>
#include <pkg_core_ui/qv_log_info.h>
#include <pkg_simple_runner/receive_port.h>
#include <pkg_simple_runner/worker_failure.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <iostream>

namespace {

void print(const QString &text)
{
    std::cout << text.toStdString() << '\n';
}

void drain(qv::ReceivePort &port)
{
    while (std::optional<qv::PortMessage> message = port.tryReceive()) {
        if (const QString *text = message->get<QString>()) {
            print(*text);
        } else if (const qv::QVLogInfo *entry = message->get<qv::QVLogInfo>()) {
            print(entry->message());
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::cerr << "usage: korv_briefing_run <briefing.xlsx>\n";
        return 2;
    }
    // The shell always hands the job an absolute path.
    const QString input = QFileInfo(arguments[1]).absoluteFilePath();

    qv::ReceivePort port;
    const qv::WorkerParameters base(port.sendPort(), std::make_shared<qv::SimpleRunnerTextEn>());
    qv::KorvBriefingToVyrBriefingWorker job(
        qv::KorvBriefingToVyrBriefingWorkerParameters(base, input));
    job.setConvertWorkbooks(false);

    QElapsedTimer timer;
    timer.start();
    try {
        job.run();
    } catch (...) {
        drain(port);
        const qv::WorkerFailure failure = qv::WorkerFailure::fromCurrentException();
        std::cout.flush();
        std::cerr << failure.text.toStdString() << '\n';
        return 1;
    }
    const qint64 elapsed = timer.elapsed();
    drain(port);
    std::cout.flush();
    std::cerr << "converted in " << elapsed << " ms\n";
    return 0;
}
