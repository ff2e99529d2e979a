/*
 * Asks a package server for the latest release of the running package and, if that is newer and
 * the installer look-up succeeds, prepares a download link; a usage record then goes out as a PUT.
 * The steps are chained by callbacks: send opens an exchange, its answer picks the next step, and
 * decode moves JSON parsing to a pool thread and returns to the check's own thread. A package
 * record that can't be fetched or understood ends the check early, without the usage record. The
 * exchange is a small HTTP/1.1 client whose head, pending bytes and body are reset for each
 * connection, so that redirects can reuse it.
 */
#include <pkg_core/qv_environment.h>
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_logger.h>
#include <pkg_core/qv_version.h>
#include <pkg_core_ui/qv_platform_util.h>
#include <pkg_manifest/qv_manifest.h>
#include <pkg_widgets/qv_package_server_check.h>

#include <QFuture>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPromise>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <mutex>

namespace qv {

namespace {

// The key of the package record's `latest` object under which the release's manifest sits.
const QString kManifestKey = QStringLiteral("pubspec");

// Any JSON value, scalars included (a document alone holds only objects and arrays). Throws
// FormatException when the text is not JSON.
QJsonValue decodeJson(const QByteArray &body, const QString &what)
{
    QJsonParseError error;
    // The brackets turn the text into an array, so a bare scalar parses too. They also let `1,2`
    // parse, as `[1,2]`, which is why the size must be exactly one.
    const QJsonDocument document = QJsonDocument::fromJson('[' + body + ']', &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1) {
        throw FormatException(QStringLiteral("The %1 is not JSON: %2")
                                  .arg(what,
                                      error.error != QJsonParseError::NoError
                                          ? error.errorString()
                                          : QStringLiteral("more than one value")));
    }
    return document.array().first();
}

// A key that is absent reads as undefined and an explicit JSON null reads as null; callers treat
// the two alike.
bool isMissing(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// A scalar manifest field as the manifest's reader would have taken it; none for null or a
// missing key.
std::optional<QString> textField(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (isMissing(value)) {
        return std::nullopt;
    }
    if (value.isString()) {
        return value.toString();
    }
    if (value.isObject() || value.isArray()) {
        throw FormatException(QStringLiteral("The release manifest's %1 is not a text.").arg(key));
    }
    // Numbers and booleans arrive here: 2 becomes "2" and true becomes "true".
    return value.toVariant().toString();
}

// A release's version or name as the server gave it, refused when no real one is that long: it
// would become the link's text and the installer's file name.
const QString &checkedLength(const QString &text, const QString &what)
{
    if (text.size() > QVPackageServerCheck::kMaxTextLength) {
        throw FormatException(
            QStringLiteral("The release manifest's %1 is too long: %2 characters.")
                .arg(what, QString::number(text.size())));
    }
    // This is a reference to the argument itself, not a copy. A caller that passes a temporary
    // must copy the result within the same expression, as checkResponse does by assigning it to
    // candidateText.
    return text;
}

// One request to the package server on a connection of its own, read on the window thread as
// the answer comes in. Qt's network access reads an answer's head on a thread of its own, a
// byte per system call, and hears a request's cancellation only between reads: a server that
// sends header lines without end kept that thread busy (and the lines in memory) long after
// the check had given up. Here every limit closes the connection at once and nothing more is
// read: the silence limit, the deadline, the size of the head and of the body, and an answer
// outside 200 to 299, whose body is never used.
class QVPackageServerExchange : public QObject
{
public:
    struct Limits
    {
        // Longest wait between signs of progress; the wait is started again when connecting, after
        // sending the request and at each arrival of data.
        int silenceMs = 0;
        // Limit for the whole exchange, redirects included. It catches a server that sends a
        // little at a time and so never falls silent.
        int deadlineMs = 0;
        qint64 maxBodyBytes = 0;
        // Counts the head with the blank line that ends it.
        qsizetype maxHeadBytes = 0;
    };

    // Gives the status (none without a usable answer), the body and why there is none.
    using Done = std::function<void(std::optional<int> status, QByteArray body, QString why)>;

    QVPackageServerExchange(QByteArray verb, QUrl url, Limits limits, Done done, QObject *parent)
        : QObject(parent)
        , m_verb(std::move(verb))
        , m_limits(limits)
        , m_done(std::move(done))
    {
        // Only set up here: the timer first runs once watch has a socket to wait for.
        m_silence.setSingleShot(true);
        m_silence.setInterval(m_limits.silenceMs);
        connect(&m_silence, &QTimer::timeout, this, [this] {
            giveUp(QStringLiteral("the server was silent for %1 ms").arg(m_limits.silenceMs));
        });
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] {
            giveUp(QStringLiteral("the answer took longer than %1 ms").arg(m_limits.deadlineMs));
        });
        // Runs from construction and is not restarted by connectTo, so a chain of redirects shares
        // one deadline.
        m_deadline.start(m_limits.deadlineMs);
        // Asked after the caller has its handle on the exchange.
        QMetaObject::invokeMethod(
            this, [this, url = std::move(url)] { connectTo(url); }, Qt::QueuedConnection);
    }

    // Closes the socket while the members are still alive; m_done is not called from here.
    ~QVPackageServerExchange() override { closeConnection(); }

    // Ends the exchange without an answer and without calling back.
    void cancel()
    {
        // Dropped before the socket is closed. A timer that still fires later reaches finish,
        // which finds nothing to call.
        m_done = nullptr;
        closeConnection();
    }

private:
    // How the end of the body is recognised: by a byte count, by the zero-sized chunk and its
    // trailer, or by the server closing the connection.
    enum class Framing {
        length,
        chunked,
        untilClose,
    };

    static constexpr int kMostRedirects = 5;
    // Longest run of bytes kept while waiting for the line break of a chunk's size or trailer
    // line.
    static constexpr qsizetype kMostChunkLine = 1024;

    // Opens the connection for the first address and again for each redirect. Everything that
    // belongs to one answer must be reset here, or leftovers of the redirecting answer would mix
    // with the next; m_redirects and the deadline carry over on purpose, since they bound the
    // whole chain.
    void connectTo(const QUrl &url)
    {
        closeConnection();
        m_url = url;
        m_head.clear();
        m_pending.clear();
        m_body.clear();
        m_headDone = false;
        m_status = 0;
        m_framing = Framing::untilClose;
        m_remaining = 0;
        m_chunkLeft = 0;
        m_afterChunk = false;
        m_inTrailer = false;
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("https")) {
#if QT_CONFIG(ssl)
            auto *socket = new QSslSocket(this);
            m_socket = socket;
            // Waits for the end of the TLS handshake rather than for the bare connection, so the
            // request is never written before encryption is in place.
            connect(socket, &QSslSocket::encrypted, this, [this] { sendRequest(); });
            // Hooked up before connecting, so that failures and silence during the name look-up
            // and the handshake are noticed as well.
            watch();
            socket->connectToHostEncrypted(url.host(), quint16(url.port(443)));
#else
            giveUp(QStringLiteral("this build cannot make encrypted connections"));
#endif
        } else if (scheme == QLatin1String("http")) {
            m_socket = new QTcpSocket(this);
            connect(m_socket, &QTcpSocket::connected, this, [this] { sendRequest(); });
            watch();
            m_socket->connectToHost(url.host(), quint16(url.port(80)));
        } else {
            giveUp(QStringLiteral("the address is not http or https"));
        }
    }

    void watch()
    {
        // A flood is taken a bounded piece at a time.
        m_socket->setReadBufferSize(qint64(64) << 10);
        connect(m_socket, &QTcpSocket::readyRead, this, [this] { readAnswer(); });
        connect(m_socket, &QTcpSocket::disconnected, this, [this] { onClosed(); });
        connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            // The server closing its side is reported as an error too, but for a body that runs
            // until the close it is the normal end, so onClosed decides.
            if (e == QAbstractSocket::RemoteHostClosedError) {
                onClosed();
            } else {
                giveUp(m_socket->errorString());
            }
        });
        m_silence.start();
    }

    // Writes the whole request by hand. It is called once per connection, when the socket is
    // ready, and restarts the silence limit to wait for the answer.
    void sendRequest()
    {
        QUrl target = m_url;
        QUrl::FormattingOptions format(
            QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment | QUrl::FullyEncoded);
        // The request line needs a path: an address of only a host gives `GET / HTTP/1.1`. Other
        // paths have their dot segments resolved, so `/a/../b` is asked for as `/b`.
        if (target.path().isEmpty()) {
            target.setPath(QStringLiteral("/"));
        } else {
            format |= QUrl::NormalizePathSegments;
        }
        QByteArray host = m_url.host(QUrl::FullyEncoded).toUtf8();
        // Only an IPv6 address holds colons here, and it needs brackets to keep them apart from
        // the port: `::1` becomes `[::1]`.
        if (host.contains(':')) {
            host = '[' + host + ']';
        }
        // The port is -1 when the address names none; the scheme's default then stays out of the
        // Host header.
        if (m_url.port() != -1) {
            host += ':' + QByteArray::number(m_url.port());
        }
        // Asking the server to close after the answer fits an exchange that uses each connection
        // for one request, and lets a body without a stated length end with the close.
        QByteArray request = m_verb + ' ' + target.toEncoded(format) + " HTTP/1.1\r\nHost: " + host
            + "\r\nAccept: */*\r\nConnection: close\r\n";
        // The PUT carries its data in the path; the zero length tells the server not to wait for a
        // body.
        if (m_verb == "PUT") {
            request += "Content-Length: 0\r\n";
        }
        request += "\r\n";
        m_socket->write(request);
        m_silence.start();
    }

    void readAnswer()
    {
        // The socket pointer is null once the exchange has closed its connection, and nothing may
        // be read after that.
        if (!m_socket) {
            return;
        }
        m_silence.start();
        consume(m_socket->readAll());
    }

    // Sorts arriving bytes. Until the head is complete they gather in m_head; from then on they go
    // through m_pending to takeBody. A head may arrive split at any byte, so the search for its
    // end runs over all that has been gathered.
    void consume(const QByteArray &data)
    {
        if (m_headDone) {
            m_pending += data;
            takeBody();
            return;
        }
        m_head += data;
        while (true) {
            const qsizetype end = m_head.indexOf("\r\n\r\n");
            // The 4 is the blank line itself: with a limit of 100, an end found at 96 is accepted
            // and one at 97 is refused. Without an end, the exchange waits for more until the
            // gathered bytes pass the limit.
            if (end < 0 || end + 4 > m_limits.maxHeadBytes) {
                if (m_head.size() > m_limits.maxHeadBytes) {
                    giveUp(QStringLiteral("the answer's head is longer than %1 bytes")
                               .arg(m_limits.maxHeadBytes));
                }
                return;
            }
            // One read can hold the end of the head and the start of the body; the rest must be
            // kept before the head is cut.
            m_pending = m_head.mid(end + 4);
            m_head.truncate(end);
            switch (takeHead()) {
            // The next head may already lie in the same bytes, so the loop searches again instead
            // of waiting for another read. The head limit applies to each head on its own, while
            // the deadline bounds a long run of interim answers.
            case Head::interim:
                // The real answer follows.
                m_head = std::exchange(m_pending, {});
                continue;
            // The exchange has finished or has already begun connecting to a redirect's target,
            // with its buffers reset, so nothing here may be touched again.
            case Head::ended:
                return;
            case Head::body:
                // Called even when no body bytes have come yet: with `Content-Length: 0` none
                // will, and takeBody finishes at once.
                takeBody();
                return;
            }
        }
    }

    // What takeHead leaves to do: wait for another head, stop because the answer is dealt with, or
    // read a body.
    enum class Head {
        interim,
        ended,
        body,
    };

    // Reads the status and the framing of the body.
    Head takeHead()
    {
        // Splitting at the line feed leaves a carriage return on each line; the trimming of each
        // piece removes it.
        const QList<QByteArray> lines = m_head.split('\n');
        const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
        bool ok = false;
        // `HTTP/1.1 200 OK` splits into three parts and gives 200. A first line of another shape
        // leaves ok false and is refused below.
        const int status = statusLine.size() >= 2 && statusLine.first().startsWith("HTTP/1.")
            ? statusLine.at(1).toInt(&ok)
            : 0;
        if (!ok || status < 100 || status > 999) {
            giveUp(QStringLiteral("the answer is not HTTP"));
            return Head::ended;
        }
        if (status < 200) {
            return Head::interim;
        }
        QByteArray location;
        QByteArray encoding;
        std::optional<qint64> length;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray &line = lines.at(i);
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) {
                continue;
            }
            // Header names are case-insensitive, so they are compared in lower case.
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length") {
                bool valid = false;
                const qint64 n = value.toLongLong(&valid);
                if (!valid || n < 0) {
                    giveUp(QStringLiteral("the answer's length is not a number"));
                    return Head::ended;
                }
                length = n;
            } else if (name == "transfer-encoding") {
                encoding = value.toLower();
            } else if (name == "location") {
                location = value;
            }
        }
        const bool redirect =
            status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        // This must come before the test for statuses above 299, which would end the exchange. A
        // redirected PUT is not followed: it falls through to that test and is reported with its
        // status, as is a redirect without a location.
        if (redirect && m_verb == "GET" && !location.isEmpty()) {
            followRedirect(location);
            return Head::ended;
        }
        m_status = status;
        if (status > 299) {
            // A failed request: its body is never read.
            finish(m_status, {}, {});
            return Head::ended;
        }
        // From here on consume passes data straight to takeBody, and onClosed may accept a close
        // as the end of the body.
        m_headDone = true;
        if (status == 204 || status == 304) {
            // No body, whatever the head says.
            finish(m_status, {}, {});
            return Head::ended;
        }
        // Chunked framing wins over a stated length, as HTTP/1.1 requires when both are given.
        if (encoding.contains("chunked")) {
            m_framing = Framing::chunked;
        } else if (length) {
            // Refused on the announced size, before any of the body is gathered.
            if (*length > m_limits.maxBodyBytes) {
                giveUp(tooLarge());
                return Head::ended;
            }
            m_framing = Framing::length;
            m_remaining = *length;
        } else {
            m_framing = Framing::untilClose;
        }
        return Head::body;
    }

    void followRedirect(const QByteArray &location)
    {
        // The location may be relative: `/b` given by a page at `/a` leads to `/b` on the same
        // host.
        const QUrl next = m_url.resolved(QUrl::fromEncoded(location));
        // Five redirects are followed and the sixth ends the exchange, which also stops a loop.
        if (m_redirects >= kMostRedirects) {
            giveUp(QStringLiteral("more than %1 redirects").arg(kMostRedirects));
        } else if (m_url.scheme().toLower() == QLatin1String("https")
            && next.scheme().toLower() != QLatin1String("https")) {
            giveUp(QStringLiteral("a redirect from https to %1").arg(next.scheme()));
        } else {
            ++m_redirects;
            connectTo(next);
        }
    }

    // Moves what lies in m_pending into m_body according to the framing, and finishes when the
    // framing shows the end. It runs once per arrival, so its progress is kept in members.
    void takeBody()
    {
        switch (m_framing) {
        case Framing::untilClose:
            // No end can be seen from the bytes alone; onClosed finishes this kind of body.
            m_body += std::exchange(m_pending, {});
            if (m_body.size() > m_limits.maxBodyBytes) {
                giveUp(tooLarge());
            }
            return;
        case Framing::length: {
            // Takes no more than was announced: with 10 bytes remaining and 4 pending, 4 are taken
            // and 6 remain. Bytes beyond the length are dropped with m_pending.
            const qsizetype take = qsizetype(std::min<qint64>(m_remaining, m_pending.size()));
            m_body += m_pending.left(take);
            m_remaining -= take;
            m_pending.clear();
            if (m_remaining == 0) {
                finish(m_status, std::move(m_body), {});
            }
            return;
        }
        case Framing::chunked:
            takeChunks();
            return;
        }
    }

    // Decodes chunks as far as the pending bytes allow and resumes at the next arrival from
    // m_chunkLeft, m_afterChunk and m_inTrailer. For `4`, `abcd`, `0` and an empty line, each
    // ended by a line break: 4 sets m_chunkLeft, `abcd` is copied, the break after it clears
    // m_afterChunk, 0 sets m_inTrailer and the empty line finishes.
    void takeChunks()
    {
        while (true) {
            // Data is taken by count before any search for a line break, since the data may hold
            // line breaks of its own.
            if (m_chunkLeft > 0) {
                const qsizetype take = qsizetype(std::min<qint64>(m_chunkLeft, m_pending.size()));
                m_body += m_pending.left(take);
                m_pending.remove(0, take);
                m_chunkLeft -= take;
                if (m_body.size() > m_limits.maxBodyBytes) {
                    giveUp(tooLarge());
                    return;
                }
                // The chunk is still incomplete and m_pending is used up; the next arrival goes on
                // from here.
                if (m_chunkLeft > 0) {
                    return;
                }
            }
            const qsizetype lineEnd = m_pending.indexOf("\r\n");
            if (lineEnd < 0) {
                if (m_pending.size() > kMostChunkLine) {
                    giveUp(QStringLiteral("the answer's chunks are malformed"));
                }
                return;
            }
            const QByteArray line = m_pending.left(lineEnd).trimmed();
            m_pending.remove(0, lineEnd + 2);
            if (m_afterChunk) {
                // The line break that ends a chunk's data.
                m_afterChunk = false;
                if (!line.isEmpty()) {
                    giveUp(QStringLiteral("the answer's chunks are malformed"));
                    return;
                }
                continue;
            }
            // Trailer lines are skipped; the empty line after them ends the body.
            if (m_inTrailer) {
                if (line.isEmpty()) {
                    finish(m_status, std::move(m_body), {});
                    return;
                }
                continue;
            }
            bool ok = false;
            // The size is hexadecimal and anything after a semicolon is an extension to ignore:
            // `1a;x=1` gives 26.
            const qint64 size = line.split(';').first().trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0) {
                giveUp(QStringLiteral("the answer's chunks are malformed"));
                return;
            }
            // Compared by subtraction because adding a huge announced size to the body's size
            // could overflow. The body is within its limit here, so the difference is not
            // negative.
            if (size > m_limits.maxBodyBytes - m_body.size()) {
                giveUp(tooLarge());
                return;
            }
            if (size == 0) {
                m_inTrailer = true;
            } else {
                m_chunkLeft = size;
                m_afterChunk = true;
            }
        }
    }

    // Decides whether a close by the server is a proper end. It can be reached from both the
    // disconnected and the error signal, so a socket already let go is ignored.
    void onClosed()
    {
        if (!m_socket) {
            return;
        }
        // Whatever was still in the socket counts.
        if (m_socket->bytesAvailable() > 0) {
            readAnswer();
            // Those last bytes may have completed the answer; finish has then closed the socket
            // and passed on the result.
            if (!m_socket) {
                return;
            }
        }
        // The other framings finish by their own count, so a close that comes first means the
        // answer was cut short.
        if (m_headDone && m_framing == Framing::untilClose) {
            finish(m_status, std::move(m_body), {});
        } else {
            giveUp(QStringLiteral("the server closed the connection before the answer's end"));
        }
    }

    QString tooLarge() const
    {
        return QStringLiteral("the answer is larger than %1 bytes").arg(m_limits.maxBodyBytes);
    }

    // A missing status is how the callback tells this from an answer with an error status.
    void giveUp(const QString &why)
    {
        finish(std::nullopt, {}, why);
    }

    // The one way out that calls back, for success and failure alike. The connection is closed and
    // the timers are stopped first, so no signal of theirs can interfere while the callback runs;
    // deletion is deferred, because this is often reached from the exchange's own handlers.
    void finish(std::optional<int> status, QByteArray body, const QString &why)
    {
        closeConnection();
        m_silence.stop();
        m_deadline.stop();
        deleteLater();
        // Taken out of m_done before the call, so a second finish or a cancel during the callback
        // finds nothing to call.
        if (Done done = std::exchange(m_done, nullptr)) {
            done(status, std::move(body), why);
        }
    }

    // May be called repeatedly; without a socket it does nothing.
    void closeConnection()
    {
        if (QTcpSocket *socket = m_socket.data()) {
            m_socket = nullptr;
            // Must precede the abort, which would otherwise report the disconnection to onClosed
            // and be taken for a close by the server.
            socket->disconnect(this);
            // At once, whatever the server still sends: nothing more is read.
            socket->abort();
            // Not deleted directly, since this often runs inside one of the socket's own signals.
            socket->deleteLater();
        }
    }

    QByteArray m_verb;
    QUrl m_url;
    Limits m_limits;
    Done m_done;
    // Null means no open connection; the read and close handlers test it before going on.
    QPointer<QTcpSocket> m_socket;
    QTimer m_silence;
    QTimer m_deadline;
    QByteArray m_head;
    // Bytes received after the head but not yet assigned to the body; with chunks this includes
    // unfinished size lines.
    QByteArray m_pending;
    QByteArray m_body;
    bool m_headDone = false;
    int m_status = 0;
    // Counts over the whole exchange, so connectTo leaves it alone.
    int m_redirects = 0;
    Framing m_framing = Framing::untilClose;
    // Body bytes still to come when the length was announced.
    qint64 m_remaining = 0;
    qint64 m_chunkLeft = 0;
    // Set while the line break that closes a chunk's data is still due, so that it is not read as
    // the next size line.
    bool m_afterChunk = false;
    bool m_inTrailer = false;
};

} // namespace

QVPackageServerCheck::Options QVPackageServerCheck::processOptions(
    const QVBuildVersion &buildVersion)
{
    Options options;
    options.baseUrl = kPackageServerUrl();
    options.buildVersion = buildVersion;
    // The same placeholder that pathSegment gives for an empty text, so the usage record's path
    // keeps its number of segments.
    options.userName = PlatformUtil::username().value_or(QStringLiteral("--"));
    options.hostName = QHostInfo::localHostName();
#if defined(Q_OS_LINUX)
    options.installerType = InstallerType::deb;
    options.operatingSystem = QStringLiteral("linux");
#else
    options.installerType = InstallerType::fromPlatform();
    options.operatingSystem = QStringLiteral("macos");
#endif
    return options;
}

QVPackageServerCheck::QVPackageServerCheck(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // Addresses are built by adding a slash and a segment, so a base ending in slashes would give
    // empty segments.
    while (m_options.baseUrl.endsWith(QLatin1Char('/'))) {
        m_options.baseUrl.chop(1);
    }
}

QVPackageServerCheck::~QVPackageServerCheck()
{
    // A request still open is closed without calling back.
    for (const QPointer<QObject> &open : std::as_const(m_exchanges)) {
        // The exchanges are children, deleted only by the QObject destructor after this class's
        // own members have gone, while their callbacks use those members. The cast holds because
        // send puts only exchanges in the list; one already deleted reads as null.
        if (auto *exchange = static_cast<QVPackageServerExchange *>(open.data())) {
            exchange->cancel();
        }
    }
}

// Makes any text fit exactly one path segment: `a/b` becomes `a%2Fb`. An empty text or a dot
// segment would vanish or climb a level when the path is normalised, so those become `--`.
QString QVPackageServerCheck::pathSegment(const QString &text)
{
    if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String("..")) {
        return QStringLiteral("--");
    }
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Expects segments that are already encoded, either fixed words or results of pathSegment. A text
// that strict parsing rejects gives an empty address, which the exchange then refuses for its
// scheme.
QUrl QVPackageServerCheck::address(const QStringList &segments) const
{
    QString text = m_options.baseUrl;
    for (const QString &segment : segments) {
        text += QLatin1Char('/') + segment;
    }
    return QUrl::fromEncoded(text.toUtf8(), QUrl::StrictMode);
}

void QVPackageServerCheck::start()
{
    // A check runs once; later calls do nothing, even after it has finished.
    if (m_started) {
        return;
    }
    m_started = true;
    const QString package = pathSegment(m_options.buildVersion.packageName());
    send("GET", address({ QStringLiteral("api"), QStringLiteral("packages"), package }),
        [this](const Answer &answer) {
            if (!answer.succeeded()) {
                fail(
                    QStringLiteral("The package record could not be fetched: ") + answer.errorText);
                finish();
            } else if (*answer.status == 200) {
                decode(
                    answer.body, QStringLiteral("package record"),
                    [this](const QJsonValue &record) { checkResponse(record); },
                    [this](std::exception_ptr error) {
                        fail(exceptionText(error));
                        finish();
                    });
            } else {
                // A success other than 200 brings no record to compare, so the check goes on as if
                // there were no newer release.
                sendUsageRecord();
            }
        });
}

// Opens one exchange and gives its result to next as an Answer. The exchange belongs to the check
// and deletes itself when done.
void QVPackageServerCheck::send(
    const QByteArray &verb, const QUrl &url, std::function<void(const Answer &)> next)
{
    QVPackageServerExchange::Limits limits;
    limits.silenceMs = m_options.transferTimeoutMs;
    limits.deadlineMs = m_options.requestDeadlineMs;
    limits.maxBodyBytes = kMaxAnswerBytes;
    limits.maxHeadBytes = kMaxHeadBytes;
    auto *exchange = new QVPackageServerExchange(
        verb, url, limits,
        [this, verb, url, next = std::move(next)](
            std::optional<int> status, QByteArray body, QString why) {
            // Clears the entries of exchanges deleted earlier. The current one is still alive
            // during its callback, so its entry goes at a later request.
            m_exchanges.removeAll(nullptr);
            Answer answer;
            answer.status = status;
            answer.body = std::move(body);
            const QString request = QString::fromLatin1(verb) + QLatin1Char(' ') + url.toString();
            // Composed for successes as well; whether the answer counts as a failure is left to
            // next.
            answer.errorText = status
                ? QStringLiteral("%1 answered %2").arg(request, QString::number(*status))
                : QStringLiteral("%1 got no answer: %2").arg(request, why);
            // An exception must not travel back through the socket or timer signal that led here,
            // so it ends the check as failed.
            try {
                next(answer);
            } catch (...) {
                fail(exceptionText(std::current_exception()));
                finish();
            }
        },
        this);
    // In time even though the exchange exists already: it connects from the event loop, so it
    // cannot call back before this.
    m_exchanges.append(exchange);
}

// Parses the body off the window thread, then calls either next with the value or failed with the
// error. If next itself throws, failed is called as well, so it must cope with next having done
// part of its work.
void QVPackageServerCheck::decode(const QByteArray &body, const QString &what,
    std::function<void(const QJsonValue &)> next, std::function<void(std::exception_ptr)> failed)
{
    // The pool thread's work: the text in, the value or the failure out, each passed under the
    // mutex; the future only says when, and carries nothing.
    struct Decoding
    {
        std::mutex mutex;
        QByteArray body;
        QString what;
        QJsonValue value;
        std::exception_ptr error;
    };

    // Shared by the pool job and the continuation, so it lasts as long as either needs it. The job
    // does not hold the check itself, which may be destroyed while the text is parsed.
    auto decoding = std::make_shared<Decoding>();
    {
        std::lock_guard lock(decoding->mutex);
        decoding->body = body;
        decoding->what = what;
    }
    // Even within the size limit, a megabyte of deeply nested JSON takes several frames to
    // decode: it is decoded on a pool thread, and the check goes on here once it is done.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, decoding] {
        {
            std::lock_guard lock(decoding->mutex);
            try {
                decoding->value = decodeJson(decoding->body, decoding->what);
            } catch (...) {
                decoding->error = std::current_exception();
            }
            decoding->body.clear();
        }
        // Called after the lock is released and the result is stored, so the continuation finds it
        // complete.
        promise->finish();
    });
    // Not run once the check has gone.
    future.then(this, [decoding, next = std::move(next), failed = std::move(failed)] {
        QJsonValue value;
        std::exception_ptr error;
        {
            std::lock_guard lock(decoding->mutex);
            value = std::move(decoding->value);
            error = decoding->error;
        }
        if (error) {
            failed(error);
            return;
        }
        try {
            next(value);
        } catch (...) {
            failed(std::current_exception());
        }
    });
}

// Compares the record's latest version with the running one and goes on to the installer look-up
// or straight to the usage record. A malformed record throws, which start's failure handler turns
// into a failed check.
void QVPackageServerCheck::checkResponse(const QJsonValue &record)
{
    if (!record.isObject()) {
        sendUsageRecord();
        return;
    }
    const QVVersion running = QVVersion::parse(m_options.buildVersion.versionNumber());

    // Starting from the running version means that a record without a latest release, manifest or
    // version compares as equal and offers nothing.
    QString candidateText = running.toString();
    QJsonObject release;
    const QJsonValue latest = record.toObject().value(QStringLiteral("latest"));
    if (!isMissing(latest)) {
        if (!latest.isObject()) {
            throw FormatException(QStringLiteral("The package record's latest is not an object."));
        }
        const QJsonValue manifest = latest.toObject().value(kManifestKey);
        if (!isMissing(manifest)) {
            if (!manifest.isObject()) {
                throw FormatException(
                    QStringLiteral("The package record's release manifest is not an object."));
            }
            release = manifest.toObject();
            const QJsonValue version = release.value(QStringLiteral("version"));
            if (!isMissing(version)) {
                // A version written as a bare number is taken by its text, so 2 is read as "2".
                candidateText = checkedLength(
                    version.isString() ? version.toString() : version.toVariant().toString(),
                    QStringLiteral("version"));
            }
        }
    }
    const QVVersion candidate = QVVersion::parse(candidateText);
    // Only a strictly newer release is offered; an equal or older one leads straight to the usage
    // record.
    if (!(running < candidate)) {
        sendUsageRecord();
        return;
    }

    // The three fields go into the manifest as they are: a text holding a line break or ": "
    // stays one field's value.
    QVManifest manifest(QStringLiteral("."));
    const std::optional<QString> name = textField(release, QStringLiteral("name"));
    if (name) {
        checkedLength(*name, QStringLiteral("name"));
    }
    manifest.name.setValue(name);
    manifest.version.setValue(candidate);
    manifest.description.setValue(textField(release, QStringLiteral("description")));
    // The manifest is filled in only to derive the installer's file name for this installer type;
    // it is not written anywhere here.
    const QString installerFile = manifest.getInstallerFile(m_options.installerType).fileName();
    lookUpInstaller(installerFile, candidate.toString());
}

// Asks whether the server has an installer of the new version for this platform. Problems here are
// printed without marking the check as failed.
void QVPackageServerCheck::lookUpInstaller(const QString &installerFile, const QString &candidate)
{
    const QUrl url = address({ QStringLiteral("api"), QStringLiteral("installers"),
        pathSegment(m_options.buildVersion.packageName()), QStringLiteral("versions"),
        pathSegment(candidate), pathSegment(installerFile) });
    send("GET", url, [this, candidate](const Answer &answer) {
        // Whatever the look-up gives, the usage record still goes out.
        if (answer.status == 200) {
            decode(
                answer.body, QStringLiteral("installer answer"),
                [this, candidate](const QJsonValue &value) {
                    // A 200 must bring a JSON object before the link is shown; other successes
                    // show it without looking at the body.
                    if (value.isObject()) {
                        showLink(candidate);
                    }
                    sendUsageRecord();
                },
                [this](std::exception_ptr error) {
                    debugPrint(exceptionText(error));
                    sendUsageRecord();
                });
            return;
        }
        if (answer.succeeded()) {
            showLink(candidate);
        } else if (answer.status != 404) {
            debugPrint(answer.errorText);
        }
        sendUsageRecord();
    });
}

// The link leads to the package's page on the server, not to the installer file; the text reads
// like "Download 1.4.0".
void QVPackageServerCheck::showLink(const QString &candidate)
{
    m_downloadUrl = m_options.baseUrl + QStringLiteral("/packages/")
        + pathSegment(m_options.buildVersion.packageName());
    m_downloadText = QStringLiteral("Download ") + candidate;
}

// The last request of a check that gets this far. All its data travels in the path, and the check
// finishes whether or not the server accepts it.
void QVPackageServerCheck::sendUsageRecord()
{
    const QUrl url = address({ QStringLiteral("api"), QStringLiteral("record"),
        pathSegment(m_options.buildVersion.packageName()),
        pathSegment(m_options.buildVersion.versionNumber()), pathSegment(m_options.userName),
        pathSegment(m_options.hostName), pathSegment(m_options.operatingSystem) });
    send("PUT", url, [this](const Answer &answer) {
        if (!answer.succeeded()) {
            fail(QStringLiteral("The usage record could not be sent: ") + answer.errorText);
        }
        finish();
    });
}

// Only records the failure; the caller must still call finish to end the check.
void QVPackageServerCheck::fail(const QString &text)
{
    debugPrint(text);
    m_failed = true;
}

void QVPackageServerCheck::finish()
{
    if (!m_finished) {
        // Set before the signal, so a slot that leads back here, or throws into the handler in
        // send, does not cause a second one.
        m_finished = true;
        Q_EMIT finished();
    }
}

} // namespace qv
