/*
 * Tests the dark-mode model alone, the toggle button under a provider, and a theme scope that
 * follows the model. Button and model meet only through the provider, so a click is judged by its
 * effects: the model's mode, the stored text and the button's new state. A mode change makes the
 * consumer build a new tap area, so the tests drain pending work and look the button up again
 * before using it.
 */
#include <pkg_core/qv_logger.h>
#include <pkg_core_ui/qv_preferences.h>
#include <pkg_dark_mode/qv_dark_mode_model.h>
#include <pkg_dark_mode/qv_dark_mode_toggle_button.h>
#include <pkg_state_management/qv_provider.h>
#include <pkg_themes/qv_theme_scope.h>
#include <pkg_themes/themes/qv_brand_themes.h>
#include <test_support/qv_test_support.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace qv;

// Each test gets a preferences file of its own.
class DarkMode : public ::testing::Test
{
protected:
    void SetUp() override { QVPreferences::setLocation(m_dir.file(QStringLiteral("prefs.ini"))); }

    void TearDown() override { QVPreferences::setLocation(QString()); }

    // Reads the store and not the model, so a missed write shows up as nullopt or as the old text.
    std::optional<QString> stored() const
    {
        return QVPreferences::getString(QStringLiteral("theme.mode"));
    }

    test::TempDir m_dir;
};

TEST_F(DarkMode, LoadBringsTheModelToTheStoredMode)
{
    struct Row
    {
        const char *name;
        // nullopt leaves the key unwritten, whereas an empty string is written as a value.
        std::optional<QString> stored;
        QVThemeMode mode;
        // What the store holds after load(): a toggle rewrites it, an ignored text stays as it
        // was.
        std::optional<QString> storedAfter;
        int notifications;
    };

    // Names match by case: "Dark" is not "dark", so that row stays light, notifies nobody and
    // keeps its stored text.
    const Row rows[] = {
        { "nothing stored", std::nullopt, QVThemeMode::light, std::nullopt, 0 },
        { "light", QStringLiteral("light"), QVThemeMode::light, QStringLiteral("light"), 0 },
        { "dark", QStringLiteral("dark"), QVThemeMode::dark, QStringLiteral("dark"), 1 },
        // Never written by the model itself; it differs from light, so the model toggles.
        { "system", QStringLiteral("system"), QVThemeMode::dark, QStringLiteral("dark"), 1 },
        { "unknown name", QStringLiteral("Dark"), QVThemeMode::light, QStringLiteral("Dark"), 0 },
        { "empty", QString(), QVThemeMode::light, QString(), 0 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one preferences file; removing it keeps a row from depending on what the
        // row before it stored.
        QFile::remove(QVPreferences::location());
        if (row.stored) {
            QVPreferences::set(QStringLiteral("theme.mode"), *row.stored);
        }
        QVDarkModeModel model;
        int notifications = 0;
        // Registered before load(), because a toggle notifies from inside that call.
        model.addListener([&] { ++notifications; });
        const QVCompletion done = model.load();
        test::drainAll();
        EXPECT_TRUE(done.isDone());
        EXPECT_FALSE(done.isFailed());
        EXPECT_EQ(model.themeMode(), row.mode);
        EXPECT_EQ(stored(), row.storedAfter);
        EXPECT_EQ(notifications, row.notifications);
    }
}

TEST_F(DarkMode, ToggleSetsStoresThenNotifies)
{
    QVDarkModeModel model;
    EXPECT_EQ(model.themeMode(), QVThemeMode::light);
    std::vector<std::pair<QVThemeMode, std::optional<QString>>> seen;
    // Reading the store inside the listener is what proves the order: a notification sent ahead of
    // the write would record the previous text, which is nullopt for the first toggle.
    model.addListener([&] { seen.emplace_back(model.themeMode(), stored()); });
    model.toggleMode();
    model.toggleMode();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(
        seen[0], std::make_pair(QVThemeMode::dark, std::optional<QString>(QStringLiteral("dark"))));
    EXPECT_EQ(seen[1],
        std::make_pair(QVThemeMode::light, std::optional<QString>(QStringLiteral("light"))));
}

TEST_F(DarkMode, FailedStoreStillNotifiesAndIsLogged)
{
    // A folder where the preferences file should be: nothing can be written there.
    QVPreferences::setLocation(m_dir.path());
    std::vector<QVLogRecord> records;
    // Records of other loggers are dropped, so the count below speaks for the model alone.
    const int handle = QVLogging::addListener([&](const QVLogRecord &r) {
        if (r.loggerName == QLatin1String("QVDarkModeModel")) {
            records.push_back(r);
        }
    });
    QVDarkModeModel model;
    int notifications = 0;
    model.addListener([&] { ++notifications; });
    EXPECT_NO_THROW(model.toggleMode());
    // The listener refers to the local `records`, so it has to go before the function ends. It is
    // removed ahead of the ASSERT below, which returns early when it fails.
    QVLogging::removeListener(handle);
    EXPECT_EQ(model.themeMode(), QVThemeMode::dark);
    EXPECT_EQ(notifications, 1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, QVLevel::Severe);
    EXPECT_TRUE(records[0].message.contains(QStringLiteral("theme.mode")));
    // The error text comes from the exception that toggleMode() caught.
    EXPECT_FALSE(records[0].error.isEmpty());
}

TEST_F(DarkMode, BrokenSettingsFileNeverStopsTheStart)
{
    QFile file(QVPreferences::location());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    static const char junk[] = "\x00\xff[theme\nmode=\x01\x02\n=\n[[[\ntheme.mode\n";
    // The first byte is zero, so strlen() would give 0; sizeof counts the whole array, and the 1
    // taken off is the terminator.
    file.write(junk, sizeof junk - 1);
    file.close();
    QVDarkModeModel model;
    // Whether the junk reads as a failing store, as no value or as an unknown mode, load() must
    // return normally and leave the model light.
    EXPECT_NO_THROW(model.load());
    test::drainAll();
    EXPECT_EQ(model.themeMode(), QVThemeMode::light);
}

// The toggle's tap area: the one button below the switch.
QAbstractButton *tapArea(QWidget *toggle)
{
    // The search covers the whole subtree, as the button sits inside the consumer. No match or
    // several give nullptr, so an old button left beside its replacement fails the caller's
    // assertion.
    const auto buttons = toggle->findChildren<QAbstractButton *>();
    return buttons.size() == 1 ? buttons.front() : nullptr;
}

TEST_F(DarkMode, ToggleButtonShowsTheOtherModesIconAndToggles)
{
    auto model = std::make_shared<QVDarkModeModel>();
    // The provider hands out the test's own model, so the test can read the mode directly.
    QVProvider<QVDarkModeModel> provider({ .create = [model](QWidget *) { return model; } });
    auto *toggle = new QVDarkModeToggleButton(&provider);
    provider.setChild(toggle);
    test::drainAll();
    // The icon's 24 plus the default padding's 12 make the width 36; nothing is added to the
    // height.
    EXPECT_EQ(toggle->sizeHint(), QSize(36, 24));
    QAbstractButton *tap = tapArea(toggle);
    ASSERT_TRUE(tap);
    // Announced by what it does, with the mode as its state, in the widget's language.
    EXPECT_EQ(tap->accessibleName(), QStringLiteral("Dark mode"));
    EXPECT_TRUE(tap->isCheckable());
    EXPECT_FALSE(tap->isChecked());

    provider.show();
    QTest::mouseClick(tap, Qt::LeftButton);
    test::drainAll();
    EXPECT_EQ(model->themeMode(), QVThemeMode::dark);
    EXPECT_EQ(stored(), QStringLiteral("dark"));
    // The earlier pointer belongs to the tap area built for the light mode and may be gone by now.
    tap = tapArea(toggle);
    ASSERT_TRUE(tap);
    EXPECT_EQ(tap->accessibleName(), QStringLiteral("Dark mode"));
    EXPECT_TRUE(tap->isChecked());
    // The locale reaches the existing button as a LocaleChange event during this call, so neither
    // a drain nor a new lookup is needed.
    provider.setLocale(QLocale(QLocale::Dutch, QLocale::Netherlands));
    EXPECT_EQ(tap->accessibleName(), QStringLiteral("Donkere modus"));

    QTest::keyClick(tap, Qt::Key_Space);
    test::drainAll();
    EXPECT_EQ(model->themeMode(), QVThemeMode::light);

    // A screen reader's toggle switches the mode, not only the box's state.
    tap = tapArea(toggle);
    ASSERT_TRUE(tap);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(tap);
    ASSERT_TRUE(accessible && accessible->actionInterface());
    // A button that listened to clicked alone would pass the mouse and key checks above and fail
    // here.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    test::drainAll();
    EXPECT_EQ(model->themeMode(), QVThemeMode::dark);
    tap = tapArea(toggle);
    ASSERT_TRUE(tap);
    EXPECT_TRUE(tap->isChecked());
}

TEST_F(DarkMode, SwitchingRepaintsTheWindowInPlace)
{
    auto model = std::make_shared<QVDarkModeModel>();
    const auto &themes = ThemeQuarnVelmstad::instance();
    QVThemeScope window(themes.light(), themes.dark(), QVThemeMode::light);
    auto *page = new QLabel(QStringLiteral("page"), &window);
    window.setChild(page);
    followDarkMode(&window, model);
    EXPECT_EQ(page->palette().color(QPalette::Window), QColor(Qt::white));
    model->toggleMode();
    // The same widgets, now in the dark theme.
    EXPECT_EQ(window.child(), page);
    EXPECT_EQ(QVThemeScope::of(page), themes.dark());
    EXPECT_EQ(page->palette().color(QPalette::Window), QColor(Qt::black));
    model->toggleMode();
    EXPECT_EQ(QVThemeScope::of(page), themes.light());

    {
        auto *gone = new QVThemeScope(themes.light(), themes.dark(), QVThemeMode::light);
        followDarkMode(gone, model);
        // One listener for `window` and one for `gone`; deleting `gone` removes its own and leaves
        // the other.
        EXPECT_EQ(model->listenerCount(), 2);
        delete gone;
        EXPECT_EQ(model->listenerCount(), 1);
    }
    model->toggleMode(); // nothing left that points at the deleted scope
}

TEST_F(DarkMode, ToggleButtonMadeBeforeItIsPlacedFindsTheModelLater)
{
    auto model = std::make_shared<QVDarkModeModel>();
    // Dark before the button exists, so the last check shows that the button takes the model's
    // mode when it is built, not a light default.
    model->toggleMode();
    auto *toggle = new QVDarkModeToggleButton;
    // Without a parent there is no provider to find, so attach() has returned before making a tap
    // area.
    EXPECT_FALSE(tapArea(toggle));
    QVProvider<QVDarkModeModel> provider({ .create = [model](QWidget *) { return model; } });
    // Gaining a parent sends the button a ParentChange event, on which it tries attach() again and
    // now finds the provider.
    provider.setChild(toggle);
    test::drainAll();
    ASSERT_TRUE(tapArea(toggle));
    EXPECT_TRUE(tapArea(toggle)->isChecked());
}

} // namespace
