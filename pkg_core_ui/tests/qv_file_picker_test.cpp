/*
 * Tests picking a file through a fake dialog, and separately the settings given to the real Qt
 * dialog. The fixture creates a small file and installs the fake in QVFilePicker; a test then sets
 * the answer or the failure, calls pick() and looks at the result and at what the dialog was
 * asked. The log capture shows that a failure is recorded as well as thrown on to the caller.
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_logger.h>
#include <pkg_core_ui/qv_file_picker.h>
#include <test_support/qv_log_capture.h>
#include <test_support/qv_test_support.h>

#include <QFile>
#include <QFileDialog>
#include <QSet>

#include <gtest/gtest.h>

#include <stdexcept>

namespace qv {
namespace {

// A dialog that answers as told and remembers what it was asked.
class FakeDialog : public QVFileOpenDialog
{
public:
    // Left unset, this plays a user who closes the dialog without choosing.
    std::optional<QString> answer;
    bool fail = false;
    QVFileTypeGroup group;
    QString folder;

    std::optional<QString> openFile(const QVFileTypeGroup &g, const QString &f) override
    {
        // The arguments are recorded before the failure check, so they can be inspected after a
        // throw too.
        group = g;
        folder = f;
        if (fail) {
            throw std::runtime_error("dialog broke");
        }
        return answer;
    }
};

class QVFilePickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVFilePicker::setDialog(m_dialog);
        // The QFile is closed when SetUp() returns, which puts the whole content on disk before a
        // test picks it.
        QFile file(m_dir.file(QStringLiteral("briefing week 12.xlsx")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // These are 12 bytes, 4 for the signature and 8 for " content"; the size checks depend on
        // that.
        file.write("PK\x03\x04 content");
    }

    // The dialog is set through a static call and would otherwise carry over into later tests.
    void TearDown() override { QVFilePicker::setDialog(nullptr); }

    QString file() const { return m_dir.file(QStringLiteral("briefing week 12.xlsx")); }

    test::TempDir m_dir;
    std::shared_ptr<FakeDialog> m_dialog = std::make_shared<FakeDialog>();
    test::LogCapture m_log;
};

TEST_F(QVFilePickerTest, PickedFileComesWithNameSizeAndAStreamAtItsStart)
{
    m_dialog->answer = file();
    const auto result = QVFilePicker::pick(QStringLiteral("Excel"), m_dir.path());
    EXPECT_EQ(m_dialog->folder, m_dir.path());
    EXPECT_EQ(m_dialog->group.groupLabel(), QStringLiteral("Excel ([xlsx])"));
    ASSERT_TRUE(result.isNotEmpty());
    EXPECT_FALSE(result.isEmpty());
    EXPECT_EQ(result.path(), file());
    const QVPlatformFile &picked = result.files.first();
    EXPECT_EQ(picked.name, QStringLiteral("briefing week 12.xlsx"));
    EXPECT_EQ(picked.size, 12);
    // The content comes by stream alone: bytes stays unset, and reading 4 bytes yields the start
    // of the file.
    EXPECT_FALSE(picked.bytes.has_value());
    ASSERT_TRUE(picked.readStream);
    EXPECT_EQ(picked.readStream->read(4), QByteArray("PK\x03\x04"));
    EXPECT_TRUE(picked.toString().startsWith(QStringLiteral("QVPlatformFile(path ") + file()
        + QStringLiteral(", name: briefing week 12.xlsx, bytes: null, readStream: QFile")));
    EXPECT_TRUE(picked.toString().endsWith(QStringLiteral(", size: 12)")));
}

TEST_F(QVFilePickerTest, TwoPicksOfOneFileAreDifferentFiles)
{
    m_dialog->answer = file();
    const auto first = QVFilePicker::pick(QStringLiteral("Excel"), m_dir.path()).files.first();
    const auto second = QVFilePicker::pick(QStringLiteral("Excel"), m_dir.path()).files.first();
    // Equality follows the stream, not the path or the bytes. Two picks of one file therefore
    // differ, while a copy with other bytes but the same stream is equal and must have the same
    // hash.
    EXPECT_FALSE(first == second);
    QVPlatformFile sameStream = first;
    sameStream.bytes = QByteArray("ignored");
    EXPECT_TRUE(first == sameStream);
    EXPECT_EQ(qHash(first), qHash(sameStream));
}

TEST_F(QVFilePickerTest, CancelledDialogGivesAnEmptyResult)
{
    const auto result = QVFilePicker::pick(QStringLiteral("Excel"), m_dir.path());
    EXPECT_TRUE(result.isEmpty());
    EXPECT_FALSE(result.isNotEmpty());
    // With no file picked there is no path to give, so path() throws instead of returning an empty
    // string.
    EXPECT_THROW(result.path(), RangeError);
}

TEST_F(QVFilePickerTest, FailuresAreLoggedAndPassedOn)
{
    // The record made on entry to pick() has level Info, so the root level is lowered for this
    // test and put back afterwards.
    QVLogging::setRootLevel(QVLevel::Info);
    m_dialog->fail = true;
    EXPECT_THROW(QVFilePicker::pick(QStringLiteral("Excel"), m_dir.path()), std::runtime_error);
    m_dialog->fail = false;
    // Here the dialog succeeds but names a file that does not exist, so the failure arises after
    // the dialog has answered.
    m_dialog->answer = m_dir.file(QStringLiteral("gone.xlsx"));
    EXPECT_THROW(QVFilePicker::pick(QStringLiteral("Excel"), m_dir.path()), FileSystemException);
    QVLogging::setRootLevel(QVLevel::Warning);

    const auto records = m_log.of(QStringLiteral("QVFilePicker"));
    // Each failing pick leaves an entry record and an error record, so two picks give 4, and index
    // 3 is the second error.
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records[0].level, QVLevel::Info);
    EXPECT_EQ(records[0].message, QStringLiteral("QVFilePicker.pick()"));
    EXPECT_EQ(records[1].level, QVLevel::Severe);
    EXPECT_EQ(records[1].message, QStringLiteral("QVFilePicker.pick() error: dialog broke"));
    EXPECT_TRUE(records[3].message.startsWith(
        QStringLiteral("QVFilePicker.pick() error: FileSystemException: ")));
    EXPECT_TRUE(records[3].message.contains(QStringLiteral("gone.xlsx")));
}

TEST(QVQtFileOpenDialog, OffersOneExistingFileOfTheTypeGroupInTheGivenFolder)
{
    test::TempDir dir;
    const QVFileTypeGroup group { QStringLiteral("Excel"), { QStringLiteral("xlsx") } };
    EXPECT_EQ(group.nameFilter(), QStringLiteral("Excel ([xlsx]) (*.xlsx)"));
    QFileDialog dialog;
    // Configuring is separate from showing the dialog, so the settings can be checked without a
    // blocking exec().
    QVQtFileOpenDialog::configure(dialog, group, dir.path());
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog.nameFilters(), QStringList { QStringLiteral("Excel ([xlsx]) (*.xlsx)") });
    EXPECT_EQ(dialog.directory().absolutePath(), QDir(dir.path()).absolutePath());
}

} // namespace
} // namespace qv
