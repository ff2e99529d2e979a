/*
 * Builds the feedback and crash mails as plain values, each with the same content twice: a plain
 * text body and an HTML body. Both kinds start from one helper that fills in the addresses and the
 * subject, then add the header line and their own content. Nothing is sent here. Text from outside
 * is escaped for the HTML body only, so a new piece of content has to be added to both bodies.
 */
#include "runner_support_p.h"

#include <pkg_simple_runner/mail_message.h>

namespace qv {

namespace {

MailMessage addressed(const FeedbackData &data, const QVBuildVersion &buildVersion)
{
    MailMessage mail;
    mail.fromName = buildVersion.packageName();
    mail.from = data.sender;
    mail.to = data.recipient;
    mail.cc = data.copyRecipients;
    mail.subject = QStringLiteral("[FEEDBACK] ") + buildVersion.packageName() + QLatin1Char(' ')
        + buildVersion.versionNumber();
    return mail;
}

// Every line of the text as a paragraph of its own, the paragraphs joined by line feeds.
QString paragraphs(const QString &text)
{
    // Empty lines are kept as empty paragraphs: "a\n\nb" gives <p>a</p>, <p></p> and <p>b</p>. An
    // empty text still gives one empty paragraph.
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        lines << QStringLiteral("<p>") + line.toHtmlEscaped() + QStringLiteral("</p>");
    }
    return lines.join(QLatin1Char('\n'));
}

QString suppressedLine(int suppressed)
{
    return QStringLiteral("%1 more error report(s) since the previous mail were not mailed.")
        .arg(suppressed);
}

} // namespace

QString mailHeaderLine(const QVBuildVersion &buildVersion)
{
    // For package app, version 1.2, user ann and host pc this gives app/1.2/ann@pc followed by the
    // operating system in brackets. An unknown user name shows as two dashes.
    return buildVersion.packageName() + QLatin1Char('/') + buildVersion.versionNumber()
        + QLatin1Char('/') + runner::userName().value_or(QStringLiteral("--")) + QLatin1Char('@')
        + runner::hostName() + QStringLiteral(" (") + runner::operatingSystem() + QLatin1Char(')');
}

MailMessage feedbackMail(const FeedbackData &data, const QVBuildVersion &buildVersion,
    const QString &headerLine, const QString &note, const QByteArray &screenshotPng)
{
    MailMessage mail = addressed(data, buildVersion);
    mail.text = headerLine + QStringLiteral("\r\n\r\n") + note + QStringLiteral("\r\n");
    mail.html = QStringLiteral("<p>") + headerLine.toHtmlEscaped()
        + QStringLiteral("</p><p></p><p>") + note.toHtmlEscaped() + QStringLiteral("</p><p></p>");
    // A note kept at the press of submit, whose window closed before the capture, has no
    // screenshot: it goes without an empty image.
    if (screenshotPng.isEmpty()) {
        return mail;
    }
    MailAttachment screenshot;
    screenshot.data = screenshotPng;
    screenshot.contentType = QStringLiteral("image/png");
    screenshot.fileName = QStringLiteral("screenshot.png");
    screenshot.contentId = QStringLiteral("<screenshot@1.0>");
    const QString cid = screenshot.contentId.mid(1, screenshot.contentId.size() - 2);
    mail.html +=
        QStringLiteral("<p><img src=\"cid:") + cid + QStringLiteral("\" alt=\"screenshot\"/></p>");
    mail.attachment = std::move(screenshot);
    return mail;
}

MailMessage crashMail(const FeedbackData &data, const QVBuildVersion &buildVersion,
    const QString &headerLine, const QString &exceptionText, const std::optional<QString> &stack,
    int suppressed)
{
    MailMessage mail = addressed(data, buildVersion);
    const QString stackText = stack.value_or(QStringLiteral("null"));
    mail.text = headerLine + QStringLiteral("\r\n\r\n") + exceptionText + QStringLiteral("\r\n")
        + stackText + QStringLiteral("\r\n");
    mail.html = QStringLiteral("<p>") + headerLine.toHtmlEscaped() + QStringLiteral("</p><p></p>")
        + paragraphs(exceptionText) + QStringLiteral("<p></p>") + paragraphs(stackText)
        + QStringLiteral("<p></p>");
    // The count line appears in both bodies, and only when at least one report was held back.
    if (suppressed > 0) {
        mail.text += suppressedLine(suppressed) + QStringLiteral("\r\n");
        mail.html += QStringLiteral("<p>") + suppressedLine(suppressed) + QStringLiteral("</p>");
    }
    return mail;
}

} // namespace qv
