// What a feedback capture costs on the window thread and what its PNG encoding costs, for an
// application window of 1280 x 720 at device-pixel ratio 3. The encoding runs on a thread of its
// own because it takes far longer than a frame.
#include <tp_feedback/feedback_overlay.h>
#include <tp_feedback/painter_controller.h>
#include <tp_feedback/screenshot_controller.h>

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <benchmark/benchmark.h>

namespace {

// Built on the first call and then shared, so the render and encode benchmarks work on the same
// picture. The first call needs a living QApplication, since it creates widgets.
QWidget *application()
{
    static QWidget *app = [] {
        auto *w = new QWidget;
        w->setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(w);
        layout->addWidget(new QLabel(QStringLiteral("KORV - briefing omzetten naar VYR briefing")));
        auto *log = new QPlainTextEdit;
        QString text;
        for (int i = 0; i < 60; ++i) {
            text += QStringLiteral("Row: %1\tbriefing cell\tanother cell\t12.50\n").arg(i);
        }
        log->setPlainText(text);
        layout->addWidget(log, 1);
        layout->addWidget(new QPushButton(QStringLiteral("Start processing")));
        w->resize(1280, 720);
        return w;
    }();
    return app;
}

// Five strokes, built once and shared like the application widget, so that each capture has the
// same drawing on top.
qv::PainterController &strokes()
{
    static qv::PainterController *controller = [] {
        auto *c = qv::PainterController::create(QColor(0xF4, 0x43, 0x36));
        for (int s = 0; s < 5; ++s) {
            c->pathHistory().add(QPointF(100 + s * 50, 100));
            for (int i = 0; i < 100; ++i) {
                // A sawtooth: y climbs from 100 to 290 over 20 points and then drops back, while x
                // advances by 5. The first stroke runs from x 100 to 595.
                c->pathHistory().updateCurrent(QPointF(100 + s * 50 + i * 5, 100 + (i % 20) * 10));
            }
            // Ends this stroke before the next add() begins another.
            c->pathHistory().endCurrent();
        }
        return c;
    }();
    return *controller;
}

void BM_RenderAtThreeTimes(benchmark::State &state)
{
    for (auto _ : state) {
        QImage image = qv::ScreenshotController::render(
            application(), 3.0, [](QPainter &p) { strokes().pathHistory().draw(p); });
        // Keeps the compiler from dropping a picture that nothing else reads.
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_EncodePng(benchmark::State &state)
{
    // Rendered outside the loop, so only the encoding is timed.
    const QImage image = qv::ScreenshotController::render(
        application(), 3.0, [](QPainter &p) { strokes().pathHistory().draw(p); });
    for (auto _ : state) {
        // A new array for each pass, so its growth is part of the measured cost and its size is
        // that of a single PNG.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        benchmark::DoNotOptimize(bytes.size());
        // Overwritten on each pass, so the report shows the size of one file and not a sum.
        state.counters["bytes"] = double(bytes.size());
    }
}

// One drag step while drawing over the open overlay, painted: what the window does per mouse
// move.
void BM_DrawStep(benchmark::State &state)
{
    auto *app = new QWidget;
    auto *layout = new QVBoxLayout(app);
    auto *log = new QPlainTextEdit;
    QString text;
    for (int i = 0; i < 60; ++i) {
        text += QStringLiteral("Row: %1\tbriefing cell\tanother cell\t12.50\n").arg(i);
    }
    log->setPlainText(text);
    layout->addWidget(log);
    qv::FeedbackOverlay overlay({ .child = app, .animationMilliseconds = 0 });
    overlay.resize(1280, 720);
    overlay.show();
    overlay.controller().show([](const qv::UserFeedback &) { return std::nullopt; });
    // Handles the pending show and paint events now, so they do not fall into the first timed
    // step.
    QCoreApplication::processEvents();
    QWindow *window = overlay.windowHandle();
    QPoint at(300, 200);
    // Pressed once before the loop and released after it: all the steps belong to one long drag.
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    int step = 0;
    for (auto _ : state) {
        // Twenty steps to the right, then twenty to the left: x swings between 300 and 360 while y
        // goes down by one each step.
        at += QPoint((step++ % 40) < 20 ? 3 : -3, 1);
        // Past y 500 the pointer jumps back to 200, which keeps it inside the window however many
        // passes the library runs.
        if (at.y() > 500) {
            at.setY(200);
        }
        QTest::mouseMove(window, at);
        QCoreApplication::processEvents();
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
}

// A line added to a log view, painted, with the overlay closed around the application and, for
// comparison, with the application as a window of its own.
void logLine(benchmark::State &state, bool inOverlay)
{
    auto *app = new QWidget;
    auto *layout = new QVBoxLayout(app);
    auto *log = new QPlainTextEdit;
    // Beyond 100 lines the oldest is dropped, so the cost of a line does not keep growing with the
    // number of passes.
    log->setMaximumBlockCount(100);
    layout->addWidget(log);
    layout->addWidget(new QPushButton(QStringLiteral("Start processing")));
    std::unique_ptr<QWidget> window;
    if (inOverlay) {
        window = std::make_unique<qv::FeedbackOverlay>(
            qv::FeedbackOverlayOptions { .child = app, .animationMilliseconds = 0 });
    } else {
        // Without the overlay the application widget is itself the top-level window, and the
        // pointer deletes it at the end.
        window.reset(app);
    }
    window->resize(1280, 720);
    window->show();
    QCoreApplication::processEvents();
    int line = 0;
    for (auto _ : state) {
        log->appendPlainText(QStringLiteral("Row: %1\tbriefing cell\tanother cell").arg(line++));
        // Runs the repaint inside the timed pass; otherwise only the change to the text would be
        // measured.
        QCoreApplication::processEvents();
    }
}

void BM_LogLineInClosedOverlay(benchmark::State &state)
{
    logLine(state, true);
}

void BM_LogLineWithoutOverlay(benchmark::State &state)
{
    logLine(state, false);
}

// These lines only register the functions before main starts; they run later, in
// RunSpecifiedBenchmarks.
BENCHMARK(BM_LogLineInClosedOverlay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LogLineWithoutOverlay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderAtThreeTimes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, which chooses its platform plugin when it is constructed. A
    // value already set in the environment wins, so the benchmarks can also run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Takes Qt's own options out of argv before the benchmark library reads the rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
