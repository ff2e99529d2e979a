/*
 * Drives a whole FeedbackOverlay around a small application, mostly with input sent to the real
 * window, and checks opening, drawing, submitting, capturing and the application's life inside the
 * overlay. Fixture builds the window and translates application coordinates into window
 * coordinates, because the open overlay shows the application scaled down. Time for submissions
 * comes from a manual timer source that the tests advance themselves, while animations and PNG
 * encoding run in real time and are awaited with waitUntil(). Tests that put the overlay into
 * another parent must clear the fixture's pointer to it.
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_microtask_application.h>
#include <pkg_rate_limit/qv_timer_source.h>
#include <pkg_state_management/qv_consumer.h>
#include <pkg_state_management/qv_provider.h>
#include <pkg_themes/qv_theme_scope.h>
#include <test_support/qv_rebuilding_widget.h>
#include <test_support/qv_test_support.h>
#include <tp_feedback/back_action_interceptor.h>
#include <tp_feedback/controls_column.h>
#include <tp_feedback/feedback_bottom_sheet.h>
#include <tp_feedback/feedback_overlay.h>
#include <tp_feedback/screenshot_controller.h>

#include <QAccessible>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

#include <gtest/gtest.h>

#include <string_view>

namespace qv {
namespace {

// Many numbers below follow from this size: the collapsed sheet takes a quarter of the height,
// 135, and can grow by the other 405.
const QSize kWindow(960, 540);

// A small application: a button, a text field and a plain white background, wrapped in an
// overlay that is itself the window.
struct Fixture
{
    // With the default of 0 milliseconds the overlay reaches its final state without an animation,
    // so most tests can check right after a call.
    explicit Fixture(int animationMilliseconds = 0)
    {
        app = new QWidget;
        // The tests that read pixels count on plain white behind the widgets.
        app->setAutoFillBackground(true);
        QPalette palette = app->palette();
        palette.setColor(QPalette::Window, Qt::white);
        app->setPalette(palette);
        auto *layout = new QVBoxLayout(app);
        button = new QPushButton(QStringLiteral("Press"), app);
        field = new QLineEdit(app);
        layout->addWidget(button);
        layout->addWidget(field);
        layout->addStretch(1);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        // The application is handed over as the overlay's child. The timers are a member of the
        // fixture, so they outlive the overlay, which the destructor deletes first.
        overlay = new FeedbackOverlay({ .child = app,
            .timerSource = &timers,
            .animationMilliseconds = animationMilliseconds,
            .locale = QStringLiteral("en_US") });
        overlay->resize(kWindow);
        overlay->show();
        test::drainAll();
    }

    // Does nothing if a test has set the pointer to null after giving the overlay away.
    ~Fixture() { delete overlay; }

    FeedbackWidget &widget() const { return *overlay->feedbackWidget(); }

    FeedbackController &controller() const { return overlay->controller(); }

    // Where a point of the application shows in the window.
    QPoint toWindow(QWidget *inside, QPoint point) const
    {
        // Goes through each coordinate system in turn: widget, application, scene by way of the
        // proxy, which carries the scaling, then viewport and window.
        const QPointF inApp = inside->mapTo(app, point);
        QGraphicsView *view = widget().view();
        const QPoint inView = view->mapFromScene(widget().applicationProxy()->mapToScene(inApp));
        return view->viewport()->mapTo(overlay, inView);
    }

    QPoint centreInWindow(QWidget *inside) const
    {
        return toWindow(inside, inside->rect().center());
    }

    void open(FeedbackController::SubmitCallback callback = {})
    {
        if (!callback) {
            callback = [this](const UserFeedback &f) {
                received.push_back(f);
                return std::nullopt;
            };
        }
        controller().show(std::move(callback));
        test::drainAll();
    }

    void drawStroke(QPoint from, QPoint to)
    {
        // Events go to the window and not to a chosen widget, so the test also covers which part
        // of the overlay receives them. The points are given in the application's coordinates and
        // are converted for each event.
        QWindow *window = overlay->windowHandle();
        QTest::mousePress(window, Qt::LeftButton, {}, toWindow(app, from));
        QTest::mouseMove(window, toWindow(app, (from + to) / 2));
        QTest::mouseMove(window, toWindow(app, to));
        QTest::mouseRelease(window, Qt::LeftButton, {}, toWindow(app, to));
    }

    // Time stands still here until a test calls advance(), which makes the wait before a capture
    // exact.
    QVManualTimerSource timers;
    QWidget *app = nullptr;
    QPushButton *button = nullptr;
    QLineEdit *field = nullptr;
    FeedbackOverlay *overlay = nullptr;
    int clicks = 0;
    std::vector<UserFeedback> received;
};

TEST(FeedbackOverlay, OpensClosesAndReturnsToTheStartModeOnEveryRebuild)
{
    Fixture f;

    struct Step
    {
        const char *name;
        std::function<void(Fixture &)> action;
        bool visible;
        FeedbackMode mode;
        bool parts;
        double expansion;
    };

    // Each step starts from the state the previous one left, so the order of the table matters.
    // Switching to navigate before "show again" and before the dark mode step is what proves that
    // both return to drawing.
    const auto navigate = [](Fixture &x) { x.widget().onModeChange(FeedbackMode::navigate); };
    const Step steps[] = {
        { "at start", [](Fixture &) {}, false, FeedbackMode::draw, false, 0 },
        { "show", [](Fixture &x) { x.open(); }, true, FeedbackMode::draw, true, 0 },
        { "navigate", navigate, true, FeedbackMode::navigate, true, 0 },
        { "show again", [](Fixture &x) { x.open(); }, true, FeedbackMode::draw, true, 0 },
        { "navigate again", navigate, true, FeedbackMode::navigate, true, 0 },
        { "dark mode while open",
            [](Fixture &x) { x.overlay->setFeedbackThemeMode(FeedbackThemeMode::dark); }, true,
            FeedbackMode::draw, true, 0 },
        { "sheet dragged", [](Fixture &x) { x.widget().setSheetExpansion(0.6); }, true,
            FeedbackMode::draw, true, 0.6 },
        { "close button", [](Fixture &x) { x.widget().onClose(); }, false, FeedbackMode::draw,
            false, 0 },
        { "hide while closed", [](Fixture &x) { x.controller().hide(); }, false, FeedbackMode::draw,
            false, 0 },
    };
    int notified = 0;
    f.controller().addListener([&] { ++notified; });
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.action(f);
        EXPECT_EQ(f.controller().visible(), step.visible);
        EXPECT_EQ(f.widget().mode(), step.mode);
        EXPECT_EQ(f.widget().showParts(), step.parts);
        // The sheet exists just while the parts are shown, whereas the controls column stays and
        // is merely hidden.
        EXPECT_EQ(f.widget().sheet() != nullptr, step.parts);
        EXPECT_EQ(f.widget().controlsColumn()->isVisibleTo(f.overlay), step.parts);
        EXPECT_DOUBLE_EQ(f.widget().sheetExpansion(), step.expansion);
        EXPECT_EQ(f.widget().isPainting(), step.visible && step.mode == FeedbackMode::draw);
    }
    EXPECT_EQ(notified, 4); // show, show, close, hide
    // The theme chosen while the overlay was open outlasts closing it.
    EXPECT_EQ(f.overlay->themeData().brightness, FeedbackBrightness::dark);
}

TEST(FeedbackOverlay, AnimatesOpenAndClosedAndKeepsTheNoteOverAClose)
{
    Fixture f(300);
    auto settled = [&](double value) {
        // Reaching the value is not enough: the animation must have stopped too, as state() is
        // zero for a stopped one.
        return test::waitUntil([&] {
            return f.widget().animationValue() == value
                && !f.overlay->findChild<QVariantAnimation *>()->state();
        });
    };
    f.open();
    EXPECT_TRUE(f.widget().showParts()); // present from the first frame of opening
    ASSERT_TRUE(settled(1));
    EXPECT_DOUBLE_EQ(f.widget().progress(), 1);
    const QRectF open = f.widget().currentLayout().screenshot;
    EXPECT_LT(open.width(), kWindow.width());

    // A released sheet glides to the nearer of its two sizes.
    QWindow *window = f.overlay->windowHandle();
    // Ten pixels below the collapsed sheet's top edge at 405. The drag of 243 pixels covers 243 /
    // 405 = 0.6 of the way, past the middle, so the sheet should glide on to fully expanded.
    const QPoint handle(480, 415);
    QTest::mousePress(window, Qt::LeftButton, {}, handle);
    QTest::mouseMove(window, handle - QPoint(0, 243));
    QTest::mouseRelease(window, Qt::LeftButton, {}, handle - QPoint(0, 243));
    // Right after the release the glide has not arrived yet; the wait below sees it reach 1.
    EXPECT_LT(f.widget().sheetExpansion(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return f.widget().sheetExpansion() == 1; }));
    f.widget().setSheetExpansion(0);

    f.widget().sheet()->content()->noteField()->setPlainText(QStringLiteral("draft"));
    f.open(); // already open: nothing animates, the note stays
    EXPECT_EQ(f.widget().animationValue(), 1);
    EXPECT_EQ(f.widget().sheet()->content()->noteField()->toPlainText(), QStringLiteral("draft"));

    f.widget().onClose();
    // The parts must stay until the closing animation has ended, or they would vanish while the
    // application is still growing back.
    EXPECT_TRUE(f.widget().showParts()); // closing: still there
    EXPECT_NE(f.widget().sheet(), nullptr);
    ASSERT_TRUE(settled(0));
    EXPECT_FALSE(f.widget().showParts());
    EXPECT_EQ(f.widget().sheet(), nullptr);
    EXPECT_EQ(f.widget().currentLayout().screenshot, QRectF(QPointF(), QSizeF(kWindow)));

    f.open();
    ASSERT_TRUE(settled(1));
    // The sheet was gone in between, so the draft has to be kept outside it and put into the new
    // one.
    EXPECT_EQ(f.widget().sheet()->content()->noteField()->toPlainText(), QStringLiteral("draft"));
}

TEST(FeedbackOverlay, ControlsFollowTheModeAndTheChosenColour)
{
    Fixture f;
    f.open();
    ControlsColumn *column = f.widget().controlsColumn();
    auto enabled = [&](const char *key) { return column->button(QLatin1String(key))->isEnabled(); };
    // The button of the mode in force is the disabled one, as there is nothing to switch to.
    EXPECT_FALSE(enabled("draw_button"));
    EXPECT_TRUE(enabled("navigate_button"));
    EXPECT_TRUE(enabled("undo_button"));
    EXPECT_EQ(column->button(QStringLiteral("draw_button"))->text(), QStringLiteral("Draw"));
    // Colour buttons are looked up by their colour's name. The chosen one says so in its
    // accessible description, which screen readers can announce.
    EXPECT_EQ(column->button(QStringLiteral("#f44336"))->accessibleDescription(),
        QStringLiteral("selected"));

    column->button(QStringLiteral("#4caf50"))->click();
    EXPECT_EQ(f.widget().painterController().drawColor(), QColor(0x4C, 0xAF, 0x50));
    EXPECT_EQ(column->button(QStringLiteral("#4caf50"))->accessibleDescription(),
        QStringLiteral("selected"));
    EXPECT_TRUE(column->button(QStringLiteral("#f44336"))->accessibleDescription().isEmpty());

    column->button(QStringLiteral("navigate_button"))->click();
    EXPECT_EQ(f.widget().mode(), FeedbackMode::navigate);
    EXPECT_TRUE(enabled("draw_button"));
    EXPECT_FALSE(enabled("navigate_button"));
    EXPECT_FALSE(enabled("undo_button"));
    EXPECT_FALSE(enabled("clear_button"));
    EXPECT_FALSE(enabled("#2196f3"));
    // Navigate mode disables the colours but does not forget the choice.
    EXPECT_EQ(column->button(QStringLiteral("#4caf50"))->accessibleDescription(),
        QStringLiteral("selected"));
}

TEST(FeedbackOverlay, DrawsStrokesInTheApplicationsCoordinatesAndKeepsThemOverAClose)
{
    Fixture f;
    f.open();
    f.drawStroke({ 100, 300 }, { 400, 300 });
    f.drawStroke({ 100, 350 }, { 400, 350 });
    PainterController &painter = f.widget().painterController();
    ASSERT_EQ(painter.strokeCount(), 2);
    const QPolygonF &first = painter.pathHistory().strokes()[0].path;
    // Mouse positions are whole window pixels. At a scale of about 0.73 one pixel covers some 1.36
    // application units, hence the tolerance of 1.5.
    EXPECT_NEAR(first.front().x(), 100, 1.5);
    EXPECT_NEAR(first.back().y(), 300, 1.5);
    EXPECT_EQ(f.clicks, 0);

    f.widget().controlsColumn()->button(QStringLiteral("undo_button"))->click();
    EXPECT_EQ(painter.strokeCount(), 1);
    f.widget().onClose();
    test::drainAll();
    f.open();
    // Closing without a submission keeps the strokes that are left after the undo.
    EXPECT_EQ(painter.strokeCount(), 1);
    f.widget().controlsColumn()->button(QStringLiteral("clear_button"))->click();
    EXPECT_EQ(painter.strokeCount(), 0);
}

TEST(FeedbackOverlay, ShowsTheApplicationsDimmedControlsScaledWithTheRest)
{
    // A control at half opacity (a graphics effect, as a disabled control is dimmed): opened,
    // the overlay shows the application scaled down, the control in its place and whole.
    class Halves : public QWidget
    {
    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            painter.fillRect(0, 0, width() / 2, height(), Qt::red);
            painter.fillRect(width() / 2, 0, width() - width() / 2, height(), Qt::blue);
        }
    };

    Fixture f;
    auto *halves = new Halves;
    // Red covers the left 200 units and blue the right 200, so a point's colour tells which part
    // of the control is shown there.
    halves->setFixedSize(400, 60);
    auto *effect = new QGraphicsOpacityEffect(halves);
    effect->setOpacity(0.5);
    halves->setGraphicsEffect(effect);
    // At the right, as the runner's buttons are, away from the application's origin.
    static_cast<QVBoxLayout *>(f.app->layout())->addWidget(halves, 0, Qt::AlignRight);
    test::drainAll();
    f.open();
    // Without scaling the checks below would pass whether or not the effect is scaled.
    ASSERT_TRUE(f.widget().currentLayout().appTransform.isScaling());

    const QImage shown = f.overlay->grab().toImage();
    const QColor left = shown.pixelColor(f.toWindow(halves, { 100, 30 }));
    const QColor right = shown.pixelColor(f.toWindow(halves, { 300, 30 }));
    // Close past the middle on purpose. Were the control drawn unscaled at its place, this point
    // would fall about 215 * 0.73 = 158 pixels from its left edge, still in the red half, while
    // the point at 300 would be blue either way.
    const QColor pastMiddle = shown.pixelColor(f.toWindow(halves, { 215, 30 }));
    // Half red and half blue over the application's white.
    EXPECT_NEAR(left.red(), 255, 3);
    EXPECT_NEAR(left.blue(), 127, 3);
    // At half opacity over white the control's own channel stays at 255 and the others come to
    // about 127.
    for (const QColor &blue : { right, pastMiddle }) {
        EXPECT_NEAR(blue.blue(), 255, 3);
        EXPECT_NEAR(blue.red(), 127, 3);
    }
}

TEST(FeedbackOverlay, BackActionCollapsesTheSheetThenUndoesThenCloses)
{
    Fixture f;
    f.open();
    f.drawStroke({ 100, 300 }, { 400, 300 });
    // An open sheet and one stroke together give the back action two things to undo, so the order
    // of the steps can be seen.
    f.widget().setSheetExpansion(0.5);

    EXPECT_TRUE(BackActionInterceptor::didPopRoute()); // the sheet collapses
    EXPECT_EQ(f.widget().sheetExpansion(), 0);
    EXPECT_EQ(f.widget().painterController().strokeCount(), 1);
    EXPECT_TRUE(BackActionInterceptor::didPopRoute()); // the stroke goes
    EXPECT_EQ(f.widget().painterController().strokeCount(), 0);
    EXPECT_TRUE(f.controller().visible());

    f.widget().onModeChange(FeedbackMode::navigate);
    // False means that the overlay did not handle it, even though it is still open.
    EXPECT_FALSE(BackActionInterceptor::didPopRoute()); // navigate: left to the application
    f.widget().onModeChange(FeedbackMode::draw);
    // Sent as a real key to the window, so the path from the keyboard to the interceptor is
    // covered as well as the direct call.
    QTest::keyClick(f.overlay->windowHandle(), Qt::Key_Escape); // no stroke left: closes
    EXPECT_FALSE(f.controller().visible());
    EXPECT_FALSE(BackActionInterceptor::didPopRoute()); // closed: declined
}

TEST(FeedbackBottomSheet, FollowsADragAndSettlesCollapsedOrExpanded)
{
    Fixture f;
    f.open();
    FeedbackBottomSheet *sheet = f.widget().sheet();
    // Works out the place anew at each call, since the sheet moves with its expansion.
    auto shown = [&] { return QRect(sheet->mapTo(f.overlay, QPoint()), sheet->size()); };
    EXPECT_EQ(shown(), QRect(0, 405, 960, 135)); // a quarter of the height

    struct Row
    {
        double start;
        int dy;
        double whileDragging;
        double settled;
    };

    // The sheet can grow by the remaining three quarters, 405 pixels.
    static const Row rows[] = {
        { 0, -81, 0.2, 0 },
        { 0, -243, 0.6, 1 },
        { 1, 162, 0.6, 1 },
        { 1, 243, 0.4, 0 },
        { 0, 100, 0, 0 },
    };
    QWindow *window = f.overlay->windowHandle();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.dy);
        f.widget().setSheetExpansion(row.start);
        // Taken after the expansion is set, because the handle is near the top edge, which is at
        // 405 when collapsed and at 0 when expanded.
        const QPoint handle = shown().topLeft() + QPoint(480, 10);
        QTest::mousePress(window, Qt::LeftButton, {}, handle);
        QTest::mouseMove(window, handle + QPoint(0, row.dy));
        EXPECT_NEAR(f.widget().sheetExpansion(), row.whileDragging, 0.01);
        QTest::mouseRelease(window, Qt::LeftButton, {}, handle + QPoint(0, row.dy));
        // No waiting is needed, as this fixture runs without animation time.
        EXPECT_EQ(f.widget().sheetExpansion(), row.settled);
    }
    f.widget().setSheetExpansion(1);
    EXPECT_EQ(shown(), QRect(0, 0, 960, 540));
}

TEST(FeedbackOverlay, SubmitsAfter200MillisecondsAndOneTurnThenClosesAndClears)
{
    Fixture f;
    // Stands for the receiver's unfinished work: the test decides when it completes and can look
    // at the overlay before that.
    QVCompleter mailing;
    int calls = 0;
    QStringList pressed;
    f.controller().show(
        [&](const UserFeedback &feedback) -> std::optional<QVCompletion> {
            ++calls;
            f.received.push_back(feedback);
            return mailing.completion();
        },
        [&](const QString &text) -> QVariant {
            pressed << text;
            // Numbered by press, so the check below can tell that the receipt handed over belongs
            // to this one.
            return QStringLiteral("receipt %1").arg(pressed.size());
        });
    test::drainAll();
    f.drawStroke({ 100, 300 }, { 400, 300 });
    // The spaces at the ends and in the middle have to arrive unchanged.
    f.widget().sheet()->content()->noteField()->setPlainText(QStringLiteral(" two  spaces "));
    f.widget().sheet()->content()->submitButton()->click();
    // The note goes to the press callback at once, before the wait and the capture.
    EXPECT_EQ(pressed, QStringList { QStringLiteral(" two  spaces ") });

    // One millisecond short of the delay, to fix the limit from both sides.
    f.timers.advance(199);
    test::drainAll();
    EXPECT_EQ(calls, 0);
    f.timers.advance(1);
    EXPECT_EQ(calls, 0); // the capture waits one more turn of the event loop
    // The encoding runs on another thread in real time, so the manual timers cannot bring its
    // result.
    ASSERT_TRUE(test::waitUntil([&] { return calls == 1; }));
    EXPECT_EQ(f.received[0].text, QStringLiteral(" two  spaces "));
    // The first four bytes of the signature that begins a PNG file.
    EXPECT_TRUE(f.received[0].screenshot.startsWith("\x89PNG"));
    EXPECT_EQ(f.received[0].receipt.toString(), QStringLiteral("receipt 1"));
    // The later hand-over must reuse the receipt from the press and not call the press callback
    // again.
    EXPECT_EQ(pressed.size(), 1);

    // The overlay stays open with its strokes until the receiver's completion is reached.
    test::drainAll();
    EXPECT_TRUE(f.controller().visible());
    EXPECT_EQ(f.widget().painterController().strokeCount(), 1);
    // Completion closes the overlay and, unlike an ordinary close, also clears the strokes.
    mailing.complete();
    test::drainAll();
    EXPECT_FALSE(f.controller().visible());
    EXPECT_EQ(f.widget().painterController().strokeCount(), 0);
}

// Closing the overlay, by Escape as by the other ways, keeps what the user typed: reopening
// shows it, until it has been sent.
TEST(FeedbackOverlay, ATypedNoteSurvivesEscapeUntilItIsSent)
{
    for (const FeedbackMode mode : { FeedbackMode::draw, FeedbackMode::navigate }) {
        SCOPED_TRACE(toString(mode).toStdString());
        Fixture f;
        f.open();
        f.widget().onModeChange(mode);
        QWindow *window = f.overlay->windowHandle();
        // Looked up at each use: closing destroys the sheet, so a stored pointer would not survive
        // the Escape below.
        const auto field = [&] { return f.widget().sheet()->content()->noteField(); };
        // A click gives the field the focus, so that the keys sent to the window reach it as a
        // user's typing would.
        QTest::mouseClick(
            window, Qt::LeftButton, {}, field()->mapTo(f.overlay, field()->rect().center()));
        ASSERT_EQ(QApplication::focusWidget(), field());
        for (const char key : std::string_view("Start hides")) {
            QTest::keyClick(window, key);
        }
        EXPECT_EQ(field()->toPlainText(), QStringLiteral("Start hides"));

        QTest::keyClick(window, Qt::Key_Escape);
        // In navigate mode didPopRoute() declines the back action, as an earlier test shows, yet
        // Escape typed with the focus in the note must close the overlay in both modes.
        ASSERT_FALSE(f.controller().visible());
        ASSERT_EQ(f.widget().sheet(), nullptr);
        f.open();
        EXPECT_EQ(field()->toPlainText(), QStringLiteral("Start hides"));
        // "Start hides" has 11 characters, so the cursor stands behind the last one.
        EXPECT_EQ(field()->textCursor().position(), 11); // typing goes on at its end

        // Sent: the next opening starts empty.
        QTest::mouseClick(f.widget().sheet()->content()->submitButton(), Qt::LeftButton);
        f.timers.advance(200);
        // Waits for the receiver before draining, since the close and the clearing of the note
        // follow the hand-over.
        ASSERT_TRUE(test::waitUntil([&] { return f.received.size() == 1; }));
        EXPECT_EQ(f.received[0].text, QStringLiteral("Start hides"));
        test::drainAll();
        EXPECT_FALSE(f.controller().visible());
        f.open();
        EXPECT_TRUE(field()->toPlainText().isEmpty());
    }
}

// Text typed after the press was not sent: it stays for the next opening.
TEST(FeedbackOverlay, ANoteChangedWhileItsSubmissionWaitsIsKept)
{
    Fixture f;
    f.open();
    QPlainTextEdit *field = f.widget().sheet()->content()->noteField();
    field->setPlainText(QStringLiteral("first"));
    f.widget().sheet()->content()->submitButton()->click();
    // Changed between the press and the capture. The submission must carry the text as it was at
    // the press, and the field, which now differs from what was sent, must not be emptied.
    field->setPlainText(QStringLiteral("first, and more"));
    f.timers.advance(200);
    ASSERT_TRUE(test::waitUntil([&] { return f.received.size() == 1; }));
    EXPECT_EQ(f.received[0].text, QStringLiteral("first"));
    test::drainAll();
    EXPECT_FALSE(f.controller().visible());
    f.open();
    EXPECT_EQ(f.widget().sheet()->content()->noteField()->toPlainText(),
        QStringLiteral("first, and more"));
}

TEST(FeedbackOverlay, EachSubmitPressRunsItsOwnSubmission)
{
    Fixture f;
    f.open();
    StringFeedback *form = f.widget().sheet()->content();
    form->noteField()->setPlainText(QStringLiteral("first"));
    form->submitButton()->click();
    // Counted from the first press, the first submission is due at 200 and the second, pressed at
    // 100, at 300. The second therefore finishes after the first has closed the overlay.
    f.timers.advance(100);
    form->noteField()->setPlainText(QString());
    form->submitButton()->click(); // while the first one waits
    f.timers.advance(100);
    ASSERT_TRUE(test::waitUntil([&] { return f.received.size() == 1; }));
    EXPECT_EQ(f.received[0].text, QStringLiteral("first"));
    test::drainAll();
    EXPECT_FALSE(f.controller().visible()); // the first one closed the overlay
    f.timers.advance(100);
    ASSERT_TRUE(test::waitUntil([&] { return f.received.size() == 2; }));
    EXPECT_EQ(f.received[1].text, QString()); // an empty note is still handed over
    // The application can still be captured after the overlay has closed.
    EXPECT_FALSE(f.received[1].screenshot.isEmpty());
}

TEST(FeedbackOverlay, FailuresLeaveTheOverlayOpenWithItsStrokes)
{
    Fixture f;
    // Opens the overlay with an empty callback, so a submission has nobody to go to and fails at
    // once, without waiting for the timer or a capture.
    f.controller().show({});
    test::drainAll();
    QVCompletion withoutReceiver = f.widget().submit(QStringLiteral("x"));
    EXPECT_TRUE(withoutReceiver.isFailed());
    // Takes up the expected failure, so that it is not left unhandled.
    withoutReceiver.onError([](std::exception_ptr) {});

    // Showing again replaces the empty callback. This receiver is called but returns a completion
    // that has already failed.
    f.open([](const UserFeedback &) -> std::optional<QVCompletion> {
        return QVCompletion::failed(std::make_exception_ptr(std::runtime_error("mail down")));
    });
    f.drawStroke({ 100, 300 }, { 400, 300 });
    bool failed = false;
    f.widget().submit(QStringLiteral("x")).onError([&](std::exception_ptr) { failed = true; });
    f.timers.advance(200);
    ASSERT_TRUE(test::waitUntil([&] { return failed; }));
    EXPECT_TRUE(f.controller().visible());
    // The strokes stay, so the user can try again without drawing them anew.
    EXPECT_EQ(f.widget().painterController().strokeCount(), 1);
}

TEST(ScreenshotController, CapturesTheApplicationUnscaledAtThreeTimesWithItsStrokes)
{
    Fixture f;
    f.open();
    f.drawStroke({ 100, 300 }, { 400, 300 });
    // Makes sure that the picture on screen is smaller than the application, or the size check
    // below would prove little.
    ASSERT_LT(f.widget().currentLayout().appScale, 0.8); // shown shrunken
    auto png = std::make_shared<QByteArray>();
    bool done = false;
    f.widget().screenshotController().capture(png).then([&] { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done; }));

    QImage image;
    ASSERT_TRUE(image.loadFromData(*png, "PNG"));
    // 960 x 540 at three times is 2880 x 1620, whatever the scale on screen.
    EXPECT_EQ(image.size(), kWindow * 3);
    const QColor red(0xF4, 0x43, 0x36);
    // The middle of the stroke, (250, 300) in the application, is at pixel (750, 900). The next
    // point is 3 pixels lower, which is one unit, and lies within the half width of 2.5 units. The
    // one at 320 is well clear of the line.
    EXPECT_EQ(image.pixelColor(250 * 3, 300 * 3).rgb(), red.rgb());
    EXPECT_EQ(image.pixelColor(250 * 3 + 1, 300 * 3 + 3).rgb(), red.rgb()); // 5 wide
    EXPECT_EQ(image.pixelColor(250 * 3, 320 * 3).rgb(), QColor(Qt::white).rgb());
    EXPECT_EQ(image.pixelColor(900 * 3, 500 * 3).rgb(), QColor(Qt::white).rgb());

    // In navigate mode the strokes are not shown, and not captured either.
    f.widget().onModeChange(FeedbackMode::navigate);
    done = false;
    f.widget().screenshotController().capture(png).then([&] { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    ASSERT_TRUE(image.loadFromData(*png, "PNG"));
    EXPECT_EQ(image.pixelColor(250 * 3, 300 * 3).rgb(), QColor(Qt::white).rgb());
}

TEST(ScreenshotController, WithoutAnApplicationReportsWhatItTriedAndFails)
{
    std::vector<QVErrorReport> reports;
    setUncaughtExceptionHook([&](const QVErrorReport &report) { reports.push_back(report); });
    QObject context;
    // setBoundary() is not called, so the capture finds its context but no widget to render.
    ScreenshotController capture(&context, 3);
    QString failure;
    capture.capture(std::make_shared<QByteArray>()).onError([&](std::exception_ptr e) {
        failure = exceptionText(e);
    });
    const bool failed = test::waitUntil([&] { return !failure.isEmpty(); });
    // The hook refers to a local variable, so it is removed before the first assertion that could
    // leave the test early.
    setUncaughtExceptionHook(nullptr);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failure, "Exception: Could not take screenshot");
    // The two texts are kept apart: the caller gets the general message and the report names the
    // cause.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(exceptionText(reports[0].error),
        "Exception: _containerKey.currentContext is null. Thus we can't create a screenshot");
    EXPECT_EQ(reports[0].information,
        QStringLiteral("Tried to find a context to use it to create a screenshot"));
}

TEST(FeedbackOverlay, TheShrunkenApplicationStaysUsableInNavigateMode)
{
    Fixture f;
    f.open();
    f.widget().onModeChange(FeedbackMode::navigate);
    QWindow *window = f.overlay->windowHandle();

    QTest::mouseClick(window, Qt::LeftButton, {}, f.centreInWindow(f.button));
    EXPECT_EQ(f.clicks, 1);

    QTest::mouseClick(window, Qt::LeftButton, {}, f.centreInWindow(f.field));
    // Keys go where the window sends them: its focus widget, the view, which hands them on.
    ASSERT_EQ(QApplication::focusWidget(), f.widget().view());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
    EXPECT_EQ(f.field->text(), QStringLiteral("typed"));
    EXPECT_EQ(f.widget().painterController().strokeCount(), 0);

    // Tooltips show over the shrunken application.
    f.button->setToolTip(QStringLiteral("Starts the run"));
    QGraphicsView *view = f.widget().view();
    const QPoint overButton = view->viewport()->mapFrom(f.overlay, f.centreInWindow(f.button));
    QTest::mouseMove(window, f.centreInWindow(f.button)); // the pointer rests there
    // Sent directly, so the test does not have to wait for Qt's tooltip delay. The event carries
    // both the viewport position and the global one.
    QHelpEvent help(QEvent::ToolTip, overButton, view->viewport()->mapToGlobal(overButton));
    QApplication::sendEvent(view->viewport(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Starts the run"));
    QToolTip::hideText();

    // Draw mode takes the same click for a stroke.
    f.widget().onModeChange(FeedbackMode::draw);
    QTest::mouseClick(window, Qt::LeftButton, {}, f.centreInWindow(f.button));
    // Still the one click from navigate mode: the button gets nothing, and the press and release
    // leave a stroke of their own.
    EXPECT_EQ(f.clicks, 1);
    EXPECT_EQ(f.widget().painterController().strokeCount(), 1);
}

// A minimal model, which the test offers from the window and looks up from within the application.
struct WindowModel : QVChangeNotifier
{
    QString title = QStringLiteral("window");
};

TEST(FeedbackOverlay, WidgetsInsideTheApplicationFindTheProvidersOfTheWindow)
{
    Fixture f;
    auto model = std::make_shared<WindowModel>();
    // The provider is the top-level window here, with the theme scope inside it and the overlay
    // inside that.
    QVProvider<WindowModel> window(
        { .create = [&](QWidget *) { return model; }, .disposeValue = false });
    auto theme = std::make_shared<const QVThemeData>(QVThemeData::standard(QVBrightness::dark));
    auto *themeScope = new QVThemeScope(theme, &window);
    window.setChild(themeScope);
    themeScope->setChild(f.overlay);
    window.resize(kWindow);
    window.show();
    f.open();

    // The application is embedded through a graphics proxy, and Qt gives an embedded widget no
    // parent widget in the window. The look-up therefore has to cross that gap to find what the
    // window provides.
    EXPECT_EQ(QVProvider<WindowModel>::of(f.field), model);
    // The window's theme reaches the application: its controls' look-up and its palette.
    EXPECT_EQ(QVThemeScope::of(f.button), theme);
    EXPECT_EQ(
        f.field->palette().color(QPalette::Base), themeScope->palette().color(QPalette::Base));
    // The controls take the overlay's theme and not the one that the application inherits from the
    // window.
    EXPECT_NE(QVThemeScope::of(f.widget().controlsColumn()), theme); // the overlay's own

    // A change of the window's theme reaches the widgets inside.
    struct Counter : QObject
    {
        bool eventFilter(QObject *, QEvent *e) override
        {
            // Adds one for each theme change event. Returning false lets the event go on to the
            // button, so counting does not alter what is tested.
            count += e->type() == QVThemeScope::themeChangeEventType();
            return false;
        }

        int count = 0;
    } counter;

    f.button->installEventFilter(&counter);
    auto light = std::make_shared<const QVThemeData>(QVThemeData::standard(QVBrightness::light));
    themeScope->setTheme(light);
    // Exactly one: the news must cross into the scene but must not arrive twice.
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(QVThemeScope::of(f.button), light);
    EXPECT_EQ(
        f.field->palette().color(QPalette::Base), themeScope->palette().color(QPalette::Base));
    // From a widget inside the application the overlay's controller can be found as well.
    EXPECT_EQ(&FeedbackOverlay::of(f.button), &f.controller());
    QLabel *shown = nullptr;
    // A consumer built inside the application has to find the window's model too, and it creates
    // its label from the model's title.
    new QVConsumer<WindowModel>(
        [&](QWidget *, const std::shared_ptr<WindowModel> &m, QWidget *) {
            shown = new QLabel(m->title);
            return shown;
        },
        f.app);
    test::drainAll();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), QStringLiteral("window"));
    window.setChild(nullptr); // the overlay goes with the window
    // Otherwise the fixture's destructor would delete the overlay a second time.
    f.overlay = nullptr;
}

TEST(FeedbackOverlay, WidgetsInsideThatRebuildOnTheThemeNewsMayDeleteOthers)
{
    Fixture f;
    QVThemeScope scope(
        std::make_shared<const QVThemeData>(QVThemeData::standard(QVBrightness::light)),
        std::make_shared<const QVThemeData>(QVThemeData::standard(QVBrightness::dark)),
        QVThemeMode::light);
    scope.setChild(f.overlay);
    // Two receivers in the same parent: the first deletes other widgets when the news arrives, and
    // the second shows that delivery goes on after that.
    auto *control = new test::RebuildingWidget(QVThemeScope::themeChangeEventType(), f.app);
    auto *later = new test::RebuildingWidget(QVThemeScope::themeChangeEventType(), f.app);
    // The scope starts light, so each of the three modes is a real change and causes one rebuild.
    for (const QVThemeMode mode : { QVThemeMode::dark, QVThemeMode::light, QVThemeMode::dark }) {
        // One victim is a direct child of the application and the other sits a level deeper. Both
        // exist when the news is sent and may be deleted before their turn comes, so delivery must
        // not keep using stale pointers to them.
        control->alsoDelete = { new QWidget(f.app), new QWidget(new QWidget(f.app)) };
        scope.setThemeMode(mode);
    }
    EXPECT_EQ(control->rebuilds, 3);
    EXPECT_EQ(later->rebuilds, 3);
    scope.setChild(nullptr); // the overlay goes with the scope
    f.overlay = nullptr;
}

// The first interface named `name` below `node`, depth first.
QAccessibleInterface *findAccessible(QAccessibleInterface *node, const QString &name)
{
    // Covers both a missing starting interface and a child for which Qt returns none.
    if (!node) {
        return nullptr;
    }
    if (node->text(QAccessible::Name) == name) {
        return node;
    }
    for (int i = 0; i < node->childCount(); ++i) {
        // The first match in a branch ends the search, so of two interfaces with the same name the
        // earlier one is returned.
        if (QAccessibleInterface *found = findAccessible(node->child(i), name)) {
            return found;
        }
    }
    return nullptr;
}

TEST(FeedbackOverlay, ScreenReadersFindTheApplicationAndTheControlsInsideTheWindow)
{
    Fixture f;
    f.open();
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(f.overlay);
    QAccessibleInterface *press = findAccessible(window, QStringLiteral("Press"));
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->role(), QAccessible::Button);
    EXPECT_EQ(press->object(), f.button);
    // It is placed where the shrunken application shows it (Qt keeps its unscaled size).
    EXPECT_EQ(press->rect().topLeft(), f.overlay->mapToGlobal(f.toWindow(f.button, QPoint())));
    // The way up must work as well as the way down: from the button the parents have to lead out
    // of the scene to the window.
    bool reachesWindow = false;
    for (QAccessibleInterface *p = press; p; p = p->parent()) {
        reachesWindow = reachesWindow || p->object() == f.overlay;
    }
    EXPECT_TRUE(reachesWindow);
    // The press goes through the accessibility interface, as a screen reader would do it, and not
    // through the mouse.
    press->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(test::waitUntil([&] { return f.clicks == 1; })); // an animated click

    QAccessibleInterface *draw = findAccessible(window, QStringLiteral("Draw"));
    ASSERT_NE(draw, nullptr);
    EXPECT_TRUE(draw->state().disabled); // the mode in force
    EXPECT_NE(findAccessible(window, QStringLiteral("Submit")), nullptr);
}

TEST(FeedbackOverlay, DialogsOpenedInsideAreUnscaledWindowsThatBlockTheWindow)
{
    Fixture f;
    f.open();
    f.widget().onModeChange(FeedbackMode::navigate);
    // Becomes null by itself when the box deletes itself on closing.
    QPointer<QMessageBox> box;
    QObject::connect(f.button, &QPushButton::clicked, [&] {
        // The parent is a widget inside the scene. Qt by default embeds such a child window in the
        // scene as well, which would scale it with the application; the checks below require a
        // window of its own.
        box = new QMessageBox(QMessageBox::Information, QStringLiteral("t"),
            QStringLiteral("hello"), QMessageBox::Ok, f.button);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // Returns at once, unlike exec(), so the test can go on while the box is open.
        box->open();
    });
    QWindow *window = f.overlay->windowHandle();
    QTest::mouseClick(window, Qt::LeftButton, {}, f.centreInWindow(f.button));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->graphicsProxyWidget(), nullptr);
    EXPECT_TRUE(box->isWindow());
    ASSERT_NE(box->windowHandle(), nullptr);
    EXPECT_TRUE(box->windowHandle()->isVisible());
    // The size that the box asks for itself, with no scaling applied.
    EXPECT_EQ(box->size(), box->sizeHint().expandedTo(box->minimumSize()));
    EXPECT_EQ(QApplication::activeModalWidget(), box.data());

    // While it is open the application behind it takes no input.
    QTest::mouseClick(window, Qt::LeftButton, {}, f.centreInWindow(f.button));
    // The modal box blocks the window behind it, so the click does not reach the button.
    EXPECT_EQ(f.clicks, 1);
    box->close();
    test::drainAll();
    QTest::mouseClick(window, Qt::LeftButton, {}, f.centreInWindow(f.button));
    // After the box has closed, clicks get through again. This one opens a second box, which is
    // deleted below.
    EXPECT_EQ(f.clicks, 2);
    if (box) {
        delete box;
    }
}

} // namespace
} // namespace qv
