#pragma once

class QAbstractScrollArea;

namespace qv {

// The application's scroll behaviour: besides the wheel and the scroll bars, lists scroll when
// they are dragged, with the mouse (left button) as with touch and the trackpad. A drag that
// already means something keeps its meaning: areas that select or edit text, hand the mouse to
// a scene (the feedback overlay's drawing), move rows or select several do not scroll by
// dragging, and in the others a drag that starts on selectable text, a text field, a slider or
// a nested scroll area is left to that control.
class QVCustomScrollBehavior
{
public:
    // Lets `area` scroll by dragging its viewport with the left mouse button, unless a drag
    // already means something there (above).
    static void apply(QAbstractScrollArea *area);

    // Whether `area` scrolls by dragging.
    static bool isApplied(const QAbstractScrollArea *area);

    // From now on every scroll area of the application gets apply() when it is first polished.
    // The application root installs it once; further calls do nothing.
    static void install();
};

} // namespace qv
