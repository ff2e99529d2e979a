#pragma once

#include <pkg_core/qv_completion.h>
#include <tp_feedback/feedback_theme.h>

#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qv {

class FeedbackLocalizations;

// The submit function: takes the note exactly as typed.
using FeedbackSendFunction = std::function<QVCompletion(const QString &text)>;

// The note form: the prompt, a note field two lines high and the submit button. The form
// starts empty; the overlay hands it the note the user left and keeps it over a close.
class StringFeedback : public QWidget
{
public:
    StringFeedback(FeedbackSendFunction onSend, bool inDraggableSheet, QWidget *parent = nullptr);

    void setTexts(const FeedbackLocalizations &texts);
    void setTheme(const FeedbackThemeData &theme);

    // "text_input_field" and "submit_feedback_button".
    QPlainTextEdit *noteField() const { return m_field; }

    QPushButton *submitButton() const { return m_submit; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FeedbackSendFunction m_onSend;
    QLabel *m_description = nullptr;
    QPlainTextEdit *m_field = nullptr;
    QPushButton *m_submit = nullptr;
    FeedbackThemeData m_theme;
};

// The sheet at the bottom of the open overlay: it shows the note form and can be dragged up
// to fill the window, settling at its collapsed or its full size when released.
class FeedbackBottomSheet : public QWidget
{
public:
    struct Handlers
    {
        FeedbackSendFunction onSend;
        // The drag moved the sheet's top by `dy` pixels (negative: up).
        std::function<void(double dy)> onDrag;
        // The drag ended.
        std::function<void()> onRelease;
        // The back action: collapses an expanded sheet; false when it was collapsed.
        std::function<bool()> onBackButton;
    };

    explicit FeedbackBottomSheet(Handlers handlers, QWidget *parent = nullptr);
    ~FeedbackBottomSheet() override;

    void setTexts(const FeedbackLocalizations &texts);
    void setTheme(const FeedbackThemeData &theme);

    // 0 collapsed to 1 fully expanded: the top corners round off as it collapses.
    void setExpansion(double expansion);

    StringFeedback *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Handlers m_handlers;
    StringFeedback *m_content = nullptr;
    FeedbackThemeData m_theme;
    double m_expansion = 0;
    bool m_dragging = false;
    double m_lastY = 0;
};

} // namespace qv
