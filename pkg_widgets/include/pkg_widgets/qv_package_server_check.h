#pragma once

#include <pkg_core/qv_build_version.h>
#include <pkg_manifest/qv_installer_type.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QJsonValue;
class QUrl;

namespace qv {

// One run of the update check against the package server: the package record, then, when it
// lists a newer release, the look-up of that release's installer for this machine, and last the
// usage record of this run. The requests go out one after another, never in parallel. The
// check runs once; its outcome is a download link, a failure, or nothing.
//
// The server is not trusted to behave: every answer is limited in size (its head to
// kMaxHeadBytes, its body to kMaxAnswerBytes, refused as they stream in) and in time (a silence
// limit and an overall deadline per request), its JSON is decoded off the window thread, and a
// release version or name longer than kMaxTextLength fails the check rather than becoming a
// link. Each request has a connection of its own, read on the window thread a bounded piece at
// a time; whichever limit ends it, or an answer outside 200 to 299, closes the connection at
// once, and nothing more is read from it.
class QVPackageServerCheck : public QObject
{
    Q_OBJECT

public:
    // A silent server must not keep a request open for the life of the window.
    static constexpr int kDefaultTransferTimeoutMs = 20000;
    // Nor may one that answers slowly, a byte now and then: each request ends after this long.
    static constexpr int kDefaultRequestDeadlineMs = 60000;
    // A package record is a few kilobytes: an answer larger than this is refused while it
    // streams in, and counts as no answer.
    static constexpr qint64 kMaxAnswerBytes = qint64(1) << 20;
    // The status line and header lines of an answer: a few hundred bytes from a real server.
    static constexpr qsizetype kMaxHeadBytes = qsizetype(64) << 10;
    // A release's version or name longer than this is not real: the check fails.
    static constexpr int kMaxTextLength = 256;

    struct Options
    {
        // The server's base address, such as "https://packages.example"; a trailing "/" is
        // ignored.
        QString baseUrl;
        QVBuildVersion buildVersion = QVBuildVersion::fallback();
        // The user and host segments of the usage record.
        QString userName = QStringLiteral("--");
        QString hostName;
        // The installer kind looked up and the operating-system segment of the usage record.
        InstallerType installerType = InstallerType::deb;
        QString operatingSystem;
        int transferTimeoutMs = kDefaultTransferTimeoutMs;
        int requestDeadlineMs = kDefaultRequestDeadlineMs;
    };

    // The options of this process: the package server of kPackageServerUrl(), the user name of
    // PlatformUtil ("--" when there is none), the machine's host name, and on Linux the Debian
    // installer and "linux", elsewhere the desktop installer of the machine and "macos".
    static Options processOptions(const QVBuildVersion &buildVersion);

    explicit QVPackageServerCheck(Options options, QObject *parent = nullptr);
    ~QVPackageServerCheck() override;

    // Sends the first request; later calls do nothing. finished() follows once the last answer
    // (or failure) is in.
    void start();

    bool isStarted() const { return m_started; }

    bool isFinished() const { return m_finished; }

    // A request or a step of the check failed; the text went to the debug output.
    bool failed() const { return m_failed; }

    // The address and text of the download link, once a newer release with an installer for this
    // machine was found; empty otherwise.
    const QString &downloadUrl() const { return m_downloadUrl; }

    const QString &downloadText() const { return m_downloadText; }

    // `text` as one path segment: percent-encoded (everything but letters, digits and "-._~"),
    // and "--" in place of an empty text, "." and "..", which a server would otherwise drop or
    // resolve against the segment before.
    static QString pathSegment(const QString &text);

Q_SIGNALS:
    void finished();

private:
    struct Answer
    {
        std::optional<int> status; // none: no answer at all
        QByteArray body;
        QString errorText;

        bool succeeded() const { return status && *status >= 200 && *status <= 299; }
    };

    QUrl address(const QStringList &segments) const;
    void send(const QByteArray &verb, const QUrl &url, std::function<void(const Answer &)> next);
    void decode(const QByteArray &body, const QString &what,
        std::function<void(const QJsonValue &)> next,
        std::function<void(std::exception_ptr)> failed);
    void checkResponse(const QJsonValue &record);
    void lookUpInstaller(const QString &installerFile, const QString &candidate);
    void showLink(const QString &candidate);
    void sendUsageRecord();
    void fail(const QString &text);
    void finish();

    Options m_options;
    // The requests still open (QVPackageServerExchange, one connection each).
    QList<QPointer<QObject>> m_exchanges;
    QString m_downloadUrl;
    QString m_downloadText;
    bool m_started = false;
    bool m_finished = false;
    bool m_failed = false;
};

} // namespace qv
