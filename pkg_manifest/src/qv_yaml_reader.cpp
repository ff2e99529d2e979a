/*
 * Turns the text of a YAML document into manifest values in two stages. load() first counts the
 * documents with an event handler that builds no nodes, then parses a single one into a node tree
 * and walks that tree to enforce limits and unique keys. rawValue() afterwards converts a node
 * recursively: a scalar goes through its tag, or through resolvePlainScalar() when it has none,
 * and mappings get text keys from keyText(). rawValue() has no limits of its own, so a tree should
 * pass through load() before it is converted. Problems are reported as FormatException, with a
 * position where one is known.
 */
#include "qv_manifest_parse_p.h"
#include "qv_yaml_scalar_p.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <yaml-cpp/eventhandler.h>

namespace qv::yaml_reader {

namespace {

const std::string kStrTag = "tag:yaml.org,2002:str";
// yaml-cpp expands the short form !!int to this full tag, so the comparisons in resolveScalar()
// need the long spelling.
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

// Exactly three spellings of each flag count. Others, such as yes or tRUE, give nullopt, and a
// plain scalar then stays text.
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

// The patterns decide what is a number and from_chars merely converts it. Without them from_chars
// would also take words such as inf and nan, which YAML writes with a leading point. Plain digits
// such as 12 match here too, so callers try integerOf() first.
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
    // The sign is allowed for decimals alone, so -0x1F matches none of the three patterns and
    // stays text.
    static const QRegularExpression decimal(QStringLiteral("\\A[-+]?[0-9]+\\z"));
    static const QRegularExpression octal(QStringLiteral("\\A0o[0-7]+\\z"));
    static const QRegularExpression hexadecimal(QStringLiteral("\\A0x[0-9a-fA-F]+\\z"));
    bool ok = false;
    if (decimal.match(text).hasMatch()) {
        // The explicit base 10 keeps leading zeros harmless: 010 is ten, not eight.
        const qint64 number = text.toLongLong(&ok, 10);
        if (ok) {
            return QVManifestValue(number);
        }
        // Whatever matches the decimal pattern also matches the one in realOf(), so the optional
        // holds a value here. 9223372036854775808, one above the largest qint64, takes this path
        // and becomes a real.
        return QVManifestValue(*realOf(text));
    }
    if (octal.match(text).hasMatch() || hexadecimal.match(text).hasMatch()) {
        // The two prefix characters are cut off and the second one picks the base: 0o17 gives 15
        // and 0x1F gives 31.
        const qint64 number = text.mid(2).toLongLong(&ok, text.at(1) == QLatin1Char('o') ? 8 : 16);
        if (ok) {
            return QVManifestValue(number);
        }
        return QVManifestValue(std::ldexp(1.0, 64)); // beyond 64 bits: only the size matters
    }
    return std::nullopt;
}

// Being noreturn matters to resolveScalar(): if this came back, a wrongly tagged scalar would run
// on to the last line there and pass as text.
[[noreturn]] void badTag(const YAML::Node &node, const QString &kind)
{
    throw FormatException(QStringLiteral("A scalar tagged as %1 does not hold one%2.")
                              .arg(kind, position(node.Mark())));
}

QVManifestValue resolveScalar(const YAML::Node &node)
{
    const QString text = QString::fromStdString(node.Scalar());
    const std::string &tag = node.Tag();
    // yaml-cpp gives a plain scalar without a tag the tag "?". Its kind is then guessed from its
    // spelling, while an explicit tag demands that kind or fails.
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
        // Whole numbers are tried first so that !!float 0x1F works, which realOf() would refuse.
        // The result 31 is widened to 31.0; a number too large for 64 bits is a real already.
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

// A scalar key is resolved before it becomes text, so 0x1F and 31 give the same key. A list or
// mapping used as a key is written out in YAML's flow form instead.
QString keyText(const YAML::Node &key)
{
    if (key.IsScalar() || key.IsNull()) {
        return rawValue(key).textForm();
    }
    YAML::Emitter flow;
    flow << YAML::Flow << key;
    return QString::fromUtf8(flow.c_str());
}

// Walks the whole document once: counts its values (aliases counted at every use) and refuses
// a mapping that holds a key twice.
void check(const YAML::Node &node, qint64 &count, int depth)
{
    // The counter is shared by the whole walk, and keys count as well: {a: 1} makes three values,
    // the mapping, its key and its value.
    if (++count > kMaxValues) {
        throw FormatException(
            QStringLiteral("The YAML document holds more than %1 values.").arg(kMaxValues));
    }
    // The root has depth 0, so depth 1000 still passes and 1001 fails. An alias to a surrounding
    // sequence is stopped here, before the recursion uses up the stack.
    if (depth > kMaxDepth) {
        throw FormatException(QStringLiteral("The YAML document nests more than %1 levels deep%2.")
                                  .arg(kMaxDepth)
                                  .arg(position(node.Mark())));
    }
    if (node.IsSequence()) {
        for (const YAML::Node &item : node) {
            check(item, count, depth + 1);
        }
    } else if (node.IsMap()) {
        // The set belongs to one mapping, so the same key may appear again in a nested or
        // neighbouring mapping.
        QSet<QString> keys;
        for (const auto &entry : node) {
            // The key must be checked before its text is formed below, because rawValue() and the
            // emitter walk it without any limit.
            check(entry.first, count, depth + 1);
            check(entry.second, count, depth + 1);
            // Keys of different kinds may share a text (1 and "1"); only equal keys clash.
            const QString key = QString::number(int(rawValue(entry.first).type()))
                + QLatin1Char(':') + keyText(entry.first);
            // Plain a and quoted "a" clash, since both resolve to the same text, and so do 31 and
            // 0x1F.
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

    // Use a fresh counter for each text, as load() does: the members are not reset, so a second
    // call would go on from the old totals.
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
            // A document can begin at the very end of the text, where there is no character to
            // quote, hence the bounds check.
            const std::size_t at = std::size_t(mark.pos);
            throw FormatException(QStringLiteral("Invalid YAML%1: unexpected \"%2\"")
                                      .arg(position(mark),
                                          at < m_text.size() ? QString(QLatin1Char(m_text[at]))
                                                             : QStringLiteral("end")));
        }
        m_lastStart = mark.pos;
        ++m_documents;
    }

    // The event interface demands the remaining handlers, but the count depends on document starts
    // alone, so they ignore what they get.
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
    // Held by reference, so the text must outlive the counter.
    const std::string &m_text;
    int m_lastStart = -1;
    int m_documents = 0;
};

} // namespace

// The order matters. Whole numbers come before reals because the pattern for reals matches 12 as
// well and would turn it into 12.0. What fits no kind stays text: 1.10 becomes the real 1.1, but
// 1.2.3 remains a text.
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
        // Counting comes first because YAML::Load reads just the first document and would silently
        // drop the rest.
        documents = DocumentCounter(bytes).count();
        if (documents == 1) {
            root = YAML::Load(bytes);
        }
    } catch (const YAML::Exception &e) {
        throw FormatException(QStringLiteral("Invalid YAML%1: %2")
                                  .arg(position(e.mark), QString::fromStdString(e.msg)));
    }
    // A text without any document, such as an empty one, is not an error and gives a null node.
    if (documents == 0) {
        return YAML::Node();
    }
    if (documents > 1) {
        throw FormatException(
            QStringLiteral("Only one YAML document was expected, but the text holds %1.")
                .arg(documents));
    }
    qint64 count = 0;
    // The check runs before the tree is handed out, so callers can convert it without meeting
    // endless aliases or duplicate keys.
    check(root, count, 0);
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
            // For {1: a, "1": b} both keys have the text 1, which check() allows, and the map ends
            // up with b under it.
            if (keys.contains(key)) {
                map.insert(key, rawValue(entry.second));
            } else {
                // The set takes its copy before the key is moved into the map on the next line.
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

// The resolved value decides, so a quoted "1" is text and a plain 1 is not. Testing for a scalar
// first spares converting whole lists or mappings.
bool isText(const YAML::Node &node)
{
    return node.IsScalar() && rawValue(node).isText();
}

} // namespace qv::yaml_reader
