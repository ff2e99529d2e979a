// Timed tool for the spreadsheet reader.
//
//   qv_spreadsheet_bench                 generates workbooks of 1,000, 50,000 and 500,000 rows of
//                                        20 columns and measures each (figures on stdout)
//   qv_spreadsheet_bench ROWS...         the same for the given row counts
//   qv_spreadsheet_bench --ods ROWS...   the same rows written as an ods workbook (content.xml)
//   ... --compare OTHER ROWS...          each figure also for the reader of the bench binary
//                                        OTHER (an earlier build), taking turns with this one
//   qv_spreadsheet_bench swollen [--compare OTHER]  time and peak memory to refuse workbooks
//                                        that inflate to gigabytes or hold a huge cell text
//   qv_spreadsheet_bench amplified [--compare OTHER]  time and peak memory to read or refuse
//                                        small workbooks whose cells stand for gigabytes of text
//   qv_spreadsheet_bench amplified --write DIR  writes those workbooks into DIR
//   qv_spreadsheet_bench generate N OUT  writes a generated workbook of N rows (ods when OUT
//                                        ends in .ods)
//   qv_spreadsheet_bench dump FILE       every sheet of FILE: its name, its cells, and each cell's
//                                        background where it is not white (for comparing readers)
//   qv_spreadsheet_bench FILE            reads FILE and writes its first sheet to stdout exactly as
//                                        Sheet::toString() gives it; timing on stderr
//   qv_spreadsheet_bench --read-quiet FILE FD  the same, its time written to descriptor FD
//                                        (the measured child process)
//
// For each workbook it measures, in the same run: bare zlib inflate of the first worksheet's
// XML (raw deflate data taken from the archive), and the reader (Spreadsheet::readSync, then the
// first sheet written as tab-separated UTF-8), each in a fresh process (fork and exec) so that the
// reader's memory is first touched as it would be in the application, and its peak memory is its
// own. The reader's time is taken inside that process, from opening the workbook to the last byte
// written; the process's whole life (exec, loading the libraries, exit) is shown beside it. It
// prints rows per second, MB of XML per second, the ratio to inflate-only and the peak memory as a
// multiple of the inflated sheet XML: the process's peak, and the reader's own (the peak less what
// the process held before the reading began: its libraries and start-up). Each figure is the
// median of five runs (peak memory the largest): this machine's timings wander by half from run to
// run. CPU times are given too: the reader spreads a large sheet over several threads, so its CPU
// time exceeds its wall-clock time. Every line ends with the machine's load average (1, 5 and 15
// minutes, from /proc/loadavg) as it was after the line's runs: the machine is shared.

#include <pkg_spreadsheet/qv_spreadsheet.h>
#include <test_support/qv_workbook_writer.h>

#include <qv_workbook_test_support.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <malloc.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zip.h>
#include <zlib.h>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

std::string columnName(int column)
{
    std::string name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26) {
        name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
    }
    return name;
}

// A workbook like a large briefing: shared strings (repeated and unique), whole and decimal
// numbers, a few dates and a few styled cells, 20 columns.
std::string generate(long rows)
{
    const int columns = 20;
    std::vector<std::string> strings = { "Header" };
    std::string sharedStrings;
    auto addString = [&](const std::string &text) {
        sharedStrings += "<si><t>" + text + "</t></si>";
        strings.push_back(text);
        return strings.size() - 1;
    };
    strings.clear();
    for (int c = 0; c < columns; ++c) {
        addString("Column " + std::to_string(c + 1));
    }
    const std::size_t firstKind = strings.size();
    for (int k = 0; k < 200; ++k) {
        addString("Kind of item " + std::to_string(k) + " &amp; finishing");
    }

    std::string xml;
    xml.reserve(static_cast<std::size_t>(rows) * 900 + 1000);
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"";
    xml += qv::test::kMainNs;
    xml += "\"><sheetData>";
    char buffer[160];
    for (long r = 1; r <= rows; ++r) {
        xml += "<row r=\"" + std::to_string(r) + "\" spans=\"1:20\">";
        for (int c = 0; c < columns; ++c) {
            const std::string ref = columnName(c) + std::to_string(r);
            if (r == 1) {
                std::snprintf(
                    buffer, sizeof buffer, "<c r=\"%s\" t=\"s\"><v>%d</v></c>", ref.c_str(), c);
            } else if (c < 6) {
                std::snprintf(buffer, sizeof buffer, "<c r=\"%s\" t=\"s\"><v>%zu</v></c>",
                    ref.c_str(), firstKind + static_cast<std::size_t>((r * 7 + c * 13) % 200));
            } else if (c == 6) {
                const std::size_t index =
                    addString("Item " + std::to_string(r) + " description, 2 st.");
                std::snprintf(buffer, sizeof buffer, "<c r=\"%s\" s=\"2\" t=\"s\"><v>%zu</v></c>",
                    ref.c_str(), index);
            } else if (c < 12) {
                std::snprintf(buffer, sizeof buffer, "<c r=\"%s\"><v>%ld</v></c>", ref.c_str(),
                    (r * 31 + c) % 1000);
            } else if (c < 16) {
                std::snprintf(buffer, sizeof buffer, "<c r=\"%s\" s=\"3\"><v>%ld.%02ld</v></c>",
                    ref.c_str(), (r * 17 + c) % 5000, (r + c) % 100);
            } else if (c == 16) {
                std::snprintf(buffer, sizeof buffer, "<c r=\"%s\" s=\"1\"><v>%ld</v></c>",
                    ref.c_str(), 45000 + r % 400);
            } else if (c == 17 && r % 10 == 0) {
                std::snprintf(buffer, sizeof buffer, "<c r=\"%s\" s=\"4\" t=\"s\"><v>%zu</v></c>",
                    ref.c_str(), firstKind);
            } else if (c == 17) {
                buffer[0] = '\0';
            } else {
                std::snprintf(buffer, sizeof buffer, "<c r=\"%s\" t=\"str\"><v>code %ld-%d</v></c>",
                    ref.c_str(), r % 977, c);
            }
            xml += buffer;
        }
        xml += "</row>";
    }
    xml += "</sheetData></worksheet>";

    const std::string styles =
        "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"#,##0.00\"/></numFmts>"
        "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
        "patternType=\"gray125\"/></fill>"
        "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFFFF00\"/><bgColor "
        "rgb=\"FFFFFF00\"/></patternFill></fill></fills>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fillId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"5\"><xf numFmtId=\"0\" fillId=\"0\"/><xf numFmtId=\"14\" fillId=\"0\"/>"
        "<xf numFmtId=\"0\" fillId=\"2\"/><xf numFmtId=\"164\" fillId=\"0\"/><xf numFmtId=\"49\" "
        "fillId=\"2\"/></cellXfs>";
    auto entries = qv::test::xlsxEntries({ { "Briefing", {}, xml } }, sharedStrings, styles);
    xml.clear();
    xml.shrink_to_fit();
    return qv::test::makeZip(entries);
}

// The same rows as generate() as an ods workbook, in the form a spreadsheet program writes:
// typed cells with their text in a paragraph, automatic cell styles, and the rest of the sheet
// as one repeated empty row.
std::string generateOds(long rows)
{
    const int columns = 20;
    std::string xml;
    xml.reserve(static_cast<std::size_t>(rows) * 950 + 4000);
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
           "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\" "
           "office:version=\"1.3\"><office:automatic-styles>"
           "<style:style style:name=\"co1\" style:family=\"table-column\"/>"
           "<style:style style:name=\"ro1\" style:family=\"table-row\"/>"
           "<style:style style:name=\"ce1\" style:family=\"table-cell\" "
           "style:parent-style-name=\"Default\"><style:table-cell-properties "
           "fo:background-color=\"#ffff00\"/></style:style>"
           "<style:style style:name=\"ce2\" style:family=\"table-cell\" "
           "style:parent-style-name=\"Default\" style:data-style-name=\"N36\"/>"
           "</office:automatic-styles><office:body><office:spreadsheet>"
           "<table:table table:name=\"Briefing\" table:style-name=\"ta1\">"
           "<table:table-column table:style-name=\"co1\" table:number-columns-repeated=\"20\" "
           "table:default-cell-style-name=\"Default\"/>";
    auto text = [&](const std::string &value, const char *style = nullptr) {
        xml += "<table:table-cell";
        if (style) {
            xml += " table:style-name=\"";
            xml += style;
            xml += '"';
        }
        xml += " office:value-type=\"string\" calcext:value-type=\"string\"><text:p>";
        xml += value;
        xml += "</text:p></table:table-cell>";
    };
    auto number = [&](const std::string &value) {
        xml += "<table:table-cell office:value-type=\"float\" office:value=\"" + value
            + "\" calcext:value-type=\"float\"><text:p>" + value + "</text:p></table:table-cell>";
    };
    char buffer[64];
    for (long r = 1; r <= rows; ++r) {
        xml += "<table:table-row table:style-name=\"ro1\">";
        for (int c = 0; c < columns; ++c) {
            if (r == 1) {
                text("Column " + std::to_string(c + 1));
            } else if (c < 6) {
                text("Kind of item " + std::to_string((r * 7 + c * 13) % 200) + " &amp; finishing");
            } else if (c == 6) {
                text("Item " + std::to_string(r) + " description, 2 st.", "ce1");
            } else if (c < 12) {
                number(std::to_string((r * 31 + c) % 1000));
            } else if (c < 16) {
                std::snprintf(
                    buffer, sizeof buffer, "%ld.%02ld", (r * 17 + c) % 5000, (r + c) % 100);
                number(buffer);
            } else if (c == 16) {
                std::snprintf(buffer, sizeof buffer, "2023-%02ld-%02ld", 1 + r % 12, 1 + r % 28);
                xml += "<table:table-cell table:style-name=\"ce2\" office:value-type=\"date\" "
                       "office:date-value=\"";
                xml += buffer;
                xml += "\" calcext:value-type=\"date\"><text:p>";
                xml += buffer;
                xml += "</text:p></table:table-cell>";
            } else if (c == 17 && r % 10 == 0) {
                text("Column 1", "ce1");
            } else if (c == 17) {
                xml += "<table:table-cell/>";
            } else {
                text("code " + std::to_string(r % 977) + "-" + std::to_string(c));
            }
        }
        xml += "</table:table-row>";
    }
    xml += "<table:table-row table:style-name=\"ro1\" table:number-rows-repeated=\"1048000\">"
           "<table:table-cell table:number-columns-repeated=\"1024\"/></table:table-row>"
           "</table:table></office:spreadsheet></office:body></office:document-content>";
    return qv::test::makeZip(
        { { "mimetype", "application/vnd.oasis.opendocument.spreadsheet", true },
            { "content.xml", xml } });
}

// The machine's load average over 1, 5 and 15 minutes, as /proc/loadavg gives it.
std::string loadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + "/" + five + "/" + fifteen;
}

// Bare zlib inflate of the entry's raw deflate data; returns the inflated size.
std::uint64_t inflateOnly(
    const std::string &file, const std::string &entry, double &elapsed, double &cpu)
{
    int error = 0;
    zip_t *archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (!archive) {
        throw std::runtime_error("cannot open " + file);
    }
    const zip_int64_t index = zip_name_locate(archive, entry.c_str(), 0);
    zip_stat_t stat;
    zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat);
    std::string compressed(stat.comp_size, '\0');
    zip_file_t *raw = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), ZIP_FL_COMPRESSED);
    zip_fread(raw, compressed.data(), compressed.size());
    zip_fclose(raw);
    zip_close(archive);

    const auto start = Clock::now();
    timespec cpuStart {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
    z_stream stream {};
    inflateInit2(&stream, -MAX_WBITS);
    stream.next_in = reinterpret_cast<Bytef *>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    std::vector<unsigned char> out(1 << 18);
    std::uint64_t total = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        status = inflate(&stream, Z_NO_FLUSH);
        total += out.size() - stream.avail_out;
    }
    inflateEnd(&stream);
    elapsed = seconds(start);
    timespec cpuEnd {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuEnd);
    cpu = static_cast<double>(cpuEnd.tv_sec - cpuStart.tv_sec)
        + static_cast<double>(cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e9;
    if (status != Z_STREAM_END) {
        throw std::runtime_error("inflate failed");
    }
    return total;
}

// Reads the file and writes the first sheet to out (the text of Sheet::toString(), written in
// pieces); returns its row count.
std::size_t readFirstSheet(const std::string &file, std::ostream &out)
{
    qv::Spreadsheet spreadsheet(file);
    spreadsheet.readSync();
    spreadsheet.getFirstSheet().writeTo(out);
    out.flush();
    if (!out) {
        throw std::runtime_error("cannot write the sheet to standard output");
    }
    return spreadsheet.getFirstSheet().data.size();
}

// The reader run by measureReader(): the sheet to stdout, errors only on stderr, and the seconds
// it took written as text to the descriptor given.
constexpr const char *kQuietRead = "--read-quiet";

// The process's resident memory now, in KB, from /proc/self/status; 0 when unknown.
long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
}

int quietReadCommand(const std::string &file, const std::string &timingFd)
{
    try {
        const long startKb = residentKb();
        const auto start = Clock::now();
        readFirstSheet(file, std::cout);
        const std::string report = std::to_string(seconds(start)) + " " + std::to_string(startKb);
        const int fd = std::stoi(timingFd);
        if (write(fd, report.data(), report.size()) != static_cast<ssize_t>(report.size())) {
            throw std::runtime_error("cannot report the time taken");
        }
        return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Error: %s\n", error.what());
        return 1;
    }
}

// Every sheet: its name, then each row's cells, a cell's background after it where it is not
// white.
int dumpCommand(const std::string &file)
{
    try {
        qv::Spreadsheet spreadsheet(file);
        spreadsheet.readSync();
        for (const std::string &name : spreadsheet.getSheets()) {
            const qv::Sheet &sheet = spreadsheet.getSheet(name);
            std::cout << "== " << name << "\n";
            for (std::size_t r = 0; r < sheet.data.size(); ++r) {
                for (std::size_t c = 0; c < sheet.data[r].size(); ++c) {
                    std::cout << (c ? "\t" : "") << sheet.data[r][c];
                    const std::string background(sheet.style[r][c].backgroundColor());
                    if (background != "FFFFFFFF") {
                        std::cout << " [" << background << "]";
                    }
                }
                std::cout << "\n";
            }
        }
        return 0;
    } catch (const std::exception &error) {
        std::cout << "Error: " << error.what() << "\n";
        return 1;
    }
}

int readCommand(const std::string &file)
{
    try {
        const auto start = Clock::now();
        const std::size_t rows = readFirstSheet(file, std::cout);
        std::fprintf(stderr, "read %zu rows in %.3f s\n", rows, seconds(start));
        return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Error: %s\n", error.what());
        return 1;
    }
}

struct ReaderRun
{
    double reading = 0; // inside the process: open, read, write
    double process = 0; // fork to exit
    double cpu = 0; // the process's, user and system
    long peakKb = 0; // the process's peak resident memory
    long startKb = 0; // its resident memory before the reading began (libraries and all)
};

// Runs the reader of the bench binary executable (this one when empty) in a child process
// writing to /dev/null; error receives what it wrote on standard error.
bool measureReader(const std::string &file, ReaderRun &run, const std::string &executable = {},
    std::string *error = nullptr)
{
    const std::string errorFile = file + ".stderr";
    int timing[2];
    if (pipe(timing) != 0) {
        throw std::runtime_error("cannot make a pipe");
    }
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(timing[0]);
        // A fresh image: a forked child would inherit this process's heap (the generated workbook
        // was built in it), paying copy-on-write faults and counting its pages as its own.
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(null, STDOUT_FILENO) < 0) {
            _exit(1);
        }
        close(null);
        const int errors = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (errors < 0 || dup2(errors, STDERR_FILENO) < 0) {
            _exit(1);
        }
        close(errors);
        const std::string fd = std::to_string(timing[1]);
        const std::string program = executable.empty() ? "/proc/self/exe" : executable;
        execl(program.c_str(), "qv_spreadsheet_bench", kQuietRead, file.c_str(), fd.c_str(),
            static_cast<char *>(nullptr));
        std::fprintf(stderr, "Error: cannot run the reader: %s\n", std::strerror(errno));
        _exit(1);
    }
    close(timing[1]);
    std::string reported;
    char piece[64];
    for (ssize_t got; (got = read(timing[0], piece, sizeof piece)) > 0;) {
        reported.append(piece, static_cast<std::size_t>(got));
    }
    close(timing[0]);
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    run.process = seconds(start);
    run.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakKb = usage.ru_maxrss;
    if (error) {
        std::ifstream in(errorFile);
        error->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove(errorFile);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || reported.empty()) {
        return false;
    }
    std::istringstream fields(reported);
    fields >> run.reading >> run.startKb;
    return static_cast<bool>(fields);
}

// How many times a workbook of so many rows is measured: a small one often, since its few
// milliseconds swing most with the machine's other work (on a VM whose cores run at different
// speeds at times, each run takes its chance of a slow one).
int runsFor(long rows)
{
    return rows <= 10'000 ? 21 : rows <= 100'000 ? 9 : 5;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One reader measured: the bench binary whose reader it is (empty: this one) and its label.
struct Reader
{
    std::string executable;
    std::string label;
};

int benchmark(const std::vector<long> &sizes, bool ods, const std::vector<Reader> &readers)
{
    const auto folder = std::filesystem::temp_directory_path()
        / ("qv_spreadsheet_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string part = ods ? "content.xml" : "xl/worksheets/sheet1.xml";
    std::printf("%-7s %8s %8s %8s | %9s %9s %7s | %9s | %9s %9s %7s | %9s %9s | %8s %8s | %9s "
                "%10s | %s\n",
        "reader", "rows", "file MB", "XML MB", "inflate s", "read s", "ratio", "process s",
        "inflate", "proc cpu", "ratio", "rows/s", "XML MB/s", "peak MB", "peak/XML", "reader MB",
        "reader/XML", "load 1/5/15 min");
    int result = 0;
    for (long rows : sizes) {
        const std::string file =
            (folder / ("bench_" + std::to_string(rows) + (ods ? ".ods" : ".xlsx"))).string();
        {
            const std::string bytes = ods ? generateOds(rows) : generate(rows);
            std::ofstream(file, std::ios::binary) << bytes;
        }
        // The memory the generating took goes back to the system, so that forking the reader's
        // process does not copy the page tables of a heap it never uses.
        malloc_trim(0);

        // Each measured runsFor(rows) times, taking turns (the readers one after the other); the
        // median of each is shown, since a shared machine's timings wander from run to run. The
        // ratios are the medians of each run's own: a read and the inflating just before it meet
        // the machine in the same state, where the medians of the two may come from its fast and
        // its slow spells.
        struct Figures
        {
            std::vector<double> inflateRuns, inflateCpuRuns, readRuns, processRuns, readCpuRuns,
                ratioRuns, cpuRatioRuns;
            long peakKb = 0;
            long readerKb = 0;
        };

        std::vector<Figures> figures(readers.size());
        std::uint64_t xmlBytes = 0;
        bool failed = false;
        for (int run = 0; run < runsFor(rows) && !failed; ++run) {
            for (std::size_t k = 0; k < readers.size() && !failed; ++k) {
                Figures &f = figures[k];
                double wall = 0;
                double cpuTime = 0;
                xmlBytes = inflateOnly(file, part, wall, cpuTime);
                f.inflateRuns.push_back(wall);
                f.inflateCpuRuns.push_back(cpuTime);
                ReaderRun reader;
                std::string error;
                failed = !measureReader(file, reader, readers[k].executable, &error);
                if (failed) {
                    std::fprintf(stderr, "%s: %s\n", readers[k].label.c_str(), error.c_str());
                }
                f.readRuns.push_back(reader.reading);
                f.processRuns.push_back(reader.process);
                f.readCpuRuns.push_back(reader.cpu);
                f.ratioRuns.push_back(reader.reading / wall);
                f.cpuRatioRuns.push_back(reader.cpu / cpuTime);
                f.peakKb = std::max(f.peakKb, reader.peakKb);
                f.readerKb = std::max(f.readerKb, reader.peakKb - reader.startKb);
            }
        }
        if (failed) {
            result = 1;
            continue;
        }
        const std::string load = loadAverage();
        for (std::size_t k = 0; k < readers.size(); ++k) {
            const Figures &f = figures[k];
            const double inflateSeconds = median(f.inflateRuns);
            const double inflateCpu = median(f.inflateCpuRuns);
            const double readSeconds = median(f.readRuns);
            const double processSeconds = median(f.processRuns);
            const double readCpu = median(f.readCpuRuns);
            const double xmlMb = static_cast<double>(xmlBytes) / 1e6;
            std::printf("%-7s %8ld %8.1f %8.1f | %9.3f %9.3f %7.1f | %9.3f | %9.3f %9.3f %7.1f | "
                        "%9.0f %9.1f | %8.1f %8.2f | %9.1f %10.2f | %s\n",
                readers[k].label.c_str(), rows,
                static_cast<double>(std::filesystem::file_size(file)) / 1e6, xmlMb, inflateSeconds,
                readSeconds, median(f.ratioRuns), processSeconds, inflateCpu, readCpu,
                median(f.cpuRatioRuns), static_cast<double>(rows) / readSeconds,
                xmlMb / readSeconds, static_cast<double>(f.peakKb) / 1024.0,
                static_cast<double>(f.peakKb) * 1024.0 / static_cast<double>(xmlBytes),
                static_cast<double>(f.readerKb) / 1024.0,
                static_cast<double>(f.readerKb) * 1024.0 / static_cast<double>(xmlBytes),
                load.c_str());
        }
        std::fflush(stdout);
        std::filesystem::remove(file);
    }
    std::filesystem::remove_all(folder);
    return result;
}

// Reads file once by each reader in a child process and prints a line each: the file's size in
// sizeUnit bytes, the time, the peak memory and the outcome (the reason of a refusal after the
// file's name, which tells the cases apart).
void printReaderRuns(const char *name, int nameWidth, const std::string &file, double sizeUnit,
    const std::vector<Reader> &readers)
{
    malloc_trim(0);
    for (const Reader &reader : readers) {
        ReaderRun run;
        std::string error;
        const bool read = measureReader(file, run, reader.executable, &error);
        std::string outcome = read ? "read" : error;
        while (!outcome.empty() && (outcome.back() == '\n' || outcome.back() == ' ')) {
            outcome.pop_back();
        }
        if (const std::size_t reason = outcome.find("': "); reason != std::string::npos) {
            outcome = outcome.substr(reason + 3);
        }
        if (outcome.size() > 60) {
            outcome = outcome.substr(0, 57) + "...";
        }
        std::printf("%-*s %-7s %8.1f | %8.2f %8.1f | %-60s | %s\n", nameWidth, name,
            reader.label.c_str(), static_cast<double>(std::filesystem::file_size(file)) / sizeUnit,
            run.process, static_cast<double>(run.peakKb) / 1024.0, outcome.c_str(),
            loadAverage().c_str());
        std::fflush(stdout);
    }
}

// Workbooks that inflate to gigabytes or hold one huge text, each read once by each reader in a
// child process: the time to the end (a refusal, or the sheet written), the peak memory and the
// first words of the error.
int swollenBenchmark(const std::vector<Reader> &readers)
{
    const auto folder = std::filesystem::temp_directory_path()
        / ("qv_spreadsheet_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string worksheetStart = std::string("<?xml version=\"1.0\"?>\n<worksheet xmlns=\"")
        + qv::test::kMainNs + "\"><sheetData>";
    const std::string worksheetEnd = "</sheetData></worksheet>";
    auto xlsx = [&](const std::string &path, const qv::test::SwollenText &text) {
        auto entries = qv::test::xlsxEntries(
            { { "S", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", {} } },
            "<si><t>a</t></si>", "<cellXfs><xf/></cellXfs>");
        std::erase_if(entries, [&](const qv::test::ZipEntry &entry) { return entry.path == path; });
        return qv::test::makeSwollenZip(entries, path, text);
    };
    const std::uint64_t gigabytes3 = 3ULL << 30;

    const struct
    {
        const char *name;
        std::function<std::string()> make;
    } cases[] = {
        { "xlsx sheet of 3 GB of blanks between rows",
            [&] {
                return xlsx("xl/worksheets/sheet1.xml",
                    { worksheetStart + "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>a</v></c></row>", ' ',
                        gigabytes3, worksheetEnd });
            } },
        { "xlsx sheet of 3 GB of blanks in one cell",
            [&] {
                return xlsx("xl/worksheets/sheet1.xml",
                    { worksheetStart + "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>", ' ', gigabytes3,
                        "</v></c></row>" + worksheetEnd });
            } },
        { "xlsx cell of 300 MB of text",
            [&] {
                return xlsx("xl/worksheets/sheet1.xml",
                    { worksheetStart + "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>", 'x', 300ULL << 20,
                        "</v></c></row>" + worksheetEnd });
            } },
        { "xlsx shared strings of 3 GB of blanks",
            [&] {
                return xlsx("xl/sharedStrings.xml",
                    { std::string("<sst xmlns=\"") + qv::test::kMainNs + "\"><si><t>", ' ',
                        gigabytes3, "</t></si></sst>" });
            } },
        { "xlsx styles of 60 MB of blanks",
            [&] {
                return xlsx("xl/styles.xml",
                    { std::string("<styleSheet xmlns=\"") + qv::test::kMainNs + "\"><cellXfs><xf/>",
                        ' ', 60ULL << 20, "</cellXfs></styleSheet>" });
            } },
        { "ods content of 3 GB of blanks in one cell",
            [&] {
                return qv::test::makeSwollenZip(
                    { { "mimetype", "application/vnd.oasis.opendocument.spreadsheet", true } },
                    "content.xml",
                    { "<office:document-content><office:body><office:spreadsheet><table:table "
                      "table:name=\"T\"><table:table-row><table:table-cell><text:p>",
                        ' ', gigabytes3,
                        "</text:p></table:table-cell></table:table-row></table:table>"
                        "</office:spreadsheet></office:body></office:document-content>" });
            } },
    };

    std::printf("%-44s %-7s %8s | %8s %8s | %-60s | %s\n", "workbook", "reader", "file MB",
        "time s", "peak MB", "outcome", "load 1/5/15 min");
    for (const auto &c : cases) {
        const std::string file = (folder / "swollen.xlsx").string();
        {
            const std::string bytes = c.make();
            std::ofstream(file, std::ios::binary) << bytes;
        }
        printReaderRuns(c.name, 44, file, 1e6, readers);
        std::filesystem::remove(file);
    }
    std::filesystem::remove_all(folder);
    return 0;
}

// Workbooks of a few kilobytes whose cells stand for far more text than their bytes: a long text
// repeated by an ods repeat count, a long shared string referenced in many cells, inline strings
// just under the cell bound, a delimited-text file with one huge cell; and briefings just under
// the bound of the text, which are read and converted. Named as variable briefings, so that the
// job's tool (korv_briefing_figures amplified) runs the job on the same files.
struct AmplifiedCase
{
    const char *name;
    std::string file;
    std::function<void(const std::string &path)> write;
};

std::vector<AmplifiedCase> amplifiedCases()
{
    constexpr std::size_t kLong = 999'999; // characters of the long text, under the cell bound
    const std::string longText(kLong, 'w');
    auto save = [](const std::string &path, const std::string &bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    };
    // A briefing's header row of 14 columns.
    auto xlsxHeader = [] {
        std::string row = "<row r=\"1\">";
        for (int c = 0; c < 14; ++c) {
            row += "<c r=\"" + columnName(c) + "1\" t=\"inlineStr\"><is><t>Kop " + std::to_string(c)
                + "</t></is></c>";
        }
        return row + "</row>";
    };
    // Data rows of a briefing whose period cell (K) shows the long shared string, counts 1.
    // The helpers are copied into the cases, which outlive this function: all by value.
    auto briefingRows = [=](long rows) {
        std::string data = xlsxHeader();
        for (long r = 2; r <= rows + 1; ++r) {
            const std::string n = std::to_string(r);
            data += "<row r=\"" + n + "\">";
            for (int c = 0; c < 14; ++c) {
                data += c == 10 ? "<c r=\"K" + n + "\" t=\"s\"><v>0</v></c>"
                                : "<c r=\"" + columnName(c) + n + "\"><v>1</v></c>";
            }
            data += "</row>";
        }
        return qv::test::makeXlsx({ { "Blad1", data, {} } }, "<si><t>" + longText + "</t></si>");
    };
    // One data row of a briefing with the long shared string in `count` cells (the period cell and
    // cells beyond the briefing's columns).
    auto sharedInOneRow = [=](int count) {
        std::string row = "<row r=\"2\">";
        for (int c = 0; c < 14 || c < count + 13; ++c) {
            const std::string ref = columnName(c) + "2";
            row += c == 10 || c >= 14 ? "<c r=\"" + ref + "\" t=\"s\"><v>0</v></c>"
                                      : "<c r=\"" + ref + "\"><v>1</v></c>";
        }
        return qv::test::makeXlsx(
            { { "Blad1", xlsxHeader() + row + "</row>", {} } }, "<si><t>" + longText + "</t></si>");
    };
    auto odsTable = [](const std::string &rows) {
        return qv::test::makeOds(
            {}, "<table:table table:name=\"Blad1\">" + rows + "</table:table>");
    };
    const std::string odsCellOpen = "<table:table-cell office:value-type=\"string\"><text:p>";
    const std::string odsCellClose = "</text:p></table:table-cell>";

    return {
        { "ods, a 1 MB cell repeated 5,000 times along a row", "01_ods_cells_korv.ods",
            [=](const std::string &path) {
                save(path,
                    odsTable("<table:table-row><table:table-cell "
                             "table:number-columns-repeated=\"5000\"><text:p>"
                        + longText + odsCellClose + "</table:table-row>"));
            } },
        { "ods, a row of a 1 MB cell repeated 5,000 times", "02_ods_rows_korv.ods",
            [=](const std::string &path) {
                save(path,
                    odsTable("<table:table-row table:number-rows-repeated=\"5000\">" + odsCellOpen
                        + longText + odsCellClose + "</table:table-row>"));
            } },
        { "xlsx, a 1 MB shared string 300 times in a row", "03_shared_300_korv.xlsx",
            [=](const std::string &path) { save(path, sharedInOneRow(300)); } },
        { "xlsx, a 1 MB shared string 2,000 times in a row", "04_shared_2000_korv.xlsx",
            [=](const std::string &path) { save(path, sharedInOneRow(2000)); } },
        { "xlsx briefing, a 1 MB shared string in 2,000 rows", "05_rows_2000_korv.xlsx",
            [=](const std::string &path) { save(path, briefingRows(2000)); } },
        { "xlsx, 1,000 inline cells of 999,999 characters", "06_inline_1000_korv.xlsx",
            [=](const std::string &path) {
                const std::string cell =
                    "<c r=\"A1\" t=\"inlineStr\"><is><t>" + longText + "</t></is></c>";
                auto entries = qv::test::xlsxEntries({ { "Blad1", "", {} } });
                std::erase_if(entries, [](const qv::test::ZipEntry &entry) {
                    return entry.path == "xl/worksheets/sheet1.xml";
                });
                save(path,
                    qv::test::makeSwollenZip(entries, "xl/worksheets/sheet1.xml",
                        { std::string("<?xml version=\"1.0\"?>\n<worksheet xmlns=\"")
                                + qv::test::kMainNs + "\"><sheetData><row r=\"1\">",
                            ' ', 1000 * cell.size(), "</row></sheetData></worksheet>", cell }));
            } },
        { "csv, one cell of 300 MB", "07_cell_300mb_korv.csv",
            [=](const std::string &path) {
                std::ofstream out(path, std::ios::binary);
                out << "Nr,Merk\n1,";
                const std::string piece(1 << 20, 'w');
                for (int i = 0; i < 300; ++i) {
                    out << piece;
                }
                out << "\n";
            } },
        { "csv, a quoted field left open over 2,000,000 lines", "10_open_field_korv.csv",
            [=](const std::string &path) {
                std::ofstream out(path, std::ios::binary);
                out << "Nr,Merk\n1,\"w";
                for (int i = 0; i < 2'000'000; ++i) {
                    out << "\nw\"\"";
                }
                out << "\n";
            } },
        { "xlsx briefing, a 1 MB shared string in 130 rows (read)", "08_rows_130_korv.xlsx",
            [=](const std::string &path) { save(path, briefingRows(130)); } },
        { "xlsx, a 1 MB shared string 130 times in a row (read)", "09_shared_130_korv.xlsx",
            [=](const std::string &path) { save(path, sharedInOneRow(130)); } },
    };
}

// amplified: each case read once by each reader in a child process: its time, peak memory and
// outcome. amplified --write DIR: the files only, written into DIR, one name a line on stdout.
int amplifiedBenchmark(const std::vector<Reader> &readers, const std::string &writeTo)
{
    const bool measure = writeTo.empty();
    const std::filesystem::path folder = measure ? std::filesystem::temp_directory_path()
            / ("qv_spreadsheet_bench_" + std::to_string(getpid()))
                                                 : std::filesystem::path(writeTo);
    std::filesystem::create_directories(folder);
    if (measure) {
        std::printf("%-56s %-7s %8s | %8s %8s | %-60s | %s\n", "workbook", "reader", "file KB",
            "time s", "peak MB", "outcome", "load 1/5/15 min");
    }
    for (const AmplifiedCase &c : amplifiedCases()) {
        const std::string file = (folder / c.file).string();
        c.write(file);
        if (!measure) {
            std::printf("%s\t%s\n", c.file.c_str(), c.name);
            continue;
        }
        printReaderRuns(c.name, 56, file, 1e3, readers);
        std::filesystem::remove(file);
    }
    if (measure) {
        std::filesystem::remove_all(folder);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "generate") {
        const long rows = std::stol(args[1]);
        const std::string bytes = args[2].ends_with(".ods") ? generateOds(rows) : generate(rows);
        std::ofstream(args[2], std::ios::binary) << bytes;
        return 0;
    }
    if (args.size() == 3 && args[0] == kQuietRead) {
        return quietReadCommand(args[1], args[2]);
    }
    if (args.size() == 2 && args[0] == "dump") {
        return dumpCommand(args[1]);
    }
    if (args.size() == 3 && args[0] == "amplified" && args[1] == "--write") {
        return amplifiedBenchmark({}, args[2]);
    }
    bool ods = false;
    bool swollen = false;
    bool amplified = false;
    std::vector<Reader> readers = { { {}, "after" } };
    std::vector<long> sizes;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--ods") {
            ods = true;
        } else if (args[i] == "swollen") {
            swollen = true;
        } else if (args[i] == "amplified") {
            amplified = true;
        } else if (args[i] == "--compare" && i + 1 < args.size()) {
            readers.insert(readers.begin(), { args[++i], "before" });
        } else {
            char *end = nullptr;
            const long value = std::strtol(args[i].c_str(), &end, 10);
            if (!end || *end != '\0' || value <= 0) {
                return readCommand(args[0]);
            }
            sizes.push_back(value);
        }
    }
    if (readers.size() == 1) {
        readers.front().label = "this";
    }
    if (swollen) {
        return swollenBenchmark(readers);
    }
    if (amplified) {
        return amplifiedBenchmark(readers, {});
    }
    if (sizes.empty()) {
        sizes = { 1000, 50000, 500000 };
    }
    return benchmark(sizes, ods, readers);
}
