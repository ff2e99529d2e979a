/*
 * Tests the preferences store through its static functions, which work on one location for the
 * whole process. The fixture points that location at a file in its own temporary directory before
 * a test and resets it afterwards. The last test uses no fixture and so runs against the default
 * store.
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_core_ui/qv_preferences.h>
#include <test_support/qv_test_support.h>

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace qv {
namespace {

class QVPreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override { QVPreferences::setLocation(m_dir.file(QStringLiteral("prefs.ini"))); }

    void TearDown() override { QVPreferences::setLocation({}); }

    // Destroyed after TearDown() has run, so the store has left the directory by the time it goes.
    test::TempDir m_dir;
};

TEST_F(QVPreferencesTest, KeyNeverSetHasNoValue)
{
    EXPECT_EQ(QVPreferences::getString(QStringLiteral("last.folder")), std::nullopt);
}

TEST_F(QVPreferencesTest, StoredTextIsWrittenThroughAndReadBack)
{
    QVPreferences::set(QStringLiteral("last.folder"), QStringLiteral("/home/u/Documents"));
    // This key extends the one above; both must keep their own value.
    QVPreferences::set(QStringLiteral("last.folder.file"), QStringLiteral("/home/u/b.xlsx"));
    // A null string counts as a stored value: it reads back as present and empty, unlike a key
    // never set.
    QVPreferences::set(QStringLiteral("userlocale"), QString());
    EXPECT_EQ(QVPreferences::getString(QStringLiteral("last.folder")),
        QStringLiteral("/home/u/Documents"));
    EXPECT_EQ(QVPreferences::getString(QStringLiteral("userlocale")), QString());
    // Another client of the same store sees it at once.
    QSettings other(m_dir.file(QStringLiteral("prefs.ini")), QSettings::IniFormat);
    EXPECT_EQ(other.value(QStringLiteral("last.folder.file")).toString(),
        QStringLiteral("/home/u/b.xlsx"));
}

TEST_F(QVPreferencesTest, StoreThatCannotBeWrittenFailsNamingTheKey)
{
    // A regular file in the place of a parent folder makes the path unusable whatever rights the
    // test runs with.
    QFile blocker(m_dir.file(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVPreferences::setLocation(m_dir.file(QStringLiteral("not-a-folder/prefs.ini")));
    try {
        QVPreferences::set(QStringLiteral("theme.mode"), QStringLiteral("dark"));
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("'theme.mode'"))) << e.what();
    }
}

TEST(QVPreferences, DefaultStoreLivesUnderTheTestHome)
{
    QVPreferences::set(QStringLiteral("qv.test.key"), QStringLiteral("x"));
    EXPECT_EQ(QVPreferences::getString(QStringLiteral("qv.test.key")), QStringLiteral("x"));
    const QString file = QVPreferences::storeFileName();
    EXPECT_TRUE(file.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME"))) << file.toStdString();
    // No fixture cleans up here; without this the key would stay in the default store for later
    // runs.
    QSettings(file, QSettings::NativeFormat).remove(QStringLiteral("qv.test.key"));
}

} // namespace
} // namespace qv
