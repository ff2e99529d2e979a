// The briefing job end to end: generated workbooks run as jobs on the shell's background worker,
// with the real office suite turning the written pair into workbooks.

#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_worker.h>
#include <pkg_core/qv_exceptions.h>
#include <pkg_core_ui/qv_log_info.h>
#include <pkg_local_services/qv_executable_lookup.h>
#include <pkg_local_services/qv_spreadsheet_service.h>
#include <pkg_simple_runner/background_worker.h>
#include <pkg_simple_runner/receive_port.h>
#include <pkg_spreadsheet/qv_spreadsheet.h>
#include <test_support/qv_file_io.h>
#include <test_support/qv_qstring_printer.h>
#include <test_support/qv_test_support.h>
#include <test_support/qv_workbook_writer.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace qv {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// What one run sent on its port, in order, and how it ended.
struct RunResult
{
    QStringList texts; // texts as sent; error log entries as "ERROR|" + message; "<register>"
    // Empty when the run completed. After a failure, the texts sent before it are still in the
    // list above.
    std::optional<WorkerFailure> failure;
};

// Runs briefings on the shared background worker and collects what they send. The office-suite
// profile is shared by the suite's tests because it is a static setting of the service, while the
// folder for input and output is new for each test.
class BriefingJob : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Each test process gets an office-suite profile of its own, so parallel runs never
        // share one.
        s_profile = new QTemporaryDir();
        // LibreOffice takes its user installation as a file URL, not as a plain path. It is set
        // before the first job can start the suite.
        SpreadsheetService::setUserInstallation(QUrl::fromLocalFile(s_profile->path()).toString());
    }

    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir removes the folder from disk, so this has to wait until the
        // last job has ended.
        delete s_profile;
        s_profile = nullptr;
    }

    // Runs one job to its end and returns what it sent, in order. The lambdas refer to locals of
    // this call, so it must not return while the job can still report; either the completion or
    // the failure callback ends the wait by setting done.
    RunResult runJob(const QString &input)
    {
        ReceivePort port;
        RunResult result;
        bool done = false;
        port.listen([&result](const PortMessage &message) {
            // get gives null when the message holds another type. A message of an unexpected type
            // becomes "<other>", so it shows up in the comparison of the texts and is not silently
            // dropped.
            if (const QString *text = message.get<QString>()) {
                result.texts << *text;
            } else if (const QVLogInfo *entry = message.get<QVLogInfo>()) {
                // Entries of lower severity get a prefix of their own, so an error that turned
                // into a warning would change the list.
                result.texts << (entry->severity() == ErrorSeverity::error
                                        ? QStringLiteral("ERROR|")
                                        : QStringLiteral("LOG|"))
                        + entry->message();
            } else if (message.get<RegisterEvent>()) {
                result.texts << QStringLiteral("<register>");
            } else {
                result.texts << QStringLiteral("<other>");
            }
        });
        const WorkerParameters base(port.sendPort(), std::make_shared<SimpleRunnerTextEn>());
        const KorvBriefingToVyrBriefingWorkerParameters parameters(base, input);
        BackgroundWorker::instance().run(
            &korv_briefing_to_vyr_briefingWorkerCallback, parameters, [&done] { done = true; },
            [&done, &result](const WorkerFailure &failure) {
                result.failure = failure;
                done = true;
            });
        // A job may include conversions by the office suite, so the wait uses the time limit of
        // the conversion service and not a short default.
        EXPECT_TRUE(test::waitUntil([&done] { return done; },
            std::chrono::milliseconds(SpreadsheetService::kConversionTimeLimit).count()));
        // Messages still queued when done is set are delivered here; closing the port first could
        // lose the last texts.
        test::drainAll();
        port.close();
        return result;
    }

    static QTemporaryDir *s_profile;
    test::TempDir m_dir;
};

QTemporaryDir *BriefingJob::s_profile = nullptr;

// How many files the process holds open.
int openDescriptors()
{
    // Listing the folder opens a descriptor as well, so the number is meant for comparing two
    // calls and not as an exact count. QDir::System brings in sockets, pipes and other special
    // files, which a plain file listing would leave out.
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd"))
                                .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                                .size());
}

// The rows of a tab-separated text, split as the office suite reads it.
Rows splitTsv(const QByteArray &bytes)
{
    // Empty values are kept, so a tab at the end gives an empty last cell and the row keeps its
    // width. Nothing is unescaped: "&tab;" stays text. Without a final line feed in the input
    // there is no extra empty row at the end.
    Rows rows;
    for (const QByteArray &line : bytes.split('\n')) {
        std::vector<std::string> row;
        for (const QByteArray &value : line.split('\t')) {
            row.push_back(value.toStdString());
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The first sheet of a workbook, read with the project's own reader.
Rows readWorkbook(const QString &path)
{
    // encodeName gives the file name in the bytes the platform uses, which is what
    // std::filesystem::path takes on Unix. readSync has to run before a sheet is asked for.
    Spreadsheet spreadsheet(std::filesystem::path(QFile::encodeName(path).toStdString()));
    spreadsheet.readSync();
    return spreadsheet.getFirstSheet().data.toRows();
}

// The key line and the heading line of a variable briefing's items file, 27 columns each. There is
// no line feed at the end, so the expected texts add one before the first row.
const char kVariableKeys[] =
    "tp_faskel_panel\ttp_faskel_panel_extra\tpdflib_block_template\tname\t"
    "campaignItemDescription\ttp_heading\ttp_heading_artikel\ttp_platte_tekst\ttp_van_prijs\t"
    "tp_voor_prijs\ttp_actiepanel\ttp_actiepanel_extra\ttp_gift\ttp_disclaimer\ttp_looptijd\t"
    "campaignItemOrderAmount\tactive\tcampaignItemOrder\tcampaignItemOrderAmountMaximum\t"
    "campaignItemOrderAmountMinimum\tcampaignItemOrderAmountFixed\tsortCampaign\tsortItem\t"
    "campaignItemKind\tcampaignWinkeltypes\tproduction_output\tTemplate Type\n"
    "Faskel panel\tFaskel panel extra\tTemplate\tNaam\tOmschrijving\tHeadingMerk\t"
    "HeadingDeelassortimentArtikel\tPlatte tekst\tVan prijs\tVoor prijs\tActiepanel 1\t"
    "Actiepanel 2\tGift\tDisclaimer\tLooptijd\tAantal\tActief\tBestellen\tMaximum\tMinimum\t"
    "Vast aantal\tSorteer Campagne\tSorteer item\tSoort\tType winkel\tProduction\tfileType";
// Used for both layouts of briefing, since the specs file has the same ten columns in both.
// Written out as a literal, so a change to the header is noticed here.
const char kSpecsKeys[] =
    "name\tsortItem\tcampaignWinkeltypes\tcampaignProductionOutputType\t"
    "campaignProductionSize\tcampaignProductionMaterial\tcampaignProductionFinishing\t"
    "campaignProductionPrinting\tcampaignProductionEzDZ\tcampaignProductionProducer\n"
    "Naam\tSorteer item\tType winkel\tProduction\tFormaat\tMateriaal\tAfwerking\tUitvoering\t"
    "EZDZ\tProducent";

TEST_F(BriefingJob, VariableBriefingGivesThePairAndItsWorkbooks)
{
    const QString input = m_dir.file(QStringLiteral("2026wk12_korv.xlsx"));
    // A row gives one line for each kind with a count above zero. Row 1 has 2, 0 and 1 and gives a
    // Schapkaart and a Wobbler; row 2 has zeros and gives none; row 3 has 007, -1 and 0 and gives
    // a Schapkaart, with its count still written as 007.
    const Rows rows {
        { "Nr", "Merk", "Artikel", "Tekst", "Van", "Voor", "Actie 1", "Actie 2", "Gift",
            "Disclaimer", "Looptijd", "Schapkaart", "OTC kaart", "Wobbler" },
        { "1", "Crème\nBrûlée", "Deel", "Tekst", "2,99", "1,99", "1+1", "gratis", "A & <b>", "Disc",
            "wk12\nwk13", "2", "0", "1" },
        { "2", "", "", "", "", "", "", "", "", "", "", "0", "0", "0" },
        { "3", "\u0178OLO's", "", "", "", "", "", "", "", "", "\t", "007", "-1", "0" },
    };
    test::writeWorkbook(QFile::encodeName(input).toStdString(), rows, { 0, 11, 12, 13 });

    const RunResult run = runJob(input);
    // Asserted first, with the failure's own text, so a broken run shows its cause and not a long
    // difference between lists.
    ASSERT_FALSE(run.failure) << run.failure->text.toStdString();
    // Row 2 is reported although it yields no line. Inside a cell a line break shows as "&hrt;"
    // and a tab as "&tab;", which keeps both out of the tab-separated files. The registration
    // comes after the rows and before the closing text.
    EXPECT_EQ(run.texts,
        (QStringList {
            QStringLiteral("Row: 1, Crème&hrt;Brûlée, Deel, Tekst, 2,99, 1,99, 1+1, gratis, "
                           "A & <b>, Disc, wk12&hrt;wk13, 2, 0, 1"),
            QStringLiteral("Row: 2, , , , , , , , , , , 0, 0, 0"),
            QStringLiteral("Row: 3, \u0178OLO's, , , , , , , , , &tab;, 007, -1, 0"),
            QStringLiteral("<register>"),
            QStringLiteral("perform work on File: '") + input + QLatin1Char('\''),
        }));

    const QString items = m_dir.file(QStringLiteral("2026wk12_korv_ZPT.tsv"));
    const QString specs = m_dir.file(QStringLiteral("2026wk12_korv_ZPT_SPECS.tsv"));
    // Columns 5 to 15 of an items line. The Merk cell appears twice, as description and as
    // heading. Its line break stays "&hrt;", while the one in Looptijd becomes a space: "wk12
    // wk13".
    const QByteArray texts1 = "Crème&hrt;Brûlée\tCrème&hrt;Brûlée\tDeel\tTekst\t2,99\t1,99\t1+1\t"
                              "gratis\tA & <b>\tDisc\twk12 wk13";
    // The lone tab in Looptijd stays "&tab;" here; a raw tab would shift the columns after it.
    const QByteArray texts3 = "\u0178OLO's\t\u0178OLO's\t\t\t\t\t\t\t\t\t&tab;";
    // The columns between the count and the kind's name: active and orderable are "ja", maximum
    // and minimum are empty, and the fixed amount is "nee".
    const QByteArray tail = "\tja\tja\t\t\tnee\tFolder\t";
    const QByteArray stores = "KORV,FRIMLE,GLIMRA";
    const QByteArray prefix = "Blocks/Parts/faskel_panel\tBlocks/Parts/faskel_panel_extra\t";
    // The name joins a number, a short form of the kind, the Merk text, the stores, the week part
    // of the input's name and "EZ". Nr 1 gives 1001 and Nr 3 gives 1003. The Merk is put in lower
    // case: è becomes e, the apostrophe goes, but Ÿ becomes ÿ and keeps its dots. The stores are
    // joined by hyphens here and by commas in their own column.
    EXPECT_EQ(test::readFile(items),
        QByteArray(kVariableKeys) + "\n" + prefix + "TP_KORV_001\t"
            + "1001_schapkrt_creme&hrt;brule_KORV-FRIMLE-GLIMRA_2026wk12_EZ\t" + texts1 + "\t2"
            + tail + "Schapkaart\trvt_sm_schapkaart\t" + stores + "\tdigitaal\tblocks\n" + prefix
            + "TP_KORV_003\t" + "1001_wobbler_creme&hrt;brule_KORV-FRIMLE-GLIMRA_2026wk12_EZ\t"
            + texts1 + "\t1" + tail + "Wobbler\trvt_sm_wobbler\t" + stores + "\tdigitaal\tblocks\n"
            + prefix + "TP_KORV_001\t" + "1003_schapkrt_\u00FFolos_KORV-FRIMLE-GLIMRA_2026wk12_EZ\t"
            + texts3 + "\t007" + tail + "Schapkaart\trvt_sm_schapkaart\t" + stores
            + "\tdigitaal\tblocks");
    // One specs line for each items line, in the same order, tied to it by the name with ".pdf"
    // added. The input has no column for size, material or finishing, so these depend on the kind:
    // both Schapkaart lines get 130x78.
    EXPECT_EQ(test::readFile(specs),
        QByteArray(kSpecsKeys) + "\n"
            + "1001_schapkrt_creme&hrt;brule_KORV-FRIMLE-GLIMRA_2026wk12_EZ.pdf\tSchapkaart\t"
            + stores + "\tdigitaal\t130x78\t250 grs hv silk mc\tSchoonsnijden\t4/0\tez\tqvp\n"
            + "1001_wobbler_creme&hrt;brule_KORV-FRIMLE-GLIMRA_2026wk12_EZ.pdf\tWobbler\t" + stores
            + "\tdigitaal\t90x90\t300 grs 1zijdig sulfaat\tStansen\t4/0\tez\tqvp\n"
            + "1003_schapkrt_\u00FFolos_KORV-FRIMLE-GLIMRA_2026wk12_EZ.pdf\tSchapkaart\t" + stores
            + "\tdigitaal\t130x78\t250 grs hv silk mc\tSchoonsnijden\t4/0\tez\tqvp");

    // The workbooks hold every value as text, "007" included.
    EXPECT_EQ(readWorkbook(m_dir.file(QStringLiteral("2026wk12_korv_ZPT.xlsx"))),
        splitTsv(test::readFile(items)));
    EXPECT_EQ(readWorkbook(m_dir.file(QStringLiteral("2026wk12_korv_ZPT_SPECS.xlsx"))),
        splitTsv(test::readFile(specs)));
}

// In this layout a row names a PDF, which the run looks for in the media folder and renames to the
// row's number and its old name. The number is padded to four digits: 7 gives "0007_wk12
// koffie.pdf", while 12345 is kept whole.
TEST_F(BriefingJob, StaticBriefingRenamesPdfsAndRunsAgain)
{
    const QString input = m_dir.file(QStringLiteral("Briefing wk12.xlsx"));
    const QString media = m_dir.file(QStringLiteral("media"));
    ASSERT_TRUE(QDir().mkpath(media));
    // The PDFs hold their own first names as content, so a later check can tell which file ended
    // up under which name. "0003_taken.pdf" is there beforehand to block the renaming of
    // "taken.pdf".
    for (const char *name : { "wk12 koffie.pdf", "thee.pdf", "taken.pdf", "0003_taken.pdf" }) {
        QFile pdf(media + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
        pdf.write(name);
    }
    // The second row has neither a number nor a file name and is left out entirely: no report, no
    // rename and no line in either file.
    const Rows rows {
        { "Filiaal", "Nr", "Code", "Bestand", "Soort", "Omschrijving", "", "Formaat", "", "Druk",
            "Aantal" },
        { "", "7", "", "wk12 koffie", "Schapkaart", "Koffie", "", "297 x 420 mm", "", "4/0", "25" },
        { "", "", "", "", "Wobbler", "zonder naam", "", "A4", "", "4/0", "3" },
        { "", "12345", "", "thee", "Raamsticker", "Thee", "", "A3", "", "4/4", "007" },
        { "", "3", "", "taken", "Onbekend", "Bezet", "", "", "", "", "1" },
    };
    test::writeWorkbook(QFile::encodeName(input).toStdString(), rows, { 1, 10 });

    const RunResult first = runJob(input);
    ASSERT_FALSE(first.failure) << first.failure->text.toStdString();
    // A PDF is renamed while its row is handled, so the text about it follows that row's report. A
    // target that already exists is logged as an error and both files stay, yet the run goes on to
    // its registration.
    EXPECT_EQ(first.texts,
        (QStringList {
            QStringLiteral("Row: , 7, , wk12 koffie, Schapkaart, Koffie, , 297 x 420 mm, "
                           ", 4/0, 25"),
            QStringLiteral("File renamed to: ") + media + QStringLiteral("/0007_wk12 koffie.pdf"),
            QStringLiteral("Row: , 12345, , thee, Raamsticker, Thee, , A3, , 4/4, 007"),
            QStringLiteral("File renamed to: ") + media + QStringLiteral("/12345_thee.pdf"),
            QStringLiteral("Row: , 3, , taken, Onbekend, Bezet, , , , , 1"),
            QStringLiteral("ERROR|Error: PDF not renamed: '") + media
                + QStringLiteral("/0003_taken.pdf' already exists; '") + media
                + QStringLiteral("/taken.pdf' and '") + media
                + QStringLiteral("/0003_taken.pdf' are left as they are."),
            QStringLiteral("<register>"),
            QStringLiteral("perform work on File: '") + input + QLatin1Char('\''),
        }));
    EXPECT_EQ(test::readFile(media + QStringLiteral("/0007_wk12 koffie.pdf")), "wk12 koffie.pdf");
    EXPECT_EQ(test::readFile(media + QStringLiteral("/taken.pdf")), "taken.pdf");
    EXPECT_EQ(test::readFile(media + QStringLiteral("/0003_taken.pdf")), "0003_taken.pdf");

    const QString items = m_dir.file(QStringLiteral("Briefing wk12_ZPT.tsv"));
    const QString specs = m_dir.file(QStringLiteral("Briefing wk12_ZPT_SPECS.tsv"));
    // The last line says "0003_taken.pdf" although that rename was refused: the name follows from
    // the row's number and file cell, not from the outcome on disk. The count 007 is kept as text.
    const QByteArray expectedItems =
        "name\tactive\tcampaignItemOrder\tcampaignItemOrderAmountFixed\t"
        "campaignItemOrderAmount\tcampaignItemOrderAmountMinimum\t"
        "campaignItemOrderAmountMaximum\tsortCampaign\tsortItem\tcampaignItemKind\t"
        "campaignItemDescription\tcampaignWinkeltypes\n"
        "Naam\tActief\tBestellen\tVast aantal\tAantal\tMinimum\tMaximum\tSorteer Campagne\t"
        "Sorteer item\tSoort\tOmschrijving\tType winkel\n"
        "0007_wk12 koffie.pdf\tja\tja\t\t25\t\t\tFolder\tSchapkaart\trvt_sm_schapkaart\tKoffie\t"
        "KORV,FRIMLE,GLIMRA\n"
        "12345_thee.pdf\tja\tja\t\t007\t\t\tFolder\tRaamsticker\trvt_sm_raamsticker\tThee\t"
        "KORV,FRIMLE,GLIMRA\n"
        "0003_taken.pdf\tja\tja\t\t1\t\t\tFolder\tOnbekend\tOnbekend\tBezet\t"
        "KORV,FRIMLE,GLIMRA";
    // The size comes from the row, with "297 x 420 mm" written as 297x420 and A3 kept. Printing
    // 4/0 gives "ez", while 4/4 and an empty cell give "dzzb". "Onbekend" is not in the kind
    // table, so production, material and finishing are empty, as are size and printing, which its
    // row leaves blank.
    const QByteArray expectedSpecs = QByteArray(kSpecsKeys)
        + "\n0007_wk12 koffie.pdf\tSchapkaart\tKORV,FRIMLE,GLIMRA\tdigitaal\t297x420\t"
          "250 grs hv silk mc\tSchoonsnijden\t4/0\tez\tqvp\n"
          "12345_thee.pdf\tRaamsticker\tKORV,FRIMLE,GLIMRA\toffset\tA3\teasydot\tSchoonsnijden\t"
          "4/4\tdzzb\tqvp\n"
          "0003_taken.pdf\tOnbekend\tKORV,FRIMLE,GLIMRA\t\t\t\t\t\tdzzb\tqvp";
    EXPECT_EQ(test::readFile(items), expectedItems);
    EXPECT_EQ(test::readFile(specs), expectedSpecs);
    EXPECT_EQ(readWorkbook(m_dir.file(QStringLiteral("Briefing wk12_ZPT.xlsx"))),
        splitTsv(expectedItems));
    EXPECT_EQ(readWorkbook(m_dir.file(QStringLiteral("Briefing wk12_ZPT_SPECS.xlsx"))),
        splitTsv(expectedSpecs));

    // Again: the PDFs carry their new names already, so none is found; the pair is rewritten.
    QFile::remove(items);
    const RunResult second = runJob(input);
    ASSERT_FALSE(second.failure) << second.failure->text.toStdString();
    // "taken" is not in this list: its PDF kept its old name in the first run, so it is still
    // found. A PDF that is not found does not fail the run.
    EXPECT_EQ(second.texts.filter(QStringLiteral("PDF file not found: ")),
        (QStringList { QStringLiteral("PDF file not found: wk12 koffie"),
            QStringLiteral("PDF file not found: thee") }));
    EXPECT_EQ(test::readFile(items), expectedItems);
    // The file keeps its single prefix; the second run did not add the number again.
    EXPECT_EQ(test::readFile(media + QStringLiteral("/12345_thee.pdf")), "thee.pdf");
}

TEST_F(BriefingJob, FailingRowEndsTheRunWithoutWritingOrRegistering)
{
    const QString input = m_dir.file(QStringLiteral("wk13_aspkorv.xlsx"));
    const QString items = m_dir.file(QStringLiteral("wk13_aspkorv_ZPT.tsv"));
    const QString specs = m_dir.file(QStringLiteral("wk13_aspkorv_ZPT_SPECS.tsv"));
    for (const QString &path : { items, specs }) {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier run");
    }
    // Enough good rows before the failing one that their lines reach the temporary files.
    Rows rows { { "Nr", "Merk", "", "", "", "", "", "", "", "", "", "S", "O", "W" } };
    // The header is row 1 of the sheet, so these rows are 2 to 3001 and the failing one is row
    // 3002, the number in the message below.
    for (int i = 0; i < 3000; ++i) {
        rows.push_back({ "1", "Goed", "", "", "", "", "", "", "", "", "", "1", "1", "1" });
    }
    // "2,5" stands at index 12, which is the 13th column, M. The count before it is valid, so the
    // row fails partway and not at its first count.
    rows.push_back({ "2", "Fout", "", "", "", "", "", "", "", "", "", "1", "2,5", "1" });
    test::writeWorkbook(QFile::encodeName(input).toStdString(), rows, { 11, 12, 13 });

    // Once to start the worker (its thread holds descriptors of its own), then counted.
    runJob(input);
    const int descriptors = openDescriptors();
    // The same input fails in the same way as before, so a descriptor left open by a failed run
    // would raise the count by the time it is taken again.
    const RunResult run = runJob(input);
    // The temporary files of the pair are unnamed where the file system allows: only their
    // descriptors would show that they were never let go.
    EXPECT_EQ(openDescriptors(), descriptors);
    ASSERT_TRUE(run.failure);
    EXPECT_EQ(run.failure->kind, WorkerFailure::Kind::Exception);
    EXPECT_EQ(run.failure->message,
        QStringLiteral("Row 3002, cell M3002 (column 13): the count '2,5' is not a whole number."));
    // The 3000 good rows plus the failing one, since a row is reported before its counts are
    // checked. Nothing follows it, so the run was not registered.
    ASSERT_EQ(run.texts.size(), 3001);
    EXPECT_EQ(run.texts.front(), QStringLiteral("Row: 1, Goed, , , , , , , , , , 1, 1, 1"));
    EXPECT_EQ(run.texts.back(), QStringLiteral("Row: 2, Fout, , , , , , , , , , 1, 2,5, 1"));
    // The earlier pair stays as it was and the temporary files beside it are gone.
    EXPECT_EQ(test::readFile(items), "earlier run");
    EXPECT_EQ(test::readFile(specs), "earlier run");
    // Hidden files are listed too, or a leftover temporary file with a leading dot would go
    // unnoticed.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
        (QStringList { QStringLiteral("wk13_aspkorv.xlsx"), QStringLiteral("wk13_aspkorv_ZPT.tsv"),
            QStringLiteral("wk13_aspkorv_ZPT_SPECS.tsv") }));
}

// A small workbook whose cells show more text than the reader's bound (a shared string of a
// million characters in 150 cells of a valid briefing): refused as it is read, naming the file,
// before any row is converted or any file written.
TEST_F(BriefingJob, AmplifiedWorkbookIsRefusedNamingTheFile)
{
    const QString input = m_dir.file(QStringLiteral("wk14_korv.xlsx"));
    // The sheet XML is put together by hand, because the cells in column K have to refer to one
    // shared string. The 14 columns, A to N, match the variable briefing above.
    std::string header = "<row r=\"1\">";
    for (int c = 0; c < 14; ++c) {
        header += "<c r=\"" + test::columnLetters(static_cast<std::size_t>(c))
            + "1\" t=\"inlineStr\"><is><t>Kop</t></is></c>";
    }
    std::string rows = header + "</row>";
    for (int r = 2; r <= 151; ++r) {
        rows += "<row r=\"" + std::to_string(r) + "\">";
        for (int c = 0; c < 14; ++c) {
            const std::string ref =
                test::columnLetters(static_cast<std::size_t>(c)) + std::to_string(r);
            // Index 10 is column K. Its cells point to shared string 0, the one of a million
            // characters, and the others hold the number 1. Over 150 rows that makes 150 million
            // characters, so the bound of 128 MB is passed before the last row.
            rows += c == 10 ? "<c r=\"" + ref + "\" t=\"s\"><v>0</v></c>"
                            : "<c r=\"" + ref + "\"><v>1</v></c>";
        }
        rows += "</row>";
    }
    const std::string book = test::makeXlsx(
        { { "Blad1", rows, {} } }, "<si><t>" + std::string(1'000'000, 'w') + "</t></si>");
    // Compressed, the workbook stays under 100,000 bytes, so its size on disk gives no hint of how
    // much text its cells show. Should it grow beyond that, the test would no longer cover a small
    // file.
    ASSERT_LT(book.size(), 100'000u);
    QFile file(input);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(book.data(), static_cast<qint64>(book.size()));
    file.close();

    const RunResult run = runJob(input);
    ASSERT_TRUE(run.failure);
    // The message is optional; an empty string in its place makes the checks below fail with the
    // failure's text, where value() would throw.
    const QString message = run.failure->message.value_or(QString());
    EXPECT_TRUE(message.startsWith(
        QStringLiteral("Cannot read the workbook '") + input + QStringLiteral("': ")))
        << run.failure->text.toStdString();
    // The cell is checked by its column alone, because the row at which the bound is reached
    // depends on how the reader counts.
    EXPECT_TRUE(message.contains(
        QStringLiteral("cells hold more than 128 MB of text (reached at the cell 'K")))
        << run.failure->text.toStdString();
    EXPECT_TRUE(run.texts.isEmpty());
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("wk14_korv.xlsx") });
}

TEST_F(BriefingJob, UnreadableWorkbookFailsTheRun)
{
    const QString input = m_dir.file(QStringLiteral("briefing.xls"));
    QFile file(input);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a workbook");
    file.close();
    const RunResult run = runJob(input);
    ASSERT_TRUE(run.failure);
    // The error is about the extension and not about the content, although the content is no
    // workbook either.
    EXPECT_TRUE(run.failure->text.contains(QStringLiteral("Unhandled format '.xls'.")))
        << run.failure->text.toStdString();
    EXPECT_TRUE(run.texts.isEmpty());
}

// The office suite's service keeps its presence answer per thread. These cases need a fresh
// answer, so they run the worker callback on a thread of their own, as the background worker
// would, with the service's search path pointing at a folder of fake programs.
class BriefingJobOfficeSuite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The search paths are a static setting, so TearDown resets them. Otherwise later tests in
        // the process would look for programs in a folder that has been removed.
        QVExecutableLookup::setSearchPaths(QVSearchPaths { m_bin.path(), m_bin.path(), QString() });
    }

    void TearDown() override { QVExecutableLookup::setSearchPaths(std::nullopt); }

    // Runs one job on a new thread and collects its messages after the join. By then the job has
    // sent what it will send, so tryReceive can empty the port without an event loop. Log entries
    // are not told apart here and come out as "<other>".
    RunResult runOnOwnThread(const QString &input)
    {
        ReceivePort port;
        const WorkerParameters base(port.sendPort(), std::make_shared<SimpleRunnerTextEn>());
        const KorvBriefingToVyrBriefingWorkerParameters parameters(base, input);
        RunResult result;
        std::thread worker([&parameters, &result] {
            try {
                korv_briefing_to_vyr_briefingWorkerCallback(parameters);
            } catch (...) {
                // Caught inside the thread, since an exception that leaves a std::thread's
                // function ends the process.
                result.failure = WorkerFailure::fromCurrentException();
            }
        });
        worker.join();
        while (std::optional<PortMessage> message = port.tryReceive()) {
            if (const QString *text = message->get<QString>()) {
                result.texts << *text;
            } else if (message->get<RegisterEvent>()) {
                result.texts << QStringLiteral("<register>");
            } else {
                result.texts << QStringLiteral("<other>");
            }
        }
        return result;
    }

    QString writeBriefing()
    {
        // The smallest briefing that still yields a line: one row with a count of 1 in the first
        // count column and zeros in the other two.
        const QString input = m_dir.file(QStringLiteral("wk1_korv.xlsx"));
        test::writeWorkbook(QFile::encodeName(input).toStdString(),
            { { "Nr", "Merk", "", "", "", "", "", "", "", "", "", "S", "O", "W" },
                { "1", "Kaas", "", "", "", "", "", "", "", "", "", "1", "0", "0" } },
            { 11, 12, 13 });
        return input;
    }

    // Empty unless a test puts a program into it, so by default no office suite is found.
    test::TempDir m_bin;
    test::TempDir m_dir;
};

// The missing suite is reported once per thread. The first run writes the pair and then fails with
// the advice to install the suite; the second one on the same thread writes the pair again and
// completes without workbooks.
TEST_F(BriefingJobOfficeSuite, MissingSuiteFailsTheFirstJobAfterWritingThePair)
{
    const QString input = writeBriefing();
    const QString items = m_dir.file(QStringLiteral("wk1_korv_ZPT.tsv"));
    const QString specs = m_dir.file(QStringLiteral("wk1_korv_ZPT_SPECS.tsv"));

    // Both runs share one thread, as they would on the background worker.
    ReceivePort port;
    const WorkerParameters base(port.sendPort(), std::make_shared<SimpleRunnerTextEn>());
    const KorvBriefingToVyrBriefingWorkerParameters parameters(base, input);
    std::optional<WorkerFailure> firstFailure;
    bool secondPassed = false;
    std::thread worker([&] {
        try {
            korv_briefing_to_vyr_briefingWorkerCallback(parameters);
        } catch (...) {
            firstFailure = WorkerFailure::fromCurrentException();
        }
        // With the items file gone, its presence after the join shows that the second run wrote
        // the pair again.
        QFile::remove(items);
        // Outside the try on purpose of the check: the second run must not throw, and an exception
        // here would end the process.
        korv_briefing_to_vyr_briefingWorkerCallback(parameters);
        secondPassed = true;
    });
    worker.join();

    ASSERT_TRUE(firstFailure);
    EXPECT_EQ(firstFailure->message,
        QStringLiteral("Use 'brew install --cask libreoffice' to install LibreOffice."));
    EXPECT_TRUE(secondPassed);
    EXPECT_TRUE(QFileInfo::exists(items));
    EXPECT_TRUE(QFileInfo::exists(specs));
    // The second run completed without converting, so a passed run does not imply that the
    // workbooks exist.
    EXPECT_FALSE(QFileInfo::exists(m_dir.file(QStringLiteral("wk1_korv_ZPT.xlsx"))));
}

TEST_F(BriefingJobOfficeSuite, FailedWorkbookConversionFailsTheRun)
{
    QFile fake(m_bin.file(QStringLiteral("soffice")));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    // The script is found as the suite, prints an error and exits with 1, so the presence check
    // passes and the conversion itself is what fails.
    fake.write("#!/bin/sh\necho 'Error: source file could not be loaded' >&2\nexit 1\n");
    // Closing writes the buffered script to disk. Linux also refuses to execute a file that is
    // still open for writing.
    fake.close();
    // Without the owner's execute bit the script could not be started as a program.
    fake.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const RunResult run = runOnOwnThread(writeBriefing());
    ASSERT_TRUE(run.failure);
    EXPECT_TRUE(run.failure->text.contains(QStringLiteral("wk1_korv_ZPT")))
        << run.failure->text.toStdString();
    // The rows were reported, but the run did not complete: no registration, no closing text.
    EXPECT_EQ(run.texts, QStringList { QStringLiteral("Row: 1, Kaas, , , , , , , , , , 1, 0, 0") });
    // The text files are in place before the conversion starts, so they remain when it fails.
    EXPECT_TRUE(QFileInfo::exists(m_dir.file(QStringLiteral("wk1_korv_ZPT.tsv"))));
}

} // namespace
} // namespace qv
