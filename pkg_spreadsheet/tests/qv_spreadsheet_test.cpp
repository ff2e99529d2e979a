/*
 * Checks how a spreadsheet is opened and read: the constructor looks at the file extension alone,
 * and the content is read later, by a call that throws or by one that takes callbacks. Most cases
 * are delimited texts written to a temporary folder and compared with the text form of the one
 * sheet they give. Failures are compared by their message, and a failed read must leave the
 * spreadsheet empty.
 */
#include "qv_test_files.h"

#include <pkg_spreadsheet/qv_spreadsheet.h>

#include <gtest/gtest.h>

namespace {

// Returns a text of its own when nothing is thrown, so a missing exception fails the comparison
// with the expected message.
std::string errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &error) {
        return error.what();
    }
    return "(no error)";
}

// The extension is lowered before it is compared and reported, so ".DOCX" is refused as ".docx". A
// dot in a folder name does not count, whether the path uses slashes or backslashes:
// "/tmp/dir.csv/file" has no extension.
TEST(Spreadsheet, RefusesUnsupportedExtensions)
{
    static const struct
    {
        const char *file;
        const char *error;
    } cases[] = {
        { "/tmp/a.xls", "Unhandled format '.xls'." },
        { "/tmp/a.DOCX", "Unhandled format '.docx'." },
        { "/tmp/noextension", "Unhandled format '.'." },
        { "/tmp/endsindot.", "Unhandled format '.'." },
        { "/tmp/dir.csv/file", "Unhandled format '.'." },
        { "C:\\in\\x.csv\\file", "Unhandled format '.'." },
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(errorOf([&] { qv::Spreadsheet sheet(c.file); }), c.error);
    }
    EXPECT_NO_THROW(qv::Spreadsheet("/tmp/A.XLSX"));
    EXPECT_NO_THROW(qv::Spreadsheet("/tmp/a.Ods"));
    // The comparison covers the order of the list too.
    EXPECT_EQ(qv::Spreadsheet::getSupportedFileExtensions(),
        (std::vector<std::string> { "xlsx", "xlsm", "ods", "csv", "tsv" }));
}

TEST(Spreadsheet, BeforeReadingHasNoSheets)
{
    qv::Spreadsheet spreadsheet("/tmp/never.csv");
    EXPECT_TRUE(spreadsheet.isEmpty());
    // The addresses are compared: without sheets, the shared empty sheet itself is handed out.
    // Asking for an unknown name also gives an empty sheet instead of an error.
    EXPECT_EQ(&spreadsheet.getFirstSheet(), &qv::Sheet::zero());
    EXPECT_TRUE(spreadsheet.getSheet("Sheet1").isEmpty());
    EXPECT_TRUE(spreadsheet.getSheets().empty());
}

TEST(Spreadsheet, ReportsAFileThatCannotBeRead)
{
    qv::test::TempFolder folder;
    // A missing file passes the constructor and fails only when it is read; the message must name
    // the file.
    qv::Spreadsheet spreadsheet(folder.path() / "missing.xlsx");
    const std::string error = errorOf([&] { spreadsheet.readSync(); });
    EXPECT_NE(error.find("missing.xlsx"), std::string::npos) << error;
    EXPECT_TRUE(spreadsheet.isEmpty());
}

struct CsvCase
{
    // Labels the case in the test output.
    const char *name;
    const char *file;
    std::string content;
    const char *sheet; // toString() of Sheet1, or nullptr when an error is expected
    // The exact message, looked at only when the sheet above is nullptr.
    const char *error;
};

// For csv files the comma is tried first. "a;b" over "1;2" gives a single column that way and is
// split at semicolons instead, while "a;b,c" already has two columns and keeps its semicolon as
// text. A text that fails in the comma try is refused, even where semicolons would have fitted. In
// tab-separated files double quotes are plain text, and the escape character does the quoting.
TEST(Spreadsheet, ReadsDelimitedText)
{
    static const CsvCase cases[] = {
        { "empty file", "a.csv", "", "", nullptr },
        { "comma", "a.csv", "a,b\n1,2\n", "a\tb\n1\t2\n", nullptr },
        { "two dots", "x.y.csv", "a,b\r\n1,2\r\n", "a\tb\n1\t2\n", nullptr },
        { "one column reads with tab setting", "a.csv", "\"head\"\nx\n", "\"head\"\nx\n", nullptr },
        { "semicolon", "a.csv", "a;b\n1;2\n", "a\tb\n1\t2\n", nullptr },
        { "semicolon with a comma in the first line stays comma", "a.csv", "a;b,c\n1;2\n",
            "a;b\tc\n1;2\t\n", nullptr },
        { "quoted semicolons fail in the comma try", "a.csv", "\"a\";\"b\"\n", nullptr,
            "incomplete or invalid last row" },
        { "unquoted then quoted fails in the comma try", "a.csv", "a;\"b\"\n", nullptr,
            "Invalid row!" },
        { "empty first line keeps the comma result", "a.csv", "\na;b\n", "\na;b\n", nullptr },
        { "quoted field over two lines", "a.csv", "a,\"b\nc\"\n1,2\n", "a\tb&crlf;c\n1\t2\n",
            nullptr },
        { "one column with a multi-line field", "a.csv", "\"b\nc\"\n", nullptr, "Invalid row!" },
        { "doubled quotes stay doubled", "a.csv", "a,\"x\"\"y\"\n", "a\tx\"\"y\n", nullptr },
        { "quoted field over four lines, doubled quotes at their ends", "a.csv",
            "a,\"b\"\"\n\"\"c\nd\ne\",f\n1,2,3\n",
            "a\tb\"\"&crlf;\"\"c&crlf;d&crlf;e\tf\n1\t2\t3\n", nullptr },
        { "a field a lone quote leaves open stays open over the lines after it", "a.csv",
            "a,\"b\" \nc\"\nd,e\n", nullptr, "incomplete or invalid last row" },
        { "trailing separator and short line", "a.csv", "a,b,\nc\n", "a\tb\nc\t\n", nullptr },
        { "blanks trimmed", "a.csv", " a ,\" b \"\n", "a\tb\n", nullptr },
        { "blank before a quote", "a.csv", "a, \"b\"\n", nullptr, "Invalid row!" },
        { "blank after a closing quote", "a.csv", "a,\"b\" \n", nullptr,
            "incomplete or invalid last row" },
        { "quote after unquoted text", "a.csv", "a,b\"c\n", nullptr, "Invalid row!" },
        { "separators only", "a.csv", "x,y\n,\n,,\n", "x\ty\n", nullptr },
        { "latin-1", "a.csv", "caf\xE9,b\n", "caf\xC3\xA9\tb\n", nullptr },
        { "byte order mark dropped", "a.csv",
            "\xEF\xBB\xBF"
            "a,b\n",
            "a\tb\n", nullptr },
        { "tsv keeps quotes and semicolons", "a.TSV", "\"a\";b\tc\n", "\"a\";b\tc\n", nullptr },
        { "tsv escape-quoted field", "a.tsv",
            "\x1B"
            "x\ty\x1B\tz\n",
            "x&tab;y\tz\n", nullptr },
        { "tsv open escape quote", "a.tsv",
            "\x1B"
            "x\n",
            nullptr, "Invalid row!" },
    };
    qv::test::TempFolder folder;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder and many of them the same file name, so each must be read
        // before the next one is written.
        qv::Spreadsheet spreadsheet(folder.write(c.file, c.content));
        if (c.sheet) {
            // The checks below need a sheet, so a failed read ends the whole test here, with the
            // later cases not run.
            ASSERT_NO_THROW(spreadsheet.readSync());
            EXPECT_EQ(spreadsheet.getSheets(), std::vector<std::string> { "Sheet1" });
            EXPECT_EQ(spreadsheet.getFirstSheet().toString(), c.sheet);
        } else {
            EXPECT_EQ(errorOf([&] { spreadsheet.readSync(); }), c.error);
            // An error may come after good rows, as in a last row left open; none of those rows
            // may remain.
            EXPECT_TRUE(spreadsheet.isEmpty());
        }
    }
}

TEST(Spreadsheet, ReadHandsOverTheSpreadsheetOrTheFailure)
{
    qv::test::TempFolder folder;
    qv::Spreadsheet good(folder.write("g.csv", "a,b\n"));
    bool read = false;
    // The callback must get the very object that was read, not a copy. The flag is checked right
    // after the call, so the callback has to run before read() returns.
    good.read([&](qv::Spreadsheet &s) { read = &s == &good; }, [](std::exception_ptr) { FAIL(); });
    EXPECT_TRUE(read);

    qv::Spreadsheet bad(folder.write("b.csv", "\"open\n"));
    std::string error;
    bad.read([](qv::Spreadsheet &) { FAIL(); },
        [&](std::exception_ptr failure) {
            // An exception pointer can be looked into only by throwing it again. Catching just
            // this type also checks the type: another one would leave the callback and fail the
            // test.
            try {
                std::rethrow_exception(failure);
            } catch (const qv::SpreadsheetError &e) {
                error = e.what();
            }
        });
    EXPECT_EQ(error, "incomplete or invalid last row");
}

} // namespace
