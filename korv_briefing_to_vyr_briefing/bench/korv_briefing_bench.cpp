// The whole conversion of a 50,000-row variable briefing without the office suite, and the part
// of it that is reading the workbook.

#include "briefing_rows.h"

#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_worker.h>
#include <pkg_simple_runner/receive_port.h>
#include <pkg_spreadsheet/qv_spreadsheet.h>
#include <test_support/qv_workbook_writer.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 50000;

const QTemporaryDir &folder()
{
    // Made on first use and removed with its contents when statics are destroyed at exit.
    static const QTemporaryDir dir;
    return dir;
}

const QString &workbook()
{
    // Written once, on the first call; later calls return the same path, so the benchmarks share
    // one input.
    static const QString path = [] {
        const QString file = folder().filePath(QStringLiteral("2026wk12_korv.xlsx"));
        // In the data rows, columns 0, 11, 12 and 13 hold only digits: the row number and three
        // counts.
        qv::test::writeWorkbook(QFile::encodeName(file).toStdString(),
            qv::bench::variableBriefingRows(kRows), { 0, 11, 12, 13 });
        return file;
    }();
    return path;
}

void BM_ReadWorkbook(benchmark::State &state)
{
    const std::filesystem::path path(QFile::encodeName(workbook()).toStdString());
    for (auto _ : state) {
        // A new object in each iteration makes every pass read the file again.
        qv::Spreadsheet spreadsheet(path);
        spreadsheet.readSync();
        benchmark::DoNotOptimize(spreadsheet.getFirstSheet().data.size());
    }
}

void BM_ConvertRows(benchmark::State &state)
{
    qv::Spreadsheet spreadsheet(std::filesystem::path(QFile::encodeName(workbook()).toStdString()));
    // Reading before the timed loop leaves only the conversion of the rows to be measured.
    spreadsheet.readSync();
    const qv::BriefingSheet rows(spreadsheet.getFirstSheet().data);
    std::size_t reports = 0;
    const qv::BriefingReporter reporter { [&reports](const QString &) { ++reports; },
        [](const QString &) {} };
    for (auto _ : state) {
        const qv::ImportFilePair pair = qv::convertVariableBriefing(workbook(), rows, reporter);
        benchmark::DoNotOptimize(pair.items.bytes().size());
    }
}

void BM_WholeConversion(benchmark::State &state)
{
    for (auto _ : state) {
        qv::ReceivePort port;
        const qv::WorkerParameters base(
            port.sendPort(), std::make_shared<qv::SimpleRunnerTextEn>());
        qv::KorvBriefingToVyrBriefingWorker job(
            qv::KorvBriefingToVyrBriefingWorkerParameters(base, workbook()));
        job.setConvertWorkbooks(false);
        // Runs on this thread, so the messages wait in the port until the job has returned.
        job.run();
        // Emptying and closing the port stays out of the measured time.
        state.PauseTiming();
        std::size_t messages = 0;
        while (port.tryReceive()) {
            ++messages;
        }
        // One message for each row and two more, 50,002 in all; another count marks the benchmark
        // as failed, so a run that skipped work yields no figure.
        if (messages != kRows + 2) {
            state.SkipWithError("the job did not report every row");
        }
        port.close();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ReadWorkbook)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ConvertRows)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WholeConversion)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Removes the flags the benchmark library recognises from argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
