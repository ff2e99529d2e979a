/*
 * Ties an animation to a widget's visibility by an event filter that turns show and hide events
 * into start, resume and pause.
 */
#include "qv_run_while_shown_p.h"

#include <QEvent>
#include <QPointer>

namespace qv {

namespace {

class ShownRunner : public QObject
{
public:
    // Being the widget's child gives the runner the widget's lifetime, so nobody has to keep or
    // delete it.
    ShownRunner(QWidget *widget, QAbstractAnimation *animation, std::function<bool()> mayRun)
        : QObject(widget)
        , m_animation(animation)
        , m_mayRun(std::move(mayRun))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_animation || watched != parent()) {
            return false;
        }
        if (event->type() == QEvent::Show) {
            // Asked before both resume and start, so a refusal leaves a paused animation paused
            // too.
            if (m_mayRun && !m_mayRun()) {
                return false;
            }
            if (m_animation->state() == QAbstractAnimation::Paused) {
                m_animation->resume();
            } else if (m_animation->state() == QAbstractAnimation::Stopped) {
                // A running animation is left alone, so a repeated show does not restart it.
                m_animation->start();
            }
        } else if (event->type() == QEvent::Hide
            && m_animation->state() == QAbstractAnimation::Running) {
            m_animation->pause();
        }
        // The event is only observed; the widget still handles it.
        return false;
    }

private:
    // Held weakly: the animation may go before the widget does.
    QPointer<QAbstractAnimation> m_animation;
    std::function<bool()> m_mayRun;
};

} // namespace

void runOnlyWhileShown(QWidget *widget, QAbstractAnimation *animation, std::function<bool()> mayRun)
{
    new ShownRunner(widget, animation, std::move(mayRun));
}

} // namespace qv
