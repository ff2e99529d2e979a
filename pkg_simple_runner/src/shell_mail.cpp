/*
 * Mails feedback and crash reports through a shared sender and deals with the outcome in
 * callbacks. Feedback that could not be sent is written to the application's data folder, and the
 * notice then names the file. A crash report must first pass a check for repeats and then a limit
 * per time window. Reports stopped there are counted, and the next crash mail carries that count.
 */
#include "runner_support_p.h"

#include <pkg_core/qv_logger.h>
#include <pkg_simple_runner/shell_mail.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace qv {

namespace {

qint64 monotonicNow()
{
    // The timer starts at the first call, which makes later readings milliseconds since then.
    // Changes to the wall clock do not shift the crash window.
    static QElapsedTimer timer;
    if (!timer.isValid()) {
        timer.start();
    }
    return timer.elapsed();
}

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    // The bytes reach the path only at commit, so a failed write leaves no half file there.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

ShellMail::ShellMail(std::shared_ptr<MailSender> sender, QVBuildVersion buildVersion)
    : m_sender(std::move(sender))
    , m_buildVersion(std::move(buildVersion))
    , m_clock(&monotonicNow)
{ }

void ShellMail::setClock(std::function<qint64()> clock)
{
    m_clock = std::move(clock);
}

QString ShellMail::keptFeedbackFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/feedback");
}

QString ShellMail::keepFeedback(const QString &note, const QByteArray &png) const
{
    const QString folder = keptFeedbackFolder();
    if (!QDir().mkpath(folder)) {
        return QString();
    }
    // Part of a new id follows the time, so two notes in the same millisecond get different names.
    // Note and picture share this base.
    const QString base = folder + QStringLiteral("/feedback-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"))
        + QLatin1Char('-') + runner::newId().left(8);
    const QString text =
        mailHeaderLine(m_buildVersion) + QStringLiteral("\n\n") + note + QLatin1Char('\n');
    // The note decides the result; a picture that cannot be written does not undo it.
    if (!writeWhole(base + QStringLiteral(".txt"), text.toUtf8())) {
        return QString();
    }
    if (!png.isEmpty()) {
        writeWhole(base + QStringLiteral(".png"), png);
    }
    return base + QStringLiteral(".txt");
}

void ShellMail::sendFeedback(
    const FeedbackData &data, const QString &note, const QByteArray &png, Notice notice)
{
    MailMessage mail =
        feedbackMail(data, m_buildVersion, mailHeaderLine(m_buildVersion), note, png);
    // The callback holds its own copies of the note and picture, because a failure may be reported
    // after this call has returned.
    m_sender->send(std::move(mail), [this, note, png, notice](const MailResult &result) {
        if (result.sent) {
            debugPrint(result.report);
            if (notice) {
                notice(QStringLiteral("Thank you for your feedback!"), 15);
            }
            return;
        }
        debugPrint(QStringLiteral("Message not sent: ") + result.error);
        QString text = result.error;
        const QString kept = keepFeedback(note, png);
        if (!kept.isEmpty()) {
            text += QStringLiteral("\nYour feedback was kept in ") + kept;
        }
        if (notice) {
            notice(text, 15);
        }
    });
}

bool ShellMail::sendCrash(
    const FeedbackData &data, const QString &exceptionText, const std::optional<QString> &stack)
{
    // Text and stack together form the key: the same message with another stack counts as a new
    // error.
    const QString key = exceptionText + QLatin1Char('\n') + stack.value_or(QString());
    if (m_reported.contains(key)) {
        ++m_heldBack;
        return false;
    }
    const qint64 now = m_clock();
    // Times are stored oldest first. A mail at time 0 still counts at kCrashWindowMs - 1 and drops
    // out at kCrashWindowMs.
    while (!m_recentCrashMails.isEmpty() && now - m_recentCrashMails.first() >= kCrashWindowMs) {
        m_recentCrashMails.removeFirst();
    }
    if (m_recentCrashMails.size() >= kCrashMailsPerWindow) {
        // Not marked as reported: it may go out once the rate allows.
        ++m_heldBack;
        return false;
    }
    m_reported.insert(key);
    m_recentCrashMails << now;
    MailMessage mail = crashMail(
        data, m_buildVersion, mailHeaderLine(m_buildVersion), exceptionText, stack, m_heldBack);
    // Reset only after the count went into the mail above.
    m_heldBack = 0;
    m_sender->send(std::move(mail), [](const MailResult &result) {
        if (result.sent) {
            debugPrint(result.report);
        } else {
            debugPrint(QStringLiteral("Message not sent: ") + result.error);
            debugPrint(result.error);
        }
    });
    return true;
}

} // namespace qv
