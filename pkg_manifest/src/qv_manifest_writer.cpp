#include "qv_yaml_scalar_p.h"
#include "qv_yaml_writer_p.h"

#include <pkg_manifest/qv_manifest.h>

#include <QRegularExpression>

namespace qv {

namespace yaml_writer {

namespace {

QString pad(int indent)
{
    return QString(indent, QLatin1Char(' '));
}

bool isWhitespace(QChar c)
{
    return c.isSpace();
}

// Characters that are written escaped in double quotes: the C0 and C1 controls and the two
// non-characters, which YAML does not allow raw, and the line breaks of older YAML readers
// (U+0085, U+2028, U+2029), which they would read as line breaks in a plain text or a block.
bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    return (u < 0x20 && u != '\t' && u != '\n') || (u >= 0x7f && u <= 0x9f) || u == 0x2028
        || u == 0x2029 || u == 0xfffe || u == 0xffff;
}

QString doubleQuoted(const QString &text)
{
    QString quoted = QStringLiteral("\"");
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            quoted += QStringLiteral("\\\\");
            break;
        case '"':
            quoted += QStringLiteral("\\\"");
            break;
        case '\n':
            quoted += QStringLiteral("\\n");
            break;
        case '\r':
            quoted += QStringLiteral("\\r");
            break;
        default:
            if (isControl(c)) {
                quoted += c.unicode() <= 0xff
                    ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                    : QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                quoted += c;
            }
        }
    }
    return quoted + QLatin1Char('"');
}

// A written scalar: its first line, the further lines of a literal block, and whether its quotes
// may go again.
struct Scalar
{
    QString head;
    QStringList blockLines;
    bool quotesRemovable = false;
};

// A literal block reads back exactly unless its content starts with a blank or a line break
// (the reader would take that as the block's indentation).
bool fitsLiteralBlock(const QString &text)
{
    return text.contains(QLatin1Char('\n')) && !text.startsWith(QLatin1Char(' '))
        && !text.startsWith(QLatin1Char('\n')) && std::none_of(text.begin(), text.end(), isControl)
        && !text.contains(QLatin1Char('\r'));
}

Scalar textScalar(const QString &text)
{
    if (text.isEmpty()) {
        // The manifest reads an empty value and an empty text alike (executables and platforms
        // write the empty text for a missing value), so these quotes carry nothing.
        return Scalar { QStringLiteral("\"\""), {}, true };
    }
    if (fitsLiteralBlock(text)) {
        QString content = text;
        QString header = QStringLiteral("|-");
        if (content.endsWith(QLatin1Char('\n'))) {
            content.chop(1);
            // More than one final line break: keep them all, or the reader drops all but one.
            header =
                content.endsWith(QLatin1Char('\n')) ? QStringLiteral("|+") : QStringLiteral("|");
        }
        return Scalar { header, content.split(QLatin1Char('\n')), false };
    }
    if (needsQuotes(text)) {
        // These quotes keep the text a text ("true", "42") or keep the line valid YAML
        // ("Tool: converts", "# tag"): they stay.
        return Scalar { doubleQuoted(text), {}, false };
    }
    return Scalar { text, {}, false };
}

Scalar scalar(const QVManifestValue &value)
{
    switch (value.type()) {
    case QVManifestValue::Type::Text:
        return textScalar(value.toText());
    case QVManifestValue::Type::List:
        return Scalar { QStringLiteral("[]"), {}, false };
    case QVManifestValue::Type::Map:
        return Scalar { QStringLiteral("{}"), {}, false };
    default:
        return Scalar { value.textForm(), {}, false };
    }
}

bool isBlock(const QVManifestValue &value)
{
    return (value.isMap() && !value.toMap().isEmpty())
        || (value.isList() && !value.toList().empty());
}

void writeList(const QVManifestList &list, int indent, std::vector<Line> &out);

// Keys are written as they are, unless they would not read back as the same key: a key with a
// line break would go on over two lines, and a top-level key that begins with "---" or "..."
// and a blank would read as a document marker.
QString keyText(const QString &key)
{
    static const QRegularExpression marker(QStringLiteral("\\A(---|\\.\\.\\.)(\\s|\\z)"));
    const bool quoted =
        needsQuotes(key) || key.contains(QLatin1Char('\n')) || marker.match(key).hasMatch();
    return quoted ? doubleQuoted(key) : key;
}

// A reader takes a key on the line of its value only up to 1024 characters; a longer key goes on
// a line of its own after "? ", and its value follows on the next line after ":".
constexpr qsizetype kMaxImplicitKey = 1000;

void writeMap(const QVManifestMap &map, int indent, std::vector<Line> &out)
{
    for (const QVManifestMapEntry &entry : map) {
        QString key = keyText(entry.key);
        if (key.size() > kMaxImplicitKey) {
            out.push_back(Line { pad(indent) + QStringLiteral("? ") + key, false });
            key.clear();
        }
        if (isBlock(entry.value)) {
            out.push_back(Line { pad(indent) + key + QLatin1Char(':'), false });
            if (entry.value.isMap()) {
                writeMap(entry.value.toMap(), indent + 2, out);
            } else {
                writeList(entry.value.toList(), indent + 2, out);
            }
            continue;
        }
        const Scalar written = scalar(entry.value);
        out.push_back(Line {
            pad(indent) + key + QStringLiteral(": ") + written.head, written.quotesRemovable });
        for (const QString &line : written.blockLines) {
            out.push_back(Line { line.isEmpty() ? QString() : pad(indent + 2) + line, false });
        }
    }
}

void writeList(const QVManifestList &list, int indent, std::vector<Line> &out)
{
    for (const QVManifestValue &item : list) {
        if (isBlock(item)) {
            // The item's lines are written two blanks in; its first line then takes the hyphen.
            const std::size_t first = out.size();
            if (item.isMap()) {
                writeMap(item.toMap(), indent + 2, out);
            } else {
                writeList(item.toList(), indent + 2, out);
            }
            out[first].text = pad(indent) + QStringLiteral("- ") + out[first].text.mid(indent + 2);
            continue;
        }
        const Scalar written = scalar(item);
        // A list item keeps even the quotes of an empty text: without them it is a null item,
        // which the lists of the manifest drop.
        out.push_back(Line { pad(indent) + QStringLiteral("- ") + written.head, false });
        for (const QString &line : written.blockLines) {
            out.push_back(Line { line.isEmpty() ? QString() : pad(indent + 2) + line, false });
        }
    }
}

} // namespace

bool needsQuotes(const QString &text)
{
    static const QStringList reserved { QStringLiteral("true"), QStringLiteral("false"),
        QStringLiteral("null"), QStringLiteral("~"), QStringLiteral("?"), QStringLiteral(":"),
        QStringLiteral("-") };
    static const QString leadingIndicators = QStringLiteral("{}[]>,&*#|%@!'\"`");
    static const QRegularExpression number(
        QStringLiteral("\\A-?([0-9]+(\\.[0-9]+)?|\\.[0-9]+)\\z"));
    static const QRegularExpression colonAtEnd(QStringLiteral(":\\s*\\z"));
    static const QRegularExpression colonInside(QStringLiteral(":\\s+\\S"));
    static const QRegularExpression comment(QStringLiteral("\\s#"));

    if (text.isEmpty() || reserved.contains(text)) {
        return true;
    }
    if (isWhitespace(text.front()) || isWhitespace(text.back())) {
        return true;
    }
    if (text.contains(QLatin1Char('\r')) || std::any_of(text.begin(), text.end(), isControl)) {
        return true;
    }
    if (leadingIndicators.contains(text.front())) {
        return true;
    }
    if (text.startsWith(QLatin1String("- ")) || text.startsWith(QLatin1String("? "))) {
        return true;
    }
    if (number.match(text).hasMatch() || colonAtEnd.match(text).hasMatch()
        || colonInside.match(text).hasMatch() || comment.match(text).hasMatch()) {
        return true;
    }
    const QVManifestValue plain = yaml_reader::resolvePlainScalar(text);
    return !plain.isText() || plain.toText() != text;
}

std::vector<Line> write(const QVManifestMap &map)
{
    std::vector<Line> out;
    if (map.isEmpty()) {
        out.push_back(Line { QStringLiteral("{}"), false });
        return out;
    }
    writeMap(map, 0, out);
    return out;
}

QString removeQuotes(const QString &line)
{
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace()) {
        --end;
    }
    if (end == 0) {
        return line;
    }
    const QChar quote = line.at(end - 1);
    if (quote != QLatin1Char('"') && quote != QLatin1Char('\'')) {
        return line;
    }
    const qsizetype first = line.indexOf(quote);
    const QString prefix = line.left(first);
    const QString quoted = first < end - 1 ? line.mid(first + 1, end - 1 - (first + 1)) : QString();
    if (quoted.startsWith(QLatin1Char('>')) || quoted.contains(QLatin1Char('"'))
        || quoted.contains(QLatin1Char('\''))) {
        return line;
    }
    return prefix + quoted;
}

} // namespace yaml_writer

QString QVManifest::toString() const
{
    QString text;
    for (const yaml_writer::Line &line : yaml_writer::write(toJson())) {
        // Only quotes that the writer added and that the value does not need are removed:
        // quotes inside a plain text or a literal block are part of the value, and quotes that
        // keep a text a text or the line valid YAML are what make it read back the same.
        text += line.quotesRemovable ? yaml_writer::removeQuotes(line.text) : line.text;
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace qv
