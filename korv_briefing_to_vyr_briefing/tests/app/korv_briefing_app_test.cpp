
#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_app.h>
#include <korv_briefing_window_support/briefing_window.h>
#include <pkg_core/qv_process_runner.h>
#include <pkg_core_ui/qv_log_viewer_store.h>
#include <pkg_rate_limit/qv_timer_source.h>
#include <pkg_simple_runner/background_worker.h>
#include <pkg_simple_runner/busy_provider.h>
#include <pkg_simple_runner/simple_runner_page.h>
#include <pkg_simple_runner/worker_runner_view.h>
#include <pkg_spreadsheet/qv_spreadsheet.h>
#include <pkg_widgets/qv_filled_button.h>
#include <pkg_widgets/qv_modal.h>
#include <pkg_widgets/qv_single_file_selector.h>
#include <test_support/qv_qstring_printer.h>
#include <test_support/qv_test_support.h>
#include <test_support/qv_workbook_writer.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace qv {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using test::drainAll;
using test::waitUntil;

using briefing_window::QueuedDialog;

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const Rows kVariableHeader { { "Nr", "Merk", "Artikel", "Tekst", "Van", "Voor", "Actie 1",
    "Actie 2", "Gift", "Disclaimer", "Looptijd", "Schapkaart", "OTC kaart", "Wobbler" } };

Rows variableRows(std::vector<std::vector<std::string>> data)
{
    Rows rows = kVariableHeader;
    rows.insert(rows.end(), data.begin(), data.end());
    return rows;
}

// The application as main() starts it, in this process, with the office suite for real; the
// mails go nowhere and the waiting page does not wait.
class BriefingApplication : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window = briefing_window::start(
            { m_dir.path(), QStringLiteral("en_US"), {}, &m_timers }, m_dialog);
        SimpleRunnerPage *page = briefing_window::reachRunnerPage(*m_window, &m_timers);
        ASSERT_NE(page, nullptr);
        drainAll();
        m_panel = page->runPanel();
    }

    void TearDown() override
    {
        pkg_widgets::removeAllModals();
        m_window.reset();
        drainAll();
        briefing_window::tearDown();
    }

    QString write(const QString &name, const Rows &rows, const std::set<std::size_t> &numbers)
    {
        const QString path = m_dir.file(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        test::writeWorkbook(QFile::encodeName(path).toStdString(), rows, numbers);
        return path;
    }

    // The helpers below assert: their callers wrap them in ASSERT_NO_FATAL_FAILURE, so that a
    // failed step stops the test instead of leaving it to wait for what the step should start.

    // Clicks the form's folder button; the dialog answers with `path`.
    void choose(const QString &path)
    {
        m_dialog->answers.enqueue(path);
        auto *selector =
            m_window->app()->runnerPage()->findChild<QWidget *>(QStringLiteral("briefingSelector"));
        ASSERT_NE(selector, nullptr);
        auto *button = selector->findChild<QVFilledButton *>();
        ASSERT_NE(button, nullptr);
        button->click();
        drainAll();
    }

    void click(QVFilledButton *button)
    {
        m_panel->refresh();
        ASSERT_TRUE(button->isVisibleTo(m_panel));
        ASSERT_TRUE(button->hasAction()) << button->text().toStdString();
        button->click();
        drainAll();
    }

    // Starts processing and waits until the pass has ended. The busy flag drops after each
    // briefing of the queue, so the pass itself is watched; that the flag rose is heard rather
    // than polled, since a run that fails at once raises and drops it within one turn.
    void runQueue()
    {
        const auto flag = QVProvider<BusyProvider>::of(m_panel);
        bool rose = false;
        const auto id = flag->addListener([&] { rose = rose || flag->isBusy(); });
        const auto unlisten = qScopeGuard([&] { flag->removeListener(id); });
        // A Start that could not be pressed stops the test here, not after the pass's limit.
        ASSERT_NO_FATAL_FAILURE(click(m_panel->startButton()));
        const WorkerRunnerController &controller = m_window->app()->runnerPage()->controller();
        ASSERT_TRUE(waitUntil([&] { return rose && !controller.isPassActive(); },
            briefing_window::kOfficePassWaitMs));
        ASSERT_TRUE(waitUntil([&] {
            m_panel->refresh();
            return m_panel->startButton()->hasAction();
        }));
        drainAll();
    }

    QStringList logLines() const
    {
        QStringList lines;
        for (const QVLogInfo &entry : QVLogViewerStore::instance().items()) {
            lines << entry.message();
        }
        return lines;
    }

    test::TempDir m_dir;
    QVManualTimerSource m_timers;
    std::shared_ptr<QueuedDialog> m_dialog = std::make_shared<QueuedDialog>();
    std::unique_ptr<ShellWindow> m_window;
    WorkerRunnerView *m_panel = nullptr;
};

TEST_F(BriefingApplication, TwoBriefingsEndToEndThenABadRowLosesNothing)
{
    EXPECT_EQ(
        m_window->windowTitle(), QStringLiteral("KORV - briefing omzetten naar VYR briefing"));
    const QString variable = write(QStringLiteral("variable/2026wk12_korv.xlsx"),
        variableRows({ { "1", "Kaas", "Jong", "Lekker", "2,99", "1,99", "1+1", "", "", "", "wk12",
            "1", "0", "1" } }),
        { 0, 11, 12, 13 });
    const QString media = m_dir.file(QStringLiteral("static/media"));
    QDir().mkpath(media);
    for (const char *name : { "wk12 koffie.pdf", "thee.pdf" }) {
        QFile pdf(media + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
        pdf.write(name);
    }
    const QString stat = write(QStringLiteral("static/Briefing wk12.xlsx"),
        { { "Filiaal", "Nr", "Code", "Bestand", "Soort", "Omschrijving", "", "Formaat", "", "Druk",
              "Aantal" },
            { "", "7", "", "wk12 koffie", "Schapkaart", "Koffie", "", "297 x 420 mm", "", "4/0",
                "25" },
            { "", "12345", "", "thee", "Raamsticker", "Thee", "", "A3", "", "4/4", "007" } },
        { 1, 10 });

    ASSERT_NO_FATAL_FAILURE(choose(variable));
    ASSERT_NO_FATAL_FAILURE(click(m_panel->addButton()));
    ASSERT_NO_FATAL_FAILURE(choose(stat));
    ASSERT_NO_FATAL_FAILURE(click(m_panel->addButton()));
    ASSERT_NO_FATAL_FAILURE(runQueue());

    // Beside each input: the pair, its workbooks and the log of the run.
    for (const QString &input : { variable, stat }) {
        SCOPED_TRACE(input.toStdString());
        const QString base = input.left(input.size() - 5);
        for (const char *suffix :
            { "_ZPT.tsv", "_ZPT_SPECS.tsv", "_ZPT.xlsx", "_ZPT_SPECS.xlsx" }) {
            EXPECT_GT(QFileInfo(base + QLatin1String(suffix)).size(), 0) << suffix;
        }
        const QString log = QString::fromUtf8(bytesOf(base + QStringLiteral(".log")));
        EXPECT_TRUE(log.contains(QStringLiteral("  Row: "))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("  Ready ("))) << log.toStdString();
    }
    EXPECT_TRUE(bytesOf(m_dir.file(QStringLiteral("variable/2026wk12_korv_ZPT.tsv")))
                    .contains("TP_KORV_001"));
    EXPECT_EQ(bytesOf(media + QStringLiteral("/0007_wk12 koffie.pdf")), "wk12 koffie.pdf");
    EXPECT_EQ(bytesOf(media + QStringLiteral("/12345_thee.pdf")), "thee.pdf");
    EXPECT_EQ(logLines(),
        (QStringList { QStringLiteral("2026wk12_korv.xlsx"), QStringLiteral("ok"),
            QStringLiteral("."), QStringLiteral("Briefing wk12.xlsx"), QStringLiteral("ok") }));

    // The same briefing again, now with a row whose count is not a whole number.
    const QString items = m_dir.file(QStringLiteral("variable/2026wk12_korv_ZPT.tsv"));
    const QString book = m_dir.file(QStringLiteral("variable/2026wk12_korv_ZPT.xlsx"));
    const QByteArray itemsBefore = bytesOf(items);
    const QByteArray bookBefore = bytesOf(book);
    write(QStringLiteral("variable/2026wk12_korv.xlsx"),
        variableRows({ { "1", "Goed", "", "", "", "", "", "", "", "", "", "1", "1", "1" },
            { "2", "Fout", "", "", "", "", "", "", "", "", "", "1", "2,5", "1" } }),
        { 0, 11, 13 });
    // Queued again, it replaces its earlier item and runs after the static briefing.
    ASSERT_NO_FATAL_FAILURE(choose(variable));
    ASSERT_NO_FATAL_FAILURE(click(m_panel->addButton()));
    ASSERT_NO_FATAL_FAILURE(runQueue());
    const QString lines = logLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(
        QStringLiteral("Row 3, cell M3 (column 13): the count '2,5' is not a whole number.")))
        << lines.toStdString();
    EXPECT_TRUE(lines.endsWith(
        QStringLiteral("Processing is aborted, output may be incomplete (or removed)!")))
        << lines.toStdString();
    EXPECT_EQ(bytesOf(items), itemsBefore);
    EXPECT_EQ(bytesOf(book), bookBefore);
}

// Whether any process of the group is alive (a zombie waiting for its parent is not).
bool groupIsAlive(qint64 group)
{
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isProcess = false;
        entry.toLongLong(&isProcess);
        if (!isProcess) {
            continue;
        }
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // "pid (name) state ppid pgrp ...": the name may hold blanks, so count from its end.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[2].toLongLong() == group && fields[0] != "Z") {
            return true;
        }
    }
    return false;
}

// The window closes while the office suite converts the pair: the exit ends the suite and all it
// started, and removes its lock and temporary files and any workbook it had not finished.
TEST_F(BriefingApplication, ClosingWhileTheOfficeSuiteConvertsLeavesOnlyWholeFiles)
{
    // Rows enough that the suite holds its lock file for a while.
    std::vector<std::vector<std::string>> data;
    for (int i = 1; i <= 20000; ++i) {
        data.push_back({ std::to_string(i), "Kaas", "Jong", "Lekker", "2,99", "1,99", "1+1", "", "",
            "", "wk12", "1", "0", "1" });
    }
    const QString input =
        write(QStringLiteral("closing/2026wk12_korv.xlsx"), variableRows(data), { 0, 11, 12, 13 });
    const QString folder = QFileInfo(input).absolutePath();
    ASSERT_NO_FATAL_FAILURE(choose(input));
    ASSERT_NO_FATAL_FAILURE(click(m_panel->addButton()));
    ASSERT_NO_FATAL_FAILURE(click(m_panel->startButton()));

    const auto entries = [&folder] {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    };
    qint64 group = 0;
    ASSERT_TRUE(briefing_window::waitFor(
        [&] {
            const std::vector<qint64> groups = QVQProcessRunner::runningGroups();
            group = groups.empty() ? 0 : groups.front();
            return group != 0
                && !entries().filter(QRegularExpression(QStringLiteral("^\\.~lock\\."))).isEmpty();
        },
        briefing_window::kOfficePassWaitMs))
        << "the office suite never held a lock beside the input: "
        << entries().join(QLatin1Char(' ')).toStdString();

    struct Resume
    {
        ~Resume() { QVQProcessRunner::resume(); }
    } resume;

    m_window->close();
    drainAll();
    EXPECT_TRUE(BackgroundWorker::instance().finishForExit());
    QStringList left = entries();
    // The worker has ended, so no program of it is left running; the one caught converting goes
    // with all it started, as soon as the system has taken the killed processes down.
    EXPECT_TRUE(QVQProcessRunner::runningGroups().empty());
    EXPECT_TRUE(waitUntil([group] { return !groupIsAlive(group); }));

    // The input, the pair (written whole before the suite ran) and, when the suite was on the
    // specs file, the items file's finished workbook: nothing else.
    const QString base = QStringLiteral("2026wk12_korv");
    const QString itemsBook = base + QStringLiteral("_ZPT.xlsx");
    if (left.removeOne(itemsBook)) {
        Spreadsheet book(std::filesystem::path(
            QFile::encodeName(folder + QLatin1Char('/') + itemsBook).toStdString()));
        book.readSync();
        EXPECT_EQ(book.getFirstSheet().data.size(), 2u + 2 * data.size());
    }
    EXPECT_EQ(left,
        (QStringList { base + QStringLiteral(".xlsx"), base + QStringLiteral("_ZPT.tsv"),
            base + QStringLiteral("_ZPT_SPECS.tsv") }));
    EXPECT_EQ(bytesOf(folder + QStringLiteral("/") + base + QStringLiteral("_ZPT.tsv")).count('\n'),
        1 + 2 * qsizetype(data.size()));
}

} // namespace
} // namespace qv
