/*
 * Checks how a widget finds its theme and how a change reaches the widgets below a scope. Lookup
 * climbs from the widget through its parents, or through a logical parent where one is set, to the
 * nearest QVThemeScope; without one it takes a provided QVThemeModel, and failing that the
 * application theme, both choosing light or dark by palette brightness. A scope selects its theme
 * by mode or derives it from the theme above, and announces a change through the palette, the
 * themeChanged signal and an event to its widgets. The application palette is shared by these
 * tests, so a test that alters it has to restore it.
 */
#include <pkg_state_management/qv_logical_parent.h>
#include <pkg_state_management/qv_provider.h>
#include <pkg_themes/extensions/qv_button_theme_extension.h>
#include <pkg_themes/qv_lerp.h>
#include <pkg_themes/qv_theme_model.h>
#include <pkg_themes/qv_theme_palette.h>
#include <pkg_themes/qv_theme_scope.h>
#include <pkg_themes/themes/qv_brand_themes.h>
#include <test_support/qv_rebuilding_widget.h>

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using namespace qv;

// Counts the theme-change events it receives.
class Listener : public QWidget
{
public:
    using QWidget::QWidget;
    // Public so that tests can compare it with the exact number of changes, which catches doubled
    // events as well as lost ones.
    int changes = 0;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QVThemeScope::themeChangeEventType()) {
            ++changes;
        }
        // The event is counted but not consumed; the base class still handles it like any other.
        return QWidget::event(e);
    }
};

// Expectations compare these shared pointers by address, so they hold only while light() keeps
// handing out the same theme object.
std::shared_ptr<const QVThemeData> quarnLight()
{
    return ThemeQuarnVelmstad::instance().light();
}

std::shared_ptr<const QVThemeData> quarnDark()
{
    return ThemeQuarnVelmstad::instance().dark();
}

TEST(QVThemeScope, WidgetsFindTheNearestScope)
{
    QVThemeScope outer(ThemeKORV::instance().light());
    auto *inner = new QVThemeScope(ThemeGrindel::instance().light(), &outer);
    outer.setChild(inner);
    auto *deep = new QWidget(inner);
    inner->setChild(deep);
    EXPECT_EQ(QVThemeScope::of(deep), ThemeGrindel::instance().light());
    // A scope counts as its own nearest scope, so asking for the theme of the outer one does not
    // look further up.
    EXPECT_EQ(QVThemeScope::of(&outer), ThemeKORV::instance().light());
    EXPECT_EQ(QVThemeScope::nearest(deep), inner);
}

TEST(QVThemeScope, EmbeddedWidgetsFindTheScopeOfTheirLogicalParent)
{
    QVThemeScope scope(ThemeGrindel::instance().dark());
    auto *host = new QWidget(&scope);
    scope.setChild(host);
    QWidget embedded; // as the widget of a graphics proxy: no parent widget
    auto *inside = new QWidget(&embedded);
    // Without a link the climb ends at the parentless embedded widget, and the application theme
    // answers.
    EXPECT_EQ(QVThemeScope::of(inside), quarnLight());
    setLogicalParent(&embedded, host);
    // The climb now goes from inside to embedded, crosses to host over the logical parent, and
    // finds the scope above it.
    EXPECT_EQ(QVThemeScope::of(inside), ThemeGrindel::instance().dark());
    // Clears the link while both widgets still exist.
    setLogicalParent(&embedded, nullptr);
}

TEST(QVThemeScope, WithoutScopeTheThemeModelOrTheApplicationThemeByPaletteBrightness)
{
    QWidget lone;
    EXPECT_EQ(QVThemeScope::of(&lone), quarnLight());
    QPalette dark = lone.palette();
    // Only the Window role is darkened; that alone must be enough to tip the choice to the dark
    // theme.
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    lone.setPalette(dark);
    EXPECT_EQ(QVThemeScope::of(&lone), quarnDark());
    // A null widget is a valid question: it has no parents to climb and no palette of its own, and
    // still gets the application theme.
    EXPECT_EQ(QVThemeScope::of(nullptr), quarnLight());

    auto model = std::make_shared<QVThemeModel>();
    // The test keeps its own pointer to the model so that it can compare the theme found through
    // the provider with the model's own.
    QVProvider<QVThemeModel> provider({ .create = [model](QWidget *) { return model; } });
    auto *child = new QWidget(&provider);
    provider.setChild(child);
    EXPECT_EQ(QVThemeScope::of(child), model->light());
    // The model supplies both themes, but the asking widget's palette still decides which of them
    // applies.
    child->setPalette(dark);
    EXPECT_EQ(QVThemeScope::of(child), model->dark());
}

TEST(QVThemeScope, ModeChoosesLightOrDarkAndSetsThePalette)
{
    QVThemeScope scope(quarnLight(), quarnDark(), QVThemeMode::light);
    auto *label = new QLabel(QStringLiteral("text"), &scope);
    scope.setChild(label);
    EXPECT_EQ(scope.theme(), quarnLight());
    // The label was given no palette of its own, so this shows that the scope's colours reach its
    // children.
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(Qt::white));

    // The spy is attached after construction, so it counts only later changes, not the choice of
    // the first theme.
    QSignalSpy changed(&scope, &QVThemeScope::themeChanged);
    // The scope is not shown in this test, so the change is complete when the call returns and can
    // be checked without waiting.
    scope.setThemeMode(QVThemeMode::dark);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(scope.theme(), quarnDark());
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(label->palette().color(QPalette::WindowText),
        themePalette(*quarnDark()).color(QPalette::WindowText));

    // Setting the same mode again changes nothing.
    scope.setThemeMode(QVThemeMode::dark);
    EXPECT_EQ(changed.count(), 1);
}

TEST(QVThemeScope, SystemModeFollowsTheApplicationPalette)
{
    // Kept so that the last step can restore it; other tests here expect the light theme from the
    // unchanged application palette.
    const QPalette saved = QGuiApplication::palette();
    QPalette dark = saved;
    dark.setColor(QPalette::Window, QColor(20, 20, 20));
    // Set before the scope exists, to check the first choice; the later switch to a light palette
    // checks that an existing scope follows.
    QGuiApplication::setPalette(dark);
    QVThemeScope scope(quarnLight(), quarnDark(), QVThemeMode::system);
    EXPECT_EQ(scope.theme(), quarnDark());
    QPalette light = saved;
    light.setColor(QPalette::Window, QColor(240, 240, 240));
    QGuiApplication::setPalette(light);
    EXPECT_EQ(scope.theme(), quarnLight());
    QGuiApplication::setPalette(saved);
}

TEST(QVThemeScope, DerivedScopeFollowsTheThemeAboveAndWidgetsHearOfChanges)
{
    QVThemeScope root(quarnLight());
    // The function gets the theme above and returns a changed copy. Only the icon colour is
    // replaced, so the primary colour seen below must still be that of the root.
    auto *derived = new QVThemeScope(QVThemeScope::Derive([](const QVThemeData &above) {
        QVThemeData theme = above;
        theme.iconTheme.color = above.appBarForegroundColor();
        return theme;
    }),
        &root);
    root.setChild(derived);
    auto *below = new Listener(derived);
    derived->setChild(below);
    // Created without a parent and moved in afterwards, outside the derived scope, so it must hear
    // the root's change by being its child, not by having been passed to setChild().
    auto *beside = new Listener;
    beside->setParent(&root);

    EXPECT_EQ(QVThemeScope::of(below)->iconTheme.color, QColor(Qt::white));
    EXPECT_EQ(QVThemeScope::of(below)->colorScheme.primary, quarnLight()->colorScheme.primary);

    root.setTheme(ThemeKORV::instance().light());
    // KORV's app bar is white with a pink foreground.
    EXPECT_EQ(QVThemeScope::of(below)->iconTheme.color, QColor(0xE4, 0x00, 0x7A));
    // This widget has two scopes above it that both change, yet it must be told only once.
    EXPECT_EQ(below->changes, 1);
    EXPECT_EQ(beside->changes, 1);

    // Moved under another theme, a derived scope derives again.
    QVThemeScope other(quarnDark());
    // Reparenting also moves ownership to the other scope. The derived theme must follow with no
    // setTheme() call on either root.
    derived->setParent(&other);
    EXPECT_EQ(QVThemeScope::of(below)->colorScheme.primary, quarnDark()->colorScheme.primary);
}

TEST(QVThemeScope, WidgetsThatRebuildOnTheNewsMayDeleteOthersOfTheScope)
{
    // As the app bar's dark-mode toggle: a button rebuilds its icon and label on every change,
    // here also deleting a sibling; below a nested scope another deletes a widget of the outer
    // scope's part.
    QVThemeScope scope(quarnLight(), quarnDark(), QVThemeMode::light);
    auto *container = new QWidget(&scope);
    scope.setChild(container);
    // Comes before the listener named after among the container's children, so its deletions
    // happen while others in the container still wait for their event.
    auto *button = new test::RebuildingWidget(QVThemeScope::themeChangeEventType(), container);
    auto *inner = new QVThemeScope(
        QVThemeScope::Derive([](const QVThemeData &above) { return above; }), container);
    auto *innerButton = new test::RebuildingWidget(QVThemeScope::themeChangeEventType());
    inner->setChild(innerButton);
    auto *after = new Listener(container);

    // The scope starts in light mode, so each entry is a real change; starting the list with light
    // would lose one, since setting the same mode again announces nothing.
    const QVThemeMode modes[] = { QVThemeMode::dark, QVThemeMode::light, QVThemeMode::dark };
    for (const QVThemeMode mode : modes) {
        // The victims are made anew each round because the previous ones are gone: one is a
        // sibling of the button, the other sits a level deeper, below a plain widget.
        button->alsoDelete = { new Listener(container), new Listener(new QWidget(container)) };
        // This victim lies outside the inner scope, so a widget notified through the nested scope
        // removes one that belongs to the outer scope's share.
        innerButton->alsoDelete = { new Listener(container) };
        scope.setThemeMode(mode);
    }
    EXPECT_EQ(button->rebuilds, 3);
    EXPECT_EQ(innerButton->rebuilds, 3);
    // Three changes must give three events here, despite the deletions among its siblings.
    EXPECT_EQ(after->changes, 3);
    EXPECT_EQ(scope.theme(), quarnDark());
}

TEST(QVThemeData, LerpBlendsColoursAndSwitchesTheRestHalfway)
{
    // The pointers returned here are temporaries, so these references rely on the theme instance
    // holding its data.
    const QVThemeData &light = *quarnLight();
    const QVThemeData &dark = *quarnDark();
    EXPECT_EQ(QVThemeData::lerp(light, dark, 0.0), light);
    EXPECT_EQ(QVThemeData::lerp(light, dark, 1.0), dark);
    const QVThemeData mid = QVThemeData::lerp(light, dark, 0.5);
    // #005CB2 half way to its grey #4A4A4A; white half way to black.
    EXPECT_EQ(mid.colorScheme.primary, QColor(37, 83, 126));
    EXPECT_EQ(mid.scaffoldBackgroundColor, QColor(128, 128, 128));
    EXPECT_EQ(mid.appBarBackgroundColor(), QColor(37, 83, 126));
    // What cannot blend is already the dark theme's at exactly 0.5, and still the light one's at
    // 0.4.
    EXPECT_EQ(mid.brightness(), QVBrightness::dark);
    EXPECT_EQ(QVThemeData::lerp(light, dark, 0.4).brightness(), QVBrightness::light);
    EXPECT_EQ(mid.filledButtonTheme->backgroundColor.normal, QColor(37, 83, 126));
    EXPECT_EQ(mid.filledButtonTheme->shape, dark.filledButtonTheme->shape);
    ASSERT_TRUE(mid.extension<QVButtonThemeExtension>());
    EXPECT_EQ(mid.extension<QVButtonThemeExtension>()->minHeight, 50);
}

TEST(QVThemeScope, AnimatesAChangeOnAVisibleScope)
{
    QVThemeScope scope(quarnLight(), quarnDark(), QVThemeMode::light);
    auto *label = new QLabel(QStringLiteral("text"), &scope);
    scope.setChild(label);
    scope.setAnimationDuration(150);
    // Needed for the animation: on a hidden scope the same change is immediate, as the end of the
    // test shows.
    scope.show();
    std::vector<QColor> shown;
    // Records what the label would find at each announcement, so the list traces the steps of the
    // animation.
    QObject::connect(&scope, &QVThemeScope::themeChanged,
        [&] { shown.push_back(QVThemeScope::of(label)->scaffoldBackgroundColor); });

    scope.setThemeMode(QVThemeMode::dark);
    EXPECT_TRUE(scope.isAnimating());
    // Runs the event loop until the animation ends. The 5000 ms are only an upper limit for slow
    // machines; the animation itself is set to 150 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scope.isAnimating(); }, 5000));
    EXPECT_EQ(scope.theme(), quarnDark());
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(Qt::black));
    // back() on an empty vector is undefined, so the test must stop here if nothing was announced.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), QColor(Qt::black));
    // The page went through greys on its way.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
        [](const QColor &c) { return c.lightness() > 0 && c.lightness() < 255; }));

    // A hidden scope changes at once.
    scope.hide();
    scope.setThemeMode(QVThemeMode::light);
    EXPECT_FALSE(scope.isAnimating());
    EXPECT_EQ(scope.theme(), quarnLight());
}

TEST(QVThemePalette, MapsTheThemeOntoStockWidgetRoles)
{
    const QVThemeData &light = *quarnLight();
    const QPalette p = themePalette(light);
    EXPECT_EQ(p.color(QPalette::Window), light.scaffoldBackgroundColor);
    EXPECT_EQ(p.color(QPalette::Base), light.canvasColor);
    EXPECT_EQ(p.color(QPalette::Highlight), QColor(0x00, 0x5C, 0xB2));
    EXPECT_EQ(p.color(QPalette::HighlightedText), QColor(Qt::white));
    // Disabled text: the text colour at 38 % over the page, in either brightness.
    const QColor text = light.textTheme.bodyMedium.color.value();
    // Expected as a blend from the white page towards the text colour by 0.38, an opaque result
    // that needs no transparency when drawn.
    EXPECT_EQ(
        p.color(QPalette::Disabled, QPalette::Text), lerpColor(QColor(Qt::white), text, 0.38));
    const QPalette darkPalette = themePalette(*quarnDark());
    // On the dark page disabled text must be more than 80 lightness steps darker than active text,
    // so that it fades towards the page there too.
    EXPECT_LT(darkPalette.color(QPalette::Disabled, QPalette::Text).lightness(),
        darkPalette.color(QPalette::Active, QPalette::Text).lightness() - 80);
    EXPECT_EQ(p.color(QPalette::ToolTipBase), QColor(0x00, 0x96, 0x88));
    // Round trip: the brightness read back from a generated palette must match the theme it came
    // from.
    EXPECT_EQ(QVThemeScope::brightnessOf(themePalette(*quarnDark())), QVBrightness::dark);
    EXPECT_EQ(QVThemeScope::brightnessOf(p), QVBrightness::light);
    // The same colour as the palette's ToolTipBase above, so palette and style sheet must agree.
    EXPECT_TRUE(themeStyleSheet(light).contains(QStringLiteral("background-color: #009688")));
}

TEST(QVThemeMode, NamesAsStored)
{
    EXPECT_EQ(themeModeName(QVThemeMode::dark), QStringLiteral("dark"));
    EXPECT_EQ(themeModeFromName(QStringLiteral("system")), QVThemeMode::system);
    EXPECT_EQ(themeModeFromName(QStringLiteral("light")), QVThemeMode::light);
    // Matching is case-sensitive, and an unknown name gives an empty result instead of a default
    // mode, leaving the fallback to the caller.
    EXPECT_FALSE(themeModeFromName(QStringLiteral("Dark")));
    EXPECT_FALSE(themeModeFromName(QString()));
}

} // namespace
