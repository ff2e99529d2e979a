// The feedback overlay in the kit's gallery: closed, open in draw mode with strokes and a note,
// in navigate mode, and with the sheet half and fully expanded. The overlay's texts follow the
// page's language, its theme the page's brightness; its light look is the brand's, as the shell
// gives it.

#include <kit_gallery/qv_gallery.h>
#include <pkg_themes/qv_keyboard_access.h>
#include <pkg_themes/themes/qv_brand_themes.h>
#include <tp_feedback/controls_column.h>
#include <tp_feedback/feedback_bottom_sheet.h>
#include <tp_feedback/feedback_overlay.h>

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using namespace qv;

const QSize kWindow(1280, 720);

// A stand-in for the application: a title, a form field, a log and two buttons.
QWidget *sampleApplication()
{
    auto *app = new QWidget;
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
    layout->addWidget(log, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(new QPushButton(QStringLiteral("Add to queue")));
    buttons->addWidget(new QPushButton(QStringLiteral("Start processing")));
    layout->addLayout(buttons);
    return app;
}

struct OverlayState
{
    bool open = true;
    FeedbackMode mode = FeedbackMode::draw;
    double expansion = 0;
    bool focusClose = false; // the close button wears the keyboard's ring
};

QWidget *overlayPage(QWidget *parent, const gallery::Context &context, OverlayState state)
{
    auto *overlay = new FeedbackOverlay(
        { .child = sampleApplication(),
            .feedbackThemeMode =
                context.isDark() ? FeedbackThemeMode::dark : FeedbackThemeMode::light,
            .lightFeedbackTheme =
                FeedbackThemeData({ .colorScheme = FeedbackColorScheme::fromKit(
                                        ThemeQuarnVelmstad::instance().light()->colorScheme) }),
            .animationMilliseconds = 0,
            .locale = context.locale().name() },
        parent);
    overlay->setMinimumSize(kWindow);
    overlay->resize(kWindow);
    if (!state.open) {
        return overlay;
    }
    overlay->controller().show([](const UserFeedback &) { return std::nullopt; });
    FeedbackWidget *widget = overlay->feedbackWidget();
    PainterController &painter = widget->painterController();
    auto stroke = [&](QPointF from, QPointF to) {
        painter.pathHistory().add(from);
        painter.pathHistory().updateCurrent((from + to) / 2 + QPointF(0, 30));
        painter.pathHistory().updateCurrent(to);
        painter.pathHistory().endCurrent();
        painter.notifyListeners();
    };
    stroke({ 200, 200 }, { 700, 220 });
    painter.setDrawColor(QColor(0x21, 0x96, 0xF3));
    stroke({ 900, 600 }, { 1150, 680 });
    widget->sheet()->content()->noteField()->setPlainText(context.isDutch()
            ? QStringLiteral("Het logboek toont rij 2 twee keer.")
            : QStringLiteral("The log shows row 2 twice."));
    widget->onModeChange(state.mode);
    widget->setSheetExpansion(state.expansion);
    if (state.focusClose) {
        qvShowFocusRing(widget->controlsColumn()->findChild<QWidget *>(
            QStringLiteral("close_controls_column")));
    }
    return overlay;
}

void registerFeedbackPages()
{
    auto page = [](const char *name, OverlayState state) {
        gallery::addPage({ QString::fromLatin1(name), kWindow,
            [state](QWidget *parent, const gallery::Context &context) {
                return overlayPage(parent, context, state);
            } });
    };
    page("feedback-closed", { .open = false });
    page("feedback-draw", {});
    page("feedback-navigate", { .mode = FeedbackMode::navigate });
    page("feedback-sheet_half", { .expansion = 0.5 });
    page("feedback-sheet_expanded", { .expansion = 1 });
    // The column's buttons stand edge to edge: the ring comes inside.
    page("feedback-focus_close", { .focusClose = true });
}

QV_GALLERY_PAGES(registerFeedbackPages);

} // namespace
