#pragma once

#include <pkg_core/qv_completion.h>
#include <tp_feedback/feedback_controller.h>
#include <tp_feedback/feedback_layout.h>
#include <tp_feedback/feedback_theme.h>
#include <tp_feedback/painter_controller.h>

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QGraphicsProxyWidget;
class QGraphicsScene;
class QGraphicsView;
class QVariantAnimation;

namespace qv {

class ControlsColumn;
class QVThemeScope;
class FeedbackBottomSheet;
class FeedbackLocalizations;
class QVTimer;
class QVTimerSource;
class ScreenshotController;
class FeedbackWidget;

// How the overlay is configured.
struct FeedbackOverlayOptions
{
    // The application's root widget; the overlay takes it over for good.
    QWidget *child = nullptr;
    FeedbackThemeMode feedbackThemeMode = FeedbackThemeMode::system;
    FeedbackThemeData lightFeedbackTheme = FeedbackThemeData();
    std::optional<FeedbackThemeData> darkFeedbackTheme = FeedbackThemeData::dark();
    FeedbackMode startMode = FeedbackMode::draw;
    double capturePixelRatio = 3.0;
    // Where the submission's delay comes from; the system's timers when none is given.
    QVTimerSource *timerSource = nullptr;
    int animationMilliseconds = 300;
    // The locale the texts follow; the system's when none is given.
    std::optional<QString> locale = std::nullopt;
};

// Whether the dark feedback theme is wanted: the mode is dark, or system on a dark platform.
// Qt 6.4 does not report the platform's colour scheme, so the window passes false and "system"
// counts as light.
bool wantsDarkFeedbackTheme(FeedbackThemeMode mode, bool platformIsDark);

// The dark theme when it is wanted and given, else the light one.
FeedbackThemeData chooseFeedbackTheme(FeedbackThemeMode mode, bool platformIsDark,
    const FeedbackThemeData &light, const std::optional<FeedbackThemeData> &dark);

// Wraps the whole application so that a user can report a problem from inside it: opening
// shrinks the live application into the upper part of the window, where it can be drawn on or
// used, with a sheet for a note below; a submission hands the note and a PNG of the application
// with the drawing to the receiver given to show().
class FeedbackOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit FeedbackOverlay(FeedbackOverlayOptions options, QWidget *parent = nullptr);
    ~FeedbackOverlay() override;

    // The controller of the nearest overlay at or above `context` (also from inside the
    // application it wraps). Throws when there is none.
    static FeedbackController &of(const QWidget *context);

    FeedbackController &controller() const { return *m_controller; }

    // The theme in force.
    const FeedbackThemeData &themeData() const;

    const FeedbackLocalizations &texts() const { return *m_texts; }

    const FeedbackOverlayOptions &options() const { return m_options; }

    // Changing the theme rebuilds the overlay: an open overlay goes back to its start mode.
    void setFeedbackThemeMode(FeedbackThemeMode mode);
    void setFeedbackThemes(
        const FeedbackThemeData &light, const std::optional<FeedbackThemeData> &dark);

    FeedbackWidget *feedbackWidget() const { return m_widget; }

    // Takes the configuration anew, as a rebuild from above does (the window calls it when the
    // application's language changes): an open overlay returns to its start mode.
    void rebuild();

private:
    FeedbackOverlayOptions m_options;
    std::shared_ptr<FeedbackController> m_controller;
    QVChangeNotifier::ListenerId m_listener = 0;
    const FeedbackLocalizations *m_texts = nullptr;
    FeedbackWidget *m_widget = nullptr;
};

// The overlay proper: the application in a scaled and clipped graphics scene, the drawing
// layer over it, the controls column and the note sheet, and the submission.
class FeedbackWidget : public QWidget
{
public:
    FeedbackWidget(FeedbackOverlay *overlay, QWidget *child, QWidget *parent = nullptr);
    ~FeedbackWidget() override;

    // Takes the overlay's state as it is now: the mode returns to the start mode, opening or
    // closing starts when the controller's flag changed.
    void updateFromOverlay();

    FeedbackMode mode() const { return m_mode; }

    void setMode(FeedbackMode mode);

    double sheetExpansion() const { return m_sheetExpansion; }

    void setSheetExpansion(double expansion);

    // The linear open animation value, 0 closed to 1 open, and its curved form.
    double animationValue() const { return m_animationValue; }

    double progress() const;

    // Whether the controls and the sheet are present (the overlay is not at rest closed).
    bool showParts() const;

    // Whether drags over the application draw.
    bool isPainting() const;

    PainterController &painterController() { return *m_painter; }

    // The geometry in force.
    FeedbackLayout currentLayout() const;

    // The submission: hands the note to the controller's press callback at once, waits
    // 200 ms, captures, hands the result to the controller's receiver, waits for its
    // completion, forgets the sent note, closes and clears the strokes.
    QVCompletion submit(const QString &text);

    // The back action of the overlay: undoes the last stroke or closes; declines unless the
    // overlay is open in draw mode.
    bool backButtonIntercept();

    // The control handlers.
    void onClose();
    void onModeChange(FeedbackMode mode);
    void onPenColor(const QColor &color);
    void onUndoStroke();
    void onClearAll();

    QWidget *application() const { return m_child; }

    QGraphicsView *view() const { return m_view; }

    QGraphicsProxyWidget *applicationProxy() const { return m_appProxy; }

    ControlsColumn *controlsColumn() const { return m_controls; }

    FeedbackBottomSheet *sheet() const { return m_sheet; }

    const ScreenshotController &screenshotController() const { return *m_capture; }

    // The tab stops of the window part this overlay covers, in the order Tab visits them:
    // while open, the controls column and the sheet, then the application (in navigate mode);
    // while closed, the application alone.
    QList<QWidget *> tabStops() const;

    // Moves the keyboard focus to the next (or previous) tab stop, round the end; answers
    // whether there was one.
    bool moveFocus(bool next);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    class ClipItem;
    class StrokeLayer;

    void relayout();
    void applyTheme();
    void updateControls();
    void ensureSheet(bool present);
    void animateTo(bool open);
    void snapSheet();
    void hideKeyboard();
    void forwardPaletteAndFont();
    void focusStop(QWidget *stop, Qt::FocusReason reason);
    void forgetNote(const QString &sent);
    bool ownsStop(const QWidget *widget) const;

    FeedbackOverlay *m_overlay;
    QPointer<QWidget> m_child;
    bool m_visible = false;
    FeedbackMode m_mode;
    double m_sheetExpansion = 0;
    double m_animationValue = 0;
    std::unique_ptr<PainterController> m_painter;
    int m_shownStrokes = 0;
    QColor m_shownColor;
    std::unique_ptr<ScreenshotController> m_capture;
    // The waits before the submissions' captures, each press its own; those still waiting are
    // cancelled when the overlay goes.
    std::vector<std::shared_ptr<QVTimer>> m_submitTimers;
    QVariantAnimation *m_animation = nullptr;
    QVariantAnimation *m_snap = nullptr; // a released sheet settling
    QGraphicsView *m_view = nullptr;
    QGraphicsScene *m_scene = nullptr;
    ClipItem *m_clip = nullptr;
    QGraphicsProxyWidget *m_appProxy = nullptr;
    StrokeLayer *m_strokes = nullptr;
    // The controls and the sheet paint from a kit theme made from the feedback theme.
    QVThemeScope *m_controlsScope = nullptr;
    ControlsColumn *m_controls = nullptr;
    QGraphicsProxyWidget *m_controlsProxy = nullptr;
    QVThemeScope *m_sheetScope = nullptr;
    FeedbackBottomSheet *m_sheet = nullptr;
    // The note, kept here rather than in the sheet, which goes when the overlay has closed.
    QString m_note;
    // The tab stop that had the focus last, and the one that had it when the overlay opened:
    // the focus goes back there when the window or the application comes back.
    QPointer<QWidget> m_lastFocus;
    QPointer<QWidget> m_openedFrom;
    // What the last focused stop was, so that the focus finds its successor when a rebuild
    // replaces it (the file selector after a pick, a button bar after a change of state).
    QString m_lastFocusKey;
    QMetaObject::Connection m_lastFocusGone;
    bool m_lastFocusByKeyboard = false;
    void noteFocus(QWidget *stop, Qt::FocusReason reason);
    void refocusReplaced();
};

} // namespace qv
