// Timed tool for reading a worksheet part ahead of its parser.
//
//   qv_read_ahead_bench FILE [PART [RUNS]]
//
// Reads PART (default xl/worksheets/sheet1.xml) of the xlsx FILE four ways, each RUNS times
// (default 3), and prints the best wall-clock time of each: inflating only, through the plain
// stream and through the reader that reads ahead; then inflating while a consumer scans the XML
// (the reader's own pull scanner), both ways. Reading ahead pays when the consumer does work:
// its time approaches the larger of inflate and scan instead of their sum.

#include "qv_xml_scanner_p.h"
#include "qv_zip_archive_p.h"

#include <pkg_spreadsheet/qv_spreadsheet_error.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Result
{
    double seconds = 0;
    std::uint64_t units = 0; // bytes or scanner events
};

template <typename Reader> Result drain(Reader &reader)
{
    std::vector<char> buffer(1 << 16);
    Result result;
    while (const std::size_t got = reader.read(buffer.data(), buffer.size())) {
        result.units += got;
    }
    return result;
}

template <typename Reader> Result scan(Reader &reader, const std::string &part)
{
    qv::XmlScanner scanner(
        [&reader](char *buffer, std::size_t size) { return reader.read(buffer, size); }, part);
    Result result;
    while (scanner.next() != qv::XmlScanner::Event::End) {
        ++result.units;
    }
    return result;
}

// The best of runs, each on a fresh archive: the archive counts what it inflated in all.
Result best(const std::string &bytes, int runs, const std::function<Result(qv::ZipArchive &)> &once)
{
    Result best;
    for (int run = 0; run < runs; ++run) {
        qv::ZipArchive zip(bytes);
        const auto start = Clock::now();
        Result result = once(zip);
        result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (run == 0 || result.seconds < best.seconds) {
            best = result;
        }
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [PART [RUNS]]\n", argv[0]);
        return 2;
    }
    const std::string part = argc > 2 ? argv[2] : "xl/worksheets/sheet1.xml";
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    std::ifstream in(argv[1], std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        qv::ZipArchive zip(bytes);
        if (!zip.contains(part)) {
            std::fprintf(stderr, "%s has no part '%s'\n", argv[1], part.c_str());
            return 1;
        }
        const Result inflate =
            best(bytes, runs, [&](qv::ZipArchive &z) { return drain(*z.open(part)); });
        const Result inflateAhead =
            best(bytes, runs, [&](qv::ZipArchive &z) { return drain(*z.openAhead(part)); });
        const Result parse =
            best(bytes, runs, [&](qv::ZipArchive &z) { return scan(*z.open(part), part); });
        const Result parseAhead =
            best(bytes, runs, [&](qv::ZipArchive &z) { return scan(*z.openAhead(part), part); });
        const bool ahead = zip.openAhead(part)->readsAhead();
        std::printf("part %s: %.1f MB inflated, %llu scanner events, %s\n", part.c_str(),
            static_cast<double>(inflate.units) / 1e6, static_cast<unsigned long long>(parse.units),
            ahead ? "read ahead" : "too small to read ahead");
        std::printf("inflate only:       stream %.3f s, read ahead %.3f s\n", inflate.seconds,
            inflateAhead.seconds);
        std::printf("inflate and scan:   stream %.3f s, read ahead %.3f s (%.2fx)\n", parse.seconds,
            parseAhead.seconds, parse.seconds / parseAhead.seconds);
        std::printf("scan alone (approx. stream scan - inflate): %.3f s; "
                    "max(inflate, scan) %.3f s, sum %.3f s\n",
            parse.seconds - inflate.seconds,
            std::max(inflate.seconds, parse.seconds - inflate.seconds), parse.seconds);
    } catch (const qv::SpreadsheetError &error) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.what());
        return 1;
    }
    return 0;
}
