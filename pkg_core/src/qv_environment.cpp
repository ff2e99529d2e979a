/*
 * Finds settings by combining an environment file, the process environment and, for the server
 * address, a build-time default. The file is looked for from the current folder upwards, read
 * whole, and taken as a JSON object or as KEY=VALUE lines. stringFromEnvironment() accepts only
 * http and https addresses and otherwise falls back, while settingFromEnvironment() returns a
 * value for any key unchecked. kPackageServerUrl() keeps the first address it resolves for the
 * rest of the process.
 */
#include <pkg_core/qv_directory_extension.h>
#include <pkg_core/qv_environment.h>
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_string_extension.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QMutex>
#include <QMutexLocker>
#include <QProcessEnvironment>
#include <QUrl>

#include <map>
#include <optional>

#ifndef QV_PUBLISH_TO
// Without a build-time address the update check asks a server on this machine, so that a build
// without one never sends the usage record anywhere else.
#define QV_PUBLISH_TO "http://localhost:8080"
#endif

namespace qv {

namespace {

const QString kKey = QStringLiteral("PUBLISH_TO");

// The file's KEY=VALUE lines, later lines winning.
std::map<QString, QString> parseKeyValueLines(const QString &text)
{
    std::map<QString, QString> values;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        // The cut of 7 is the length of "export " with its blank, so the line export A="x y"
        // yields key A and value x y.
        if (line.startsWith(QStringLiteral("export "))) {
            line = line.mid(7).trimmed();
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" (-1) and lines that start with it (0), which have no key.
        if (eq <= 0) {
            continue;
        }
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        // The length check keeps a value that is one lone quote character from matching as both
        // its opening and closing quote.
        if (value.size() >= 2
            && ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                || (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\''))))) {
            value = value.mid(1, value.size() - 2);
        }
        if (!key.isEmpty()) {
            values[key] = value;
        }
    }
    return values;
}

// JSON values in their text form, as a number or flag would print.
QString jsonText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // 17 significant digits bring any double back exactly; 8080 still prints as "8080", but
        // 0.1 prints as "0.10000000000000001".
        return QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return QString();
}

std::optional<QString> findUpwards(const QString &fileName)
{
    QString dir = DirectoryExtension::resolvedDir(QStringLiteral("."));
    while (true) {
        // The root folder already ends in "/", so adding another would double it.
        const QString candidate =
            dir.endsWith(QLatin1Char('/')) ? dir + fileName : dir + QLatin1Char('/') + fileName;
        if (QFileInfo(candidate).isFile()) {
            return candidate;
        }
        const QString parent = DirectoryExtension::parentOf(dir);
        // The climb ends at the folder that is its own parent; before that, the file nearest to
        // the starting folder wins.
        if (parent == dir) {
            return std::nullopt;
        }
        dir = parent;
    }
}

// The environment file's text and, when its trimmed text looks like a JSON object, that object.
struct EnvironmentFile
{
    QString raw;
    std::optional<QJsonObject> json;
};

// Reads the file at path. Throws FileSystemException when it cannot be opened and
// FormatException when it looks like a JSON object but is not valid JSON.
EnvironmentFile readEnvironmentFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileSystemException(QStringLiteral("Cannot open file"), path, file.errorString());
    }
    EnvironmentFile result { QString::fromUtf8(file.readAll()), std::nullopt };
    const QString text = StringExtension::trimAll(result.raw);
    if (looksLikeJsonObject(text)) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        // The offset in the message counts bytes of the trimmed text, so it is lower than the
        // position in the file when the file starts with whitespace.
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            throw FormatException(error.errorString()
                + QStringLiteral(" (at offset %1 of %2)").arg(error.offset).arg(path));
        }
        result.json = doc.object();
    }
    return result;
}

} // namespace

QString buildTimePublishTo()
{
    return QStringLiteral(QV_PUBLISH_TO);
}

bool isAcceptedPublishTo(const QString &value)
{
    // The host check matters for text such as "localhost:8080", which parses as scheme "localhost"
    // without a host and is refused.
    const QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme();
    return url.isValid() && !url.isRelative()
        && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"))
        && !url.host().isEmpty();
}

QString stringFromEnvironment(const QString &fileName)
{
    const QString fallback = buildTimePublishTo();
    const auto path = findUpwards(fileName);
    // The process environment is consulted only once a file has been found; without one the
    // build-time address is the answer.
    if (!path) {
        return fallback;
    }
    const EnvironmentFile file = readEnvironmentFile(*path);
    // An accepted address in the JSON object wins over the environment. A missing or refused one
    // does not end the search: the steps below still run.
    if (file.json && file.json->contains(kKey)) {
        const QString value = jsonText(file.json->value(kKey));
        if (isAcceptedPublishTo(value)) {
            return value;
        }
    }
    // Environment first, the file's lines over it; a refused value counts as not set, so a
    // refused line in the file leaves the environment's value in place.
    std::optional<QString> value;
    const auto environment = QProcessEnvironment::systemEnvironment();
    if (environment.contains(kKey) && isAcceptedPublishTo(environment.value(kKey))) {
        value = environment.value(kKey);
    }
    const auto lines = parseKeyValueLines(file.raw);
    const auto it = lines.find(kKey);
    // An empty value in the file is let through on purpose of the test here: the line PUBLISH_TO=
    // overrides the environment's address and so leads to the fallback at the end.
    if (it != lines.end() && (it->second.isEmpty() || isAcceptedPublishTo(it->second))) {
        value = it->second;
    }
    if (value && !value->isEmpty()) {
        return *value;
    }
    return fallback;
}

std::optional<QString> settingFromEnvironment(const QString &fileName, const QString &key)
{
    // The file's value replaces the environment's, and a JSON file is never read as lines as well.
    std::optional<QString> value;
    const auto environment = QProcessEnvironment::systemEnvironment();
    if (environment.contains(key)) {
        value = environment.value(key);
    }
    if (const auto path = findUpwards(fileName)) {
        const EnvironmentFile file = readEnvironmentFile(*path);
        if (file.json) {
            if (file.json->contains(key)) {
                value = jsonText(file.json->value(key));
            }
        } else {
            const auto lines = parseKeyValueLines(file.raw);
            if (const auto it = lines.find(key); it != lines.end()) {
                value = it->second;
            }
        }
    }
    // Empty counts as not set, so a line KEY= in the file also hides a value from the environment.
    if (value && value->isEmpty()) {
        return std::nullopt;
    }
    return value;
}

QString kPackageServerUrl()
{
    static QMutex mutex;
    static std::optional<QString> cached;
    // The lock is held while the file is read, so threads that ask at the same time wait and share
    // one result. If reading throws, nothing is cached and the next call tries again.
    QMutexLocker lock(&mutex);
    if (!cached) {
        cached = stringFromEnvironment(QStringLiteral("app_qv.env"));
    }
    return *cached;
}

} // namespace qv
