/*
 * Mails feedback and crash reports through a shared sender and keeps feedback on disk until the
 * relay has accepted it. Feedback is first written as a text file with an optional screenshot
 * beside it, then queued; the sender's callback deletes the files on success and leaves them on
 * failure. Files left over are read back and queued again by the method for kept feedback, which
 * relies on the exact layout the writing method produces. Crash mails are not kept on disk but are
 * filtered for repeats and limited in rate, with a count of those held back.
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

// Milliseconds since the first call, which starts the timer and so returns about 0. Only
// differences between two values mean anything.
qint64 monotonicNow()
{
    static QElapsedTimer timer;
    if (!timer.isValid()) {
        timer.start();
    }
    return timer.elapsed();
}

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    // QSaveFile replaces the target only on commit, so a failed or short write leaves no
    // half-written file under the final name.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// The screenshot kept beside a kept note.
QString screenshotFile(const QString &noteFile)
{
    // Swaps the last four characters, so the path must end in a three-letter extension:
    // feedback-x.txt becomes feedback-x.png.
    QString png = noteFile;
    png.replace(png.size() - 4, 4, QStringLiteral(".png"));
    return png;
}

// Removes a kept note and its screenshot once the relay has accepted them.
void forgetFeedback(const QString &noteFile)
{
    if (!noteFile.isEmpty()) {
        QFile::remove(screenshotFile(noteFile));
        QFile::remove(noteFile);
    }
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

QString ShellMail::keepFeedback(const QString &note) const
{
    // Keeps the note without a screenshot. The returned path can be passed to sendFeedback as
    // keptAtPress; it is empty when nothing could be written.
    return writeKeptFeedback(mailHeaderLine(m_buildVersion), note, QByteArray());
}

QString ShellMail::writeKeptFeedback(
    const QString &headerLine, const QString &note, const QByteArray &png) const
{
    const QString folder = keptFeedbackFolder();
    if (!QDir().mkpath(folder)) {
        return QString();
    }
    // The time has a fixed width, so sorting by name is sorting by age. The id part separates
    // notes kept in the same millisecond.
    const QString base = folder + QStringLiteral("/feedback-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"))
        + QLatin1Char('-') + runner::newId().left(8);
    // The screenshot first, so that a note on disk finds it beside it.
    if (!png.isEmpty()) {
        writeWhole(base + QStringLiteral(".png"), png);
    }
    const QString text = headerLine + QStringLiteral("\n\n") + note + QLatin1Char('\n');
    if (!writeWhole(base + QStringLiteral(".txt"), text.toUtf8())) {
        // A screenshot without its note would not be found again, since kept feedback is looked up
        // by its text file.
        QFile::remove(base + QStringLiteral(".png"));
        return QString();
    }
    return base + QStringLiteral(".txt");
}

void ShellMail::sendFeedback(const FeedbackData &data, const QString &note, const QByteArray &png,
    Notice notice, const QString &keptAtPress)
{
    const QString headerLine = mailHeaderLine(m_buildVersion);
    // Kept before it goes, and until the relay has accepted it: a window closed (or a process
    // ended) while the mail is on its way loses nothing. The note kept at the press takes the
    // screenshot; a second item would be mailed a second time at the next start.
    QString kept = keptAtPress;
    if (kept.isEmpty() || !QFile::exists(kept)) {
        kept = writeKeptFeedback(headerLine, note, png);
    } else if (!png.isEmpty()) {
        writeWhole(screenshotFile(kept), png);
    }
    MailMessage mail = feedbackMail(data, m_buildVersion, headerLine, note, png);
    // The callback holds copies of the path and the notice and does not touch this object, as it
    // runs later, when the relay has answered.
    m_sender->send(std::move(mail), [kept, notice](const MailResult &result) {
        if (result.sent) {
            debugPrint(result.report);
            forgetFeedback(kept);
            if (notice) {
                notice(QStringLiteral("Thank you for your feedback!"), 15);
            }
            return;
        }
        debugPrint(QStringLiteral("Message not sent: ") + result.error);
        QString text = result.error;
        if (!kept.isEmpty()) {
            text += QStringLiteral("\nYour feedback was kept in ") + kept;
        }
        if (notice) {
            notice(text, 15);
        }
    });
}

int ShellMail::sendKeptFeedback(const FeedbackData &data)
{
    const QDir folder(keptFeedbackFolder());
    const QStringList names =
        folder.entryList({ QStringLiteral("feedback-*.txt") }, QDir::Files, QDir::Name);
    int count = 0;
    for (const QString &name : names) {
        const QString noteFile = folder.filePath(name);
        QFile file(noteFile);
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        // The header line of the run that wrote it, an empty line, the note and a line end.
        QString text = QString::fromUtf8(file.readAll());
        const qsizetype split = text.indexOf(QStringLiteral("\n\n"));
        // A file without the separator or the final line end does not have the written layout; it
        // is skipped and stays on disk.
        if (split < 0 || !text.endsWith(QLatin1Char('\n'))) {
            continue;
        }
        // Drops the one line end added on writing. For "H\n\nhi\n" the split is 1, which leaves
        // "H" as header and "hi" as note. Only the first empty line splits, so empty lines within
        // the note survive.
        text.chop(1);
        QByteArray png;
        QFile screenshot(screenshotFile(noteFile));
        if (screenshot.open(QIODevice::ReadOnly)) {
            png = screenshot.readAll();
        }
        MailMessage mail =
            feedbackMail(data, m_buildVersion, text.left(split), text.mid(split + 2), png);
        m_sender->send(std::move(mail), [noteFile](const MailResult &result) {
            if (result.sent) {
                debugPrint(result.report);
                forgetFeedback(noteFile);
            } else {
                debugPrint(QStringLiteral("Kept feedback not sent: ") + result.error);
            }
        });
        // Counts mails handed to the sender, not mails accepted by the relay.
        ++count;
    }
    return count;
}

bool ShellMail::sendCrash(
    const FeedbackData &data, const QString &exceptionText, const std::optional<QString> &stack)
{
    // Two reports are the same when both text and stack match. Repeats are held back for the life
    // of this object, whatever the rate.
    const QString key = exceptionText + QLatin1Char('\n') + stack.value_or(QString());
    if (m_reported.contains(key)) {
        ++m_heldBack;
        return false;
    }
    const qint64 now = m_clock();
    // The times are in ascending order, so only the front has to be checked. A mail sent at time 0
    // stops counting once the clock reaches kCrashWindowMs.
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
    // Reset only after the count has gone into the mail: after three held-back reports the next
    // mail says 3, and counting starts again from 0.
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
