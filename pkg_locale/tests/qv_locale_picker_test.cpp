/*
 * Shows the language picker in a real window and checks what it offers, how it is drawn and what a
 * choice changes. Providers for the application and the locale model sit above a theme scope, and
 * the picker is placed in that scope, where it finds all three. A pick goes from the dropdown to
 * the model and the cookie store, after which the picker shows the new language. Work is queued
 * along the way, so the tests drain it before looking at the widgets again.
 */
#include <pkg_colors/qv_color_extension.h>
#include <pkg_core/qv_exceptions.h>
#include <pkg_core_ui/qv_application.h>
#include <pkg_core_ui/qv_navigator_key.h>
#include <pkg_locale/qv_intl.h>
#include <pkg_locale/qv_locale_model.h>
#include <pkg_locale/qv_locale_picker.h>
#include <pkg_state_management/qv_provider.h>
#include <pkg_themes/qv_theme_scope.h>
#include <pkg_widgets/qv_text.h>
#include <test_support/qv_test_support.h>
#include <tp_countries/country_dropdown.h>

#include <QImage>
#include <QMap>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace qv {
namespace {

// Keeps cookies in a public map, so a test can read back what a pick has stored.
class MemoryApplication : public IApplication
{
public:
    QString getCookie(const QString &key) override { return cookies.value(key); }

    void setCookie(const QString &key, const QString &value) override { cookies[key] = value; }

    QMap<QString, QString> cookies;
};

// The root as the shell has it: the application interface, the locale model and a theme
// whose icon colour is known, with the navigator below them.
class LocalePickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the model is created, so every test starts with Dutch as the current
        // language.
        QVIntl::setDefaultLocale(QStringLiteral("nl_NL"));
        app = std::make_shared<MemoryApplication>();
        model = std::make_shared<QVLocaleModel>();
        auto theme = std::make_shared<QVThemeData>(QVThemeData::standard(QVBrightness::light));
        // A fixed colour lets the tests tell that the picker takes its icon colour from the theme,
        // and gives the dimmed colour something to be compared with.
        theme->iconTheme.color = QColor(0x00, 0x5C, 0xB2);
        // The nesting is application, locale model, theme scope. Both providers leave their value
        // alone on destruction, because the fixture shares ownership of the application and the
        // model.
        window = std::make_unique<QVProvider<IApplication>>(QVProviderOptions<IApplication> {
            .create = [this](QWidget *) { return app; }, .disposeValue = false });
        auto *locale = new QVProvider<QVLocaleModel>(
            { .create = [this](QWidget *) { return model; }, .disposeValue = false }, window.get());
        window->setChild(locale);
        scope = new QVThemeScope(theme, locale);
        locale->setChild(scope);
        navigatorKey().attach(scope);
        window->resize(300, 100);
    }

    // The navigator key is detached while the scope still exists. Destroying the window then takes
    // the widgets below it along, and the drain comes last to run what they left queued.
    void TearDown() override
    {
        navigatorKey().attach(nullptr);
        window.reset();
        QVIntl::setDefaultLocale(std::nullopt);
        test::drainAll();
    }

    // The picker becomes the scope's child, so the returned pointer is good only while the window
    // lives. Draining after the window is shown lets queued building finish before a test looks
    // for the dropdown.
    QVLocalePicker *picker(bool disabled)
    {
        auto *p = new QVLocalePicker(disabled, QStringLiteral("userlocale"));
        scope->setChild(p);
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get(), qv::test::kReadyWaitMs);
        test::drainAll();
        return p;
    }

    // Looks the dropdown up on each call; a pointer kept from before a change of locale may no
    // longer be the one shown.
    static CountryDropdown *dropdownOf(QWidget *p) { return p->findChild<CountryDropdown *>(); }

    // The dropdown must hold a child named "selectedItem"; only a missing text inside it is
    // tolerated, and gives an empty string.
    static QString shownName(CountryDropdown *dropdown)
    {
        auto *text = dropdown->findChild<QWidget *>("selectedItem")->findChild<QVText *>();
        return text ? text->text() : QString();
    }

    std::shared_ptr<MemoryApplication> app;
    std::shared_ptr<QVLocaleModel> model;
    std::unique_ptr<QVProvider<IApplication>> window;
    QVThemeScope *scope = nullptr;
};

TEST_F(LocalePickerTest, OffersDutchThenEnglishWithTheCurrentLanguageChosen)
{
    QVLocalePicker *p = picker(false);
    CountryDropdown *dropdown = dropdownOf(p);
    ASSERT_NE(dropdown, nullptr);
    ASSERT_EQ(dropdown->countries().size(), 2u);
    EXPECT_EQ(dropdown->countries()[0].isoCode, "NL");
    EXPECT_EQ(dropdown->countries()[1].isoCode, "US");
    EXPECT_EQ(dropdown->selectedCountry().isoCode, "NL");
    EXPECT_EQ(shownName(dropdown), "Nederlands");
    EXPECT_EQ(dropdown->options().enabledIconColor, QColor(0x00, 0x5C, 0xB2));
    EXPECT_EQ(dropdown->options().itemHeight, 48);
    EXPECT_EQ(dropdown->options().iconSize, 24);
}

// In the open list, as on the chosen entry, each flag has its one-pixel white frame (the list's
// own background colour must not fill it) in light and dark.
TEST_F(LocalePickerTest, TheOpenListsFlagsKeepTheirWhiteFrame)
{
    auto dark = std::make_shared<QVThemeData>(QVThemeData::standard(QVBrightness::dark));
    // The theme is changed before the picker is built, so the flags are drawn in dark from the
    // start.
    scope->setTheme(dark);
    QVLocalePicker *p = picker(false);
    CountryDropdown *dropdown = dropdownOf(p);
    QWidget *list = dropdown->listView(scope);
    list->resize(200, 100);
    list->show();
    test::drainAll();
    int frames = 0;
    for (QWidget *box : list->findChildren<QWidget *>()) {
        // A flag's box is recognised by its size alone: 32 x 22 leaves 30 x 20 inside a one-pixel
        // frame.
        if (box->size() != QSize(32, 22)) {
            continue;
        }
        ++frames;
        const QImage image = box->grab().toImage();
        EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(Qt::white));
        // Besides the corner, the middle of the right edge is sampled. The position comes from the
        // image's own size, since a grab may have more pixels than the widget on a scaled screen.
        EXPECT_EQ(QColor(image.pixel(image.width() - 1, image.height() / 2)), QColor(Qt::white));
    }
    // Without this count the loop would pass when no box has the expected size; there must be one
    // for each language.
    EXPECT_EQ(frames, 2);
}

TEST_F(LocalePickerTest, PickingEnglishSetsTheLocaleStoresItAndShowsTheEnglishFlag)
{
    QVLocalePicker *p = picker(false);
    int notified = 0;
    model->addListener([&] { ++notified; });
    CountryDropdown *before = dropdownOf(p);
    // The country code stands for the language here: "US" selects "en_US".
    before->pick(Country { "US" });
    EXPECT_EQ(model->locale(), "en_US");
    EXPECT_EQ(QLocale().name(), "en_US");
    EXPECT_EQ(app->cookies.value("userlocale"), "en_US");
    EXPECT_EQ(notified, 1) << "at once";
    test::drainAll();
    EXPECT_EQ(notified, 2) << "and once more shortly after";

    // The dropdown is fetched again after the drain, and the earlier pointer isn't used any more.
    CountryDropdown *after = dropdownOf(p);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->selectedCountry().isoCode, "US");
    EXPECT_EQ(shownName(after), "English");
}

// Dimmed, it is told apart from the enabled entry at a glance (light grey could hardly be) and
// can still be read on the bar.
TEST_F(LocalePickerTest, WhileAJobRunsItTakesNoInputAndIsDimmed)
{
    QVLocalePicker *p = picker(true);
    CountryDropdown *dropdown = dropdownOf(p);
    ASSERT_NE(dropdown, nullptr);
    const auto theme = QVThemeScope::of(p);
    // The theme's icon colour is optional; it can be read directly because SetUp gave it a value.
    const QColor enabled = *theme->iconTheme.color;
    const QColor bar = theme->appBarBackgroundColor();
    const QColor grey = QVLocalePicker::disabledColor(*theme);
    EXPECT_GE(ColorExtension::contrastRatio(grey, enabled), 2.0);
    EXPECT_GE(ColorExtension::contrastRatio(grey, bar), 3.0);
    EXPECT_EQ(dropdown->options().enabledIconColor, grey);
    // Both icon colours are the same grey, so the icon is dimmed whichever of the two the dropdown
    // uses.
    EXPECT_EQ(dropdown->options().disabledIconColor, grey);
    auto *name = dropdown->findChild<QWidget *>("selectedItem")->findChild<QVText *>();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->effectiveStyle().color, grey);
    EXPECT_FALSE(dropdown->isEnabled());
    // Qt delivers no mouse input to a disabled widget, so the click must open no list and leave
    // the locale as it was.
    QTest::mouseClick(dropdown, Qt::LeftButton);
    EXPECT_EQ(dropdown->popup(), nullptr);
    EXPECT_EQ(model->locale(), "nl_NL");
}

TEST(QVLocalePicker, NamesOnlyTheTwoLanguages)
{
    EXPECT_EQ(QVLocalePicker::translateCountry(Country { "NL" }), "Nederlands");
    EXPECT_EQ(QVLocalePicker::translateCountry(Country { "US" }), "English");
    try {
        // A country outside the two offered has no language name, so the call throws instead of
        // returning an empty text; the line after it is reached only when it doesn't.
        QVLocalePicker::translateCountry(Country { "DE" });
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), "Unhandled DE isoCode");
    }
}

} // namespace
} // namespace qv
