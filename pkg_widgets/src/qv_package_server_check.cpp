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
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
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
    return text;
}

} // namespace

QVPackageServerCheck::Options QVPackageServerCheck::processOptions(
    const QVBuildVersion &buildVersion)
{
    Options options;
    options.baseUrl = kPackageServerUrl();
    options.buildVersion = buildVersion;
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

QVPackageServerCheck::QVPackageServerCheck(
    Options options, QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_network(network ? network : new QNetworkAccessManager(this))
{
    while (m_options.baseUrl.endsWith(QLatin1Char('/'))) {
        m_options.baseUrl.chop(1);
    }
}

QVPackageServerCheck::~QVPackageServerCheck()
{
    // A shared network manager outlives the check: its open requests must not call back.
    for (const QPointer<QNetworkReply> &reply : std::as_const(m_replies)) {
        if (reply) {
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }
}

QString QVPackageServerCheck::pathSegment(const QString &text)
{
    if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String("..")) {
        return QStringLiteral("--");
    }
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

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
                sendUsageRecord();
            }
        });
}

void QVPackageServerCheck::send(
    const QByteArray &verb, const QUrl &url, std::function<void(const Answer &)> next)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(m_options.transferTimeoutMs);
    QNetworkReply *reply =
        verb == "PUT" ? m_network->put(request, QByteArray()) : m_network->get(request);
    m_replies.append(reply);
    // Why the reply was given up before its end; empty while it runs its course.
    auto refused = std::make_shared<QString>();
    const auto refuse = [reply, refused](const QString &why) {
        if (refused->isEmpty() && !reply->isFinished()) {
            *refused = why;
            reply->abort();
        }
    };
    const QString tooLarge =
        QStringLiteral("the answer is larger than %1 bytes").arg(kMaxAnswerBytes);
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, refuse, tooLarge] {
        bool ok = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        if (ok && length > kMaxAnswerBytes) {
            refuse(tooLarge);
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [reply, refuse, tooLarge] {
        if (reply->bytesAvailable() > kMaxAnswerBytes) {
            refuse(tooLarge);
        }
    });
    // The silence limit never ends a reply that trickles in; this ends every one.
    QTimer::singleShot(
        m_options.requestDeadlineMs, reply, [refuse, deadline = m_options.requestDeadlineMs] {
            refuse(QStringLiteral("the answer took longer than %1 ms").arg(deadline));
        });
    connect(reply, &QNetworkReply::finished, this,
        [this, reply, verb, refused, next = std::move(next)] {
            m_replies.removeAll(reply);
            reply->deleteLater();
            Answer answer;
            // An answer outside 200 to 299 arrives as an error reply that still carries its
            // status.
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (status.isValid() && refused->isEmpty()) {
                answer.status = status.toInt();
                answer.body = reply->readAll();
                answer.errorText = QStringLiteral("%1 %2 answered %3")
                                       .arg(QString::fromLatin1(verb), reply->url().toString(),
                                           QString::number(*answer.status));
            } else {
                answer.errorText = QStringLiteral("%1 %2 got no answer: %3")
                                       .arg(QString::fromLatin1(verb), reply->url().toString(),
                                           refused->isEmpty() ? reply->errorString() : *refused);
            }
            try {
                next(answer);
            } catch (...) {
                fail(exceptionText(std::current_exception()));
                finish();
            }
        });
}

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

void QVPackageServerCheck::checkResponse(const QJsonValue &record)
{
    if (!record.isObject()) {
        sendUsageRecord();
        return;
    }
    const QVVersion running = QVVersion::parse(m_options.buildVersion.versionNumber());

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
                candidateText = checkedLength(
                    version.isString() ? version.toString() : version.toVariant().toString(),
                    QStringLiteral("version"));
            }
        }
    }
    const QVVersion candidate = QVVersion::parse(candidateText);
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
    const QString installerFile = manifest.getInstallerFile(m_options.installerType).fileName();
    lookUpInstaller(installerFile, candidate.toString());
}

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

void QVPackageServerCheck::showLink(const QString &candidate)
{
    m_downloadUrl = m_options.baseUrl + QStringLiteral("/packages/")
        + pathSegment(m_options.buildVersion.packageName());
    m_downloadText = QStringLiteral("Download ") + candidate;
}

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

void QVPackageServerCheck::fail(const QString &text)
{
    debugPrint(text);
    m_failed = true;
}

void QVPackageServerCheck::finish()
{
    if (!m_finished) {
        m_finished = true;
        Q_EMIT finished();
    }
}

} // namespace qv
