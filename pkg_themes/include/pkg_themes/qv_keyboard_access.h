#pragma once

#include <QList>
#include <QLocale>
#include <QString>

class QColor;
class QPainter;
class QRectF;
class QWidget;

namespace qv {

struct QVThemeData;

// The names under which controls without a text of their own are announced to assistive
// technology, in English and Dutch (any other language reads English).
enum class QVAccessibleText {
    darkMode,
    closeFeedback,
    undoStroke,
    clearDrawing,
    verticalScrollBar,
    horizontalScrollBar,
    applicationPage,
    feedbackControls,
    languageList,
};

QString qvAccessibleText(QVAccessibleText key, const QLocale &locale);

// "Red pen" for the pen colour #f44336 and the other three pens of the feedback overlay; any
// other colour is named by its hex text after the word pen.
QString qvPenColorName(const QColor &color, const QLocale &locale);

// Keyboard focus across the window.
//
// The focus ring: once installed, the control that has taken the focus from the keyboard (Tab,
// Shift+Tab, a shortcut, a window coming back, or the program handing it on) wears a ring of
// the theme's on-surface colour around an inner line of its surface colour, so that it reads on
// light and dark backgrounds alike. A mouse click takes the ring away. Enter and Return press a
// focused button as Space does. Scroll bars without a name are named by their direction in
// their language. Installed by the first theme scope; installing again does
// nothing.
void qvInstallKeyboardFocus();

// Paints the focus ring inside `rect`.
void qvPaintFocusRing(QPainter &painter, const QRectF &rect, const QVThemeData &theme);

// The control that wears the focus ring now, or nullptr (tests, the gallery).
QWidget *qvFocusRingWidget();

// Puts the ring on `widget`, which has the focus from the keyboard, again (the focus came back
// with its window, or a rebuilt control took over from the one that had it).
void qvMarkKeyboardFocus(QWidget *widget);

// Shows the ring on `widget` as if it had taken the focus from the keyboard (the gallery's
// still pictures, where no key is ever pressed).
void qvShowFocusRing(QWidget *widget);

// The widget that has the keyboard focus, looking through graphics views into the widgets
// they embed: QApplication::focusWidget() answers the view.
QWidget *qvEffectiveFocusWidget();

// The tab stops below `root` (itself included) in tree order: visible, enabled widgets that
// take the focus by Tab. While a focus trap (an open modal panel) is shown below `root`, only
// the stops inside the last such trap count.
QList<QWidget *> qvTabStops(QWidget *root);

// Marks `widget` as a focus trap (see qvTabStops).
void qvSetFocusTrap(QWidget *widget, bool trap);

} // namespace qv
