#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace qv {

// `message` as HTML: every character escaped, line breaks kept, and the web addresses
// ("http://", "https://", "www.") and e-mail addresses in it made links of `linkColor`. A
// message holding markup shows that markup as text.
QString linkifiedHtml(const QString &message, const QString &linkColor = QStringLiteral("#FFEB3B"));

// The whole application when it cannot start (a required tool is missing): a window with an app
// bar holding the title and, centred, a red box with the message, selectable, its addresses
// links that open in the browser or mail program. Light or dark as the system is.
class QVFailedApplication : public QWidget
{
public:
    QVFailedApplication(const QString &title, const QString &message, QWidget *parent = nullptr);

    // The label that shows the message.
    QLabel *messageLabel() const { return m_message; }

private:
    QLabel *m_message = nullptr;
};

} // namespace qv
