#include <pkg_core/qv_directory_extension.h>
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_file_extension.h>
#include <pkg_core/qv_logger.h>
#include <pkg_core/qv_paths.h>
#include <pkg_core/qv_utf8_text.h>
#include <test_support/qv_env_guard.h>
#include <test_support/qv_file_io.h>
#include <test_support/qv_log_capture.h>
#include <test_support/qv_test_support.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

namespace FE = qv::FileExtension;
namespace DE = qv::DirectoryExtension;

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

TEST(FileExtension, ResolvedPath)
{
    struct Row
    {
        const char *path;
        const char *resolved;
    };

    static const Row kRows[] = {
        { "/Users/u/./a//b/../c.xlsx", "/Users/u/a/c.xlsx" },
        { "/", "/" },
        { "/../a", "/../a" },
        { "/../../a", "/a" },
        { "/x/../../a", "/../a" },
        { "/a/b/..", "/a" },
        { "/a/./b/.", "/a/b" },
    };
    for (const Row &row : kRows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(FE::resolvedPath(s(row.path)), s(row.resolved));
        EXPECT_EQ(DE::resolvedPath(s(row.path)), s(row.resolved));
    }
    qv::test::TempDir dir;
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString cwd = QDir::currentPath();
    EXPECT_EQ(FE::resolvedPath(s("a/b")), cwd + s("/a/b"));
    EXPECT_EQ(DE::resolvedDir(s(".")), cwd);
    QDir::setCurrent(old);
}

TEST(FileExtension, NamesExtensionsAndSiblings)
{
    struct Row
    {
        const char *file;
        const char *extension;
        const char *changed;
    };

    static const Row kChanges[] = {
        { "/x/in.xlsx", "log", "/x/in.log" },
        { "/x/in.xlsx", ".gui", "/x/in.gui" },
        { "/x/README", "log", "/x/README.log" },
        { "/x/a.b.c", "log", "/x/a.b.log" },
        { "in.xlsx", "log", "./in.log" },
        { "/in.xlsx", "log", "/in.log" },
        { "rel/dir/in.xlsx", "log", "rel/dir/in.log" },
    };
    for (const Row &row : kChanges) {
        SCOPED_TRACE(row.file);
        EXPECT_EQ(FE::changeExtension(s(row.file), s(row.extension)), s(row.changed));
    }
    EXPECT_EQ(FE::getExtension(s("archive.tar.gz")), s("gz"));
    EXPECT_EQ(FE::getExtension(s("name.")), s(""));
    EXPECT_EQ(FE::getExtension(s("README")), s(""));
    EXPECT_EQ(FE::getExtension(s("/a.b/README")), s(""));
    EXPECT_EQ(FE::getName(s("C:\\a\\b.xlsx")), s("b.xlsx"));
    EXPECT_EQ(FE::getPathSeparator(s("C:\\a\\b.xlsx")), s("\\"));
    EXPECT_EQ(FE::getPathSeparator(s("/a/b")), s("/"));
    EXPECT_EQ(FE::getPathSeparator(s("b")), s("/"));
    EXPECT_EQ(FE::getName(s("/a/b/")), s(""));
    EXPECT_EQ(FE::getName(s("/a/b.xlsx")), s("b.xlsx"));
    // The UTF-8 forms that the spreadsheet reader uses give the same names and extensions.
    for (const char *path : { "archive.tar.gz", "name.", "README", "/a.b/README", "C:\\a\\b.xlsx",
             "/a/b/", "/a/b.xlsx", "map/wk12 \xc3\xa9t\xc3\xa9.ODS" }) {
        SCOPED_TRACE(path);
        EXPECT_EQ(QString::fromStdString(qv::utf8::fileName(path)), FE::getName(s(path)));
        EXPECT_EQ(QString::fromStdString(qv::utf8::fileExtension(path)), FE::getExtension(s(path)));
    }
    EXPECT_EQ(FE::withParent(s("f.txt"), s("/")), s("/f.txt"));
    EXPECT_EQ(FE::withParent(s("f.txt"), s("/a/")), s("/a/f.txt"));
    EXPECT_EQ(DE::parentOf(s("/x/y/")), s("/x"));
    EXPECT_EQ(DE::parentOf(s("a//b")), s("a"));
    EXPECT_EQ(DE::parentOf(s("/")), s("/"));
}

TEST(FileExtension, DeleteSyncIfExists)
{
    qv::test::TempDir dir;
    const QString path = dir.file(s("f.log"));
    EXPECT_FALSE(FE::deleteSyncIfExists(path));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(FE::deleteSyncIfExists(path));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(FE::deleteSyncIfExists(path));

    // A folder under the name is no file: nothing is deleted, neither it nor what it holds.
    const QString folder = dir.file(s("f.xlsx"));
    ASSERT_TRUE(QDir().mkpath(folder + s("/inner")));
    EXPECT_FALSE(FE::deleteSyncIfExists(folder));
    EXPECT_TRUE(QFileInfo(folder + s("/inner")).isDir());
}

// Each test runs with a HOME of its own and resolves the folders anew.
class QVPathsTest : public ::testing::Test
{
protected:
    void SetUp() override { qv::QVPaths::resetForTests(); }

    void TearDown() override { qv::QVPaths::resetForTests(); }

    // The message of the exception that the first path operation throws, or "" when none.
    static QString failure()
    {
        try {
            FE::getName(s("/a/b.xlsx"));
        } catch (const qv::QVException &e) {
            return e.toString();
        }
        return QString();
    }

    // Without XDG_CONFIG_HOME the desktop's folder settings are looked up in the private home.
    qv::test::EnvGuard m_env { "HOME", "XDG_CONFIG_HOME" };
    qv::test::TempDir m_home;
    qv::test::LogCapture m_log { qv::QVLevel::All };
};

TEST_F(QVPathsTest, MissingFoldersFailWithExactTexts)
{
    qputenv("HOME", m_home.path().toUtf8());
    const QString documents =
        s("Exception: Unhandled resolver for 'documents' folder in ") + m_home.path() + s(".");
    EXPECT_EQ(failure(), documents);
    EXPECT_EQ(failure(), documents); // nothing was kept: the second use fails the same way
    EXPECT_THROW(DE::pathSeparator(), qv::Exception);

    ASSERT_TRUE(QDir(m_home.path()).mkdir(s("Documents")));
    EXPECT_EQ(failure(), s("Exception: Unhandled resolver for 'downloads' folder."));
    EXPECT_FALSE(QFileInfo(m_home.file(s(".fonts"))).exists());

    ASSERT_TRUE(QDir(m_home.path()).mkdir(s("Downloads")));
    EXPECT_EQ(failure(), QString());
    EXPECT_TRUE(QFileInfo(m_home.file(s(".fonts"))).isDir());
}

TEST_F(QVPathsTest, LogsEachFolderInOrder)
{
    qputenv("HOME", m_home.path().toUtf8());
    QDir(m_home.path()).mkdir(s("Documents"));
    QDir(m_home.path()).mkdir(s("Downloads"));
    EXPECT_EQ(DE::pathSeparator(), s("/"));
    DE::pathSeparator(); // resolved once only
    const QStringList lines = m_log.lines(s("QVPaths"));
    ASSERT_EQ(lines.size(), 6) << lines.join(s("\n")).toStdString();
    EXPECT_EQ(lines[0], s("CONFIG QVPaths: tmp: ") + QDir::tempPath());
    EXPECT_EQ(lines[1], s("CONFIG QVPaths: home: ") + m_home.path());
    EXPECT_EQ(lines[2], s("CONFIG QVPaths: documents: ") + m_home.path() + s("/Documents"));
    EXPECT_EQ(lines[3], s("CONFIG QVPaths: downloads: ") + m_home.path() + s("/Downloads"));
    EXPECT_EQ(lines[4], s("CONFIG QVPaths: fonts: ") + m_home.path() + s("/.fonts"));
    EXPECT_TRUE(lines[5].startsWith(s("CONFIG QVPaths: executable: /")));
}

TEST_F(QVPathsTest, TheDesktopsOwnFolderNamesCount)
{
    // A Dutch desktop: its user-folder settings, in a configuration folder outside the home,
    // name ~/Documenten; the downloads folder here is named elsewhere too.
    qputenv("HOME", m_home.path().toUtf8());
    const QString config = m_home.file(s("config"));
    ASSERT_TRUE(QDir().mkpath(config));
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    qv::test::writeText(config + s("/user-dirs.dirs"),
        s("# written by xdg-user-dirs-update\n"
          "XDG_DESKTOP_DIR=\"$HOME/Bureaublad\"\n"
          "XDG_DOCUMENTS_DIR=\"$HOME/Documenten\"\n"
          "XDG_DOWNLOAD_DIR=\"$HOME/Binnengehaald\"\n"));
    // The English names do not count here.
    QDir(m_home.path()).mkdir(s("Documents"));
    QDir(m_home.path()).mkdir(s("Downloads"));
    EXPECT_EQ(failure(),
        s("Exception: Unhandled resolver for 'documents' folder in ") + m_home.path() + s("."));
    ASSERT_TRUE(QDir(m_home.path()).mkdir(s("Documenten")));
    EXPECT_EQ(failure(), s("Exception: Unhandled resolver for 'downloads' folder."));
    ASSERT_TRUE(QDir(m_home.path()).mkdir(s("Binnengehaald")));
    m_log.clear();
    EXPECT_EQ(failure(), QString());
    const QStringList lines = m_log.lines(s("QVPaths"));
    ASSERT_EQ(lines.size(), 6) << lines.join(s("\n")).toStdString();
    EXPECT_EQ(lines[2], s("CONFIG QVPaths: documents: ") + m_home.path() + s("/Documenten"));
    EXPECT_EQ(lines[3], s("CONFIG QVPaths: downloads: ") + m_home.path() + s("/Binnengehaald"));
}

TEST_F(QVPathsTest, HomeThatIsNoFolderMeansWorkingFolder)
{
    qputenv("HOME", m_home.file(s("missing")).toUtf8());
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_home.path()));
    EXPECT_EQ(failure(), s("Exception: Unhandled resolver for 'documents' folder in .."));
    QDir::setCurrent(old);
}

} // namespace
