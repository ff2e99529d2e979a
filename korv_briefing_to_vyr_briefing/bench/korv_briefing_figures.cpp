// Timed tool for the whole briefing job against the reader alone, on the same workbook in the
// same run.
//
//   korv_briefing_figures                 generates variable briefings of 50,000 and 500,000 rows
//                                         and measures each (figures on stdout)
//   korv_briefing_figures ROWS...         the same for the given row counts
//   korv_briefing_figures generate N OUT  writes a variable briefing of N data rows
//   korv_briefing_figures amplified       the reader's small workbooks that stand for gigabytes
//                                         of text: time, peak memory and outcome of the reader
//                                         tool and of the run tool on each
//
// Each measurement runs, in fresh processes taking turns, the reader tool beside this one
// (qv_spreadsheet_bench FILE: the first sheet read and written out as text) and the run tool
// (korv_briefing_run FILE: the job as the background worker runs it, office suite skipped, the
// port's texts printed), both writing to /dev/null. It prints the medians of the times each
// process reports for its own work, of the ratio of the two within each turn, and of the
// processes' whole lives and CPU times, the largest peak memory of the job's process against
// the size of the sheet's XML, and the range of the machine's load average over the turns.
// KORV_BENCH_BEFORE=PATH names the run tool of another build (the code before a change): each
// turn then runs it too, and each size gets a row "before" and a row "after"; NAME=PATH entries
// separated by ":" name several builds, each row labelled with its NAME.

#include "briefing_rows.h"

#include <test_support/qv_workbook_writer.h>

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

// One run of a program on a file, its standard output to /dev/null: what it said on standard
// error (the first `keep` bytes), its exit status and its resource use.
struct Spawned
{
    std::string said;
    int status = 0;
    rusage usage {};
    double life = 0; // fork to exit
};

Spawned spawnOn(const std::filesystem::path &program, const std::string &file, std::size_t keep)
{
    int errors[2];
    if (pipe(errors) != 0) {
        throw std::runtime_error("cannot make a pipe");
    }
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(errors[0]);
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(null, STDOUT_FILENO) < 0 || dup2(errors[1], STDERR_FILENO) < 0) {
            _exit(1);
        }
        execl(program.c_str(), program.filename().c_str(), file.c_str(),
            static_cast<char *>(nullptr));
        _exit(127);
    }
    close(errors[1]);
    Spawned run;
    char piece[4096];
    for (ssize_t got; (got = read(errors[0], piece, sizeof piece)) > 0;) {
        if (run.said.size() < keep) {
            run.said.append(piece, static_cast<std::size_t>(got));
        }
    }
    close(errors[0]);
    wait4(child, &run.status, 0, &run.usage);
    run.life = std::chrono::duration<double>(Clock::now() - start).count();
    return run;
}

// Runs program with the file; its standard error is read for the time it reports: the number
// after `marker`, in `unit` seconds.
ChildRun runChild(const std::filesystem::path &program, const std::string &file,
    const std::string &marker, double unit)
{
    const Spawned spawned = spawnOn(program, file, std::string::npos);
    const rusage &usage = spawned.usage;
    ChildRun run;
    run.life = spawned.life;
    run.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakKb = usage.ru_maxrss;
    const std::string &text = spawned.said;
    const std::size_t at = text.find(marker);
    if (!WIFEXITED(spawned.status) || WEXITSTATUS(spawned.status) != 0 || at == std::string::npos) {
        throw std::runtime_error(program.filename().string() + " failed: " + text);
    }
    run.own = std::strtod(text.c_str() + at + marker.size(), nullptr) * unit;
    return run;
}

std::uint64_t sheetXmlBytes(const std::string &file)
{
    int error = 0;
    zip_t *archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (!archive) {
        throw std::runtime_error("cannot open " + file);
    }
    zip_stat_t stat;
    const bool found = zip_stat(archive, "xl/worksheets/sheet1.xml", 0, &stat) == 0;
    zip_close(archive);
    if (!found) {
        throw std::runtime_error("no sheet in " + file);
    }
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

// The 1-minute load average of the machine now.
double loadAverage()
{
    double load = 0;
    if (FILE *file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1) {
            load = 0;
        }
        std::fclose(file);
    }
    return load;
}

int measure(const std::vector<long> &sizes)
{
    const std::filesystem::path reader = sibling("../pkg_spreadsheet/qv_spreadsheet_bench");
    // The run tool of this build, and that of another build to compare with when one is named.
    std::vector<std::pair<std::string, std::filesystem::path>> jobs;
    if (const char *before = std::getenv("KORV_BENCH_BEFORE"); before && *before) {
        // PATH, or NAME=PATH pairs separated by ":".
        std::string list = before;
        for (std::size_t start = 0; start <= list.size();) {
            std::size_t end = list.find(':', start);
            end = end == std::string::npos ? list.size() : end;
            const std::string entry = list.substr(start, end - start);
            const std::size_t equals = entry.find('=');
            if (equals == std::string::npos) {
                jobs.emplace_back("before", entry);
            } else {
                jobs.emplace_back(entry.substr(0, equals), entry.substr(equals + 1));
            }
            start = end + 1;
        }
    }
    jobs.emplace_back(jobs.empty() ? "" : "after", sibling("korv_briefing_run"));
    const auto folder = std::filesystem::temp_directory_path()
        / ("korv_briefing_figures_" + std::to_string(getpid()));
    std::printf("%8s %6s %7s | %8s %8s %6s | %8s %8s %6s | %8s %8s | %8s %8s | %9s\n", "rows", "",
        "XML MB", "reader s", "job s", "ratio", "reader p", "job p", "ratio", "rd cpu", "job cpu",
        "job MB", "MB/XML", "load");
    for (const long rows : sizes) {
        // The input's name gives the store types, as a user's would.
        std::filesystem::create_directories(folder / std::to_string(rows));
        const std::string file = (folder / std::to_string(rows) / "2026wk12_korv.xlsx").string();
        // Generated in a process of its own: a child forked from a process that had built the rows
        // would count their pages among its own until it runs its program.
        const std::string command = "\"" + std::filesystem::canonical("/proc/self/exe").string()
            + "\" generate " + std::to_string(rows) + " \"" + file + "\"";
        if (std::system(command.c_str()) != 0) {
            throw std::runtime_error("cannot generate " + file);
        }
        const double xmlMb = static_cast<double>(sheetXmlBytes(file)) / 1e6;
        const int runs = rows <= 100'000 ? 9 : 5;

        struct Figures
        {
            std::vector<double> own, ownRatio, life, lifeRatio, cpu;
            long peakKb = 0;
        };

        std::vector<double> readerOwn, readerLife, readerCpu, loads;
        std::vector<Figures> figures(jobs.size());
        for (int run = 0; run < runs; ++run) {
            loads.push_back(loadAverage());
            const ChildRun r = runChild(reader, file, "rows in ", 1.0);
            readerOwn.push_back(r.own);
            readerLife.push_back(r.life);
            readerCpu.push_back(r.cpu);
            for (std::size_t i = 0; i < jobs.size(); ++i) {
                const ChildRun j = runChild(jobs[i].second, file, "converted in ", 1e-3);
                Figures &f = figures[i];
                f.own.push_back(j.own);
                f.ownRatio.push_back(j.own / r.own);
                f.life.push_back(j.life);
                f.lifeRatio.push_back(j.life / r.life);
                f.cpu.push_back(j.cpu);
                f.peakKb = std::max(f.peakKb, j.peakKb);
            }
        }
        loads.push_back(loadAverage());
        const auto [lowLoad, highLoad] = std::minmax_element(loads.begin(), loads.end());
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            const Figures &f = figures[i];
            const double peakMb = static_cast<double>(f.peakKb) * 1024.0 / 1e6;
            std::printf("%8ld %6s %7.1f | %8.3f %8.3f %6.2f | %8.3f %8.3f %6.2f | %8.3f %8.3f | "
                        "%8.1f %8.2f | %4.1f-%4.1f\n",
                rows, jobs[i].first.c_str(), xmlMb, median(readerOwn), median(f.own),
                median(f.ownRatio), median(readerLife), median(f.life), median(f.lifeRatio),
                median(readerCpu), median(f.cpu), peakMb, peakMb / xmlMb, *lowLoad, *highLoad);
        }
        std::fflush(stdout);
    }
    std::filesystem::remove_all(folder);
    return 0;
}

// What one tool did with one file: its time, peak memory, exit and last words on standard error.
struct ToolRun
{
    double life = 0;
    long peakKb = 0;
    bool ok = false;
    std::string said;
};

// Runs program on the file; what it says on standard error is kept, whatever it ends with.
ToolRun runTool(const std::filesystem::path &program, const std::string &file)
{
    // The first words are enough; an error quoting a cell could be long.
    Spawned spawned = spawnOn(program, file, 4096);
    ToolRun run;
    run.life = spawned.life;
    run.peakKb = spawned.usage.ru_maxrss;
    run.ok = WIFEXITED(spawned.status) && WEXITSTATUS(spawned.status) == 0;
    std::string &text = spawned.said;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    run.said = text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
    return run;
}

// The outcome in a few words: "read"/"converted", or the reason of the refusal after the file's
// name.
std::string outcomeOf(const ToolRun &run, const char *success)
{
    if (run.ok) {
        return success;
    }
    std::string outcome = run.said;
    if (const std::size_t reason = outcome.find("': "); reason != std::string::npos) {
        outcome = outcome.substr(reason + 3);
    }
    return outcome.size() > 52 ? outcome.substr(0, 49) + "..." : outcome;
}

// The reader's small workbooks whose cells stand for gigabytes of text (qv_spreadsheet_bench
// amplified --write), each read by the reader tool and run through by the job's run tool in a
// process of its own: time, peak memory, outcome and the import files the job left.
int amplified()
{
    const std::filesystem::path reader = sibling("../pkg_spreadsheet/qv_spreadsheet_bench");
    const std::filesystem::path job = sibling("korv_briefing_run");
    const auto folder = std::filesystem::temp_directory_path()
        / ("korv_briefing_amplified_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string command = "\"" + reader.string() + "\" amplified --write \"" + folder.string()
        + "\" > \"" + (folder / "cases.txt").string() + "\"";
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("cannot write the workbooks");
    }
    std::printf("%-56s %8s | %6s %7s %-28s | %6s %7s %8s %-52s | %s\n", "workbook", "file KB",
        "read s", "peak MB", "reader", "job s", "peak MB", "files MB", "job", "load");
    FILE *list = std::fopen((folder / "cases.txt").c_str(), "r");
    if (!list) {
        throw std::runtime_error("no list of the workbooks");
    }
    char line[512];
    while (std::fgets(line, sizeof line, list)) {
        std::string entry(line);
        entry.erase(entry.find_last_not_of('\n') + 1);
        const std::size_t tab = entry.find('\t');
        const std::string name = entry.substr(0, tab);
        const std::string description = entry.substr(tab + 1);
        const std::string file = (folder / name).string();
        const ToolRun read = runTool(reader, file);
        const ToolRun run = runTool(job, file);
        // The import files the job left beside the input (a refused input leaves none).
        std::uintmax_t written = 0;
        for (const auto &item : std::filesystem::directory_iterator(folder)) {
            const std::string other = item.path().filename().string();
            if (other.ends_with(".tsv")) {
                written += item.file_size();
                std::filesystem::remove(item.path());
            }
        }
        std::printf("%-56s %8.1f | %6.2f %7.1f %-28s | %6.2f %7.1f %8.1f %-52s | %4.1f\n",
            description.c_str(), static_cast<double>(std::filesystem::file_size(file)) / 1e3,
            read.life, static_cast<double>(read.peakKb) / 1024.0,
            outcomeOf(read, "read").substr(0, 28).c_str(), run.life,
            static_cast<double>(run.peakKb) / 1024.0, static_cast<double>(written) / 1e6,
            outcomeOf(run, "converted").c_str(), loadAverage());
        std::fflush(stdout);
        std::filesystem::remove(file);
    }
    std::fclose(list);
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
        if (args.size() == 1 && args[0] == "amplified") {
            return amplified();
        }
        std::vector<long> sizes;
        for (const std::string &arg : args) {
            sizes.push_back(std::stol(arg));
        }
        return measure(sizes.empty() ? std::vector<long> { 50'000, 500'000 } : sizes);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Error: %s\n", error.what());
        return 1;
    }
}
