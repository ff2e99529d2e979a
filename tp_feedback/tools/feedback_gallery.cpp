// Renders the feedback overlay off screen into PNG files, one per state, theme and language:
//   tp_feedback_gallery OUTPUT_FOLDER
#include <pkg_core/qv_microtask_application.h>
#include <tp_feedback/feedback_bottom_sheet.h>
#include <tp_feedback/feedback_overlay.h>

#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QWidget *sampleApplication()
{
    auto *app = new QWidget;
    // A plain child widget does not paint its own background, so without this whatever lies behind
    // it would show in the images.
    app->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(app);
    auto *title = new QLabel(QStringLiteral("KORV - briefing omzetten naar VYR briefing"), app);
    QFont font = title->font();
    font.setPointSize(16);
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    auto *form = new QFormLayout;
    form->addRow(
        QStringLiteral("Briefing"), new QLineEdit(QStringLiteral("briefing week 12.xlsx")));
    layout->addLayout(form);
    auto *log = new QPlainTextEdit(app);
    log->setPlainText(
        QStringLiteral("Start\nRow: 1\tA\tB\nRow: 2\tC\tD\n.\nReady (0:00:01.250000)"));
    // The stretch of 1 gives the log the spare height.
    layout->addWidget(log, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(new QPushButton(QStringLiteral("Add to queue")));
    buttons->addWidget(new QPushButton(QStringLiteral("Start processing")));
    layout->addLayout(buttons);
    return app;
}

// Paints the widget and its children into a pixmap, with the image format taken from the file
// suffix. A failed write ends the whole run through qFatal, which is also where an output folder
// that could not be created shows up.
void save(QWidget *w, const QString &path)
{
    if (!w->grab().save(path)) {
        qFatal("cannot write %s", qPrintable(path));
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while the application object is constructed, so this must come
    // first. A platform already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qv::QVMicrotaskApplication<QApplication> application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    // Four languages, two themes and five states give 40 images, named like
    // feedback_en_light_draw.png.
    for (const char *language : { "en", "nl", "ar", "zh" }) {
        for (bool dark : { false, true }) {
            // A new overlay for each pass keeps strokes, note text and sheet position from leaking
            // into the next language or theme.
            qv::FeedbackOverlay overlay({ .child = sampleApplication(),
                .feedbackThemeMode =
                    dark ? qv::FeedbackThemeMode::dark : qv::FeedbackThemeMode::light,
                .animationMilliseconds = 0,
                .locale = QString::fromLatin1(language) });
            overlay.resize(1280, 720);
            overlay.show();
            const QString stem = folder
                + QStringLiteral("/feedback_%1_%2_")
                      .arg(QString::fromLatin1(language),
                          dark ? QStringLiteral("dark") : QStringLiteral("light"));
            overlay.controller().show([](const qv::UserFeedback &) { return std::nullopt; });
            QCoreApplication::processEvents();
            qv::PainterController &painter = overlay.feedbackWidget()->painterController();
            // Bends the line by pulling its midpoint down 30: from (200, 200) to (700, 220) it
            // passes through (450, 240). The history does not notify by itself, so the listeners
            // are told by hand.
            auto stroke = [&](QPointF from, QPointF to) {
                painter.pathHistory().add(from);
                painter.pathHistory().updateCurrent((from + to) / 2 + QPointF(0, 30));
                painter.pathHistory().updateCurrent(to);
                painter.pathHistory().endCurrent();
                painter.notifyListeners();
            };
            stroke({ 200, 200 }, { 700, 220 });
            // Affects the second stroke alone, so the image shows two pens.
            painter.setDrawColor(QColor(0x21, 0x96, 0xF3));
            stroke({ 900, 600 }, { 1150, 680 });
            overlay.feedbackWidget()->sheet()->content()->noteField()->setPlainText(
                QStringLiteral("The log shows row 2 twice."));
            // Lets pending layout and update events run before the grab, as before each later
            // image.
            QCoreApplication::processEvents();
            save(&overlay, stem + QStringLiteral("draw.png"));
            // From here each state builds on the one before, so both sheet images are taken in
            // navigate mode; reordering the steps would change the pictures.
            overlay.feedbackWidget()->onModeChange(qv::FeedbackMode::navigate);
            QCoreApplication::processEvents();
            save(&overlay, stem + QStringLiteral("navigate.png"));
            overlay.feedbackWidget()->setSheetExpansion(0.5);
            QCoreApplication::processEvents();
            save(&overlay, stem + QStringLiteral("sheet_half.png"));
            overlay.feedbackWidget()->setSheetExpansion(1);
            QCoreApplication::processEvents();
            save(&overlay, stem + QStringLiteral("sheet_expanded.png"));
            overlay.controller().hide();
            QCoreApplication::processEvents();
            save(&overlay, stem + QStringLiteral("closed.png"));
        }
    }
    return 0;
}
