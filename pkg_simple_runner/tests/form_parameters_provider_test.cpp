/*
 * Tests how a form holds its chosen file and exchanges its values with the ".gui" side file next
 * to that file. Most cases build a form in a temporary folder, choose a file and then compare the
 * form's values, the number of notifications and the log entries. The log store, the default
 * locale and the user name are shared by the whole process, so the tests clear, restore or fix
 * them in advance.
 */
#include "runner_test_jobs.h"

#include <pkg_core/qv_exceptions.h>
#include <pkg_core_ui/qv_log_viewer_store.h>
#include <pkg_core_ui/qv_platform_util.h>
#include <test_support/qv_file_io.h>
#include <test_support/qv_test_support.h>

#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace qv {
namespace {

using test::readText;
using test::TempDir;
using test::TestForm;
using test::writeText;

// A known user for the whole test program, set before anything reads the user name (which is
// read once per process), so that the side file's placeholder is exercised for real.
const bool kUserSet = [] {
    // Runs during static initialisation, before the first test starts. Setting it inside a test
    // could come too late for a name that is read once.
    qputenv("USER", "tester");
    return true;
}();

// Counts a form's notifications. The listener holds this object's address, so the counter must
// stay where it is for as long as the form can notify.
struct Counter
{
    explicit Counter(QVChangeNotifier &notifier)
    {
        notifier.addListener([this] { ++count; });
    }

    int count = 0;
};

TEST(FormParametersProvider, StartsWithANewIdAndNoFile)
{
    TestForm a;
    TestForm b;
    // 32 hexadecimal digits and four hyphens.
    EXPECT_EQ(a.id().size(), 36);
    EXPECT_NE(a.id(), b.id());
    EXPECT_FALSE(a.file());
    EXPECT_EQ(a.toJson().value(QStringLiteral("file")), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(a.toString(),
        QStringLiteral("FormParametersProvider(id: ") + a.id() + QStringLiteral(", file: null)"));
}

TEST(FormParametersProvider, ChoosingTheSamePathAgainReadsTheSideFileAgainAndNotifies)
{
    TempDir dir;
    const QString input = dir.file(QStringLiteral("briefing.xlsx"));
    TestForm form(nullptr, true);
    Counter notified(form);
    form.setFile(input);
    EXPECT_EQ(form.file(), input);
    EXPECT_EQ(notified.count, 1);
    // No side file exists yet, so the form keeps its initial mode.
    EXPECT_EQ(form.m_mode, QStringLiteral("fast"));

    // A side file written since the first choice is read when the same path is chosen again.
    writeText(dir.file(QStringLiteral("briefing.gui")), QStringLiteral("{\"mode\": \"slow\"}"));
    form.setFile(input);
    EXPECT_EQ(form.file(), input);
    EXPECT_EQ(form.m_mode, QStringLiteral("slow"));
    EXPECT_EQ(notified.count, 2);
}

// The entries that choosing a file added to the log store.
QList<QVLogInfo> loggedWhile(const std::function<void()> &choose)
{
    // The store is shared by the process. Clearing and draining first removes entries of earlier
    // cases, and draining again after the choice lets the new entries arrive before they are read.
    QVLogViewerStore &store = QVLogViewerStore::instance();
    store.actions().clear();
    test::drainAll();
    choose();
    test::drainAll();
    return store.items();
}

TEST(FormParametersProvider, TheChosenFileStaysTheInputWhateverTheSideFileNames)
{
    struct Row
    {
        const char *json; // "%1" stands for the chosen file's path
        bool warned;
    };

    // An absent, null or identical "file" passes silently. Another path or a value that is not a
    // string gives one warning, yet "mode" is still taken over in each row.
    const Row rows[] = {
        { "{\"mode\": \"slow\"}", false },
        { "{\"file\": null, \"mode\": \"slow\"}", false },
        { "{\"file\": \"%1\", \"mode\": \"slow\"}", false },
        { "{\"file\": \"/old/place/briefing.xlsx\", \"mode\": \"slow\"}", true },
        { "{\"file\": 3, \"mode\": \"slow\"}", true },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.json);
        TempDir dir;
        const QString input = dir.file(QStringLiteral("briefing.xlsx"));
        // The real path is known only once the temporary folder exists, so it is filled in here.
        writeText(dir.file(QStringLiteral("briefing.gui")),
            QString::fromUtf8(row.json).replace(QStringLiteral("%1"), input));
        TestForm form(nullptr, true);
        Counter notified(form);
        const auto logged = loggedWhile([&] { form.setFile(input); });
        EXPECT_EQ(form.file(), input);
        EXPECT_EQ(form.m_mode, QStringLiteral("slow")); // the other values are read
        EXPECT_EQ(notified.count, 1);
        // Must stop the test on a mismatch, since the lines below read the first entry.
        ASSERT_EQ(logged.size(), row.warned ? 1 : 0);
        if (row.warned) {
            EXPECT_EQ(logged[0].severity(), ErrorSeverity::warning);
            EXPECT_TRUE(logged[0].message().contains(dir.file(QStringLiteral("briefing.gui"))));
            EXPECT_TRUE(logged[0].message().contains(input));
        }
    }
}

TEST(FormParametersProvider, AnUnreadableSideFileIsLoggedAsAnErrorAndTheFileGoesOn)
{
    // Three ways to be unreadable: no JSON at all, valid JSON that is an array instead of an
    // object, and an empty file. In each case the mode keeps its initial value.
    for (const char *text : { "not json", "[1, 2]", "" }) {
        SCOPED_TRACE(text);
        TempDir dir;
        writeText(dir.file(QStringLiteral("in.gui")), QString::fromUtf8(text));
        TestForm form(nullptr, true);
        Counter notified(form);
        const auto logged = loggedWhile([&] { form.setFile(dir.file(QStringLiteral("in.xlsx"))); });
        EXPECT_EQ(form.file(), dir.file(QStringLiteral("in.xlsx")));
        EXPECT_EQ(form.m_mode, QStringLiteral("fast"));
        EXPECT_EQ(notified.count, 1);
        ASSERT_EQ(logged.size(), 1);
        EXPECT_EQ(logged[0].severity(), ErrorSeverity::error);
        EXPECT_TRUE(logged[0].bold());
        EXPECT_TRUE(logged[0].message().contains(dir.file(QStringLiteral("in.gui"))));
    }
}

TEST(FormParametersProvider, SideFileMessagesFollowTheLanguageInUse)
{
    TempDir dir;
    writeText(
        dir.file(QStringLiteral("in.gui")), QStringLiteral("{\"file\": \"/elsewhere.xlsx\"}"));

    struct Row
    {
        const char *locale;
        const char *start;
    };

    // The "C" locale names neither language, and its row expects the Dutch text.
    for (const Row &row : { Row { "en_US", "Warning: " }, Row { "nl_NL", "Waarschuwing: " },
             Row { "C", "Waarschuwing: " } }) {
        SCOPED_TRACE(row.locale);
        const QLocale before;
        QLocale::setDefault(QLocale(QString::fromLatin1(row.locale)));
        TestForm form;
        const auto logged = loggedWhile([&] { form.setFile(dir.file(QStringLiteral("in.xlsx"))); });
        // Restored before the assertions, so a failing one cannot leave the wrong language to
        // later tests.
        QLocale::setDefault(before);
        ASSERT_EQ(logged.size(), 1);
        EXPECT_TRUE(logged[0].message().startsWith(QString::fromLatin1(row.start)))
            << logged[0].message().toStdString();
    }
}

TEST(FormParametersProvider, FromJsonTakesTheFileOutAndRefusesOtherTypes)
{
    TestForm form;
    QJsonObject json { { QStringLiteral("file"), QStringLiteral("/a/b.xlsx") },
        { QStringLiteral("other"), 1 } };
    Counter notified(form);
    form.fromJson(json);
    EXPECT_EQ(form.file(), QStringLiteral("/a/b.xlsx"));
    // The form removes the key it has used and leaves the others in the object for further
    // reading. Loading this way does not notify, unlike setFile().
    EXPECT_FALSE(json.contains(QStringLiteral("file")));
    EXPECT_TRUE(json.contains(QStringLiteral("other")));
    EXPECT_EQ(notified.count, 0);

    QJsonObject bad { { QStringLiteral("file"), 3 } };
    EXPECT_THROW(form.fromJson(bad), std::invalid_argument);
}

TEST(FormParametersProvider, OnlyAFormWithTwoKeysOrMoreWritesASideFile)
{
    TempDir dir;
    TestForm plain;
    plain.setFile(dir.file(QStringLiteral("sub/plain.xlsx")));
    plain.doWriteToGuiJson();
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("sub/plain.gui"))));

    TestForm extended(nullptr, true);
    // Set before the file is chosen; with no side file there yet, the choice leaves the value
    // alone and it is what gets written.
    extended.m_mode = QStringLiteral("slow");
    extended.setFile(dir.file(QStringLiteral("sub/extended.xlsx")));
    extended.doWriteToGuiJson();
    const QString text = readText(dir.file(QStringLiteral("sub/extended.gui")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("{\n  \"")));
    EXPECT_TRUE(text.contains(QStringLiteral("\n  \"mode\": \"slow\"")));

    // Read back by a fresh form of the same kind.
    TestForm reader(nullptr, true);
    reader.setFile(dir.file(QStringLiteral("sub/extended.xlsx")));
    EXPECT_EQ(reader.m_mode, QStringLiteral("slow"));
    EXPECT_EQ(reader.file(), dir.file(QStringLiteral("sub/extended.xlsx")));
}

TEST(FormParametersProvider, TheUserNameBetweenSlashesBecomesAPlaceholder)
{
    const QJsonObject json { { QStringLiteral("file"),
                                 QStringLiteral("/Users/anna/work/anna/x.xlsx") },
        { QStringLiteral("tail"), QStringLiteral("/Users/x/anna") } };
    const QString stored = FormParametersProvider::encodeGuiJson(json, QStringLiteral("anna"));
    // Both "/anna/" parts are replaced, but "anna" at the end of "/Users/x/anna" stays because no
    // slash follows it. Decoding with "bert" then shows that a stored file can move to another
    // user.
    EXPECT_TRUE(stored.contains(QStringLiteral("\"/Users/<username>/work/<username>/x.xlsx\"")))
        << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("\"/Users/x/anna\""))) << stored.toStdString();
    const QString read = FormParametersProvider::decodeUserName(stored, QStringLiteral("bert"));
    EXPECT_TRUE(read.contains(QStringLiteral("\"/Users/bert/work/bert/x.xlsx\"")));
    // Without a user name the text stays as it is.
    EXPECT_EQ(FormParametersProvider::decodeUserName(stored, std::nullopt), stored);
    EXPECT_TRUE(FormParametersProvider::encodeGuiJson(json, std::nullopt)
                    .contains(QStringLiteral("/Users/anna/work/anna/x.xlsx")));
}

TEST(FormParametersProvider, TheSideFileStoresTheCurrentUsersFolderAsPlaceholder)
{
    ASSERT_TRUE(kUserSet);
    const auto user = PlatformUtil::username();
    // Confirms that the variable set at start-up was picked up; the expected placeholder below
    // depends on it.
    ASSERT_EQ(user, QStringLiteral("tester"));
    TempDir dir;
    // A folder named after the user puts "/tester/" in the path, which must be stored as
    // "/<username>/".
    const QString folder = dir.file(*user);
    TestForm form(nullptr, true);
    form.setFile(folder + QStringLiteral("/in.xlsx"));
    form.doWriteToGuiJson();
    const QString text = readText(folder + QStringLiteral("/in.gui"));
    EXPECT_TRUE(text.contains(QStringLiteral("/<username>/in.xlsx"))) << text.toStdString();
    TestForm reader(nullptr, true);
    reader.setFile(folder + QStringLiteral("/in.xlsx"));
    EXPECT_EQ(reader.file(), folder + QStringLiteral("/in.xlsx"));
}

TEST(FormParametersProvider, CopyKeepsTheClassAndFileWithANewId)
{
    TestForm form(nullptr, true);
    form.m_mode = QStringLiteral("slow");
    form.setFile(QStringLiteral("/a/b.xlsx"));
    const auto copy = form.copy();
    // The copy comes back through a base pointer, so the cast proves that the derived class, and
    // with it the mode, was kept.
    const auto *typed = dynamic_cast<TestForm *>(copy.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->file(), QStringLiteral("/a/b.xlsx"));
    EXPECT_EQ(typed->m_mode, QStringLiteral("slow"));
    EXPECT_NE(typed->id(), form.id());
}

TEST(FormParametersProvider, ClearDrawsANewIdAndNotifiesOnlyForADroppedFile)
{
    TestForm form;
    Counter notified(form);
    const QString firstId = form.id();
    form.clear();
    EXPECT_NE(form.id(), firstId);
    EXPECT_EQ(notified.count, 0);

    form.setFile(QStringLiteral("/a/b.xlsx"));
    // Drops the notification from choosing the file, leaving only that of clear() to be counted.
    notified.count = 0;
    form.clear();
    EXPECT_FALSE(form.file());
    EXPECT_EQ(notified.count, 1);

    // Setting the id it already has must not notify, so the count stays at 1 until a different id
    // arrives.
    form.setId(form.id());
    EXPECT_EQ(notified.count, 1);
    form.setId(QStringLiteral("other"));
    EXPECT_EQ(notified.count, 2);
}

} // namespace
} // namespace qv
