/*
 * Drives the briefing form as a widget: a file is chosen through the open dialog, then the
 * selector, the form data, the validity flag and the cookies are read. The fixture owns the
 * objects that the providers hand down, so a test can change one from outside and watch the widget
 * follow. Updates travel through the event loop, which is why drainAll stands between a change and
 * its check. A choice goes from the dialog double through the selector into the form, and a side
 * file next to the input is read on the way, with trouble going to the log store.
 */
#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_form.h>
#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_form_parameters_provider.h>
#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_text.h>
#include <pkg_core_ui/qv_application.h>
#include <pkg_core_ui/qv_file_picker.h>
#include <pkg_core_ui/qv_log_viewer_store.h>
#include <pkg_locale/qv_locale_model.h>
#include <pkg_simple_runner/busy_provider.h>
#include <pkg_simple_runner/my_form_is_valid_provider.h>
#include <pkg_state_management/qv_multi_provider.h>
#include <pkg_state_management/qv_provider.h>
#include <pkg_widgets/qv_single_file_selector.h>
#include <test_support/qv_test_support.h>

#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <memory>

namespace qv {
namespace {

using FormProvider = KorvBriefingToVyrBriefingFormParametersProvider;

// Keeps the cookies in a public map, so a test can read what the form remembered. A key that was
// not set gives an empty string, the map's default value.
class MemoryApplication : public IApplication
{
public:
    QString getCookie(const QString &key) override { return cookies.value(key); }

    void setCookie(const QString &key, const QString &value) override { cookies[key] = value; }

    QMap<QString, QString> cookies;
};

// The file-open dialog's test double: answers with the next file.
class ChoosingDialog : public QVFileOpenDialog
{
public:
    // Keeps the group it was asked with, so a test can check which label reached the dialog; the
    // second argument is ignored.
    std::optional<QString> openFile(const QVFileTypeGroup &group, const QString &) override
    {
        lastGroup = group;
        return answer;
    }

    std::optional<QString> answer;
    QVFileTypeGroup lastGroup;
};

// Wraps a value that the fixture already owns: create hands out the same pointer and disposeValue
// is false, so the value survives when the widget tree is rebuilt. The child stays null because
// QVMultiProvider is given the widget to show.
template <class T> QVProviderLink shared(std::shared_ptr<T> value)
{
    return QVProvider<T>::link({ .child = nullptr,
        .create = [value](QWidget *) { return value; },
        .onCreated = {},
        .disposeValue = false });
}

// The form under the providers that the shell puts above it.
class BriefingFormView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The dialog is set through a static call and would outlast the test, so TearDown takes it
        // away again.
        QVFilePicker::setDialog(dialog);
        build(QStringLiteral("en_US"));
    }

    void TearDown() override
    {
        // The widgets go first, while the values they listen to are still held by the fixture.
        // drainAll then carries out pending deletions before the dialog is withdrawn.
        delete root;
        test::drainAll();
        QVFilePicker::setDialog(nullptr);
    }

    // Can be called again within a test: the old tree is deleted first, and on the first call root
    // is null, where delete does nothing. The locale is set before the new form exists, so the
    // form starts out in that language.
    void build(const QString &locale)
    {
        delete root;
        root = new QWidget;
        locales->setLocale(locale);
        test::drainAll();
        // IApplication is spelled out because deduction would give MemoryApplication, and the
        // value would then be provided under that type.
        new QVMultiProvider({ shared<IApplication>(application), shared(busy), shared(valid),
                                shared(form), shared(delegate), shared(locales) },
            new KorvBriefingToVyrBriefingForm, root);
        root->resize(600, 80);
        root->show();
        test::drainAll();
    }

    // Searches anew on each call, because a change of id or language can replace the selector. A
    // pointer kept across drainAll could refer to a deleted widget.
    QVSingleFileSelector *selector() const
    {
        auto *found = root->findChild<QWidget *>(QStringLiteral("briefingSelector"));
        EXPECT_NE(found, nullptr);
        return dynamic_cast<QVSingleFileSelector *>(found);
    }

    // The four bytes written are no real workbook and choosing the file still succeeds, so the
    // form does not judge the content.
    QString workbook(const QString &name)
    {
        const QString path = dir.file(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("xlsx");
        return path;
    }

    // The answer has to be in place before select asks the dialog for it; drainAll then lets the
    // widgets catch up with the new file.
    void choose(const QString &path)
    {
        dialog->answer = path;
        selector()->select();
        test::drainAll();
    }

    test::TempDir dir;
    std::shared_ptr<MemoryApplication> application = std::make_shared<MemoryApplication>();
    std::shared_ptr<ChoosingDialog> dialog = std::make_shared<ChoosingDialog>();
    std::shared_ptr<BusyProvider> busy = std::make_shared<BusyProvider>();
    std::shared_ptr<MyFormIsValidProvider> valid = std::make_shared<MyFormIsValidProvider>();
    std::shared_ptr<FormProvider> form = std::make_shared<FormProvider>();
    std::shared_ptr<QVLocaleModel> locales = std::make_shared<QVLocaleModel>();
    std::shared_ptr<KorvBriefingToVyrBriefingTextDelegate> delegate =
        std::make_shared<KorvBriefingToVyrBriefingTextDelegate>();
    QWidget *root = nullptr;
};

TEST_F(BriefingFormView, AChosenBriefingIsShownRememberedAndMakesTheFormValid)
{
    const auto &start = selector()->options();
    EXPECT_EQ(start.key, form->id());
    EXPECT_EQ(start.label, QStringLiteral("korv briefing"));
    EXPECT_EQ(start.title, QStringLiteral("Select korv briefing file"));
    EXPECT_EQ(start.extensions, QStringList { QStringLiteral("xlsx") });
    EXPECT_FALSE(start.file);
    EXPECT_FALSE(start.disabled);
    EXPECT_FALSE(valid->isValid());

    const QString input = workbook(QStringLiteral("wk12.xlsx"));
    choose(input);
    EXPECT_EQ(dialog->lastGroup.label, QStringLiteral("Select korv briefing file"));
    EXPECT_EQ(form->file(), input);
    EXPECT_TRUE(valid->isValid());
    EXPECT_EQ(selector()->fileName(), QStringLiteral("wk12.xlsx"));
    EXPECT_EQ(application->cookies.value(QStringLiteral("last.folder")), dir.path());
    EXPECT_EQ(application->cookies.value(QStringLiteral("last.folder.file")), input);

    // The form cleared (after "Add to queue"): a fresh selector under the new id, no file.
    form->clear();
    valid->setValid(false);
    test::drainAll();
    EXPECT_EQ(selector()->options().key, form->id());
    EXPECT_FALSE(selector()->options().file);
    EXPECT_TRUE(selector()->fileName().isEmpty());
}

TEST_F(BriefingFormView, ChoosingTheSameBriefingAgainReadsItsSideFileAgain)
{
    const QString input = workbook(QStringLiteral("wk12.xlsx"));
    choose(input);
    // Counted from after the first choice: choosing the same path must notify once more, although
    // the file stays the same.
    int heard = 0;
    form->addListener([&] { ++heard; });

    QFile side(dir.file(QStringLiteral("wk12.gui")));
    ASSERT_TRUE(side.open(QIODevice::WriteOnly));
    side.write("{\"file\": \"/somewhere/else.xlsx\"}");
    side.close();
    // The log store is shared by the whole process, so it is emptied for the count below to start
    // at zero.
    QVLogViewerStore::instance().actions().clear();
    test::drainAll();

    choose(input);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(form->file(), input); // the side file does not choose the input
    EXPECT_TRUE(valid->isValid());
    ASSERT_EQ(QVLogViewerStore::instance().items().size(), 1);
    // A side file that names another input is a warning, whereas one that cannot be parsed, as in
    // the next test, is an error. Neither stops the choice.
    EXPECT_EQ(QVLogViewerStore::instance().items()[0].severity(), ErrorSeverity::warning);
}

TEST_F(BriefingFormView, ABrokenSideFileIsLoggedAndTheChoiceGoesOn)
{
    const QString input = workbook(QStringLiteral("wk13.xlsx"));
    QFile side(dir.file(QStringLiteral("wk13.gui")));
    ASSERT_TRUE(side.open(QIODevice::WriteOnly));
    side.write("{ this is not json");
    side.close();
    QVLogViewerStore::instance().actions().clear();
    test::drainAll();

    // The parse error has to end up in the log and must not come out of select.
    EXPECT_NO_THROW(choose(input));
    EXPECT_EQ(form->file(), input);
    EXPECT_TRUE(valid->isValid());
    EXPECT_EQ(selector()->fileName(), QStringLiteral("wk13.xlsx"));
    ASSERT_EQ(QVLogViewerStore::instance().items().size(), 1);
    EXPECT_EQ(QVLogViewerStore::instance().items()[0].severity(), ErrorSeverity::error);
}

TEST_F(BriefingFormView, WhileBusyTheSelectorIsDisabledAndTakesNoChoice)
{
    const QString input = workbook(QStringLiteral("wk12.xlsx"));
    busy->setBusy(true);
    test::drainAll();
    EXPECT_TRUE(selector()->options().disabled);
    // select is called directly, so the refusal has to come from the code behind the selector and
    // not just from a greyed-out button.
    choose(input);
    EXPECT_FALSE(form->file());

    busy->setBusy(false);
    test::drainAll();
    EXPECT_FALSE(selector()->options().disabled);
    choose(input);
    EXPECT_EQ(form->file(), input);
}

TEST_F(BriefingFormView, TheHintFollowsTheLanguage)
{
    build(QStringLiteral("nl_NL"));
    EXPECT_EQ(selector()->options().title, QStringLiteral("Selecteer een briefing"));
    EXPECT_EQ(selector()->options().label, QStringLiteral("korv briefing"));
    // A change of language while the form is shown.
    locales->setLocale(QStringLiteral("en_US"));
    // Polled because the change may take several rounds of the event loop. The selector is fetched
    // again in each round, as the previous one may be gone.
    ASSERT_TRUE(test::waitUntil([&] {
        test::drainAll(); // a replaced selector is deleted, not only hidden
        return selector()->options().title == QStringLiteral("Select korv briefing file");
    }));
    // The label is the same in both languages; the hint is what gets translated.
    EXPECT_EQ(selector()->options().label, QStringLiteral("korv briefing"));
}

TEST_F(BriefingFormView, AQueuedItemLoadedIntoTheFormIsShown)
{
    // The shell loads an item's JSON form and takes over its id before the run.
    QJsonObject json { { QStringLiteral("file"), dir.file(QStringLiteral("queued.xlsx")) } };
    // The queued file is not created on disk: showing its name does not depend on the file being
    // there.
    form->fromJson(json);
    // The JSON carries no id, so it is set after loading, and the selector's key follows it.
    form->setId(QStringLiteral("item-id"));
    test::drainAll();
    EXPECT_EQ(selector()->options().key, QStringLiteral("item-id"));
    EXPECT_EQ(selector()->fileName(), QStringLiteral("queued.xlsx"));
}

} // namespace
} // namespace qv
