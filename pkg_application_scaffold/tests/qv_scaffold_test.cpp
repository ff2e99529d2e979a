/*
 * Checks the bar, the divider and the scaffold by building them under real brand themes and
 * reading back sizes, palettes, derived themes and rendered pixels. Tests that look at geometry or
 * pixels show the widgets and drain pending work first; those about derived themes, ownership or
 * roles do without showing. The outermost scope or provider lives on the stack and, as the parent,
 * takes the widgets below it along when a test ends.
 */
#include <pkg_application_scaffold/qv_app_bar.h>
#include <pkg_application_scaffold/qv_app_bar_actions_divider.h>
#include <pkg_application_scaffold/qv_scaffold.h>
#include <pkg_application_scaffold/qv_scaffold_model.h>
#include <pkg_state_management/qv_provider.h>
#include <pkg_themes/extensions/qv_button_theme_extension.h>
#include <pkg_themes/qv_theme_scope.h>
#include <pkg_themes/themes/qv_brand_themes.h>
#include <test_support/qv_test_support.h>

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

using namespace qv;

std::shared_ptr<const QVThemeData> light()
{
    return ThemeQuarnVelmstad::instance().light();
}

std::shared_ptr<const QVThemeData> dark()
{
    return ThemeQuarnVelmstad::instance().dark();
}

// Reads one pixel at widget coordinates. On a scaled display the grabbed image is larger than the
// widget, so the position is scaled: at a ratio of 2, x 390 in a widget 400 wide is read at 780.
QColor pixel(QWidget *widget, int x, int y)
{
    const QImage image = widget->grab().toImage();
    return image.pixelColor(
        x * image.width() / widget->width(), y * image.height() / widget->height());
}

TEST(QVAppBar, IsFiftySixHighInTheAppBarColours)
{
    for (const auto &theme : { light(), dark() }) {
        QVThemeScope scope(theme);
        auto *bar = new QVAppBar(new QLabel(QStringLiteral("Title")), {}, &scope);
        scope.setChild(bar);
        scope.resize(400, 56);
        scope.show();
        // The bar sets its height, palette and font in its event handling and not in its
        // constructor, so the checks have to come after this.
        test::drainAll();
        EXPECT_EQ(bar->sizeHint().height(), QVAppBar::kHeight);
        EXPECT_EQ(bar->height(), 56);
        // Near the right edge and the top, away from the title's text, so only background is
        // sampled.
        EXPECT_EQ(pixel(bar, 390, 2), theme->appBarBackgroundColor());
        // The title row's text takes the bar's foreground.
        EXPECT_EQ(bar->title()->palette().color(QPalette::WindowText), QColor(Qt::white));
        // The label has no font of its own; the size reaches it from the bar.
        EXPECT_EQ(bar->title()->font().pixelSize(), 18);
    }
}

TEST(QVAppBar, WithoutActionsShowsOnlyItsTitleRow)
{
    QVThemeScope scope(light());
    auto *title = new QLabel(QStringLiteral("Title"));
    auto *bar = new QVAppBar(title, {}, &scope);
    scope.setChild(bar);
    EXPECT_TRUE(bar->actions().empty());
    // With no actions, index 0 is already out of range and must give nullptr.
    EXPECT_EQ(bar->actionScope(0), nullptr);
    // Finding no scope below the bar also shows that the title is not wrapped in one.
    EXPECT_EQ(bar->findChildren<QVThemeScope *>().size(), 0);
    EXPECT_EQ(title->parentWidget(), bar);
}

TEST(QVAppBar, EachActionGetsTheBarsIconColourAndOnlyAFlaggedButtonExtension)
{
    // This brand's foreground is not white, so a white default could not pass for the bar's
    // colour.
    QVThemeScope scope(ThemeKORV::instance().light());
    auto *first = new QLabel(QStringLiteral("a"));
    auto *second = new QLabel(QStringLiteral("b"));
    auto *bar = new QVAppBar(new QLabel(QStringLiteral("Title")), { first, second }, &scope);
    scope.setChild(bar);
    ASSERT_EQ(bar->actions().size(), 2u);
    for (QWidget *action : { first, second }) {
        const auto theme = QVThemeScope::of(action);
        // KORV's app bar is white with a pink foreground, which the actions' icons take.
        EXPECT_EQ(theme->iconTheme.color, QColor(0xE4, 0x00, 0x7A));
        EXPECT_EQ(action->palette().color(QPalette::WindowText), QColor(0xE4, 0x00, 0x7A));
        ASSERT_EQ(theme->extensions.size(), 1);
        const auto buttons = theme->extension<QVButtonThemeExtension>();
        // Stops the test here if the extension is absent, since the lines below dereference it.
        ASSERT_TRUE(buttons);
        // Filled buttons show their icon beside their label and read no minimum size.
        EXPECT_EQ(buttons->showIcon, true);
        EXPECT_EQ(buttons->iconButtonShowIcon, true);
        EXPECT_EQ(buttons->extraFlag, true);
        // Unset, not zero: the brand's own sizes must not come through the derived theme.
        EXPECT_FALSE(buttons->minWidth);
        EXPECT_FALSE(buttons->minHeight);
        EXPECT_FALSE(buttons->spacing);
        // Everything else is the theme above.
        EXPECT_EQ(theme->colorScheme, ThemeKORV::instance().light()->colorScheme);
    }
    // The title row is not wrapped: it sees the brand's own button extension.
    EXPECT_EQ(QVThemeScope::of(bar->title())->extension<QVButtonThemeExtension>()->minHeight, 37.5);

    // When the theme above changes, the actions follow.
    scope.setTheme(dark());
    // Nothing is drained after setTheme(), so the change has to reach the derived themes at once.
    EXPECT_EQ(QVThemeScope::of(first)->iconTheme.color, QColor(Qt::white));
    EXPECT_EQ(QVThemeScope::of(first)->colorScheme.primary, dark()->colorScheme.primary);
}

TEST(QVAppBar, RolesForAssistiveTechnology)
{
    // The scope is never shown: the roles come from the factory that the constructors install.
    QVThemeScope scope(light());
    auto *divider = new QVAppBarActionsDivider;
    auto *bar = new QVAppBar(new QLabel(QStringLiteral("Title")), { divider }, &scope);
    scope.setChild(bar);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(bar)->role(), QAccessible::ToolBar);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(divider)->role(), QAccessible::Separator);
}

TEST(QVAppBarActionsDivider, LineColourByBrightness)
{
    struct Row
    {
        const char *name;
        std::shared_ptr<const QVThemeData> theme;
        QColor line;
    };

    const Row rows[] = {
        // White darkened by 200 in light; the contrast of black darkened by 200 in dark.
        { "light", light(), QColor(0xB1, 0xB1, 0xB1) },
        { "dark", dark(), QColor(Qt::white) },
    };
    for (const Row &row : rows) {
        // Names the failing row in the output, as both rows run the same checks.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(QVAppBarActionsDivider::lineColor(*row.theme), row.line);
        QVThemeScope scope(row.theme);
        auto *bar = new QVAppBar(new QLabel(QStringLiteral("T")),
            { new QLabel(QStringLiteral("a")), new QVAppBarActionsDivider,
                new QLabel(QStringLiteral("b")) },
            &scope);
        scope.setChild(bar);
        scope.resize(300, 56);
        scope.show();
        test::drainAll();
        auto *divider = bar->findChild<QVAppBarActionsDivider *>();
        ASSERT_TRUE(divider);
        EXPECT_EQ(divider->width(), 20);
        // The divider's Expanding policy lets it fill the bar instead of being centred at its hint
        // of 21.
        EXPECT_EQ(divider->height(), 56);
        // A 1-pixel line in the middle, kept 10 away from the top and the bottom, on the bar.
        auto at = [&](int x, int y) {
            // The bar is sampled and not the divider, because the divider paints only its line and
            // the background around it belongs to the bar.
            const QPoint p = divider->mapTo(bar, QPoint(x, y));
            return pixel(bar, p.x(), p.y());
        };
        // The line stands at x = 20 / 2 = 10 and is 56 - 2 * 10 = 36 high, so it covers y 10 to
        // 45. Thus 45 is its last pixel, 5 and 51 lie above and below it, and x 4 and 11 lie
        // beside it.
        EXPECT_EQ(at(10, 28), row.line);
        EXPECT_EQ(at(10, 45), row.line);
        EXPECT_EQ(at(10, 5), row.theme->appBarBackgroundColor());
        EXPECT_EQ(at(10, 51), row.theme->appBarBackgroundColor());
        EXPECT_EQ(at(4, 28), row.theme->appBarBackgroundColor());
        EXPECT_EQ(at(11, 28), row.theme->appBarBackgroundColor());
    }
    // Without a divider colour in the theme: its divider colour, else the grey #64BDBDBD.
    QVThemeData plain = *light();
    // The copy is a light theme, so lineColor() returns the base colour as it is, and each step of
    // the fallback can be seen.
    plain.dividerTheme.color.reset();
    plain.dividerColor = QColor(1, 2, 3);
    EXPECT_EQ(QVAppBarActionsDivider::lineColor(plain), QColor(1, 2, 3));
    // A default QColor is invalid, which leads to the last fallback. The comparison uses
    // fromRgba() because the QColor constructor taking a QRgb ignores the alpha.
    plain.dividerColor = QColor();
    EXPECT_EQ(QVAppBarActionsDivider::lineColor(plain), QColor::fromRgba(0x64BDBDBD));
}

TEST(QVScaffold, PutsTheAppBarAboveTheBodyOnThePageBackground)
{
    // The scaffold's consumer looks for the model above it, so the provider is the outermost
    // widget, with the theme scope inside.
    QVProvider<QVScaffoldModel> provider(
        { .create = [](QWidget *) { return std::make_shared<QVScaffoldModel>(); } });
    auto *scope = new QVThemeScope(dark(), &provider);
    provider.setChild(scope);
    auto *body = new QWidget;
    auto *bar = new QVAppBar(new QLabel(QStringLiteral("Title")));
    auto *scaffold = new QVScaffold(bar, body, scope);
    scope->setChild(scaffold);
    provider.resize(320, 200);
    provider.show();
    test::drainAll();
    EXPECT_EQ(scaffold->appBar(), bar);
    EXPECT_EQ(scaffold->body(), body);
    // This position is relative to the page the consumer built; the mapTo() check below is
    // relative to the scaffold. Both are 0 only if the page starts at the scaffold's top.
    EXPECT_EQ(bar->geometry().top(), 0);
    EXPECT_EQ(bar->height(), 56);
    EXPECT_EQ(bar->width(), 320);
    EXPECT_EQ(bar->mapTo(scaffold, QPoint(0, 0)).y(), 0);
    EXPECT_EQ(body->mapTo(scaffold, QPoint(0, 0)).y(), 56);
    EXPECT_EQ(body->height(), 200 - 56);
    // The point lies in the body, below y 56. A plain QWidget paints nothing there, so the
    // scaffold's own background shows.
    EXPECT_EQ(pixel(scaffold, 100, 150), QColor(Qt::black));
    // This point lies in the bar, to the right of the title's text.
    EXPECT_EQ(pixel(scaffold, 300, 10), QColor(0x4A, 0x4A, 0x4A));
}

} // namespace
