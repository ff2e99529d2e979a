/*
 * Path texts are taken apart and rebuilt, files are deleted, and the user's standard folders are
 * resolved from the environment. The pure path checks compare tables of inputs and results, and
 * the UTF-8 helpers are held to the same answers as the QString ones. The folder tests rely on
 * state that QVPaths shares across the process: the first path operation resolves all folders, a
 * failure keeps nothing, and a success is reused until the state is reset. Each of them therefore
 * points HOME at a temporary folder before it touches a path.
 */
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

QString str(const char *text)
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

    // A ".." removes the segment before it, and stays when there is none. In "/../../a" the first
    // ".." stays, the second removes it, and "/a" is left. In "/x/../../a" the first removes "x"
    // and the second stays, giving "/../a". A trailing "." or ".." leaves no slash at the end.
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
        EXPECT_EQ(FE::resolvedPath(str(row.path)), str(row.resolved));
        EXPECT_EQ(DE::resolvedPath(str(row.path)), str(row.resolved));
    }
    qv::test::TempDir dir;
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // Read back from Qt and not taken from dir.path(), since the two can differ when the temporary
    // folder is reached through a symbolic link.
    const QString cwd = QDir::currentPath();
    EXPECT_EQ(FE::resolvedPath(str("a/b")), cwd + str("/a/b"));
    EXPECT_EQ(DE::resolvedDir(str(".")), cwd);
    // The working folder belongs to the whole process, so it must be put back for later tests and
    // before the temporary folder goes.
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

    // The new extension may come with or without its dot, and only the last extension is replaced:
    // "a.b.c" becomes "a.b.log". A bare file name gains "./", while a file in the root does not
    // get a second slash.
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
        EXPECT_EQ(FE::changeExtension(str(row.file), str(row.extension)), str(row.changed));
    }
    EXPECT_EQ(FE::getExtension(str("archive.tar.gz")), str("gz"));
    EXPECT_EQ(FE::getExtension(str("name.")), str(""));
    EXPECT_EQ(FE::getExtension(str("README")), str(""));
    // A dot in a folder name does not count as the start of an extension.
    EXPECT_EQ(FE::getExtension(str("/a.b/README")), str(""));
    EXPECT_EQ(FE::getName(str("C:\\a\\b.xlsx")), str("b.xlsx"));
    // A backslash is recognised as a separator on this platform too. Text without any separator
    // falls back to "/".
    EXPECT_EQ(FE::getPathSeparator(str("C:\\a\\b.xlsx")), str("\\"));
    EXPECT_EQ(FE::getPathSeparator(str("/a/b")), str("/"));
    EXPECT_EQ(FE::getPathSeparator(str("b")), str("/"));
    EXPECT_EQ(FE::getName(str("/a/b/")), str(""));
    EXPECT_EQ(FE::getName(str("/a/b.xlsx")), str("b.xlsx"));
    // The UTF-8 forms that the spreadsheet reader uses give the same names and extensions.
    for (const char *path : { "archive.tar.gz", "name.", "README", "/a.b/README", "C:\\a\\b.xlsx",
             "/a/b/", "/a/b.xlsx", "map/wk12 \xc3\xa9t\xc3\xa9.ODS" }) {
        SCOPED_TRACE(path);
        // The same path goes through both implementations, so a change to the rules of one must be
        // made in the other. The last path holds non-ASCII letters and an upper-case extension,
        // which must keep its case.
        EXPECT_EQ(QString::fromStdString(qv::utf8::fileName(path)), FE::getName(str(path)));
        EXPECT_EQ(
            QString::fromStdString(qv::utf8::fileExtension(path)), FE::getExtension(str(path)));
    }
    // A slash is inserted only when the parent does not already end with one.
    EXPECT_EQ(FE::withParent(str("f.txt"), str("/")), str("/f.txt"));
    EXPECT_EQ(FE::withParent(str("f.txt"), str("/a/")), str("/a/f.txt"));
    // A trailing slash does not count as an empty last segment, repeated slashes count as one, and
    // the root is its own parent.
    EXPECT_EQ(DE::parentOf(str("/x/y/")), str("/x"));
    EXPECT_EQ(DE::parentOf(str("a//b")), str("a"));
    EXPECT_EQ(DE::parentOf(str("/")), str("/"));
}

TEST(FileExtension, DeleteSyncIfExists)
{
    qv::test::TempDir dir;
    const QString path = dir.file(str("f.log"));
    EXPECT_FALSE(FE::deleteSyncIfExists(path));
    {
        // The inner block closes the file before it is deleted.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(FE::deleteSyncIfExists(path));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(FE::deleteSyncIfExists(path));

    // A folder under the name is no file: nothing is deleted, neither it nor what it holds.
    const QString folder = dir.file(str("f.xlsx"));
    ASSERT_TRUE(QDir().mkpath(folder + str("/inner")));
    EXPECT_FALSE(FE::deleteSyncIfExists(folder));
    EXPECT_TRUE(QFileInfo(folder + str("/inner")).isDir());
}

// Each test runs with a HOME of its own and resolves the folders anew.
class QVPathsTest : public ::testing::Test
{
protected:
    // Drops folders that an earlier test may have resolved, so that this test's HOME is the one
    // consulted.
    void SetUp() override { qv::QVPaths::resetForTests(); }

    // Runs before the members are destroyed, so no later test inherits paths inside a temporary
    // home that is about to vanish.
    void TearDown() override { qv::QVPaths::resetForTests(); }

    // The message of the exception that the first path operation throws, or "" when none.
    static QString failure()
    {
        try {
            // The name itself is of no interest. Any path operation would do, since the first one
            // makes QVPaths resolve its folders.
            FE::getName(str("/a/b.xlsx"));
        } catch (const qv::QVException &e) {
            return e.toString();
        }
        return QString();
    }

    // Without XDG_CONFIG_HOME the desktop's folder settings are looked up in the private home.
    qv::test::EnvGuard m_env { "HOME", "XDG_CONFIG_HOME" };
    qv::test::TempDir m_home;
    // The folder messages are logged at the config level, which the capture must let through.
    qv::test::LogCapture m_log { qv::QVLevel::All };
};

// Folders are resolved in a fixed order: documents, then downloads, then fonts. Creating one
// missing folder at a time moves the failure on to the next.
TEST_F(QVPathsTest, MissingFoldersFailWithExactTexts)
{
    qputenv("HOME", m_home.path().toUtf8());
    const QString documents =
        str("Exception: Unhandled resolver for 'documents' folder in ") + m_home.path() + str(".");
    EXPECT_EQ(failure(), documents);
    EXPECT_EQ(failure(), documents); // nothing was kept: the second use fails the same way
    EXPECT_THROW(DE::pathSeparator(), qv::Exception);

    ASSERT_TRUE(QDir(m_home.path()).mkdir(str("Documents")));
    EXPECT_EQ(failure(), str("Exception: Unhandled resolver for 'downloads' folder."));
    // The fonts folder is created by the resolver itself, but only once the folders before it have
    // been found.
    EXPECT_FALSE(QFileInfo(m_home.file(str(".fonts"))).exists());

    ASSERT_TRUE(QDir(m_home.path()).mkdir(str("Downloads")));
    EXPECT_EQ(failure(), QString());
    EXPECT_TRUE(QFileInfo(m_home.file(str(".fonts"))).isDir());
}

TEST_F(QVPathsTest, LogsEachFolderInOrder)
{
    qputenv("HOME", m_home.path().toUtf8());
    QDir(m_home.path()).mkdir(str("Documents"));
    QDir(m_home.path()).mkdir(str("Downloads"));
    EXPECT_EQ(DE::pathSeparator(), str("/"));
    DE::pathSeparator(); // resolved once only
    const QStringList lines = m_log.lines(str("QVPaths"));
    // Six lines after two calls prove that the second call did not resolve again.
    ASSERT_EQ(lines.size(), 6) << lines.join(str("\n")).toStdString();
    EXPECT_EQ(lines[0], str("CONFIG QVPaths: tmp: ") + QDir::tempPath());
    EXPECT_EQ(lines[1], str("CONFIG QVPaths: home: ") + m_home.path());
    EXPECT_EQ(lines[2], str("CONFIG QVPaths: documents: ") + m_home.path() + str("/Documents"));
    EXPECT_EQ(lines[3], str("CONFIG QVPaths: downloads: ") + m_home.path() + str("/Downloads"));
    EXPECT_EQ(lines[4], str("CONFIG QVPaths: fonts: ") + m_home.path() + str("/.fonts"));
    // Only the start is compared, because the path of the test program differs from one build to
    // another.
    EXPECT_TRUE(lines[5].startsWith(str("CONFIG QVPaths: executable: /")));
}

TEST_F(QVPathsTest, TheDesktopsOwnFolderNamesCount)
{
    // A Dutch desktop: its user-folder settings, in a configuration folder outside the home,
    // name ~/Documenten; the downloads folder here is named elsewhere too.
    qputenv("HOME", m_home.path().toUtf8());
    const QString config = m_home.file(str("config"));
    ASSERT_TRUE(QDir().mkpath(config));
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    qv::test::writeText(config + str("/user-dirs.dirs"),
        str("# written by xdg-user-dirs-update\n"
            "XDG_DESKTOP_DIR=\"$HOME/Bureaublad\"\n"
            "XDG_DOCUMENTS_DIR=\"$HOME/Documenten\"\n"
            "XDG_DOWNLOAD_DIR=\"$HOME/Binnengehaald\"\n"));
    // The English names do not count here.
    QDir(m_home.path()).mkdir(str("Documents"));
    QDir(m_home.path()).mkdir(str("Downloads"));
    // Documents exists, but the settings name Documenten, so the English folder is not used as a
    // fallback.
    EXPECT_EQ(failure(),
        str("Exception: Unhandled resolver for 'documents' folder in ") + m_home.path() + str("."));
    ASSERT_TRUE(QDir(m_home.path()).mkdir(str("Documenten")));
    EXPECT_EQ(failure(), str("Exception: Unhandled resolver for 'downloads' folder."));
    ASSERT_TRUE(QDir(m_home.path()).mkdir(str("Binnengehaald")));
    // Removes what the failed attempts logged, so that the count below covers the successful one
    // alone.
    m_log.clear();
    EXPECT_EQ(failure(), QString());
    const QStringList lines = m_log.lines(str("QVPaths"));
    ASSERT_EQ(lines.size(), 6) << lines.join(str("\n")).toStdString();
    EXPECT_EQ(lines[2], str("CONFIG QVPaths: documents: ") + m_home.path() + str("/Documenten"));
    EXPECT_EQ(lines[3], str("CONFIG QVPaths: downloads: ") + m_home.path() + str("/Binnengehaald"));
}

TEST_F(QVPathsTest, HomeThatIsNoFolderMeansWorkingFolder)
{
    qputenv("HOME", m_home.file(str("missing")).toUtf8());
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_home.path()));
    // With no usable HOME the home becomes ".", and the sentence's own full stop follows it, hence
    // the two dots.
    EXPECT_EQ(failure(), str("Exception: Unhandled resolver for 'documents' folder in .."));
    QDir::setCurrent(old);
}

} // namespace
