#include "qv_manifest_parse_p.h"
#include "qv_yaml_scalar_p.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <yaml-cpp/eventhandler.h>

namespace qv::yaml_reader {

namespace {

const std::string kStrTag = "tag:yaml.org,2002:str";
const std::string kIntTag = "tag:yaml.org,2002:int";
const std::string kFloatTag = "tag:yaml.org,2002:float";
const std::string kBoolTag = "tag:yaml.org,2002:bool";
const std::string kNullTag = "tag:yaml.org,2002:null";

// A manifest holds a few hundred values; aliases can make a short text expand to billions, or
// refer to the sequence that holds them and never end.
constexpr qint64 kMaxValues = 1000000;
constexpr int kMaxDepth = 1000;

QString position(const YAML::Mark &mark)
{
    if (mark.is_null()) {
        return {};
    }
    return QStringLiteral(" (line %1, column %2)").arg(mark.line + 1).arg(mark.column + 1);
}

std::optional<bool> flagOf(const QString &text)
{
    static const QStringList yes { QStringLiteral("true"), QStringLiteral("True"),
        QStringLiteral("TRUE") };
    static const QStringList no { QStringLiteral("false"), QStringLiteral("False"),
        QStringLiteral("FALSE") };
    if (yes.contains(text)) {
        return true;
    }
    if (no.contains(text)) {
        return false;
    }
    return std::nullopt;
}

bool isNullText(const QString &text)
{
    return text.isEmpty() || text == QLatin1String("~") || text == QLatin1String("null")
        || text == QLatin1String("Null") || text == QLatin1String("NULL");
}

std::optional<double> realOf(const QString &text)
{
    static const QRegularExpression real(
        QStringLiteral("\\A[-+]?(\\.[0-9]+|[0-9]+(\\.[0-9]*)?)([eE][-+]?[0-9]+)?\\z"));
    static const QRegularExpression infinity(QStringLiteral("\\A[-+]?\\.(inf|Inf|INF)\\z"));
    static const QRegularExpression nan(QStringLiteral("\\A\\.(nan|NaN|NAN)\\z"));
    if (infinity.match(text).hasMatch()) {
        return text.startsWith(QLatin1Char('-')) ? -std::numeric_limits<double>::infinity()
                                                 : std::numeric_limits<double>::infinity();
    }
    if (nan.match(text).hasMatch()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (!real.match(text).hasMatch()) {
        return std::nullopt;
    }
    // from_chars does not depend on the process's locale, and takes no plus sign.
    const QByteArray digits = (text.startsWith(QLatin1Char('+')) ? text.mid(1) : text).toLatin1();
    double number = 0;
    const auto result =
        std::from_chars(digits.constData(), digits.constData() + digits.size(), number);
    if (result.ptr != digits.constData() + digits.size()) {
        return std::nullopt;
    }
    return number;
}

// A whole number, or a real when it is too large for 64 bits.
std::optional<QVManifestValue> integerOf(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral("\\A[-+]?[0-9]+\\z"));
    static const QRegularExpression octal(QStringLiteral("\\A0o[0-7]+\\z"));
    static const QRegularExpression hexadecimal(QStringLiteral("\\A0x[0-9a-fA-F]+\\z"));
    bool ok = false;
    if (decimal.match(text).hasMatch()) {
        const qint64 number = text.toLongLong(&ok, 10);
        if (ok) {
            return QVManifestValue(number);
        }
        return QVManifestValue(*realOf(text));
    }
    if (octal.match(text).hasMatch() || hexadecimal.match(text).hasMatch()) {
        const qint64 number = text.mid(2).toLongLong(&ok, text.at(1) == QLatin1Char('o') ? 8 : 16);
        if (ok) {
            return QVManifestValue(number);
        }
        return QVManifestValue(std::ldexp(1.0, 64)); // beyond 64 bits: only the size matters
    }
    return std::nullopt;
}

[[noreturn]] void badTag(const YAML::Node &node, const QString &kind)
{
    throw FormatException(QStringLiteral("A scalar tagged as %1 does not hold one%2.")
                              .arg(kind, position(node.Mark())));
}

QVManifestValue resolveScalar(const YAML::Node &node)
{
    const QString text = textOf(node.Scalar());
    const std::string &tag = node.Tag();
    if (tag == "?") {
        return resolvePlainScalar(text);
    }
    if (tag == kIntTag) {
        if (std::optional<QVManifestValue> number = integerOf(text)) {
            return *number;
        }
        badTag(node, QStringLiteral("a whole number"));
    }
    if (tag == kFloatTag) {
        if (std::optional<QVManifestValue> number = integerOf(text)) {
            return number->type() == QVManifestValue::Type::Integer
                ? QVManifestValue(double(number->toInteger()))
                : *number;
        }
        if (const std::optional<double> real = realOf(text)) {
            return *real;
        }
        badTag(node, QStringLiteral("a real number"));
    }
    if (tag == kBoolTag) {
        if (const std::optional<bool> flag = flagOf(text)) {
            return *flag;
        }
        badTag(node, QStringLiteral("a flag"));
    }
    if (tag == kNullTag) {
        if (isNullText(text)) {
            return QVManifestValue();
        }
        badTag(node, QStringLiteral("null"));
    }
    // "!" marks a quoted or block scalar; other tags name no type the manifest knows.
    return text;
}

QString keyText(const YAML::Node &key)
{
    if (key.IsScalar() || key.IsNull()) {
        return rawValue(key).textForm();
    }
    YAML::Emitter flow;
    flow << YAML::Flow << key;
    return QString::fromUtf8(flow.c_str());
}

// The YAML library gets a few scalars wrong, and these are mended from the text:
// - the escapes \N and \_ come out as the single bytes 0x85 and 0xA0, which are not UTF-8
//   (the text it reads always is, so such a byte can only come from them);
// - a quoted scalar that ends in several line breaks keeps only one of the line breaks that
//   folding gives, and a folded block that keeps its final line breaks loses one of them.
// Both only ever lose line breaks at the end, so the missing ones are added back.

// Each byte that does not start or continue a valid UTF-8 sequence taken as the code point of
// the same number.
std::string withEscapedBytesMended(const std::string &bytes)
{
    std::string mended;
    std::size_t copied = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = lead < 0x80   ? 1
            : lead >= 0xC2 && lead <= 0xDF ? 2
            : lead >= 0xE0 && lead <= 0xEF ? 3
            : lead >= 0xF0 && lead <= 0xF4 ? 4
                                           : 0;
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k >= bytes.size()
                || (static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) {
                length = 0;
            }
        }
        if (length > 0) {
            i += length;
            continue;
        }
        mended.append(bytes, copied, i - copied);
        mended += char(0xC0 | (lead >> 6));
        mended += char(0x80 | (lead & 0x3F));
        copied = ++i;
    }
    if (copied == 0) {
        return bytes;
    }
    mended.append(bytes, copied, std::string::npos);
    return mended;
}

std::size_t trailingLineBreaks(std::string_view text)
{
    std::size_t count = 0;
    while (count < text.size() && text[text.size() - 1 - count] == '\n') {
        ++count;
    }
    return count;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// How many line breaks end the quoted scalar that starts at `start` (its opening quote), as
// YAML folds it; 0 when the text does not hold it whole.
std::size_t quotedTrailingLineBreaks(std::string_view source, std::size_t start)
{
    const char quote = source[start];
    std::size_t end = start + 1;
    for (; end < source.size(); ++end) {
        if (quote == '"' && source[end] == '\\') {
            ++end;
        } else if (source[end] == quote) {
            if (quote == '\'' && end + 1 < source.size() && source[end + 1] == '\'') {
                ++end;
            } else {
                break;
            }
        }
    }
    if (end >= source.size()) {
        return 0;
    }
    // The line breaks among the blanks before the closing quote: n of them fold into n - 1.
    std::size_t tail = end;
    std::size_t breaks = 0;
    while (tail > start + 1
        && (isBlank(source[tail - 1]) || source[tail - 1] == '\n' || source[tail - 1] == '\r')) {
        --tail;
        if (source[tail] == '\n' || (source[tail] == '\r' && source[tail + 1] != '\n')) {
            ++breaks;
        }
    }
    if (breaks < 2) {
        return 0;
    }
    // Escaped line breaks ("\n") right before them end the text too; an escaped line end
    // ("\" at the end of a line) changes the folding, and is left as it is read.
    std::size_t escaped = 0;
    if (quote == '"') {
        std::size_t at = tail;
        while (at >= start + 3 && source[at - 1] == 'n' && source[at - 2] == '\\') {
            std::size_t backslashes = 0;
            while (source[at - 2 - backslashes] == '\\') {
                ++backslashes;
            }
            if (backslashes % 2 == 0) {
                break;
            }
            ++escaped;
            at -= 2;
        }
        std::size_t backslashes = 0;
        while (tail - backslashes > start + 1 && source[tail - 1 - backslashes] == '\\') {
            ++backslashes;
        }
        if (backslashes % 2 == 1) {
            return 0;
        }
    }
    return escaped + breaks - 1;
}

// How many line breaks end the folded block scalar with the "keep" indicator whose header starts
// at `start`: the last content line's and one per empty line after it. 0 when that cannot be
// told simply (an explicit indentation, no content).
std::size_t foldedKeptLineBreaks(std::string_view source, std::size_t start)
{
    std::size_t at = start + 1;
    bool keep = false;
    for (; at < source.size() && source[at] != '\n' && !isBlank(source[at]); ++at) {
        if (source[at] == '+') {
            keep = true;
        } else if (source[at] != '-') {
            return 0; // an explicit indentation
        }
    }
    at = source.find('\n', at);
    if (!keep || at == std::string_view::npos) {
        return 0;
    }
    std::size_t indent = 0;
    bool content = false;
    std::size_t breaks = 0;
    for (std::size_t line = at + 1; line < source.size();) {
        std::size_t end = source.find('\n', line);
        const bool lastLine = end == std::string_view::npos;
        if (lastLine) {
            end = source.size();
        }
        std::size_t spaces = 0;
        while (line + spaces < end && source[line + spaces] == ' ') {
            ++spaces;
        }
        std::size_t blank = spaces;
        while (
            line + blank < end && (isBlank(source[line + blank]) || source[line + blank] == '\r')) {
            ++blank;
        }
        if (line + blank < end) {
            const std::string_view text = source.substr(line, end - line);
            if (content ? spaces < indent : spaces == 0) {
                break;
            }
            if (text.starts_with("---") || text.starts_with("...")) {
                break;
            }
            if (!content) {
                indent = spaces;
                content = true;
            }
            breaks = lastLine ? 0 : 1;
        } else if (content && !lastLine) {
            ++breaks;
        }
        line = end + 1;
    }
    return content ? breaks : 0;
}

// Mends a scalar as described above; `source` is the text the document was read from.
void mendScalar(YAML::Node node, std::string_view source)
{
    const std::string &read = node.Scalar();
    std::string mended = withEscapedBytesMended(read);
    const int markPos = node.Mark().pos;
    if (node.Tag() != "?" && markPos >= 0 && std::size_t(markPos) < source.size() && !mended.empty()
        && mended.back() == '\n') {
        std::size_t start = std::size_t(markPos);
        // Skip an anchor and a tag before the scalar.
        while (start < source.size() && (source[start] == '&' || source[start] == '!')) {
            while (start < source.size() && !isBlank(source[start]) && source[start] != '\n') {
                ++start;
            }
            while (start < source.size() && (isBlank(source[start]) || source[start] == '\n')) {
                ++start;
            }
        }
        std::size_t wanted = 0;
        if (start < source.size() && (source[start] == '"' || source[start] == '\'')) {
            wanted = quotedTrailingLineBreaks(source, start);
        } else if (start < source.size() && source[start] == '>') {
            wanted = foldedKeptLineBreaks(source, start);
        }
        const std::size_t have = trailingLineBreaks(mended);
        if (wanted > have) {
            mended.append(wanted - have, '\n');
        }
    }
    if (mended != read) {
        node = mended;
    }
}

// Walks the whole document once: mends its scalars, counts its values (aliases counted at every
// use) and refuses a mapping that holds a key twice.
void check(const YAML::Node &node, std::string_view source, qint64 &count, int depth)
{
    if (++count > kMaxValues) {
        throw FormatException(
            QStringLiteral("The YAML document holds more than %1 values.").arg(kMaxValues));
    }
    if (depth > kMaxDepth) {
        throw FormatException(QStringLiteral("The YAML document nests more than %1 levels deep%2.")
                                  .arg(kMaxDepth)
                                  .arg(position(node.Mark())));
    }
    if (node.IsScalar()) {
        mendScalar(node, source);
    } else if (node.IsSequence()) {
        for (const YAML::Node &item : node) {
            check(item, source, count, depth + 1);
        }
    } else if (node.IsMap()) {
        QSet<QString> keys;
        for (const auto &entry : node) {
            check(entry.first, source, count, depth + 1);
            check(entry.second, source, count, depth + 1);
            // Keys of different kinds may share a text (1 and "1"); only equal keys clash.
            const QString key = QString::number(int(rawValue(entry.first).type()))
                + QLatin1Char(':') + keyText(entry.first);
            if (keys.contains(key)) {
                throw FormatException(
                    QStringLiteral("Duplicate mapping key%1.").arg(position(entry.first.Mark())));
            }
            keys.insert(key);
        }
    }
}

// Counts the documents of a text, and stops at a document that begins where the one before it
// began: the YAML library reads a "," outside any flow collection as the start of an empty
// document without reading past it, and would hand out such documents for ever.
class DocumentCounter : public YAML::EventHandler
{
public:
    explicit DocumentCounter(const std::string &text)
        : m_text(text)
    { }

    int count()
    {
        std::istringstream input(m_text);
        YAML::Parser parser(input);
        while (parser.HandleNextDocument(*this)) { }
        return m_documents;
    }

    void OnDocumentStart(const YAML::Mark &mark) override
    {
        if (m_documents > 0 && mark.pos == m_lastStart) {
            const std::size_t at = std::size_t(mark.pos);
            throw FormatException(QStringLiteral("Invalid YAML%1: unexpected \"%2\"")
                                      .arg(position(mark),
                                          at < m_text.size() ? QString(QLatin1Char(m_text[at]))
                                                             : QStringLiteral("end")));
        }
        m_lastStart = mark.pos;
        ++m_documents;
    }

    void OnDocumentEnd() override { }

    void OnNull(const YAML::Mark &, YAML::anchor_t) override { }

    void OnAlias(const YAML::Mark &, YAML::anchor_t) override { }

    void OnScalar(
        const YAML::Mark &, const std::string &, YAML::anchor_t, const std::string &) override
    { }

    void OnSequenceStart(
        const YAML::Mark &, const std::string &, YAML::anchor_t, YAML::EmitterStyle::value) override
    { }

    void OnSequenceEnd() override { }

    void OnMapStart(
        const YAML::Mark &, const std::string &, YAML::anchor_t, YAML::EmitterStyle::value) override
    { }

    void OnMapEnd() override { }

private:
    const std::string &m_text;
    int m_lastStart = -1;
    int m_documents = 0;
};

} // namespace

QVManifestValue resolvePlainScalar(const QString &text)
{
    if (isNullText(text)) {
        return QVManifestValue();
    }
    if (const std::optional<bool> flag = flagOf(text)) {
        return *flag;
    }
    if (std::optional<QVManifestValue> number = integerOf(text)) {
        return *number;
    }
    if (const std::optional<double> real = realOf(text)) {
        return *real;
    }
    return text;
}

YAML::Node load(const QString &text)
{
    const std::string bytes = text.toStdString();
    int documents = 0;
    YAML::Node root;
    try {
        documents = DocumentCounter(bytes).count();
        if (documents == 1) {
            root = YAML::Load(bytes);
        }
    } catch (const YAML::Exception &e) {
        throw FormatException(QStringLiteral("Invalid YAML%1: %2")
                                  .arg(position(e.mark), QString::fromStdString(e.msg)));
    }
    if (documents == 0) {
        return YAML::Node();
    }
    if (documents > 1) {
        throw FormatException(
            QStringLiteral("Only one YAML document was expected, but the text holds %1.")
                .arg(documents));
    }
    qint64 count = 0;
    check(root, bytes, count, 0);
    return root;
}

QVManifestValue rawValue(const YAML::Node &node)
{
    switch (node.Type()) {
    case YAML::NodeType::Scalar:
        return resolveScalar(node);
    case YAML::NodeType::Sequence: {
        QVManifestList list;
        list.reserve(node.size());
        for (const YAML::Node &item : node) {
            list.push_back(rawValue(item));
        }
        return list;
    }
    case YAML::NodeType::Map: {
        QVManifestMap map;
        QSet<QString> keys;
        for (const auto &entry : node) {
            // Different keys may share a text (1 and "1"); the later one wins, as in a JSON map.
            QString key = keyText(entry.first);
            if (keys.contains(key)) {
                map.insert(key, rawValue(entry.second));
            } else {
                keys.insert(key);
                map.append(std::move(key), rawValue(entry.second));
            }
        }
        return map;
    }
    default:
        return QVManifestValue();
    }
}

bool isText(const YAML::Node &node)
{
    return node.IsScalar() && rawValue(node).isText();
}

QString textOf(const std::string &utf8)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

} // namespace qv::yaml_reader
