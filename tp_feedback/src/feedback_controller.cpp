/*
 * Keeps the overlay's visibility and callbacks, and notifies listeners after each change.
 */
#include <tp_feedback/feedback_controller.h>

namespace qv {

QString toString(FeedbackMode mode)
{
    return mode == FeedbackMode::draw ? QStringLiteral("FeedbackMode.draw")
                                      : QStringLiteral("FeedbackMode.navigate");
}

void FeedbackController::show(SubmitCallback callback, PressCallback onPress)
{
    m_visible = true;
    m_submitCallback = std::move(callback);
    m_pressCallback = std::move(onPress);
    notifyListeners();
}

// The stored callbacks stay in place until the next show() replaces them.
void FeedbackController::hide()
{
    m_visible = false;
    notifyListeners();
}

} // namespace qv
