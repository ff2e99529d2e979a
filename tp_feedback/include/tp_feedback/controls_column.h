#pragma once

#include <tp_feedback/feedback_controller.h>
#include <tp_feedback/feedback_theme.h>

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace qv {

class FeedbackLocalizations;

// The handlers of the controls column.
struct ControlsColumnHandlers
{
    std::function<void(const QColor &)> onPenColor;
    std::function<void()> onUndoStroke;
    std::function<void(FeedbackMode)> onModeChange;
    std::function<void()> onClose;
    std::function<void()> onClearAll;
};

// The vertical bar beside the shrunken application: close, the two mode buttons, undo, clear
// and one button per pen colour, on a card with rounded ends.
class ControlsColumn : public QWidget
{
public:
    explicit ControlsColumn(ControlsColumnHandlers handlers, QWidget *parent = nullptr);

    // Shows the given state; rebuilds the colour buttons when the pen colours change.
    void setState(FeedbackMode mode, const QColor &currentPenColor, const QList<QColor> &penColors,
        const FeedbackLocalizations &texts, const FeedbackThemeData &theme);

    // The button with the given key ("close_controls_column", "navigate_button", "draw_button",
    // "undo_button", "clear_button", or a colour's name such as "#f44336").
    QAbstractButton *button(const QString &key) const;

    // The theme its buttons paint with.
    const FeedbackThemeData &theme() const { return m_theme; }

    // The buttons' own sizes, one under the other; worked out afresh on every call, since the
    // overlay places the column by it right after its texts change.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ControlsColumnHandlers m_handlers;
    QVBoxLayout *m_layout = nullptr;
    QList<QColor> m_penColors;
    QList<QAbstractButton *> m_colorButtons;
    FeedbackThemeData m_theme;
};

} // namespace qv
