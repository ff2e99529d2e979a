/*
 * Drives real button and tooltip widgets and compares what they report, where they place their
 * parts and which pixels they paint with expected values. Most tests build a widget inside a
 * ThemedWindow, whose scope hands it the theme, then show it, size it and read it back. Order
 * matters there: geometry is read after the window is shown, and focus, hover and pressed state
 * are set just before rendering, because each of them changes the pixels. Tests with a table make
 * a fresh widget per row and trace the row's name or texts. Tooltip tests share the one tip that
 * QVTooltip::shownTip() returns, so each that raises a tip ends by sending a leave event.
 */
#include "qv_widgets_test_support.h"

#include <pkg_icons/qv_icon.h>
#include <pkg_widgets/qv_disabled.h>
#include <pkg_widgets/qv_filled_button.h>
#include <pkg_widgets/qv_label.h>
#include <pkg_widgets/qv_text.h>
#include <pkg_widgets/qv_tooltip.h>
#include <test_support/qv_test_support.h>

#include <QGraphicsOpacityEffect>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::ThemedWindow;
using test::themeWith;

// Tells two kinds of missing text apart: a null pointer gives an empty function, meaning that no
// text was supplied, while "" gives a function that returns an empty string. The tables below rely
// on the difference. The returned function holds its own QString, so it does not depend on the
// pointer afterwards.
QVFilledButton::TextFunction textOf(const char *text)
{
    if (!text) {
        return {};
    }
    const QString value = QString::fromUtf8(text);
    return [value] { return value; };
}

TEST(QVFilledButton, ShowsATooltipOnlyWhenItSaysSomethingElseThanTheLabel)
{
    // The tip is expected when it has text that differs from the label: "Start" over "Start" shows
    // none, "Begin the queue" does. With no label, a non-empty tip shows; a null or empty tip
    // shows none, whatever the label.
    static const struct
    {
        const char *label;
        const char *tooltip;
        bool shown;
    } rows[] = { { "Start", "Start", false }, { "Start", "Begin the queue", true },
        { nullptr, "Add to queue", true }, { "Start", nullptr, false }, { nullptr, "", false },
        { "", "", false } };

    ThemedWindow themed;
    for (const auto &row : rows) {
        // std::string must not be built from a null pointer, so absent texts are traced as
        // "(none)".
        SCOPED_TRACE(std::string(row.label ? row.label : "(none)") + " / "
            + (row.tooltip ? row.tooltip : "(none)"));
        // The button lives on the stack with the scope as its parent. It is destroyed at the end
        // of each round, which takes it out of the scope before the next row, and before the
        // window goes.
        QVFilledButton button({ .onPressed = [] {},
                                  .icon = QVIcons::add,
                                  .label = textOf(row.label),
                                  .tooltip = textOf(row.tooltip) },
            themed.scope);
        EXPECT_EQ(button.showsTooltip(), row.shown);
        // The accessible description has to follow the same rule as the tip, so a screen reader
        // does not repeat the label.
        EXPECT_EQ(!button.accessibleDescription().isEmpty(), row.shown);
    }
}

TEST(QVFilledButton, ShowsItsIconByTheThemeFlagUnlessItHasNoLabel)
{
    // A false flag hides the icon just when there is label text to stand in its place. With a null
    // or an empty label the icon stays, since the button would otherwise show nothing.
    static const struct
    {
        const char *name;
        std::optional<bool> showIcon; // none: the theme has no button extension
        bool extension;
        const char *label;
        bool iconShown;
    } rows[] = {
        { "no extension", std::nullopt, false, "Start", true },
        { "flag unset", std::nullopt, true, "Start", true },
        { "flag true", true, true, "Start", true },
        { "flag false", false, true, "Start", false },
        { "flag false, no label", false, true, nullptr, true },
        { "flag false, empty label", false, true, "", true },
    };

    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Left empty, the theme carries no button extension at all. That is a different case from
        // an extension whose flag is unset, though both must show the icon.
        std::optional<QVButtonThemeExtensionValues> values;
        if (row.extension) {
            values = test::buttonValues({}, {}, {}, {}, row.showIcon);
        }
        ThemedWindow themed(themeWith(values));
        QVFilledButton button(
            { .onPressed = [] {}, .icon = QVIcons::queue, .label = textOf(row.label) },
            themed.scope);
        EXPECT_EQ(button.iconWidget() != nullptr, row.iconShown);
        // The label widget depends on whether a text function was given and not on what it
        // returns: "" still gets a label widget, null gets none.
        EXPECT_EQ(button.labelWidget() != nullptr, row.label != nullptr);
    }
}

TEST(QVFilledButton, TakesItsSizesAndSpacingFromTheButtonExtension)
{
    // The second value given to buttonValues is a wished height with a floor of 40: 37.5 ends at
    // 40, while 50 and 60 stand as they are. A gap left unset falls back to 15, the same as with
    // no extension.
    static const struct
    {
        const char *name;
        std::optional<QVButtonThemeExtensionValues> values;
        int spacing;
        int minHeight;
    } rows[] = {
        { "no extension", std::nullopt, 15, 40 },
        { "brand default", test::buttonValues(50, 50, 10, 5), 5, 50 },
        { "short brand", test::buttonValues(50, 37.5, 10, 5), 5, 40 },
        { "tall content", test::buttonValues(200, 60, {}, {}), 15, 60 },
    };

    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ThemedWindow themed(themeWith(row.values));
        auto *button = new QVFilledButton(
            { .onPressed = [] {}, .icon = QVIcons::add, .label = textOf("Add to queue") },
            themed.scope);
        themed.show();
        // Nothing lays the button out inside the scope, so it takes its own preferred size before
        // its parts are measured.
        button->resize(button->sizeHint());
        EXPECT_EQ(button->sizeHint().height(), row.minHeight);
        // A missing extension and an unset width both count as 0, which leaves 64 as the least
        // width expected below.
        const int minWidth = row.values && row.values->minWidth ? int(*row.values->minWidth) : 0;
        // A lower bound, as the width of the text depends on the font. A minimum of 50 asks for at
        // least 90 and one of 200 for at least 240; without one, 40 is below 64, so 64 holds.
        EXPECT_GE(button->sizeHint().width(), std::max(64, minWidth + 40));
        // The label starts one gap after the 24-pixel icon, which starts after 20 pixels.
        ASSERT_NE(button->iconWidget(), nullptr);
        EXPECT_EQ(button->iconWidget()->geometry().left(), 20);
        EXPECT_EQ(button->iconWidget()->width(), 24);
        // QRect::right() is the last column inside the rectangle, hence the extra 1. An icon at 20
        // and 24 wide ends at 43; with a gap of 15 the label starts at 59, and 59 - 43 - 1 gives
        // 15.
        EXPECT_EQ(
            button->labelWidget()->geometry().left() - button->iconWidget()->geometry().right() - 1,
            row.spacing);
    }
}

TEST(QVFilledButton, CentresItsContentUnlessAnIconStandsBesideALabel)
{
    ThemedWindow themed;
    auto *labelOnly =
        new QVFilledButton({ .onPressed = [] {}, .label = textOf("Go") }, themed.scope);
    auto *iconOnly = new QVFilledButton({ .onPressed = [] {}, .icon = QVIcons::add }, themed.scope);
    auto *both = new QVFilledButton(
        { .onPressed = [] {}, .icon = QVIcons::add, .label = textOf("Go") }, themed.scope);
    int top = 0;
    // Stacked 60 apart at a height of 50, so they do not overlap. A width of 300 leaves far more
    // room than the content needs, which makes centred and left-aligned content easy to tell
    // apart.
    for (QVFilledButton *button : { labelOnly, iconOnly, both }) {
        button->setGeometry(0, top, 300, 50);
        top += 60;
    }
    themed.show();
    const QRect label = labelOnly->labelWidget()->geometry();
    // The space on the left is compared with the space on the right. One pixel of difference is
    // allowed, for an odd remainder cannot be split evenly.
    EXPECT_NEAR(label.left(), 300 - label.right() - 1, 1);
    const QRect icon = iconOnly->iconWidget()->geometry();
    EXPECT_NEAR(icon.left(), 300 - icon.right() - 1, 1);
    // A 24-pixel icon in a height of 50 leaves 26 pixels, 13 of them above it.
    EXPECT_EQ(icon.top(), 13) << "centred vertically";
    // With a label beside it the icon keeps to the left padding of 20 and ignores the spare width.
    EXPECT_EQ(both->iconWidget()->geometry().left(), 20);
}

TEST(QVFilledButton, PaintsItsColourWithTheMostContrastingForeground)
{
    // An unset colour falls back to the primary colour of the theme. The foreground is black or
    // white by contrast with the background: yellow takes black, the blue and the red take white.
    static const struct
    {
        const char *name;
        std::optional<QColor> color;
        QColor background;
        QColor foreground;
    } rows[] = {
        { "theme primary", std::nullopt, QColor(0x00, 0x5C, 0xB2), Qt::white },
        { "yellow", QColor(Qt::yellow), QColor(Qt::yellow), Qt::black },
        { "red", QColor(0xDC, 0x35, 0x45), QColor(0xDC, 0x35, 0x45), Qt::white },
    };

    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ThemedWindow themed;
        auto *button = new QVFilledButton(
            { .onPressed = [] {}, .label = textOf("Go"), .color = row.color }, themed.scope);
        themed.show();
        button->resize(button->sizeHint());
        EXPECT_EQ(button->backgroundColor(), row.background);
        EXPECT_EQ(button->foregroundColor(), row.foreground);
        auto *text = button->labelWidget()->findChild<QVText *>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), "GO");
        // The colour has to reach the text widget inside the label too, as that is what draws the
        // letters.
        EXPECT_EQ(text->effectiveStyle().color, row.foreground);
        // At rest: no focus, and the pointer (which offscreen sits at the origin) away.
        button->clearFocus();
        button->setAttribute(Qt::WA_UnderMouse, false);
        const QImage image = test::renderAlone(button);
        // Eight pixels in and halfway down lies left of the text and clear of the corners, so the
        // plain background shows there.
        EXPECT_EQ(image.pixelColor(8, image.height() / 2).rgb(), row.background.rgb());
    }
}

// Built without a parent (as a screen builds its rows before placing them), it works its label's
// colour out with the fallback theme; once placed and shown it takes that of its scope.
TEST(QVFilledButton, BuiltBeforeItIsPlacedTakesTheColoursOfItsScope)
{
    auto theme = std::make_shared<QVThemeData>(QVThemeData::standard(QVBrightness::light));
    // Yellow calls for a black foreground, so black further down shows that the scope's theme was
    // used.
    theme->primaryColor = QColor(Qt::yellow);
    ThemedWindow themed(theme);
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    // No scope is passed here, unlike in the other tests. The button comes under one when its row
    // is given a parent below.
    auto *button = new QVFilledButton({ .onPressed = [] {}, .label = textOf("Go") });
    layout->addWidget(button);
    row->setParent(themed.scope);
    themed.show();
    row->show();
    test::drainAll();
    EXPECT_EQ(button->foregroundColor(), QColor(Qt::black));
    auto *text = button->labelWidget()->findChild<QVText *>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->effectiveStyle().color, QColor(Qt::black));
}

// The runner sends each button a rebuild on every change of its state: the same label, colours
// and theme keep the parts built; a new label (another language) or theme builds them anew.
TEST(QVFilledButton, ARebuildKeepsItsPartsUntilTheLabelOrTheThemeChanges)
{
    auto theme = std::make_shared<QVThemeData>(QVThemeData::standard(QVBrightness::light));
    ThemedWindow themed(theme);
    // The button's label function reads this variable by reference, so assigning to it changes
    // what the next rebuild finds without touching the button.
    QString label = QStringLiteral("Start");
    auto *button = new QVFilledButton(
        { .onPressed = [] {}, .icon = QVIcons::queue, .label = [&label] { return label; } },
        themed.scope);
    themed.show();
    test::drainAll();
    // sendEvent delivers at once and leaves ownership with the caller, so the event can live on
    // the stack and the rebuild has run when the lambda returns.
    const auto rebuild = [button] {
        QEvent event(QVThemeScope::themeChangeEventType());
        QCoreApplication::sendEvent(button, &event);
    };
    // A QPointer turns null when its widget is deleted. A plain pointer could not show that, and a
    // new label might even be allocated at the old address.
    const QPointer<QVLabel> before = button->labelWidget();
    ASSERT_FALSE(before.isNull());
    rebuild();
    EXPECT_EQ(button->labelWidget(), before.data());

    label = QStringLiteral("Starten");
    rebuild();
    // The replaced label is expected to be gone after this call, not straight after the rebuild,
    // so the check for null has to come after it.
    test::drainAll();
    EXPECT_TRUE(before.isNull());
    auto *text = button->labelWidget()->findChild<QVText *>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("STARTEN")); // labels show in capitals

    // Holds the label now showing "STARTEN", the one that the change of theme has to replace.
    const QPointer<QVLabel> english = button->labelWidget();
    auto dark = std::make_shared<QVThemeData>(QVThemeData::standard(QVBrightness::dark));
    dark->primaryColor = QColor(Qt::yellow);
    // The label text stays the same from here on, so a new label can be due to nothing but the
    // theme.
    themed.scope->setTheme(dark);
    test::drainAll();
    EXPECT_TRUE(english.isNull());
    EXPECT_EQ(
        button->labelWidget()->findChild<QVText *>()->effectiveStyle().color, QColor(Qt::black));
}

TEST(QVFilledButton, LaysTheThemeOverlayOfItsStateOverItsColour)
{
    // The brand style: the page colour at 15 of 255 over the button, 25 while pressed.
    auto theme = std::make_shared<QVThemeData>(*themeWith(std::nullopt));
    QVButtonStyle style;
    style.overlayColor.normal = QColor(255, 255, 255, 15);
    style.overlayColor.pressed = QColor(255, 255, 255, 25);
    style.shape = QVRoundedShape { 5, std::nullopt };
    theme->filledButtonTheme = style;
    // Works out the expected pixel by letting QPainter blend the overlay over the base on a single
    // pixel, so its rounding matches painted output. For the blue, whose red channel is 0, an
    // overlay of alpha 15 gives a red of 15 and one of alpha 25 gives 25.
    auto over = [](const QColor &base, const QColor &overlay) {
        QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
        pixel.fill(base);
        QPainter painter(&pixel);
        painter.fillRect(0, 0, 1, 1, overlay);
        painter.end();
        return pixel.pixelColor(0, 0).rgb();
    };
    const QColor blue(0x00, 0x5C, 0xB2);

    // The style sets two overlays, normal and pressed. Hover and focus both use the normal one,
    // while a button at rest gets none even though a normal overlay is set.
    static const struct
    {
        const char *state;
        std::optional<QColor> overlay;
    } rows[] = { { "at rest", std::nullopt }, { "hovered", QColor(255, 255, 255, 15) },
        { "pressed", QColor(255, 255, 255, 25) }, { "focused", QColor(255, 255, 255, 15) } };

    for (const auto &row : rows) {
        SCOPED_TRACE(row.state);
        ThemedWindow themed(theme);
        auto *button =
            new QVFilledButton({ .onPressed = [] {}, .label = textOf("Go") }, themed.scope);
        button->resize(button->sizeHint());
        themed.show();
        button->clearFocus();
        button->setAttribute(Qt::WA_UnderMouse, false);
        // Made a std::string so that == compares the characters and not the addresses of two
        // literals.
        const std::string state = row.state;
        if (state == "hovered") {
            button->setAttribute(Qt::WA_UnderMouse, true);
        } else if (state == "pressed") {
            // Puts the button in its pressed look without a click, so it stays that way until it
            // is rendered.
            button->setDown(true);
        } else if (state == "focused") {
            button->setFocus();
            // Focus can be refused, for example when the window is not active. Stopping here keeps
            // that from showing up as a wrong colour.
            ASSERT_TRUE(button->hasFocus());
        }
        const QImage image = test::renderAlone(button);
        const QRgb expected = row.overlay ? over(blue, *row.overlay) : blue.rgb();
        EXPECT_EQ(image.pixelColor(8, image.height() / 2).rgb(), expected);
        // The corner pixel must be at least partly transparent, which a square button would fail.
        EXPECT_EQ(image.pixelColor(0, 0).alpha() < 255, true) << "rounded by the style's 5";
    }
}

TEST(QVFilledButton, DisabledItHasNoActionNoTabStopAndIsDimmedOnce)
{
    ThemedWindow themed;
    auto *row = new QWidget(themed.scope);
    auto *layout = new QHBoxLayout(row);
    int pressed = 0;
    auto *enabled = new QVFilledButton({ .onPressed = [&] { ++pressed; }, .label = textOf("A") });
    // Two ways of being disabled are compared: this button by its own flag, the next one by its
    // flag and by a disabled wrapper around it as well.
    auto *own = new QVFilledButton(
        { .onPressed = [&] { ++pressed; }, .label = textOf("B"), .disabled = true });
    auto *inner = new QVFilledButton(
        { .onPressed = [&] { ++pressed; }, .label = textOf("C"), .disabled = true });
    auto *wrapper = new QVDisabled(true, inner);
    layout->addWidget(enabled);
    layout->addWidget(own);
    layout->addWidget(wrapper);
    row->resize(500, 80);
    themed.show();

    EXPECT_TRUE(enabled->hasAction());
    EXPECT_EQ(enabled->cursor().shape(), Qt::PointingHandCursor);
    for (QVFilledButton *button : { own, inner }) {
        EXPECT_FALSE(button->hasAction());
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(button->cursor().shape(), Qt::ArrowCursor);
        // Both input paths are tried on the disabled buttons. Every button here shares one
        // counter, so a single action getting through would show in the check after the loop.
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(button, Qt::Key_Space);
    }
    EXPECT_EQ(pressed, 0);

    // Multiplies the opacity effects of a widget and all its ancestors, which is how strongly it
    // is finally seen. Dimmed once that is 0.5; dimmed by both wrapper and button it would be 0.5
    // * 0.5 = 0.25.
    auto opacity = [](const QWidget *w) {
        double seen = 1;
        for (; w; w = w->parentWidget()) {
            if (auto *e = qobject_cast<QGraphicsOpacityEffect *>(w->graphicsEffect())) {
                seen *= e->opacity();
            }
        }
        return seen;
    };
    EXPECT_DOUBLE_EQ(opacity(own), 0.5);
    EXPECT_DOUBLE_EQ(opacity(inner), 0.5) << "inside a disabled wrapper it is not dimmed again";

    // A live button inside a wrapper that gets disabled loses its action, and gets it back.
    auto *live = new QVFilledButton({ .onPressed = [&] { ++pressed; }, .label = textOf("D") });
    auto *liveWrapper = new QVDisabled(false, live);
    layout->addWidget(liveWrapper);
    EXPECT_TRUE(live->hasAction());
    // The button's own flag is left alone, so its action and focus policy have to follow the
    // wrapper in both directions.
    liveWrapper->setDisabled(true);
    EXPECT_FALSE(live->hasAction());
    EXPECT_EQ(live->focusPolicy(), Qt::NoFocus);
    liveWrapper->setDisabled(false);
    EXPECT_TRUE(live->hasAction());
    live->setFocus();
    QTest::keyClick(live, Qt::Key_Space);
    // The counter was still 0 after the attempts above, so this one press comes from the space key
    // on the re-enabled button.
    EXPECT_EQ(pressed, 1);
}

TEST(QVIconButton, TakesTheThemeIconColourAndPressesLikeAButton)
{
    auto theme = std::make_shared<QVThemeData>(QVThemeData::standard(QVBrightness::light));
    theme->iconTheme.color = QColor(0x00, 0x5C, 0xB2);
    ThemedWindow themed(theme);
    int taps = 0;
    // No colour is given, so the icon takes the theme's; the red button's own colour wins over the
    // theme.
    auto *themedButton =
        new QVIconButton([&] { ++taps; }, QVIcons::trash, std::nullopt, themed.scope);
    auto *red = new QVIconButton([&] { ++taps; }, QVIcons::trash, QColor(Qt::red), themed.scope);
    red->move(40, 0);
    themed.show();
    EXPECT_EQ(themedButton->iconColor(), QColor(0x00, 0x5C, 0xB2));
    EXPECT_EQ(red->iconColor(), QColor(Qt::red));
    EXPECT_EQ(themedButton->sizeHint(), QSize(24, 24));
    EXPECT_EQ(themedButton->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(themedButton, Qt::LeftButton);
    themedButton->setFocus();
    QTest::keyClick(themedButton, Qt::Key_Space);
    // One click and one press of the space key, both on the themed button. The red one shares the
    // counter but is not pressed.
    EXPECT_EQ(taps, 2);
}

TEST(QVIconButton, InksACircleOfItsColourUnderThePointerAndWhilePressed)
{
    static const struct
    {
        const char *state;
        int alpha; // of the red ink beside the icon
    } rows[] = { { "at rest", 0 }, { "hovered", 20 }, { "pressed", 3 } };

    for (const auto &row : rows) {
        SCOPED_TRACE(row.state);
        ThemedWindow themed;
        auto *button = new QVIconButton([] {}, QVIcons::trash, QColor(Qt::red), themed.scope);
        button->resize(24, 24);
        themed.show();
        button->clearFocus();
        // Exactly one state is switched on per row. The pressed row has the hover flag off, so its
        // 3 is the ink of pressing alone.
        button->setAttribute(Qt::WA_UnderMouse, std::string(row.state) == "hovered");
        button->setDown(std::string(row.state) == "pressed");
        const QImage image = test::renderAlone(button);
        // Inside the circle, left of the drawing; and outside the circle, in the corner.
        const QColor beside = image.pixelColor(3, 12);
        // A circle inside the 24 by 24 box has a radius of at most 12. This pixel lies about 9
        // from the centre and so gets ink, while the corner lies about 16 away and must stay
        // clear.
        EXPECT_NEAR(beside.alpha(), row.alpha, 1);
        // Without ink there is no colour to check.
        if (row.alpha > 0) {
            EXPECT_EQ(beside.red(), 255);
            EXPECT_EQ(beside.green(), 0);
        }
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    }
}

TEST(QVTooltip, AddsNothingForAnEmptyMessage)
{
    ThemedWindow themed;
    auto *child = new QWidget;
    // With nothing to say, whether through an empty string or an empty function, wrap hands the
    // child itself back. That is why the same child can be passed again on the next lines.
    EXPECT_EQ(QVTooltip::wrap([] { return QString(); }, child), child);
    EXPECT_EQ(QVTooltip::wrap({}, child), child);
    QWidget *wrapped = QVTooltip::wrap([] { return QStringLiteral("Tasks"); }, child);
    // The cast below gives null if the plain child came back, so the test has to stop here in that
    // case.
    ASSERT_NE(wrapped, child);
    EXPECT_EQ(qobject_cast<QVTooltip *>(wrapped)->message(), "Tasks");
    EXPECT_EQ(wrapped->cursor().shape(), Qt::WhatsThisCursor);
    // The wrapper was not given a parent, so nothing else would delete it.
    delete wrapped;
}

TEST(QVTooltip, PadsItsTextOnARoundedBoxInTheOnSurfaceVariantColour)
{
    ThemedWindow themed;
    QWidget *box = QVTooltip::tipBox("Tasks: 2", themed.scope, themed.scope);
    QFont font = box->font();
    // The tip's text is measured at 12 pixels, so the same font is set up here to work out the
    // expected box: text width plus 24, text height plus 16.
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    EXPECT_EQ(box->width(), metrics.horizontalAdvance("Tasks: 2") + 24);
    EXPECT_EQ(box->height(), metrics.height() + 16);
    const QImage image = test::renderAlone(box);
    const QColor variant = themed.scope->theme()->colorScheme.onSurfaceVariant;
    EXPECT_EQ(image.pixelColor(4, box->height() / 2).rgb(), variant.rgb());
    // Less than half opaque, which leaves room for the smoothed edge of the rounding.
    EXPECT_LT(image.pixelColor(0, 0).alpha(), 128) << "rounded corners";
}

TEST(QVTooltip, ShowsTheMessageAfterThePointerRestsAndHidesItWhenItLeaves)
{
    ThemedWindow themed;
    auto *wrapped = QVTooltip::wrap([] { return QStringLiteral("Tasks: 2"); }, new QWidget);
    wrapped->setParent(themed.scope);
    wrapped->setGeometry(10, 10, 100, 40);
    themed.show();
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(wrapped, &enter);
    // Checked right after the enter event, before the waiting time can have run out.
    EXPECT_EQ(QVTooltip::shownTip(), nullptr) << "not before half a second";
    ASSERT_TRUE(test::waitUntil([] { return QVTooltip::shownTip() != nullptr; }));
    EXPECT_EQ(QVTooltip::shownTip()->accessibleName(), "Tasks: 2");
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(wrapped, &leave);
    // No waiting here: leaving has to take the tip away at once.
    EXPECT_EQ(QVTooltip::shownTip(), nullptr);

    // Pressed, the tip goes and stays away while the pointer moves on the target (what the press
    // opened may move the target under it), until the pointer has left and come back.
    QCoreApplication::sendEvent(wrapped, &enter);
    ASSERT_TRUE(test::waitUntil([] { return QVTooltip::shownTip() != nullptr; }));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(wrapped, &press);
    EXPECT_EQ(QVTooltip::shownTip(), nullptr);
    QHoverEvent move(QEvent::HoverMove, QPointF(6, 6), QPointF(6, 6), QPointF(5, 5));
    QCoreApplication::sendEvent(wrapped, &move);
    // Twice the waiting time, so that a wait started again by the move would have ended and shown
    // its tip by now.
    QTest::qWait(2 * QVTooltip::waitMs);
    EXPECT_EQ(QVTooltip::shownTip(), nullptr);
    QCoreApplication::sendEvent(wrapped, &leave);
    QCoreApplication::sendEvent(wrapped, &enter);
    ASSERT_TRUE(test::waitUntil([] { return QVTooltip::shownTip() != nullptr; }));
    QCoreApplication::sendEvent(wrapped, &leave);
}

TEST(QVTooltip, InsideAShrunkenEmbeddedTreeTheTipStandsBelowTheTargetAsSeen)
{
    // As in the feedback overlay's draw mode: the application is shown at half size by a view at
    // an offset in the window; the scene has a second view that is not shown.
    QWidget window;
    window.setGeometry(40, 30, 700, 500);
    auto *view = new QGraphicsView(&window);
    view->setGeometry(50, 40, 600, 420);
    view->setFrameShape(QFrame::NoFrame);
    // Without a frame, aligned to the top left and with a scene as large as the view, scene
    // coordinates equal viewport coordinates. The expected position below depends on that.
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *scene = new QGraphicsScene(0, 0, 600, 420, view);
    view->setScene(scene);
    // The target is reachable through two views of one scene. The tip has to be placed by the
    // visible one.
    QGraphicsView other(scene);
    auto *app = new QWidget;
    app->resize(800, 600);
    auto *target = new QWidget(app);
    target->setGeometry(300, 200, 100, 40);
    QVTooltip::attach(target, [] { return QStringLiteral("Feedback"); });
    // The proxy takes ownership of the widget, which therefore must be made without a parent.
    QGraphicsProxyWidget *proxy = scene->addWidget(app);
    proxy->setPos(60, 20);
    proxy->setScale(0.5);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, qv::test::kReadyWaitMs));

    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(target, &enter);
    ASSERT_TRUE(test::waitUntil([] { return QVTooltip::shownTip() != nullptr; }));
    const QWidget *tip = QVTooltip::shownTip();
    // The target as seen: at (60 + 150, 20 + 100) in the view, 50 by 20.
    const QPoint seen = view->viewport()->mapToGlobal(QPoint(210, 120));
    // The target is seen 20 pixels high, half of its 40, and the tip starts 4 pixels below it.
    // Placed by its unscaled height, the tip would stand 20 pixels too low.
    EXPECT_EQ(tip->geometry().top(), seen.y() + 20 + 4);
    // The middle of the 50 pixels seen is 25; one pixel is allowed for rounding.
    EXPECT_LE(std::abs(tip->geometry().center().x() - (seen.x() + 25)), 1);
    EXPECT_TRUE(window.geometry().contains(tip->geometry()));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(target, &leave);
}

} // namespace
} // namespace qv
