
/*
 * Checks how the pair of tab-separated files beside an input workbook is named, filled and put on
 * disk. The naming, kind table, header, row report and cell name cases compare helper results with
 * literals, while the others write into a temporary folder and read the files back. Lines go into
 * the items and specs texts first, and a commit, made through writeImportFilePair or
 * ImportFileWriter, then puts both files in place. The failure cases pin down that an error names
 * the path of the file concerned and that an earlier pair is left whole. The cases that look into
 * /proc/self/fd or write to /dev/full need Linux.
 */
#include <korv_briefing_to_vyr_briefing/import_file_pair.h>
#include <pkg_core/qv_exceptions.h>
#include <test_support/qv_file_io.h>
#include <test_support/qv_qstring_printer.h>
#include <test_support/qv_test_support.h>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace qv {
namespace {

TEST(ImportFilePair, NamesThePairAfterTheInputInItsFolder)
{
    // The last extension alone is cut: "a.b.xlsx" gives "a.b_ZPT.tsv", and a name without a dot is
    // kept whole. A doubled slash collapses, so "/d//x.xlsx" gives "/d/x_ZPT.tsv", and an input in
    // the root folder still gets one slash.
    static const struct
    {
        const char *input;
        const char *items;
        const char *specs;
    } cases[] = {
        { "/data/campagne/briefing wk12.xlsx", "/data/campagne/briefing wk12_ZPT.tsv",
            "/data/campagne/briefing wk12_ZPT_SPECS.tsv" },
        { "/d/a.b.xlsx", "/d/a.b_ZPT.tsv", "/d/a.b_ZPT_SPECS.tsv" },
        { "/d/noext", "/d/noext_ZPT.tsv", "/d/noext_ZPT_SPECS.tsv" },
        { "/d//x.xlsx", "/d/x_ZPT.tsv", "/d/x_ZPT_SPECS.tsv" },
        { "/x.xlsx", "/x_ZPT.tsv", "/x_ZPT_SPECS.tsv" },
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        const ImportFilePaths paths = importFilePaths(QString::fromUtf8(c.input));
        EXPECT_EQ(paths.items, QString::fromUtf8(c.items));
        EXPECT_EQ(paths.specs, QString::fromUtf8(c.specs));
    }
}

TEST(ImportFilePair, KindTableHoldsTheTwelveKindsInOrder)
{
    const auto table = briefingKindTable();
    // Asserted, not merely expected, because the loop below indexes the twelve literals by the
    // table's size.
    ASSERT_EQ(table.size(), 12u);
    const char *names[] = { "Schapkaart", "OTC kaart", "Wobbler", "Wobblers", "A4 kaart",
        "A5 kaart", "A1 poster", "Plafondflap", "Plafondbord", "Raamsticker", "Schapstrook",
        "Winkelinstructie" };
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].name, names[i]);
    }
    const BriefingKind *flap = findBriefingKind("Plafondflap");
    ASSERT_NE(flap, nullptr);
    EXPECT_EQ(flap->material, "300 grs 2zijdig sulfaat");
    EXPECT_EQ(flap->afwerking, "Schoonsnijden, rillen");
    EXPECT_EQ(flap->production, "offset");
    EXPECT_EQ(flap->kind, "rvt_sm_plafondflappen");
    // Two names can share one kind: a Schapstrook is booked under the same value as a Raamsticker,
    // so the kind does not lead back to a single name.
    EXPECT_EQ(findBriefingKind("Schapstrook")->kind, "rvt_sm_raamsticker");
    // The lookup is exact. A different case or a trailing space finds nothing and gives null, so a
    // caller has to handle a name that is not in the table.
    EXPECT_EQ(findBriefingKind("schapkaart"), nullptr);
    EXPECT_EQ(findBriefingKind("Schapkaart "), nullptr);
}

TEST(ImportFilePair, SpecsFileStartsWithKeysAndHeaders)
{
    TsvText specs;
    startSpecsFile(specs);
    // Both lines hold ten columns, keys first and Dutch headings second. There is no line feed
    // after the second line although it counts as complete, so the separator has to come with the
    // next line that is added.
    EXPECT_EQ(specs.bytes(),
        "name\tsortItem\tcampaignWinkeltypes\tcampaignProductionOutputType\t"
        "campaignProductionSize\tcampaignProductionMaterial\tcampaignProductionFinishing\t"
        "campaignProductionPrinting\tcampaignProductionEzDZ\tcampaignProductionProducer\n"
        "Naam\tSorteer item\tType winkel\tProduction\tFormaat\tMateriaal\tAfwerking\t"
        "Uitvoering\tEZDZ\tProducent");
    EXPECT_EQ(specs.lineCount(), 2u);
}

TEST(ImportFilePair, RowReportJoinsEveryCell)
{
    // An empty cell keeps its place between two separators, and "&hrt;" passes through undecoded.
    // A row without cells still gives the prefix with its trailing space.
    EXPECT_EQ(
        briefingRowReport({ "a", "", "c&hrt;d", "é" }), QStringLiteral("Row: a, , c&hrt;d, é"));
    EXPECT_EQ(briefingRowReport({}), QStringLiteral("Row: "));
}

TEST(ImportFilePair, WritesUtf8WithoutBomOrFinalLineFeedAndReplacesOldFiles)
{
    test::TempDir dir;
    const QString input = dir.file(QStringLiteral("wk12_korv.xlsx"));
    // The old content is longer than the new, so writing over it without truncating would leave a
    // tail that the comparison below catches.
    QFile old(dir.file(QStringLiteral("wk12_korv_ZPT.tsv")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older and much longer file that must disappear entirely\n");
    old.close();

    ImportFilePair pair;
    pair.items.addLine({ "k1", "k2" });
    pair.items.addLine({ "Crème", "" });
    startSpecsFile(pair.specs);
    const ImportFilePaths paths = writeImportFilePair(input, pair);

    // C3 A8 is the UTF-8 form of è. The empty second cell shows as the tab at the end. Comparing
    // the whole content also rules out a byte order mark in front.
    EXPECT_EQ(test::readFile(paths.items), QByteArray("k1\tk2\nCr\xC3\xA8me\t"));
    EXPECT_EQ(test::readFile(paths.specs), QByteArray::fromStdString(pair.specs.bytes()));
    EXPECT_FALSE(test::readFile(paths.specs).endsWith('\n'));
}

// The files that the new pair replaces are closed after the renames, off the committing thread:
// none stays open (their blocks would never be freed).
TEST(ImportFilePair, ReplacedFilesAreClosedAfterTheCommit)
{
    // The descriptors of this process that name a file of dir whose name was replaced.
    const auto openReplaced = [](const QString &dir) {
        int count = 0;
        for (const QString &fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files)) {
            const QString target = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + fd);
            // Linux adds " (deleted)" to the link target of a descriptor whose file has lost its
            // name, which is how a replaced file that is still open shows up. The sum grows by 1
            // when both conditions hold.
            count += target.startsWith(dir) && target.endsWith(QStringLiteral(" (deleted)"));
        }
        return count;
    };
    // Polls up to 3000 times with 10 ms between, about 30 seconds, and returns what is still open,
    // so a timeout shows as a count above zero.
    const auto waitUntilClosed = [&](const QString &dir) {
        // Closed by a thread of their own: waited for, with a deadline for a loaded machine.
        for (int i = 0; i < 3000 && openReplaced(dir) > 0; ++i) {
            ::usleep(10000);
        }
        return openReplaced(dir);
    };

    test::TempDir dir;
    const QString input = dir.file(QStringLiteral("wk12_korv.xlsx"));
    ImportFilePair pair;
    pair.items.addLine({ "new" });
    startSpecsFile(pair.specs);
    // The second round shows that the closing still works in a process that has already committed
    // once.
    for (int run = 0; run < 2; ++run) {
        test::writeFile(importFilePaths(input).items, QByteArray("old items"));
        test::writeFile(importFilePaths(input).specs, QByteArray("old specs"));
        writeImportFilePair(input, pair);
        EXPECT_EQ(test::readFile(importFilePaths(input).items), QByteArray("new"));
        EXPECT_EQ(waitUntilClosed(dir.path()), 0);
    }
}

TEST(ImportFilePair, UnwritableFolderFailsNamingTheFile)
{
    test::TempDir dir;
    const QString input = dir.file(QStringLiteral("missing/wk12_korv.xlsx"));
    ImportFilePair pair;
    try {
        writeImportFilePair(input, pair);
        FAIL() << "expected a write error";
    } catch (const FileSystemException &error) {
        EXPECT_EQ(error.path(), dir.file(QStringLiteral("missing/wk12_korv_ZPT.tsv")));
        EXPECT_TRUE(error.toString().contains(QStringLiteral("wk12_korv_ZPT.tsv")));
    }
    // The failed write must not create the absent folder as a side effect.
    EXPECT_FALSE(QDir(dir.file(QStringLiteral("missing"))).exists());
}

// A disk that fills up while the pair is written: the write of one file's piece goes to
// /dev/full, which fails as a full disk does, with the system's own error.
TEST(ImportFilePair, AFailedWriteLeavesTheOldPairWholeAndNamesTheReason)
{
    static const struct
    {
        const char *name;
        const char *failingPiece; // the start of the piece that fails; none fails when null
        std::size_t mostBytes; // the most bytes one call writes
        const char *failingFile;
    } cases[] = {
        { "items file full", "k1", 1 << 20, "wk12_korv_ZPT.tsv" },
        { "specs file full", "name", 1 << 20, "wk12_korv_ZPT_SPECS.tsv" },
        { "short writes", nullptr, 7, nullptr },
    };

    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const QString input = dir.file(QStringLiteral("wk12_korv.xlsx"));
        const ImportFilePaths paths = importFilePaths(input);
        // Both files get old content, so a commit that replaced one before the other failed would
        // show as a mixed pair.
        for (const QString &path : { paths.items, paths.specs }) {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("earlier run");
        }
        // Called on the files' own threads: it keeps no state.
        ImportFileWriter writer(input, [&c, full](int fd, const char *data, std::size_t size) {
            // The piece is recognised by its first bytes: "k1" opens the items text and "name" the
            // specs header. Neither prefix opens the other file, so one file fails while the other
            // is written normally.
            const bool fails =
                c.failingPiece && std::string_view(data, size).starts_with(c.failingPiece);
            // Sending the write to the full device lets the kernel set the error, and the cap on
            // the size makes the call return a partial count, as write may do.
            return static_cast<qint64>(
                ::write(fails ? full : fd, data, std::min(size, c.mostBytes)));
        });
        writer.items().addLine({ "k1", "k2" });
        writer.items().addLine({ "Crème", "" });
        startSpecsFile(writer.specs());
        if (!c.failingFile) {
            // The items text is 13 bytes, so at 7 bytes a call it needs at least two writes. The
            // writer has to go on from where the last one stopped.
            writer.commit();
            EXPECT_EQ(test::readFile(paths.items), QByteArray("k1\tk2\nCr\xC3\xA8me\t"));
            EXPECT_TRUE(test::readFile(paths.specs).startsWith("name\tsortItem\t"));
            continue;
        }
        try {
            writer.commit();
            // ADD_FAILURE does not return as FAIL would, so the old files and the remaining cases
            // are still checked.
            ADD_FAILURE() << "expected a write error";
        } catch (const FileSystemException &error) {
            EXPECT_EQ(error.path(), dir.file(QString::fromUtf8(c.failingFile)));
            EXPECT_EQ(error.osError(), QStringLiteral("No space left on device"));
            EXPECT_TRUE(error.toString().endsWith(
                QStringLiteral("path = '%1' (OS Error: No space left on device)")
                    .arg(error.path())))
                << error.toString().toStdString();
        }
        // Neither file of the earlier pair was replaced.
        EXPECT_EQ(test::readFile(paths.items), "earlier run");
        EXPECT_EQ(test::readFile(paths.specs), "earlier run");
    }
    ::close(full);
}

TEST(ImportFilePair, CellNamesUseColumnLetters)
{
    // Row comes before column in the arguments and both count from zero, while the name puts the
    // column first: (4, 11) is column L, row 5.
    EXPECT_EQ(briefingCellName(0, 0), QStringLiteral("A1"));
    EXPECT_EQ(briefingCellName(4, 11), QStringLiteral("L5"));
    EXPECT_EQ(briefingCellName(9, 25), QStringLiteral("Z10"));
    // The letters carry without a zero digit: 25 is Z, 26 is AA, 701 is ZZ (26 + 26 * 26 - 1) and
    // 702 is AAA.
    EXPECT_EQ(briefingCellName(1, 26), QStringLiteral("AA2"));
    EXPECT_EQ(briefingCellName(1, 701), QStringLiteral("ZZ2"));
    EXPECT_EQ(briefingCellName(1, 702), QStringLiteral("AAA2"));
}

} // namespace
} // namespace qv
