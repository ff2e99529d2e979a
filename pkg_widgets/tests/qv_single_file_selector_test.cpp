/*
 * Exercises the file selector with a scripted dialog and an in-memory preference store, so no real
 * dialog opens. The fixture puts a real file in a temporary folder and installs the dialog; make()
 * then builds the selector under a provider that hands it the fake application. A test sets the
 * dialog's answer, calls select() and reads back the folder it opened in, the stored values and
 * the paths passed to onSelected. Later tests cover keyboard and accessibility access, failures,
 * changed options and the layout.
 */
#include "qv_string_printers.h"

#include <pkg_core/qv_exceptions.h>
#include <pkg_core_ui/qv_application.h>
#include <pkg_core_ui/qv_file_picker.h>
#include <pkg_state_management/qv_provider.h>
#include <pkg_themes/qv_theme_scope.h>
#include <pkg_widgets/qv_border_decoration.h>
#include <pkg_widgets/qv_filled_button.h>
#include <pkg_widgets/qv_single_file_selector.h>
#include <pkg_widgets/qv_text.h>
#include <test_support/qv_test_support.h>

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMap>

#include <gtest/gtest.h>

namespace qv {
namespace {

class FakeApplication : public IApplication
{
public:
    // An unknown key gives an empty string, which is what the selector sees before anything was
    // remembered.
    QString getCookie(const QString &key) override { return cookies.value(key); }

    void setCookie(const QString &key, const QString &value) override
    {
        // Throws before the map is touched, so a failed store leaves the earlier values as they
        // were.
        if (failStoring) {
            throw Exception(QStringLiteral("The preferences cannot be written."));
        }
        cookies[key] = value;
    }

    QMap<QString, QString> cookies;
    bool failStoring = false;
};

// Stands in for the file-open dialog: records where it opened and answers as told.
class FakeDialog : public QVFileOpenDialog
{
public:
    std::optional<QString> openFile(const QVFileTypeGroup &group, const QString &folder) override
    {
        // Counted and recorded before whileOpen runs, so an opening still shows when the callback
        // throws or calls select() again.
        ++opened;
        lastGroup = group;
        lastFolder = folder;
        // Runs where a real dialog would be waiting for the user, so a test can look at the
        // selector or disturb it in the middle of select().
        if (whileOpen) {
            whileOpen();
        }
        // An unset answer stands for a cancelled dialog. It is read after whileOpen, so the
        // callback may still change it.
        return answer;
    }

    std::optional<QString> answer;
    std::function<void()> whileOpen;
    int opened = 0;
    QVFileTypeGroup lastGroup;
    QString lastFolder;
};

class SingleFileSelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVFilePicker::setDialog(dialog);
        // The folders and the file really exist, because the selector looks for the nearest
        // existing folder on disk.
        QDir(dir.path()).mkpath(QStringLiteral("briefings/week 12"));
        file = dir.file(QStringLiteral("briefings/week 12/briefing.xlsx"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("xlsx");
    }

    void TearDown() override
    {
        // Takes the selector with it, as a child of the provider. Harmless when root is null, in a
        // test that built nothing or has already deleted its own.
        delete root;
        QVFilePicker::setDialog(nullptr);
    }

    // Overwrites label, title and onSelected, so values passed for these in `extra` are lost; the
    // other options go through. root is overwritten as well: a test that calls this twice must
    // delete the first tree itself.
    QVSingleFileSelector *make(QVSingleFileSelector::Options extra = {})
    {
        auto *provider = new QVProvider<IApplication>(
            { .create = [this](QWidget *) { return application; }, .disposeValue = false });
        root = provider;
        extra.label = QStringLiteral("korv briefing");
        extra.title = QStringLiteral("Select korv briefing file");
        extra.onSelected = [this](const QString &path) { selected << path; };
        return new QVSingleFileSelector(extra, provider->child());
    }

    test::TempDir dir;
    QString file;
    std::shared_ptr<FakeApplication> application = std::make_shared<FakeApplication>();
    std::shared_ptr<FakeDialog> dialog = std::make_shared<FakeDialog>();
    // Owned by the fixture and deleted in TearDown; whoever deletes it earlier must set it to
    // null.
    QWidget *root = nullptr;
    QStringList selected;
};

TEST_F(SingleFileSelectorTest, FirstPickOpensInTheWorkingFolderAndRemembersFolderAndFile)
{
    auto *selector = make();
    dialog->answer = file;
    selector->select();
    // Nothing is remembered yet and the form has no file, so the working folder is what remains.
    EXPECT_EQ(dialog->lastFolder, QDir::currentPath());
    EXPECT_EQ(dialog->lastGroup.label, "Select korv briefing file");
    EXPECT_EQ(dialog->lastGroup.extensions, QStringList { "xlsx" });
    EXPECT_EQ(application->cookies.value("last.folder"), dir.file("briefings/week 12"));
    EXPECT_EQ(application->cookies.value("last.folder.file"), file);
    EXPECT_EQ(selected, QStringList { file });
    EXPECT_EQ(selector->fileName(), "briefing.xlsx");
    EXPECT_EQ(selector->filePath(), file);
    EXPECT_FALSE(selector->isBusy());
}

TEST_F(SingleFileSelectorTest, OpensInTheNearestExistingFolder)
{
    // The form's file goes before the remembered folder, and a missing folder gives way to its
    // nearest existing parent. For "briefings/week 13/old" neither "old" nor "week 13" exists, so
    // the dialog opens in "briefings". An absolute path with no existing part ends at "/", a
    // relative one at the working folder.
    const struct
    {
        const char *name;
        std::optional<QString> formFile;
        QString remembered;
        QString expected;
    } cases[] = {
        { "remembered folder", std::nullopt, dir.file("briefings/week 12"),
            dir.file("briefings/week 12") },
        { "remembered folder removed", std::nullopt, dir.file("briefings/week 13/old"),
            dir.file("briefings") },
        { "form's file beside its folder", file, dir.file("elsewhere"),
            dir.file("briefings/week 12") },
        { "form's file in a removed folder", dir.file("briefings/gone/b.xlsx"), QString(),
            dir.file("briefings") },
        { "nothing of the path exists", std::nullopt, "/no such/folder/at all", "/" },
        { "a bare name that does not exist", std::nullopt, "no-such-name", QDir::currentPath() },
        { "a relative path that does not exist", std::nullopt, "no/such/path",
            QDir::currentPath() },
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        application->cookies = { { "last.folder", c.remembered } };
        auto *selector = make({ .file = c.formFile });
        // Each case cancels, so select() stores nothing and the case sees just the remembered
        // folder set above.
        dialog->answer.reset();
        selector->select();
        EXPECT_EQ(dialog->lastFolder, c.expected);
        delete root;
        // Without this, TearDown would delete the last case's tree a second time.
        root = nullptr;
    }
}

TEST_F(SingleFileSelectorTest, CancellingStoresNothingAndCallsNothing)
{
    auto *selector = make({ .file = file });
    dialog->answer.reset();
    selector->select();
    EXPECT_EQ(dialog->opened, 1);
    EXPECT_TRUE(application->cookies.isEmpty());
    EXPECT_TRUE(selected.isEmpty());
    // The name comes from the file option, and cancelling does not clear it.
    EXPECT_EQ(selector->fileName(), "briefing.xlsx");
}

TEST_F(SingleFileSelectorTest, IsBusyWhileTheDialogIsOpenAndOpensNoSecondOne)
{
    auto *selector = make();
    dialog->answer = file;
    bool busyInside = false;
    dialog->whileOpen = [&] {
        busyInside = selector->isBusy();
        // The nested call must return without opening a dialog; if it opened one, whileOpen would
        // call select() again without end.
        selector->select();
    };
    selector->select();
    EXPECT_TRUE(busyInside);
    EXPECT_EQ(dialog->opened, 1);
    EXPECT_FALSE(selector->isBusy());
    EXPECT_EQ(selected.size(), 1);
}

TEST_F(SingleFileSelectorTest, DisabledOpensNoDialog)
{
    auto *selector = make({ .disabled = true });
    selector->select();
    EXPECT_EQ(dialog->opened, 0);
}

// The field is a control of its own for the keyboard and for screen readers: Space, Enter and
// its press action open the dialog; disabled, it takes no focus and opens nothing.
TEST_F(SingleFileSelectorTest, TheFieldOpensTheDialogFromTheKeyboardAndItsPressAction)
{
    auto *selector = make();
    // The row is rebuilt around the dialog; the field shown is the one that counts.
    const auto currentField = [selector]() -> QWidget * {
        // Several containers may be found at once. isVisibleTo() asks whether a field would show
        // if the selector did, so it works although this test never shows a window.
        for (auto *field : selector->findChildren<QVBorderContainer *>()) {
            if (field->isVisibleTo(selector)) {
                return field;
            }
        }
        return nullptr;
    };
    QWidget *field = currentField();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->focusPolicy() & Qt::TabFocus);
    for (const Qt::Key key : { Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter }) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // The field is looked up for each key, because the row may have been rebuilt by the
        // previous opening. The dialog has no answer set, so each press ends as a cancel, and
        // three keys make three openings.
        QCoreApplication::sendEvent(currentField(), &press);
    }
    EXPECT_EQ(dialog->opened, 3);
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(currentField());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->actionInterface(), nullptr);
    EXPECT_TRUE(
        a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // The action returns before the dialog opens: its event loop must not hold the caller.
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(dialog->opened, 3);
    test::drainAll();
    EXPECT_EQ(dialog->opened, 4);

    // setOptions() takes a whole set of options, so label and title are given again beside the
    // changed flag.
    selector->setOptions({ .disabled = true,
        .label = QStringLiteral("korv briefing"),
        .title = QStringLiteral("Select korv briefing file") });
    field = currentField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->focusPolicy(), Qt::NoFocus);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    // Sent straight to the field, past the focus rules, so the unchanged count shows that the key
    // itself is refused.
    QCoreApplication::sendEvent(field, &press);
    EXPECT_EQ(dialog->opened, 4);
}

TEST_F(SingleFileSelectorTest, HandsTheFileOnWhenItCannotBeRemembered)
{
    auto *selector = make();
    // Storing throws inside select(), which must keep the exception to itself: remembering is a
    // convenience, and the chosen file still reaches onSelected.
    application->failStoring = true;
    dialog->answer = file;
    selector->select();
    EXPECT_EQ(selected, QStringList { file });
    EXPECT_EQ(selector->fileName(), "briefing.xlsx");
}

TEST_F(SingleFileSelectorTest, AFailingDialogLeavesTheSelectorIdle)
{
    auto *selector = make();
    // Unlike a failed store, a failure of the dialog itself reaches the caller. The busy state
    // must be undone on that way out too, or later calls would open nothing.
    dialog->whileOpen = [] { throw Exception(QStringLiteral("no display")); };
    EXPECT_THROW(selector->select(), Exception);
    EXPECT_FALSE(selector->isBusy());
    EXPECT_TRUE(selected.isEmpty());
}

TEST_F(SingleFileSelectorTest, ANewKeyStartsEmptyAndTheSameKeyKeepsTheFile)
{
    auto *selector = make({ .key = "form-1" });
    dialog->answer = file;
    selector->select();
    QVSingleFileSelector::Options same = selector->options();
    selector->setOptions(same);
    EXPECT_EQ(selector->fileName(), "briefing.xlsx");
    QVSingleFileSelector::Options next = selector->options();
    next.key = "form-2";
    // Cleared along with the key change, so the new form brings no file of its own and the
    // selector must drop the one picked under "form-1".
    next.file.reset();
    selector->setOptions(next);
    EXPECT_TRUE(selector->fileName().isEmpty());
    EXPECT_TRUE(selector->filePath().isEmpty());
}

} // namespace

// The folder button stands centred on the field's outline, not on the whole field (whose top
// strip carries the floating label), so both line up; the empty field's hint is the theme's.
TEST_F(SingleFileSelectorTest, TheButtonIsCentredOnTheOutlineAndTheHintIsTheThemes)
{
    QVSingleFileSelector *selector = make();
    // The provider lays its child out already.
    ASSERT_NE(root->layout(), nullptr);
    // Positions are compared below, so the window needs a size and a finished layout first.
    root->resize(600, 120);
    root->show();
    test::drainAll();
    auto *field = selector->findChild<QVBorderContainer *>();
    auto *button = selector->findChild<QVFilledButton *>();
    ASSERT_TRUE(field && button);
    // The field without its top strip, in the selector's coordinates. For a field at the top, 56
    // high with outlineTop 8, this spans rows 8 to 55 with centre 31, while the whole field's
    // centre is 27; a button centred on the field would miss by 4.
    const QRect outline = QRect(field->mapTo(selector, QPoint(0, field->outlineTop())),
        QSize(field->width(), field->height() - field->outlineTop()));
    const QRect shown(button->mapTo(selector, QPoint(0, 0)), button->size());
    // With hardly any strip the two centres would fall within the tolerance of 1, and the next
    // check could not tell them apart.
    EXPECT_GT(field->outlineTop(), 2);
    EXPECT_NEAR(shown.center().y(), outline.center().y(), 1);

    auto *hint = selector->findChild<QVText *>();
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->effectiveStyle().color, QVThemeScope::of(hint)->hintColor);
}

} // namespace qv
