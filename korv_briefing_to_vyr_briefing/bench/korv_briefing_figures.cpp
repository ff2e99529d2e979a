// Timed tool for the whole briefing job against the reader alone, on the same workbook in the
// same run.
//
//   korv_briefing_figures                 generates variable briefings of 50,000 and 500,000 rows
//                                         and measures each (figures on stdout)
//   korv_briefing_figures ROWS...         the same for the given row counts
//   korv_briefing_figures generate N OUT  writes a variable briefing of N data rows
//
// Each measurement runs, in fresh processes taking turns, the reader tool beside this one
// (qv_spreadsheet_bench FILE: the first sheet read and written out as text) and the run tool
// (korv_briefing_run FILE: the job as the background worker runs it, office suite skipped, the
// port's texts printed), both writing to /dev/null. It prints the medians of the times each
// process reports for its own work, of the ratio of the two within each turn, and of the
// processes' whole lives and CPU times, and the largest peak memory of the job's process against
// the size of the sheet's XML.

#include "briefing_rows.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <test_support/qv_workbook_writer.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace {

using Clock = std::chrono::steady_clock;

struct ChildRun
{
    double own = 0; // the time the process reports for its work
    double life = 0; // fork to exit
    double cpu = 0; // user and system
    long peakKb = 0;
};

std::filesystem::path sibling(const std::string &relative)
{
    return std::filesystem::canonical("/proc/self/exe").parent_path() / relative;
}

// Runs program with the file, its standard output to /dev/null; its standard error is read for
// the time it reports: the number after `marker`, in `unit` seconds.
ChildRun runChild(const std::filesystem::path &program, const std::string &file,
    const std::string &marker, double unit)
{
    int errors[2];
    if (pipe(errors) != 0)
        throw std::runtime_error("cannot make a pipe");
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(errors[0]);
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(null, STDOUT_FILENO) < 0 || dup2(errors[1], STDERR_FILENO) < 0)
            _exit(1);
        execl(program.c_str(), program.filename().c_str(), file.c_str(),
            static_cast<char *>(nullptr));
        _exit(127);
    }
    close(errors[1]);
    std::string text;
    char piece[256];
    for (ssize_t got; (got = read(errors[0], piece, sizeof piece)) > 0;)
        text.append(piece, static_cast<std::size_t>(got));
    close(errors[0]);
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    ChildRun run;
    run.life = std::chrono::duration<double>(Clock::now() - start).count();
    run.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakKb = usage.ru_maxrss;
    const std::size_t at = text.find(marker);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos)
        throw std::runtime_error(program.filename().string() + " failed: " + text);
    run.own = std::strtod(text.c_str() + at + marker.size(), nullptr) * unit;
    return run;
}

std::uint64_t sheetXmlBytes(const std::string &file)
{
    int error = 0;
    zip_t *archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (!archive)
        throw std::runtime_error("cannot open " + file);
    zip_stat_t stat;
    const bool found = zip_stat(archive, "xl/worksheets/sheet1.xml", 0, &stat) == 0;
    zip_close(archive);
    if (!found)
        throw std::runtime_error("no sheet in " + file);
    return stat.size;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void generate(long rows, const std::string &out)
{
    qv::test::writeWorkbook(out, qv::bench::variableBriefingRows(rows), { 0, 11, 12, 13 });
}

int measure(const std::vector<long> &sizes)
{
    const std::filesystem::path reader = sibling("../pkg_spreadsheet/qv_spreadsheet_bench");
    const std::filesystem::path job = sibling("korv_briefing_run");
    const auto folder = std::filesystem::temp_directory_path()
        / ("korv_briefing_figures_" + std::to_string(getpid()));
    std::printf("%8s %7s | %8s %8s %6s | %8s %8s %6s | %8s %8s | %8s %8s\n", "rows", "XML MB",
        "reader s", "job s", "ratio", "reader p", "job p", "ratio", "rd cpu", "job cpu", "job MB",
        "MB/XML");
    for (const long rows : sizes) {
        // The input's name gives the store types, as a user's would.
        std::filesystem::create_directories(folder / std::to_string(rows));
        const std::string file = (folder / std::to_string(rows) / "2026wk12_korv.xlsx").string();
        // Generated in a process of its own: a child forked from a process that had built the rows
        // would count their pages among its own until it runs its program.
        const std::string command = "\"" + std::filesystem::canonical("/proc/self/exe").string()
            + "\" generate " + std::to_string(rows) + " \"" + file + "\"";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("cannot generate " + file);
        const double xmlMb = static_cast<double>(sheetXmlBytes(file)) / 1e6;
        const int runs = rows <= 100'000 ? 9 : 5;
        std::vector<double> readerOwn, jobOwn, ownRatio, readerLife, jobLife, lifeRatio, readerCpu,
            jobCpu;
        long peakKb = 0;
        for (int run = 0; run < runs; ++run) {
            const ChildRun r = runChild(reader, file, "rows in ", 1.0);
            const ChildRun j = runChild(job, file, "converted in ", 1e-3);
            readerOwn.push_back(r.own);
            jobOwn.push_back(j.own);
            ownRatio.push_back(j.own / r.own);
            readerLife.push_back(r.life);
            jobLife.push_back(j.life);
            lifeRatio.push_back(j.life / r.life);
            readerCpu.push_back(r.cpu);
            jobCpu.push_back(j.cpu);
            peakKb = std::max(peakKb, j.peakKb);
        }
        const double peakMb = static_cast<double>(peakKb) * 1024.0 / 1e6;
        std::printf("%8ld %7.1f | %8.3f %8.3f %6.2f | %8.3f %8.3f %6.2f | %8.3f %8.3f | %8.1f "
                    "%8.2f\n",
            rows, xmlMb, median(readerOwn), median(jobOwn), median(ownRatio), median(readerLife),
            median(jobLife), median(lifeRatio), median(readerCpu), median(jobCpu), peakMb,
            peakMb / xmlMb);
        std::fflush(stdout);
    }
    std::filesystem::remove_all(folder);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 3 && args[0] == "generate") {
            generate(std::stol(args[1]), args[2]);
            return 0;
        }
        std::vector<long> sizes;
        for (const std::string &arg : args)
            sizes.push_back(std::stol(arg));
        return measure(sizes.empty() ? std::vector<long> { 50'000, 500'000 } : sizes);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Error: %s\n", error.what());
        return 1;
    }
}
