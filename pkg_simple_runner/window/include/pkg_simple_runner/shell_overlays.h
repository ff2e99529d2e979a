#pragma once

#include <pkg_rate_limit/qv_timer_source.h>

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <deque>
#include <memory>
#include <optional>

class QTimer;

class QVariantAnimation;

namespace qv {

class QVThemeScope;
struct QVThemeData;

// The notice area: short messages at the foot of the window, one at a time, the others waiting
// their turn. A child of the window's top widget, kept at its foot as it resizes. It steps aside
// while the keyboard focus is on a control it covers (the page's footer), so that the focus is
// never out of sight; its time runs on meanwhile.
class NoticeArea : public QWidget
{
    Q_OBJECT

public:
    // Notices time out on `timers` (the system's when null).
    explicit NoticeArea(QWidget *window, QVTimerSource *timers = nullptr);

    // Queues a notice for `seconds`; without a colour it takes the theme's snack-bar colours. A
    // text longer than kReadableTextLength is shown cut, followed by "…".
    void show(const QString &text, int seconds, std::optional<QColor> background = std::nullopt);

    // Removes the notice shown and those waiting.
    void clear();

    // Notices wear the theme of `scope` (the window's content, beside which the area stands),
    // and follow it as it changes; without one, the theme found around the area.
    void followTheme(QVThemeScope *scope);

    // The text shown now (or standing aside for the focus), empty when none.
    QString currentText() const;

    // The notice area of the window that holds `context`, or nullptr.
    static NoticeArea *of(const QWidget *context);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Notice
    {
        QString text;
        int seconds = 0;
        std::optional<QColor> background;
    };

    void showNext();
    void place();
    // Shown while there is a notice and the focus is not on a control under it.
    void followFocus();
    // The notice's colours and text style from the theme.
    void applyTheme();

    std::deque<Notice> m_waiting;
    std::optional<Notice> m_current;
    QLabel *m_label = nullptr;
    QColor m_background;
    QPointer<QVThemeScope> m_scope;
    bool m_watchingFocus = false;
    QVTimerSource *m_timers;
    std::shared_ptr<QVTimer> m_timer;
};

// The toast area: a message centred in the window for a few seconds, in its own look or on
// black at 87 % with a corner radius of 10; it fades in over 250 milliseconds and, after its
// time, fades out over as long before it goes. A text longer than kReadableTextLength is shown
// cut, followed by "…".
class ToastArea : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDisplayMs = 2000;

    explicit ToastArea(QWidget *window);

    // The red failure toast of a run: white text of 15 pixels on #DC3545, radius 5.
    void showFailure(const QString &text);
    void showText(const QString &text);

    QString currentText() const;

    // How opaque the toast is drawn now: rising while it appears, falling while it goes.
    double opacity() const;

    static ToastArea *of(const QWidget *context);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showToast(const QString &text, QColor background, double radius, int padding);
    void place();
    void animate(double from, double to, bool leaving);
    void applyOpacity();

    QLabel *m_label = nullptr;
    QTimer *m_timer = nullptr;
    QColor m_background;
    double m_radius = 10;
    double m_progress = 1;
    bool m_leaving = false;
    QPointer<QVariantAnimation> m_animation;
};

} // namespace qv
