/*
 * Checks the conversion of tab-separated files to workbooks, with shell scripts in place of the
 * office suite and, at the end, with the installed suite. A service has to find its suite through
 * isPresent() before toXLSX() will run it. The scripts leave traces, such as their arguments,
 * working folder and process id, which the tests read back together with the log and the folder's
 * contents. The time limit, the runner's stop and the user installation are set through static
 * functions and outlast a service instance, so tests that change them put them back.
 */
#include "qv_fake_programs.h"

#include <pkg_core/qv_process_runner.h>
#include <pkg_local_services/qv_local_service_not_present_exception.h>
#include <pkg_local_services/qv_spreadsheet_service.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <zip.h>

namespace {

using qv::LocalServiceNotPresentException;
using qv::SpreadsheetConversionException;
using qv::SpreadsheetService;
using qv::test::readLines;
using qv::test::recordingBody;
using qv::test::writeFile;
using qv::test::writeProgram;

// A fake suite that records its arguments and writes a workbook beside its last argument.
const QString kWritesWorkbook = QStringLiteral(
    "for a; do last=$a; done\nprintf 'PK' > \"${last%.*}.xlsx\"\necho \"convert $last\"");

class SpreadsheetServiceTest : public qv::test::FakeProgramsTest
{
};

TEST_F(SpreadsheetServiceTest, OperationsRaiseUntilTheSuiteIsFoundPresent)
{
    // The service goes through three states here: not yet checked, found absent with the hint
    // raised, and absent from the cache. The input file does not exist, yet the state is what gets
    // reported, so it is tested before the input is read.
    auto &service = SpreadsheetService::instance();
    try {
        service.toXLSX(m_dir.file(QStringLiteral("a.tsv")));
        FAIL() << "no exception";
    } catch (const LocalServiceNotPresentException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("SpreadsheetService is not initialized."));
    }

    try {
        // The hint comes bare from the service itself; the line break after a single hint is added
        // by LocalServices::require().
        service.isPresent();
        FAIL() << "no exception";
    } catch (const LocalServiceNotPresentException &e) {
        EXPECT_EQ(e.message(),
            QStringLiteral("Use 'brew install --cask libreoffice' to install LibreOffice."));
    }
    // The absent answer is cached: no second raise, and the suite is not looked for again.
    writeProgram(fixed(), QStringLiteral("soffice"), recordingBody());
    EXPECT_FALSE(service.isPresent());
    // The check has been made by now, so the message changes from "not initialized" to "not
    // available".
    try {
        service.toXLSX(m_dir.file(QStringLiteral("a.tsv")));
        FAIL() << "no exception";
    } catch (const LocalServiceNotPresentException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("SpreadsheetService is not available."));
    }
}

TEST_F(SpreadsheetServiceTest, FixedFoldersWinOverTheProcessSearchPath)
{
    // With a suite in both folders the fixed one wins, the reverse of the order used for ffmpeg.
    writeProgram(own(), QStringLiteral("soffice"), recordingBody());
    const QString fixedSuite = writeProgram(fixed(), QStringLiteral("soffice"), recordingBody());
    auto &service = SpreadsheetService::instance();
    EXPECT_TRUE(service.isPresent());
    EXPECT_EQ(service.executablePath(), fixedSuite);
}

TEST_F(SpreadsheetServiceTest, RunsTheSuiteWithTextColumnsForTheFirstLine)
{
    struct Case
    {
        const char *name;
        QByteArray content;
        // One "column/2" pair for each column of the first line, joined by slashes.
        QString formats;
    };

    // Goes with the case of 26 tabs, which part 27 columns: "1/2/2/2/" and so on up to "27/2".
    // Two-digit column numbers are written out in full.
    QStringList pairs27;
    for (int i = 1; i <= 27; ++i) {
        pairs27 << QStringLiteral("%1/2").arg(i);
    }
    // Columns are the tabs of the first line plus one: "a\tb\t" has two tabs and so three columns,
    // while "a\r" has none and counts as one, whatever follows on the next line. An empty file has
    // no first line and gives no pairs at all.
    const Case cases[] = {
        { "three columns", "a\tb\tc\n1\t2\t3\n", QStringLiteral("1/2/2/2/3/2") },
        { "no tab is one column", "abc\n", QStringLiteral("1/2") },
        { "trailing tab adds a column", "a\tb\t\nx\n", QStringLiteral("1/2/2/2/3/2") },
        { "only the first line counts", "a\r\nb\tc\td\n", QStringLiteral("1/2") },
        { "27 columns", QByteArray(26, '\t') + "\n", pairs27.join(QLatin1Char('/')) },
        { "empty file", "", QString() },
    };

    // The script records first and then writes the workbook. A recording alone would not do,
    // because toXLSX() raises when no workbook appears.
    const QString suite =
        writeProgram(fixed(), QStringLiteral("soffice"), recordingBody(kWritesWorkbook));
    auto &service = SpreadsheetService::instance();
    ASSERT_TRUE(service.isPresent());

    // Folder and file name both contain a space, so a command line split at spaces would show up
    // as extra lines in the recorded arguments.
    const QString folder = m_dir.file(QStringLiteral("my briefings"));
    QDir().mkpath(folder);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = folder + QStringLiteral("/week 12_ZPT.tsv");
        writeFile(input, c.content);
        const QString answer = service.toXLSX(input);
        EXPECT_EQ(answer, folder + QStringLiteral("/week 12_ZPT.xlsx"));
        // The double quotes are part of the argument. No shell stands between the service and the
        // suite to strip them, so the script records them as they are.
        const QStringList expected { QStringLiteral("--calc"), QStringLiteral("--headless"),
            QStringLiteral("--convert-to"), QStringLiteral("xlsx"),
            QStringLiteral("--infilter=\"csv:9,,76,1,") + c.formats + QLatin1Char('"'), input };
        EXPECT_EQ(readLines(suite + QStringLiteral(".args")), expected);
        EXPECT_EQ(readLines(suite + QStringLiteral(".pwd")), QStringList { folder });
    }
}

TEST_F(SpreadsheetServiceTest, TracesTheCommandAndLogsWhatTheSuitePrintsOnErrorOutput)
{
    const QString suite = writeProgram(fixed(), QStringLiteral("soffice"),
        kWritesWorkbook + QStringLiteral("\necho 'font warning' >&2"));
    auto &service = SpreadsheetService::instance();
    ASSERT_TRUE(service.isPresent());
    const QString input = m_dir.file(QStringLiteral("a.tsv"));
    writeFile(input, "x\ty\n");
    // Starts after the presence check, so the list below holds the records of the conversion
    // alone.
    captureLog();
    service.toXLSX(input);

    const QString command = suite
        + QStringLiteral(" --calc --headless --convert-to xlsx "
                         "--infilter=\"csv:9,,76,1,1/2/2/2\" ")
        + input;
    // The command is logged first, then standard output as INFO and error output as SEVERE. The
    // printed text keeps its line end, which is why the closing bracket follows a line break.
    EXPECT_EQ(log(),
        (QStringList {
            QStringLiteral("INFO SpreadsheetService: SpreadsheetService.convert([PROCESS] ")
                + command + QLatin1Char(')'),
            QStringLiteral("INFO SpreadsheetService: SpreadsheetService.convert(convert ") + input
                + QStringLiteral("\n)"),
            QStringLiteral("SEVERE SpreadsheetService: SpreadsheetService.convert(font warning\n)"),
        }));
}

TEST_F(SpreadsheetServiceTest, NoWorkbookIsAnErrorCarryingWhatTheSuitePrinted)
{
    // This script ends with status 0 and writes no workbook, so the failure has to be noticed from
    // the missing file and not from the exit status.
    writeProgram(fixed(), QStringLiteral("soffice"),
        QStringLiteral("echo 'Error: source file could not be loaded' >&2"));
    auto &service = SpreadsheetService::instance();
    ASSERT_TRUE(service.isPresent());
    const QString input = m_dir.file(QStringLiteral("a.tsv"));
    // Lies exactly where the result would go. If it were left in place, a check for the file would
    // take last week's workbook for a success.
    const QString stale = m_dir.file(QStringLiteral("a.xlsx"));
    writeFile(input, "x\n");
    writeFile(stale, "old workbook of last week");
    try {
        service.toXLSX(input);
        FAIL() << "no exception";
    } catch (const SpreadsheetConversionException &e) {
        EXPECT_TRUE(e.message().contains(stale)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("Error: source file could not be loaded")));
    }
    // The stale workbook cannot pass for this run's result.
    EXPECT_FALSE(QFile::exists(stale));
    // The input is untouched.
    QFile in(input);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), QByteArray("x\n"));
}

// A suite that hangs, stopped by the time limit or by the application's exit: its process group
// goes, and so does what it left beside the input.
TEST_F(SpreadsheetServiceTest, ASuiteThatIsStoppedGoesWithWhatItStartedAndLeftBehind)
{
    // The launcher starts a child that would outlive it, makes a lock file and a temporary file
    // as the real suite does, writes the start of the workbook and never finishes.
    const QString pidFile = m_dir.file(QStringLiteral("child.pid"));
    // The relative names land beside the input, as the suite runs in the input's folder. The
    // process id is written to a ".part" file and then renamed, so whoever sees the final name
    // also finds the whole number in it.
    writeProgram(fixed(), QStringLiteral("soffice"),
        QStringLiteral(
            "for a; do last=$a; done\n(sleep 600) &\n"
            "printf x > .~lock.a.tsv#\nprintf x > .~lock.a.xlsx#\nprintf x > lu4242abc.tmp\n"
            "printf 'PK' > \"${last%.*}.xlsx\"\necho $! > '%1.part'\n/bin/mv '%1.part' '%1'\nsleep "
            "600")
            .arg(pidFile));

    // The destructor also runs when an assert leaves the test early, so the short limit and the
    // stopped runner do not reach later tests.
    struct Restore
    {
        ~Restore()
        {
            SpreadsheetService::setConversionTimeLimit(SpreadsheetService::kConversionTimeLimit);
            qv::QVQProcessRunner::resume();
        }
    } restore;

    auto &service = SpreadsheetService::instance();
    ASSERT_TRUE(service.isPresent());
    const QString input = m_dir.file(QStringLiteral("a.tsv"));

    for (const bool exiting : { false, true }) {
        SCOPED_TRACE(exiting ? "application exits" : "time limit");
        // A file left from the first pass would let the other thread stop the runner before this
        // pass has started its child.
        QFile::remove(pidFile);
        writeFile(input, "x\n");
        // Files of the user's that look like the suite's are no leftovers of this run.
        writeFile(m_dir.file(QStringLiteral("lu1old.tmp")), "mine");
        writeFile(m_dir.file(QStringLiteral(".~lock.other.ods#")), "mine");
        // Hidden files are listed too, because the lock files begin with a dot and would otherwise
        // be missed in the comparison.
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
        std::thread exit;
        if (exiting) {
            SpreadsheetService::setConversionTimeLimit(SpreadsheetService::kConversionTimeLimit);
            // toXLSX() blocks this thread, so the stop has to come from another. It waits for the
            // process id, which proves that the child is running and there is something to stop.
            exit = std::thread([&pidFile] {
                if (qv::test::waitUntil([&] { return QFile::exists(pidFile); }, 60000)) {
                    qv::QVQProcessRunner::stopAll();
                }
            });
        } else {
            // 700 milliseconds appear as "0.7 seconds" in the expected message.
            SpreadsheetService::setConversionTimeLimit(std::chrono::milliseconds(700));
        }
        try {
            service.toXLSX(input);
            // FAIL() would return from the test with the thread still joinable, and destroying
            // such a std::thread ends the program.
            ADD_FAILURE() << "no exception";
        } catch (const SpreadsheetConversionException &e) {
            const QString expected = exiting
                ? QStringLiteral("The office suite was stopped before it had converted '%1', as "
                                 "the application closes: no workbook '%2'.")
                      .arg(input, m_dir.file(QStringLiteral("a.xlsx")))
                : QStringLiteral("The office suite did not finish converting '%1' within 0.7 "
                                 "seconds")
                      .arg(input);
            EXPECT_TRUE(e.message().startsWith(expected)) << e.message().toStdString();
        }
        // Joined before resume(), so that a late stopAll() cannot undo it and break the next pass.
        if (exit.joinable()) {
            exit.join();
        }
        qv::QVQProcessRunner::resume();
        // The child the launcher started went with it.
        const QStringList pid = readLines(pidFile);
        ASSERT_FALSE(pid.isEmpty());
        // Signal 0 sends nothing and just tests whether the process exists. The wait allows for
        // the moment a killed process takes to disappear.
        EXPECT_TRUE(qv::test::waitUntil([&] { return ::kill(pid.first().toInt(), 0) != 0; }));
        QStringList after = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
        after.removeOne(QStringLiteral("child.pid"));
        // Equal lists show both sides at once: the lock files, the temporary file and the
        // half-written workbook are gone, while the input and the user's two look-alike files
        // remain.
        EXPECT_EQ(after, before);
    }
}

// Each conversion gives the suite a fresh temporary folder of its own, in the system's, and
// removes it with what the suite left in it when the conversion ends: converted, failed or
// stopped.
TEST_F(SpreadsheetServiceTest, TheSuiteGetsAFreshTemporaryFolderRemovedHoweverTheConversionEnds)
{
    // Notes its temporary folder, leaves a folder in it as the real suite does, then converts
    // ("done"), fails ("fails") or hangs ("hangs") by the input's name.
    const QString suite = writeProgram(fixed(), QStringLiteral("soffice"),
        QStringLiteral("for a; do last=$a; done\n"
                       "mkdir \"$TMPDIR/lu4242abc.tmp\" && printf x > \"$TMPDIR/lu4242abc.tmp/x\" "
                       "&& printf '%s\\n' \"$TMPDIR\" >> \"$0.folders\"\n"
                       "case \"${last##*/}\" in\n"
                       "  *done*) printf 'PK' > \"${last%.*}.xlsx\" ;;\n"
                       "  *hangs*) sleep 600 ;;\n"
                       "esac"));

    struct Restore
    {
        ~Restore()
        {
            SpreadsheetService::setConversionTimeLimit(SpreadsheetService::kConversionTimeLimit);
        }
    } restore;

    auto &service = SpreadsheetService::instance();
    ASSERT_TRUE(service.isPresent());
    // The last name also matches "*done*" in the script and shows that a conversion still works
    // after one was stopped.
    const QStringList names { QStringLiteral("done"), QStringLiteral("fails"),
        QStringLiteral("hangs"), QStringLiteral("done again") };
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString input = m_dir.file(name + QStringLiteral(".tsv"));
        writeFile(input, "x\n");
        const bool hangs = name == QLatin1String("hangs");
        // The short limit applies to the hanging run alone, so a slow machine does not cut off the
        // others.
        SpreadsheetService::setConversionTimeLimit(hangs
                ? std::chrono::milliseconds(700)
                : std::chrono::milliseconds(SpreadsheetService::kConversionTimeLimit));
        if (name.startsWith(QLatin1String("done"))) {
            EXPECT_EQ(service.toXLSX(input), m_dir.file(name + QStringLiteral(".xlsx")));
        } else {
            EXPECT_THROW(service.toXLSX(input), SpreadsheetConversionException);
        }
    }

    const QStringList folders = readLines(suite + QStringLiteral(".folders"));
    ASSERT_EQ(folders.size(), names.size()) << "the suite could not use its temporary folder";
    for (const QString &folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        // The parent must be the system's temporary folder itself, not the input's folder or a
        // level further down.
        EXPECT_EQ(QFileInfo(folder).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        EXPECT_FALSE(QFileInfo::exists(folder));
    }
    // A set drops repeats, so equal sizes mean that no two of the four runs were given the same
    // folder.
    EXPECT_EQ(QSet<QString>(folders.begin(), folders.end()).size(), folders.size());
}

TEST_F(SpreadsheetServiceTest, UnreadableOrNonUtf8InputDoesNotRunTheSuite)
{
    const QString suite =
        writeProgram(fixed(), QStringLiteral("soffice"), recordingBody(kWritesWorkbook));
    auto &service = SpreadsheetService::instance();
    ASSERT_TRUE(service.isPresent());
    const QString latin1 = m_dir.file(QStringLiteral("latin1.tsv"));
    // The byte E9 would open a three-byte sequence in UTF-8, but a tab follows it, so the text
    // cannot be decoded.
    writeFile(latin1, "caf\xe9\tx\n");
    EXPECT_THROW(service.toXLSX(latin1), qv::FileSystemException);
    EXPECT_THROW(
        service.toXLSX(m_dir.file(QStringLiteral("missing.tsv"))), qv::FileSystemException);
    // The script would have left this file had it been started at all, so the presence check did
    // not run it either.
    EXPECT_FALSE(QFile::exists(suite + QStringLiteral(".args")));
}

// Answers the unpacked bytes of one archive entry. An archive that does not open, an unknown name
// and a failed read all give an empty array, so callers must rule that out before they test for
// the absence of a text.
QByteArray zipEntry(const QString &archive, const char *name)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    if (!zip) {
        return {};
    }
    QByteArray bytes;
    zip_stat_t stat;
    if (zip_stat(zip, name, 0, &stat) == 0) {
        if (zip_file_t *file = zip_fopen(zip, name, 0)) {
            bytes.resize(qsizetype(stat.size));
            const auto read = zip_fread(file, bytes.data(), stat.size);
            // zip_fread answers -1 on failure and may read less than asked; the array is cut to
            // what really arrived.
            bytes.resize(read < 0 ? 0 : qsizetype(read));
            zip_fclose(file);
        }
    }
    zip_close(zip);
    return bytes;
}

// The real office suite, as installed by the set-up script. Slow (the suite starts afresh with a
// private profile, so that parallel runs do not clash).
TEST(SpreadsheetServiceReal, ConvertsATabSeparatedFileKeepingTextCellsAsText)
{
    qv::test::TempDir dir;
    qv::LocalServices::resetThreadInstances();
    // Has to be set before the conversion, as it decides which profile the suite starts with. The
    // folder lies in the test's own directory and goes with it.
    SpreadsheetService::setUserInstallation(
        QStringLiteral("file://") + dir.file(QStringLiteral("profile")));
    auto &service = SpreadsheetService::instance();
    ASSERT_TRUE(service.isPresent()) << "the office suite is installed by scripts/setup.sh";

    const QString input = dir.file(QStringLiteral("campaign_ZPT.tsv"));
    // The second row holds values that would change if read as numbers: 007 would become 7, and
    // 3.50 would become 3.5.
    writeFile(input, "Code\tDate\tAmount\n007\t1/2/2026\t3.50\n");
    const QString workbook = service.toXLSX(input);
    SpreadsheetService::setUserInstallation({});
    qv::LocalServices::resetThreadInstances();

    EXPECT_EQ(workbook, dir.file(QStringLiteral("campaign_ZPT.xlsx")));
    ASSERT_TRUE(QFileInfo(workbook).isFile());
    // A workbook keeps its texts in one shared table, and a text cell holds an index into it,
    // marked t="s". Both parts are needed to prove that a cell is text.
    const QByteArray strings = zipEntry(workbook, "xl/sharedStrings.xml");
    const QByteArray sheet = zipEntry(workbook, "xl/worksheets/sheet1.xml");
    // An empty sheet would let the last check below pass without having looked at anything.
    ASSERT_FALSE(sheet.isEmpty());
    // Every cell, numbers and dates included, is a shared text.
    for (const char *text : { ">007<", ">1/2/2026<", ">3.50<", ">Code<" }) {
        EXPECT_TRUE(strings.contains(text)) << text;
    }
    for (const char *cell : { "A2", "B2", "C2" }) {
        // "[^>]*" keeps the match inside one cell's opening tag, so a t="s" of a later cell cannot
        // count for this one.
        const QRegularExpression textCell(
            QStringLiteral("<c r=\"%1\"[^>]* t=\"s\"").arg(QLatin1String(cell)));
        EXPECT_TRUE(textCell.match(QString::fromUtf8(sheet)).hasMatch()) << cell;
    }
    // The file has six different texts, with indexes 0 to 5, so a 7 here could only be the code
    // 007 turned into a number.
    EXPECT_FALSE(sheet.contains("<v>7</v>"));
}

} // namespace
