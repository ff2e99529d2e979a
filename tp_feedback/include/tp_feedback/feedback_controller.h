#pragma once

#include <pkg_core/qv_completion.h>
#include <pkg_state_management/qv_change_notifier.h>

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace qv {

// What a submission hands over: the note exactly as typed and the PNG of the application with
// the strokes drawn over it, and what the press callback returned for this submission.
struct UserFeedback
{
    QString text;
    QByteArray screenshot;
    QVariant receipt;
};

// draw: drags over the application become strokes; navigate: the application takes input.
enum class FeedbackMode { draw, navigate };

// "FeedbackMode.draw" or "FeedbackMode.navigate".
QString toString(FeedbackMode mode);

// Which feedback theme applies.
enum class FeedbackThemeMode { light, dark, system };

// Opens and closes the feedback overlay and keeps the receiver of the result. Found from any
// widget below the overlay with FeedbackOverlay::of().
class FeedbackController : public QVChangeNotifier
{
public:
    // Receives one submission. When it returns a completion the overlay waits for it before it
    // closes; when it returns nothing the overlay closes at once.
    using SubmitCallback = std::function<std::optional<QVCompletion>(const UserFeedback &)>;

    // Receives the note at the press of submit, before the wait and the capture: a window closed
    // in between must not cost what the user wrote, so the receiver keeps it here. What it
    // returns comes back with the same submission as UserFeedback::receipt.
    using PressCallback = std::function<QVariant(const QString &text)>;

    bool visible() const { return m_visible; }

    const SubmitCallback &submitCallback() const { return m_submitCallback; }

    const PressCallback &pressCallback() const { return m_pressCallback; }

    // Opens the overlay; `callback` and `onPress` replace any receivers stored before. Always
    // notifies.
    void show(SubmitCallback callback, PressCallback onPress = {});

    // Closes the overlay; the receiver stays stored. Always notifies.
    void hide();

private:
    bool m_visible = false;
    SubmitCallback m_submitCallback;
    PressCallback m_pressCallback;
};

} // namespace qv
