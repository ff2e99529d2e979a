#pragma once

#include <pkg_core/qv_build_version.h>
#include <pkg_simple_runner/feedback_data.h>
#include <pkg_simple_runner/mail_sender.h>

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace qv {

// The two mails of the shell over one sender: the user's feedback, whose outcome the page
// shows, and the crash mail of the error hook, whose outcome goes to the debug printer only.
// Window thread only.
class ShellMail
{
public:
    // Shows a notice for so many seconds (the page's notice area, after clearing it).
    using Notice = std::function<void(const QString &text, int seconds)>;

    // At most this many crash mails within kCrashWindowMs; the rest are counted.
    static constexpr int kCrashMailsPerWindow = 3;
    static constexpr qint64 kCrashWindowMs = 60000;

    ShellMail(std::shared_ptr<MailSender> sender, QVBuildVersion buildVersion);

    // Replaces the clock of the crash-mail limit (milliseconds; tests).
    void setClock(std::function<qint64()> clock);

    // Keeps a note in the application's data folder (keptFeedbackFolder) the moment it is
    // submitted, before its screenshot exists: what the user wrote survives a window closed, or
    // a process ended, before the mail could go, and the next start sends it. Returns the kept
    // note's file, for sendFeedback (empty when it could not be written).
    QString keepFeedback(const QString &note) const;

    // Sends the feedback mail. The note and the screenshot are kept before the mail goes (in
    // `kept`, the item keepFeedback made for this submission, when it is given: the screenshot
    // joins it, so that one submission is one kept item and one mail), and removed once the
    // relay has accepted it. Success shows "Thank you for your feedback!" for 15 seconds;
    // failure shows the error's text and the kept note's file for 15 seconds.
    void sendFeedback(const FeedbackData &data, const QString &note, const QByteArray &png,
        Notice notice, const QString &kept = QString());

    // Sends again each feedback kept by an earlier run (at start-up, before any new feedback),
    // with the header line it was written with; each is removed once the relay has accepted
    // it, and stays for the next start otherwise. The outcome goes to the debug printer only.
    // Returns how many mails went to the sender.
    int sendKeptFeedback(const FeedbackData &data);

    // Sends the crash mail of an error report, once per distinct error and at most
    // kCrashMailsPerWindow a minute; what is held back is counted in the next mail sent.
    // Returns whether a mail went to the sender.
    bool sendCrash(const FeedbackData &data, const QString &exceptionText,
        const std::optional<QString> &stack);

    // The folder where undelivered feedback is kept.
    static QString keptFeedbackFolder();

private:
    QString writeKeptFeedback(
        const QString &headerLine, const QString &note, const QByteArray &png) const;

    std::shared_ptr<MailSender> m_sender;
    QVBuildVersion m_buildVersion;
    std::function<qint64()> m_clock;
    QSet<QString> m_reported;
    QList<qint64> m_recentCrashMails;
    int m_heldBack = 0;
};

} // namespace qv
