#pragma once

#include <pkg_core/qv_completion.h>
#include <pkg_state_management/qv_change_notifier.h>

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace qv {

// What a submission hands over: the note exactly as typed and the PNG of the application with
// the strokes drawn over it.
struct UserFeedback
{
    QString text;
    QByteArray screenshot;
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

    bool visible() const { return m_visible; }

    const SubmitCallback &submitCallback() const { return m_submitCallback; }

    // Opens the overlay; `callback` replaces any receiver stored before. Always notifies.
    void show(SubmitCallback callback);

    // Closes the overlay; the receiver stays stored. Always notifies.
    void hide();

private:
    bool m_visible = false;
    SubmitCallback m_submitCallback;
};

} // namespace qv
