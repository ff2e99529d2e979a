#pragma once

#include <pkg_core/qv_build_version.h>
#include <pkg_simple_runner/feedback_data.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

// A file that goes with a mail.
struct MailAttachment
{
    QByteArray data;
    QString contentType; // "image/png"
    QString fileName; // "screenshot.png"
    QString contentId; // with its angle brackets: "<screenshot@1.0>"
};

// One mail of the shell, ready for the sender: addresses, subject, a text and an HTML body and
// at most one attachment.
struct MailMessage
{
    QString fromName; // the display name of the sender
    QString from;
    QString to;
    QStringList cc;
    QString subject;
    QString text;
    QString html;
    std::optional<MailAttachment> attachment;
};

// package/version/user@host (os): the line that opens both mails; "--" for an unknown user.
QString mailHeaderLine(const QVBuildVersion &buildVersion);

// The feedback mail of a note and its PNG screenshot (none when there are no bytes). The note
// goes into the HTML body escaped, so that markup typed by the user shows as typed.
MailMessage feedbackMail(const FeedbackData &data, const QVBuildVersion &buildVersion,
    const QString &headerLine, const QString &note, const QByteArray &screenshotPng);

// The crash mail of an error report: the exception's text and its stack ("null" when none).
// Exception texts carry workbook cells and file names; they are escaped in the HTML body.
// `suppressed` counts the earlier reports that were not mailed (repeats, or over the rate);
// when above zero, one line says so at the end of both bodies.
MailMessage crashMail(const FeedbackData &data, const QVBuildVersion &buildVersion,
    const QString &headerLine, const QString &exceptionText, const std::optional<QString> &stack,
    int suppressed = 0);

} // namespace qv
