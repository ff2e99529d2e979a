/*
 * Holds a task's input file and id, and keeps the form's entries in a side file whose path is the
 * input's with the extension gui. Choosing a file reads that side file through decodeUserName and
 * fromJson; doWriteToGuiJson goes the other way through toJson and encodeGuiJson. Trouble while
 * reading is logged and the input stays chosen, whereas trouble while writing is thrown. Listeners
 * hear of a new file only after its side file has been dealt with.
 */
#include "runner_support_p.h"

#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_file_extension.h>
#include <pkg_core_ui/qv_log_viewer_store.h>
#include <pkg_simple_runner/form_parameters_provider.h>
#include <pkg_simple_runner/simple_runner_text.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

#include <stdexcept>

namespace qv {

namespace {

const QString kFileKey = QStringLiteral("file");
// Both slashes belong to the pattern, so only a whole folder name is swapped, not a part of one.
const QString kPlaceholder = QStringLiteral("/<username>/");

QString scalarJson(const QJsonValue &value)
{
    // QJsonDocument formats scalars only inside a container; take the element back out.
    const QByteArray text = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    // Drops the array's brackets: 1.5 is formatted as [1.5], five bytes, of which the three from
    // index 1 remain.
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

// JSON indented by two blanks per level, one member a line.
void encode(const QJsonValue &value, int depth, QString &out)
{
    // The caller has already placed the value's first line, so only members and the closing
    // bracket are indented here: at depth 1 members get four blanks and the bracket two.
    const QString inner(2 * (depth + 1), QLatin1Char(' '));
    const QString outer(2 * depth, QLatin1Char(' '));
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        if (object.isEmpty()) {
            out += QStringLiteral("{}");
            return;
        }
        out += QStringLiteral("{\n");
        bool first = true;
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!first) {
                out += QStringLiteral(",\n");
            }
            first = false;
            out += inner + scalarJson(it.key()) + QStringLiteral(": ");
            encode(it.value(), depth + 1, out);
        }
        out += QLatin1Char('\n') + outer + QLatin1Char('}');
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        if (array.isEmpty()) {
            out += QStringLiteral("[]");
            return;
        }
        out += QStringLiteral("[\n");
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0) {
                out += QStringLiteral(",\n");
            }
            out += inner;
            encode(array.at(i), depth + 1, out);
        }
        out += QLatin1Char('\n') + outer + QLatin1Char(']');
    } else {
        out += scalarJson(value);
    }
}

void logSideFileProblem(const QString &message, ErrorSeverity severity)
{
    QVLogViewerStore::instance().actions().add(
        QVLogInfo(message, severity, severity == ErrorSeverity::error));
}

} // namespace

FormParametersProvider::FormParametersProvider()
    : m_id(runner::newId())
{ }

void FormParametersProvider::setId(const QString &id)
{
    if (id == m_id) {
        return;
    }
    m_id = id;
    notifyListeners();
}

void FormParametersProvider::setFile(const QString &path)
{
    // Every choice is a new file, also one of the same path: its side file may have changed.
    m_file = path;
    readFromGuiJson();
    notifyListeners();
}

QJsonObject FormParametersProvider::toJson() const
{
    QJsonObject json;
    // Without a file the key is still written, as null, so this object has one member in either
    // case; doWriteToGuiJson counts on that.
    json.insert(kFileKey, m_file ? QJsonValue(FileExtension::resolvedPath(*m_file)) : QJsonValue());
    return json;
}

void FormParametersProvider::fromJson(QJsonObject &json)
{
    // Takes the entry out of the caller's object and leaves the others there. A missing entry
    // counts as null, and a wrong type throws before m_file is touched.
    const QJsonValue value = json.take(kFileKey);
    if (value.isUndefined() || value.isNull()) {
        m_file.reset();
    } else if (value.isString()) {
        m_file = value.toString();
    } else {
        throw std::invalid_argument(
            "The \"file\" entry of the form parameters is neither a text nor null");
    }
}

void FormParametersProvider::clear()
{
    m_id = runner::newId();
    if (m_file) {
        m_file.reset();
        notifyListeners();
    }
}

std::unique_ptr<FormParametersProvider> FormParametersProvider::copy() const
{
    auto result = create();
    // The id is not part of the JSON, so it is not carried over. fromJson takes entries out of its
    // argument, hence the named object.
    QJsonObject json = toJson();
    result->fromJson(json);
    return result;
}

QString FormParametersProvider::guiJsonPath(const QString &inputPath)
{
    return FileExtension::changeExtension(inputPath, QStringLiteral("gui"));
}

QString FormParametersProvider::encodeGuiJson(
    const QJsonObject &json, const std::optional<QString> &userName)
{
    QString text;
    encode(json, 0, text);
    if (userName && !userName->isEmpty()) {
        // With the user name user1, the path /home/user1/a.txt is stored with the placeholder,
        // while /home/user10/a.txt stays as it is. The whole text is searched, not the file entry
        // alone.
        text.replace(QLatin1Char('/') + *userName + QLatin1Char('/'), kPlaceholder);
    }
    return text;
}

QString FormParametersProvider::decodeUserName(
    const QString &text, const std::optional<QString> &userName)
{
    if (!userName || userName->isEmpty()) {
        return text;
    }
    QString result = text;
    return result.replace(kPlaceholder, QLatin1Char('/') + *userName + QLatin1Char('/'));
}

void FormParametersProvider::readFromGuiJson()
{
    if (!m_file) {
        return;
    }
    const QString input = *m_file;
    const QString path = guiJsonPath(input);
    QFile file(path);
    if (!file.exists()) {
        return;
    }
    const auto unreadable = [&](const QString &reason) {
        logSideFileProblem(
            runner::currentText()->sideFileUnreadable(path, reason, input), ErrorSeverity::error);
    };
    if (!file.open(QIODevice::ReadOnly)) {
        unreadable(file.errorString());
        return;
    }
    const QString text = decodeUserName(QString::fromUtf8(file.readAll()), runner::userName());
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        // The offset counts bytes of the decoded text. With the user name user1, each placeholder
        // before it has shrunk from 12 characters to 7, so the place in the file is 5 bytes
        // further on for each.
        unreadable(QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset));
        return;
    }
    if (!document.isObject()) {
        unreadable(QStringLiteral("not a JSON object"));
        return;
    }
    // The input is the file the user chose. A side file copied or edited by hand may name
    // another one; following it would make the run read, write and rename beside a file nobody
    // chose, so that entry is reported and ignored.
    QJsonObject json = document.object();
    // The paths are compared in resolved form, because toJson writes the entry resolved while
    // m_file keeps the path as it was given.
    const QJsonValue named = json.value(kFileKey);
    if (!named.isUndefined() && !named.isNull()
        && (!named.isString()
            || FileExtension::resolvedPath(named.toString())
                != FileExtension::resolvedPath(input))) {
        const QString other = named.isString() ? named.toString() : scalarJson(named);
        logSideFileProblem(runner::currentText()->sideFileNamesOtherInput(path, other, input),
            ErrorSeverity::warning);
    }
    // Overwritten in every case, so that fromJson sets m_file to the very path the user chose.
    json.insert(kFileKey, input);
    try {
        fromJson(json);
    } catch (...) {
        // fromJson may have stopped halfway, so the input is set once more.
        m_file = input;
        unreadable(exceptionText(std::current_exception()));
    }
}

void FormParametersProvider::doWriteToGuiJson()
{
    if (!m_file) {
        return;
    }
    const QJsonObject json = toJson();
    // The file entry alone is not worth a side file; one that is already there is left as it is.
    if (json.size() < 2) {
        return;
    }
    const QString text = encodeGuiJson(json, runner::userName());
    const QString path = guiJsonPath(*m_file);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        throw FileSystemException(
            QStringLiteral("Cannot create folder"), QFileInfo(path).absolutePath());
    }
    // QSaveFile replaces the target only at commit, so a failed open, write or commit leaves the
    // former side file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        throw FileSystemException(QStringLiteral("Cannot write file"), path, file.errorString());
    }
}

QString FormParametersProvider::toString() const
{
    return QStringLiteral("FormParametersProvider(id: ") + m_id + QStringLiteral(", file: ")
        + (m_file ? FileExtension::resolvedPath(*m_file) : QStringLiteral("null"))
        + QLatin1Char(')');
}

} // namespace qv
