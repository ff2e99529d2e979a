/*
 * Checks box and input decorations by their values, animated widgets by setting their clocks by
 * hand, and scrolling by dragging with simulated mouse events. The animation tests use the
 * widget's own controller: setCurrentTime jumps to a chosen moment, so hardly any real time has to
 * pass, and showing or hiding the widget is expected to run or pause it. The scrolling tests share
 * a fixture that installs the scroll behaviour first and a drag helper that needs a widget whose
 * window is already shown. They cover both sides of the behaviour: drags that must scroll, and
 * drags that must go on selecting text or moving rows.
 */
#include "qv_widgets_test_support.h"

#include <pkg_widgets/blink_text.h>
#include <pkg_widgets/qv_animations.h>
#include <pkg_widgets/qv_border_decoration.h>
#include <pkg_widgets/qv_custom_scroll_behavior.h>
#include <pkg_widgets/qv_disabled.h>
#include <test_support/qv_test_support.h>

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace qv {
namespace {

using test::ThemedWindow;

// The shadow colour expected in every row that has a shadow. A lambda builds it because the
// opacity of 0.8 is set in a separate step, after which the constant can stay const.
const QColor kShadowGrey = [] {
    QColor grey(0x9E, 0x9E, 0x9E);
    grey.setAlphaF(0.8);
    return grey;
}();

TEST(QVBorderDecoration, RoundsTheFlaggedCornersAndCastsItsShadow)
{
    using namespace QVBorderDecoration;

    // The radius goes to the flagged corners alone, and a radius of 0 yields no border radius at
    // all, not one of zero. The shadow falls 3 pixels down when all four corners are rounded and
    // straight behind the box otherwise: shadowRound(8) gives (0, 3), shadowRound(0) gives (0, 0).
    static const struct
    {
        const char *name;
        QVBoxDecoration decoration;
        std::optional<QVBorderRadius> radius;
        std::optional<QPointF> shadowOffset;
    } rows[] = {
        { "top corners", all(Qt::white, Qt::black, 5, { .topLeft = true, .topRight = true }),
            QVBorderRadius { 5, 5, 0, 0 }, std::nullopt },
        { "top corners with shadow",
            all(Qt::white, Qt::black, 5, { .topLeft = true, .topRight = true, .shadow = true }),
            QVBorderRadius { 5, 5, 0, 0 }, QPointF(0, 0) },
        { "all corners with shadow",
            all(Qt::white, Qt::black, 5,
                { .topLeft = true,
                    .topRight = true,
                    .bottomLeft = true,
                    .bottomRight = true,
                    .shadow = true }),
            QVBorderRadius::all(5), QPointF(0, 3) },
        { "radius 0", all(Qt::white, Qt::black, 0, { .topLeft = true }), std::nullopt,
            std::nullopt },
        { "allRound", allRound(Qt::black), QVBorderRadius::all(10), std::nullopt },
        { "shadowRound 8", shadowRound(8), QVBorderRadius::all(8), QPointF(0, 3) },
        { "shadowRound 0", shadowRound(0), std::nullopt, QPointF(0, 0) },
    };

    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.decoration.borderRadius, row.radius);
        // No offset in the row means that no shadow is expected. The test must stop on a mismatch,
        // as front() on an empty list is undefined.
        ASSERT_EQ(row.decoration.boxShadow.size(), row.shadowOffset ? 1u : 0u);
        if (row.shadowOffset) {
            const QVBoxShadow &shadow = row.decoration.boxShadow.front();
            EXPECT_EQ(shadow.offset, *row.shadowOffset);
            EXPECT_EQ(shadow.color, kShadowGrey);
            EXPECT_EQ(shadow.spreadRadius, 5);
            EXPECT_EQ(shadow.blurRadius, 13);
        }
    }
    const QVBoxDecoration round = allRound(Qt::red);
    EXPECT_EQ(round.color, QColor(Qt::transparent));
    // The extra parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces.
    EXPECT_EQ(round.border, (QVBorderSide { Qt::red, 1 }));
    const QVBoxDecoration white = shadowRound(4);
    EXPECT_EQ(white.color, QColor(Qt::white));
    EXPECT_EQ(white.border, (QVBorderSide { Qt::transparent, 0 }));
}

TEST(QVRoundedBorderInputDecoration, KeepsTheColourInLightAndGreysInDark)
{
    // The colour passed in is the same blue for both rows. In light it is used for border and
    // label; in dark both turn to greys, the label the darker of the two.
    static const struct
    {
        QVBrightness brightness;
        QColor border;
        QColor label;
    } rows[] = { { QVBrightness::light, QColor(0x00, 0x5C, 0xB2), QColor(0x00, 0x5C, 0xB2) },
        { QVBrightness::dark, QColor(0xFA, 0xFA, 0xFA), QColor(0xDC, 0xDC, 0xDC) } };

    for (const auto &row : rows) {
        SCOPED_TRACE(row.brightness == QVBrightness::light ? "light" : "dark");
        ThemedWindow themed(test::themeWith(std::nullopt, row.brightness));
        const QColor blue(0x00, 0x5C, 0xB2);
        const QVInputDecoration decoration =
            pkg_widgets::QVRoundedBorderInputDecoration(blue, themed.scope, "File");
        EXPECT_EQ(decoration.labelText, "File");
        // The enabled border keeps the blue in dark as well; it is `border` and the label style
        // that change with the brightness.
        EXPECT_EQ(decoration.enabledBorder, pkg_widgets::QVRoundedBorderInput(blue));
        EXPECT_EQ(decoration.enabledBorder.borderRadius, 5);
        EXPECT_EQ(decoration.enabledBorder.gapPadding, 4);
        EXPECT_EQ(decoration.border.borderSide.color, row.border);
        EXPECT_EQ(decoration.labelStyle.color, row.label);
        EXPECT_EQ(decoration.labelStyle.fontSize, 14);
    }
}

TEST(QVBorderContainer, DisabledItIsDimmedAndDeafButKeepsThePrimaryColour)
{
    ThemedWindow themed;
    auto *container =
        new QVBorderContainer("Input file", new QLabel("briefing.xlsx"), true, themed.scope);
    container->resize(300, 80);
    themed.show();
    // The cast gives null both for a missing effect and for one of another kind, so the check
    // below covers either.
    auto *effect =
        qobject_cast<QGraphicsOpacityEffect *>(container->disabledWrapper()->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.5);
    EXPECT_TRUE(container->disabledWrapper()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The decoration keeps its full colour, so the disabled look comes from the opacity effect
    // alone and is not applied twice.
    EXPECT_EQ(container->decoration().enabledBorder.borderSide.color,
        themed.scope->theme()->primaryColor);
}

TEST(QVSpinner, TurnsOnceAPeriodForEverWhileShown)
{
    ThemedWindow themed;
    auto *spinner = new QVProcessingAnimation(themed.scope);
    EXPECT_EQ(spinner->sizeHint(), QSize(100, 100));
    EXPECT_EQ(spinner->icon(), QVIcons::gear);
    EXPECT_EQ(spinner->color(), themed.scope->theme()->primaryColor);
    EXPECT_EQ(spinner->controller()->duration(), 3600);
    // In Qt a loop count of -1 means repeating until stopped.
    EXPECT_EQ(spinner->controller()->loopCount(), -1);
    // The spinner must not run before it is shown, so an unseen one costs no frames.
    EXPECT_EQ(spinner->controller()->state(), QAbstractAnimation::Stopped);
    spinner->resize(100, 100);
    themed.show();
    EXPECT_EQ(spinner->controller()->state(), QAbstractAnimation::Running);
    // 900 of 3600 ms is a quarter of a turn, hence 90 degrees.
    spinner->controller()->setCurrentTime(900);
    EXPECT_DOUBLE_EQ(spinner->angle(), 90);
    spinner->hide();
    // Paused and not stopped, so that showing it again resumes from the angle it had.
    EXPECT_EQ(spinner->controller()->state(), QAbstractAnimation::Paused);
    spinner->show();
    EXPECT_EQ(spinner->controller()->state(), QAbstractAnimation::Running);
}

TEST(QVSpinner, DrawsTheGearInItsColour)
{
    ThemedWindow themed;
    auto *spinner = new QVSpinner(QVIcons::gear, 3600, 100, QColor(Qt::red), themed.scope);
    spinner->resize(100, 100);
    const QImage image = test::renderAlone(spinner);
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Counts pixels that are clearly red and nearly opaque; the faint ones at smoothed
            // edges are left out. The total asked for is just 200 of 10,000, enough to prove that
            // something was drawn without fixing the shape.
            red += c.alpha() > 200 && c.red() > 200 && c.green() < 60 ? 1 : 0;
        }
    }
    EXPECT_GT(red, 200);
}

TEST(QVTetrisAnimation, ShowsTheCutMiddleOfItsDrawingWhileShown)
{
    ThemedWindow themed;
    auto *animation = new QVTetrisAnimation(themed.scope);
    EXPECT_EQ(animation->sizeHint(), QSize(174, 122));
    animation->resize(animation->sizeHint());
    themed.show();
    EXPECT_EQ(animation->controller()->state(), QAbstractAnimation::Running);
    animation->controller()->setCurrentTime(7 * 480 - 1);
    const QImage image = test::renderAlone(animation);
    // Black at 12 % where a block is drawn; nothing but black anywhere.
    int strongest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            strongest = std::max(strongest, c.alpha());
            if (c.alpha() > 0) {
                // No channel can be negative, so a sum of 0 means that all three are 0. Fully
                // transparent pixels are skipped, as they show no colour.
                ASSERT_EQ(c.red() + c.green() + c.blue(), 0);
            }
        }
    }
    // 12 % of 255 is 30.6, rounded to 31. As this is the maximum over the image, it also shows
    // that no blocks overlap, which would add up to a darker spot.
    EXPECT_EQ(strongest, 31);
    animation->hide();
    EXPECT_EQ(animation->controller()->state(), QAbstractAnimation::Paused);
}

TEST(BlinkText, GoesFromGreyToRedAndBackForEver)
{
    ThemedWindow themed;
    auto *blink = new BlinkText("Update available", {}, themed.scope);
    themed.show();
    const QColor grey(0x9E, 0x9E, 0x9E);
    const QColor red(0xED, 0x2E, 0x1C);
    EXPECT_EQ(blink->currentColor(), grey);
    QVariantAnimation *controller = blink->controller();
    EXPECT_EQ(controller->duration(), 500);
    // With no count of blinks given, each cycle must end running forwards again. The counter
    // equals the cycle number because just the runs towards red are counted, not those back to
    // grey.
    for (int cycle = 1; cycle <= 5; ++cycle) {
        SCOPED_TRACE(cycle);
        controller->setCurrentTime(500); // forwards: reaches red, turns round
        EXPECT_EQ(blink->completedForwardRuns(), cycle);
        EXPECT_EQ(controller->direction(), QAbstractAnimation::Backward);
        EXPECT_EQ(blink->currentColor(), red);
        controller->setCurrentTime(0); // backwards: back at grey, turns round again
        EXPECT_EQ(controller->direction(), QAbstractAnimation::Forward);
        EXPECT_EQ(controller->state(), QAbstractAnimation::Running);
    }
    blink->hide();
    EXPECT_EQ(controller->state(), QAbstractAnimation::Paused);
}

TEST(BlinkText, WithACountOfBlinksStopsHalfAPeriodAfterHalfOfThemWentForwards)
{
    ThemedWindow themed;
    // Two blinks mean one run forwards and one half period after it: red is reached at 20 ms and
    // the text stops about 20 ms later.
    auto *blink = new BlinkText("Once", { .blinks = 2, .halfPeriodMs = 20 }, themed.scope);
    themed.show();
    QVariantAnimation *controller = blink->controller();
    controller->setCurrentTime(20);
    EXPECT_EQ(blink->completedForwardRuns(), 1);
    // The stop comes from the widget's own timing, so this is awaited and not set through the
    // controller.
    ASSERT_TRUE(
        test::waitUntil([&] { return controller->state() == QAbstractAnimation::Stopped; }));
    EXPECT_EQ(blink->completedForwardRuns(), 1);
    blink->hide();
    blink->show();
    // Here showing the text again must not start it, unlike an animation that hiding has merely
    // paused.
    EXPECT_EQ(controller->state(), QAbstractAnimation::Stopped) << "a stopped text stays stopped";
}

// A left-button drag with the mouse over `widget` from `from` to `to`, in steps, as the window
// system delivers it. A drag that scrolls moves the content at the scroller's next frame: with
// `moved` the button is held until it tells that the content has followed.
void dragOver(QWidget *widget, QPoint from, QPoint to, const std::function<bool()> &moved = {})
{
    // The events go to the native window and not to the widget, so they take the normal route
    // through Qt's window handling. The handle exists once the window has been created, so callers
    // show the widget first.
    QWindow *window = widget->window()->windowHandle();
    // Window events carry window coordinates, while callers give points relative to their own
    // widget.
    const auto inWindow = [&](QPoint p) { return widget->mapTo(widget->window(), p); };
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow(from));
    constexpr int kSteps = 12;
    for (int i = 1; i <= kSteps; ++i) {
        // Small steps make it a drag and not a jump. From y 250 to 50 each step is about 17
        // pixels, and the twelfth lands exactly on `to`.
        QTest::mouseMove(window, inWindow(from + (to - from) * i / kSteps), 20);
    }
    if (moved) {
        // The result is not used: if the content does not follow in time, the caller's own check
        // of the scroll position fails.
        test::waitUntil(moved);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(to), 20);
    test::drainAll();
}

// Installs the scroll behaviour before each test, ahead of the widgets that the test builds.
// TearDown works off what is pending but does not take the behaviour out again.
class CustomScrollBehavior : public ::testing::Test
{
protected:
    void SetUp() override { QVCustomScrollBehavior::install(); }

    void TearDown() override { test::drainAll(); }
};

TEST_F(CustomScrollBehavior, ADragOnAListScrollsIt)
{
    QListWidget list;
    for (int i = 0; i < 200; ++i) {
        list.addItem(QString::number(i));
    }
    list.resize(200, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list, qv::test::kReadyWaitMs));
    EXPECT_TRUE(QVCustomScrollBehavior::isApplied(&list));
    // A gesture type of 0 means that no scroller gesture is grabbed on the viewport.
    EXPECT_NE(QScroller::grabbedGesture(list.viewport()), Qt::GestureType(0));
    // Dragging upwards moves the content up, so the scroll bar's value grows from 0.
    dragOver(list.viewport(), { 100, 250 }, { 100, 50 },
        [&] { return list.verticalScrollBar()->value() > 0; });
    EXPECT_GT(list.verticalScrollBar()->value(), 0);
}

TEST_F(CustomScrollBehavior, SelectingTextByDraggingStillSelects)
{
    QPlainTextEdit edit;
    edit.setPlainText(
        QStringLiteral("A line of text to select by dragging over it.\n").repeated(40));
    edit.resize(400, 200);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit, qv::test::kReadyWaitMs));
    dragOver(edit.viewport(), { 10, 10 }, { 300, 120 });
    // Each line has 46 characters with its line break, so more than 100 selected means that the
    // drag reached across at least three lines.
    EXPECT_GT(edit.textCursor().selectedText().size(), 100);
    EXPECT_FALSE(QVCustomScrollBehavior::isApplied(&edit));

    // In a scrolled page, a drag over selectable text selects it; elsewhere it scrolls.
    QScrollArea area;
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *label = new QLabel(QStringLiteral("Selectable words along one line of the page"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(label);
    // Makes the page far taller than the area's 300 pixels, so there is something to scroll and an
    // empty stretch to drag on.
    column->addSpacing(2000);
    area.setWidget(page);
    area.setWidgetResizable(true);
    area.resize(400, 300);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area, qv::test::kReadyWaitMs));
    ASSERT_TRUE(QVCustomScrollBehavior::isApplied(&area));
    // Two pixels in from the label's left edge and halfway down its height, so the press lands at
    // the start of the text.
    const QPoint onText = label->mapTo(area.viewport(), QPoint(2, label->height() / 2));
    dragOver(area.viewport(), onText, onText + QPoint(200, 0));
    EXPECT_TRUE(label->hasSelectedText());
    EXPECT_EQ(area.verticalScrollBar()->value(), 0);
    // Starts well below the label, on the empty stretch, so the same area now has to scroll.
    dragOver(area.viewport(), { 200, 250 }, { 200, 50 },
        [&] { return area.verticalScrollBar()->value() > 0; });
    EXPECT_GT(area.verticalScrollBar()->value(), 0);
}

// A list whose rows move by dragging, as the task queue's: it records the drag it starts.
class MovableRows : public QListWidget
{
public:
    int dragsStarted = 0;

protected:
    // Replaces the list's own drag, which would run a nested event loop until the drop and hold up
    // the test.
    void startDrag(Qt::DropActions) override { ++dragsStarted; }
};

TEST_F(CustomScrollBehavior, ARowThatMovesByDraggingStillMoves)
{
    MovableRows list;
    list.setDragDropMode(QAbstractItemView::InternalMove);
    for (int i = 0; i < 200; ++i) {
        list.addItem(QString::number(i));
    }
    list.resize(200, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list, qv::test::kReadyWaitMs));
    const QRect first = list.visualItemRect(list.item(0));
    // No condition is passed, because the list must not scroll here and there is nothing to wait
    // for.
    dragOver(list.viewport(), first.center(), first.center() + QPoint(0, 100));
    // Exactly one: the twelve mouse moves belong to a single drag.
    EXPECT_EQ(list.dragsStarted, 1);
    EXPECT_EQ(list.verticalScrollBar()->value(), 0);
}

} // namespace
} // namespace qv
