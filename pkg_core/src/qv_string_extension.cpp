/*
 * Cuts, trims and compares strings and tests whether a text has the shape of an integer, a hex
 * color or JSON. The functions leave their input alone and hand back new values, so the only
 * shared state is the regular expressions, built on first use and then reused. Ranges follow two
 * policies: slices count negative positions from the end and clamp, while getRange and left throw
 * RangeError. The blank tests build on trimAll, which in turn builds on trimMid.
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_regexes.h>
#include <pkg_core/qv_string_extension.h>
#include <pkg_core/qv_utf8_text.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace qv {

namespace {

// JavaScript's \s (the class behind reMultipleSpaces) plus U+0085, which Dart's trim also drops.
constexpr char kWhitespaceClass[] = "[\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}"
                                    "\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]";

} // namespace

// The {2,} leaves a lone white-space character unmatched: "a\tb" has no match, "a\t\nb" has one
// that spans both characters.
const QRegularExpression &reMultipleSpaces()
{
    static const QRegularExpression re(
        QString::fromLatin1(kWhitespaceClass) + QStringLiteral("{2,}"));
    return re;
}

// \z accepts nothing after the digits, whereas $ would let "12\n" pass. Length is not limited, so
// a match may still be too big for an int.
const QRegularExpression &reInteger()
{
    static const QRegularExpression re(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    return re;
}

const QRegularExpression &hexColorRegexp()
{
    static const QRegularExpression re(QStringLiteral("\\A#([a-fA-F0-9]{6}|[a-fA-F0-9]{3})\\z"));
    return re;
}

// Negative positions count from the end, and clamping comes after that shift. For "abcdef", start
// -3 and end -1 become 3 and 5 and give "de"; start -10 becomes -4, then 0.
QString stringSlice(const QString &text, qsizetype start, std::optional<qsizetype> end)
{
    const qsizetype length = text.size();
    qsizetype e = end.value_or(length);
    if (start < 0) {
        start += length;
    }
    if (e < 0) {
        e += length;
    }
    if (e > length) {
        e = length;
    }
    if (start < 0) {
        start = 0;
    }
    // Keeps the length passed to mid positive: a length of -1 would mean "up to the end" there and
    // return text instead of nothing.
    if (start >= e) {
        return QString();
    }
    return text.mid(start, e - start);
}

namespace StringExtension {

QString slice(const QString &text, qsizetype start, std::optional<qsizetype> end)
{
    return stringSlice(text, start, end);
}

// An end beyond the text is clamped, but a negative end is not counted from the back: it lies
// below any valid start and throws. Start equal to end gives an empty string.
QString getRange(const QString &text, qsizetype start, std::optional<qsizetype> end)
{
    qsizetype e = end.value_or(text.size());
    if (e > text.size()) {
        e = text.size();
    }
    if (start < 0 || start > e) {
        throw RangeError(QStringLiteral("Invalid range: start %1, end %2, length %3")
                             .arg(start)
                             .arg(e)
                             .arg(text.size()));
    }
    return text.mid(start, e - start);
}

// QString::left returns the whole text for a negative count, hence the check before it. A count
// beyond the length also returns the whole text.
QString left(const QString &text, qsizetype n)
{
    if (n < 0) {
        throw RangeError(
            QStringLiteral("Invalid value: Not greater than or equal to 0: %1").arg(n));
    }
    return text.left(n);
}

// For "a.b.c" and ".", this gives "a", afterFirst "b.c", beforeLast "a.b" and afterLast "c".
// Without the separator, the four return the text unchanged.
QString beforeFirst(const QString &text, const QString &separator)
{
    const qsizetype i = text.indexOf(separator);
    return i < 0 ? text : text.left(i);
}

QString afterFirst(const QString &text, const QString &separator)
{
    const qsizetype i = text.indexOf(separator);
    return i < 0 ? text : text.mid(i + separator.size());
}

QString beforeLast(const QString &text, const QString &separator)
{
    const qsizetype i = text.lastIndexOf(separator);
    return i < 0 ? text : text.left(i);
}

QString afterLast(const QString &text, const QString &separator)
{
    const qsizetype i = text.lastIndexOf(separator);
    return i < 0 ? text : text.mid(i + separator.size());
}

QString removeTrailing(const QString &text, const QString &suffix)
{
    if (!suffix.isEmpty() && text.endsWith(suffix)) {
        return text.left(text.size() - suffix.size());
    }
    return text;
}

QString surround(const QString &text, const QString &around)
{
    return around + text + around;
}

bool isWhitespace(QChar c)
{
    return utf8::isWhitespace(c.unicode());
}

QString trimMid(const QString &text)
{
    QString copy = text;
    return copy.replace(reMultipleSpaces(), QStringLiteral(" "));
}

// The ends go first, because trimMid alone would shrink an outer run to one blank and leave it
// there: "  a  b " becomes "a  b", then "a b". For a text of white space only, begin meets end and
// the result is empty, which isBlank relies on.
QString trimAll(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhitespace(text[begin])) {
        ++begin;
    }
    while (end > begin && isWhitespace(text[end - 1])) {
        --end;
    }
    return trimMid(text.mid(begin, end - begin));
}

bool isBlank(const QString &text)
{
    return trimAll(text).isEmpty();
}

bool isNotBlank(const QString &text)
{
    return !isBlank(text);
}

bool isInteger(const QString &text)
{
    return reInteger().match(text).hasMatch();
}

bool equalsIgnoreCase(const QString &text, const QString &other)
{
    return text.toLower() == other.toLower();
}

// Brings the result down to exactly -1, 0 or 1, since QString::compare promises only the sign.
int compareToIgnoreCase(const QString &text, const QString &other)
{
    const int c = QString::compare(text.toLower(), other.toLower(), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool notEquals(const QString &text, const QString &other)
{
    return text != other;
}

// Pairs are replaced from the left, so "---" becomes a soft hyphen and "-". A text that is just
// "--" stays as it is.
QString resolveSoftHyphen(const QString &text)
{
    if (text == QStringLiteral("--")) {
        return text;
    }
    QString copy = text;
    return copy.replace(QStringLiteral("--"), QString(QChar(0x00AD)));
}

} // namespace StringExtension

QString readableText(const QString &text)
{
    if (text.size() <= kReadableTextLength) {
        return text;
    }
    // Cutting between the two halves of a surrogate pair would leave a broken character, so the
    // cut moves one unit back. With the ellipsis, the result can be one unit longer than the
    // limit.
    qsizetype cut = kReadableTextLength;
    if (text.at(cut - 1).isHighSurrogate()) {
        --cut;
    }
    return text.left(cut) + QChar(0x2026);
}

bool looksLikeJsonObject(const QString &text)
{
    return text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}'));
}

bool looksLikeJsonArray(const QString &text)
{
    return text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'));
}

bool isJsonParsable(const QString &text)
{
    // QJsonDocument takes only objects and arrays at the top; wrapping the text in an array
    // lets it judge any JSON value the same way.
    QJsonParseError error;
    const QByteArray wrapped = "[" + text.toUtf8() + "\n]";
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &error);
    // The size check rejects what is valid only because of the wrapping: an empty text gives zero
    // elements and "1,2" gives two.
    return error.error == QJsonParseError::NoError && doc.isArray() && doc.array().size() == 1;
}

// The cheap look at both ends runs first and spares most plain text the parse. White space around
// the JSON makes the answer false.
bool looksLikeJson(const QString &text)
{
    return (looksLikeJsonObject(text) || looksLikeJsonArray(text)) && isJsonParsable(text);
}

bool looksLikeHexColor(const QString &text)
{
    return hexColorRegexp().match(text).hasMatch();
}

} // namespace qv
