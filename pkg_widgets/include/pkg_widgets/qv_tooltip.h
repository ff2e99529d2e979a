#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace qv {

// A tooltip that stays away for an empty message: the text shows half a second after the
// pointer comes to rest over its widget, in a rounded box in the theme's on-surface-variant
// colour, and goes when the pointer leaves or presses.
class QVTooltip : public QWidget
{
    Q_OBJECT

public:
    using Message = std::function<QString()>;

    // `child` under a tooltip of `message`, with the help cursor; `child` itself, unchanged,
    // when the message is empty.
    static QWidget *wrap(const Message &message, QWidget *child);

    // Gives `target` (which keeps its own cursor) the tooltip of `message`; nothing when the
    // message is empty. The tooltip belongs to the target and goes with it.
    static void attach(QWidget *target, const Message &message);

    // The box a tooltip of `text` shows in the theme of `context`, as a plain child of `parent`
    // (the gallery shows it in place; the tooltip itself is a window of its own).
    static QWidget *tipBox(const QString &text, const QWidget *context, QWidget *parent);

    // The tooltip shown at the moment, or nullptr.
    static QWidget *shownTip();

    // How long the pointer rests before the tooltip shows.
    static constexpr int waitMs = 500;

    QVTooltip(const QString &message, QWidget *child, QWidget *parent = nullptr);

    const QString &message() const { return m_message; }

    QWidget *child() const { return m_child; }

private:
    QString m_message;
    QWidget *m_child = nullptr;
};

} // namespace qv
