#pragma once

class QAbstractScrollArea;

namespace qv {

// The application's scroll behaviour: besides the wheel and the scroll bars, lists scroll when
// they are dragged, with the mouse (left button) as with touch and the trackpad.
class QVCustomScrollBehavior
{
public:
    // Lets `area` scroll by dragging its viewport with the left mouse button.
    static void apply(QAbstractScrollArea *area);

    // Whether `area` scrolls by dragging.
    static bool isApplied(const QAbstractScrollArea *area);

    // From now on every scroll area of the application gets apply() when it is first polished.
    // The application root installs it once; further calls do nothing.
    static void install();
};

} // namespace qv
