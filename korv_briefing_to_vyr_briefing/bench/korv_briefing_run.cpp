// Runs the briefing job on one briefing as the background worker does, without the office
// suite: prints the job's reports and closing text while it runs, writes the import file pair
// beside the input, and exits with 1 and the failure's text when the job fails.
//
//   korv_briefing_run <briefing.xlsx>

#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_worker.h>
#include <pkg_core_ui/qv_log_info.h>
#include <pkg_simple_runner/receive_port.h>
#include <pkg_simple_runner/worker_failure.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <thread>

namespace {

void print(const qv::PortMessage &message)
{
    if (const QString *text = message.get<QString>()) {
        std::cout << text->toStdString() << '\n';
    } else if (const qv::QVLogInfo *entry = message.get<qv::QVLogInfo>()) {
        std::cout << entry->message().toStdString() << '\n';
    }
}

void drain(qv::ReceivePort &port)
{
    while (std::optional<qv::PortMessage> message = port.tryReceive()) {
        print(*message);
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

    // The job runs on a thread of its own while this one prints what it sends, as the background
    // worker and the window do.
    std::atomic<bool> finished = false;
    std::exception_ptr failure;
    qint64 elapsed = 0;
    std::thread worker([&] {
        QElapsedTimer timer;
        timer.start();
        try {
            job.run();
        } catch (...) {
            failure = std::current_exception();
        }
        elapsed = timer.elapsed();
        finished = true;
    });
    // What has come is printed every few milliseconds: a receiver waiting for each message would
    // be woken for every row, at a cost to the job.
    while (!finished) {
        drain(port);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    worker.join();
    drain(port);
    std::cout.flush();
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (...) {
            std::cerr << qv::WorkerFailure::fromCurrentException().text.toStdString() << '\n';
        }
        return 1;
    }
    std::cerr << "converted in " << elapsed << " ms\n";
    return 0;
}
