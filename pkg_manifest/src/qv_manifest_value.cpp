/*
 * Holds the manifest's ordered map and the text form of its values. The map is a vector of entries
 * searched from the front, so entries keep the order in which they were added and a lookup takes
 * time in proportion to the size. Keys stay unique as long as entries come in through insert;
 * append does not check.
 */
#include <pkg_manifest/qv_manifest_value.h>

#include <charconv>
#include <cmath>

namespace qv {

QVManifestMap::QVManifestMap() = default;

// Goes through insert, so a repeated key keeps its first place and takes its last value: a=1, b=2,
// a=3 gives a=3, b=2.
QVManifestMap::QVManifestMap(std::initializer_list<QVManifestMapEntry> entries)
{
    for (const QVManifestMapEntry &entry : entries) {
        insert(entry.key, entry.value);
    }
}

QVManifestMap::QVManifestMap(const QVManifestMap &other) = default;
QVManifestMap::QVManifestMap(QVManifestMap &&other) noexcept = default;
QVManifestMap &QVManifestMap::operator=(const QVManifestMap &other) = default;
QVManifestMap &QVManifestMap::operator=(QVManifestMap &&other) noexcept = default;
QVManifestMap::~QVManifestMap() = default;

const QVManifestValue *QVManifestMap::find(const QString &key) const
{
    for (const QVManifestMapEntry &entry : m_entries) {
        if (entry.key == key) {
            return &entry.value;
        }
    }
    return nullptr;
}

// The pointer allows a change in place. It must not be kept across a call that adds or removes
// entries, since the vector may move them.
QVManifestValue *QVManifestMap::find(const QString &key)
{
    for (QVManifestMapEntry &entry : m_entries) {
        if (entry.key == key) {
            return &entry.value;
        }
    }
    return nullptr;
}

void QVManifestMap::insert(const QString &key, QVManifestValue value)
{
    if (QVManifestValue *existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    m_entries.push_back(QVManifestMapEntry { key, std::move(value) });
}

// Skips the search that insert makes, so the caller must know that the key is new. With a key held
// twice, find and insert reach only the first entry, while remove erases both.
void QVManifestMap::append(QString key, QVManifestValue value)
{
    m_entries.push_back(QVManifestMapEntry { std::move(key), std::move(value) });
}

void QVManifestMap::remove(const QString &key)
{
    std::erase_if(m_entries, [&key](const QVManifestMapEntry &entry) { return entry.key == key; });
}

QList<QString> QVManifestMap::keys() const
{
    QList<QString> result;
    result.reserve(size());
    for (const QVManifestMapEntry &entry : m_entries) {
        result.append(entry.key);
    }
    return result;
}

std::vector<QVManifestMapEntry>::const_iterator QVManifestMap::begin() const
{
    return m_entries.begin();
}

std::vector<QVManifestMapEntry>::const_iterator QVManifestMap::end() const
{
    return m_entries.end();
}

// Order counts: a=1, b=2 is not equal to b=2, a=1.
bool operator==(const QVManifestMap &a, const QVManifestMap &b)
{
    return a.m_entries == b.m_entries;
}

namespace {

// Infinities and NaN are handled first because to_chars would spell them without the point that
// YAML requires.
QString realText(double number)
{
    if (std::isnan(number)) {
        return QStringLiteral(".nan");
    }
    if (std::isinf(number)) {
        return number > 0 ? QStringLiteral(".inf") : QStringLiteral("-.inf");
    }
    char buffer[64];
    // Without a precision, to_chars gives the shortest text that reads back as the same double,
    // whatever the locale. It writes no closing null, hence the explicit length below.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // A real keeps a visible point so that it reads back as a real, not a whole number, and
    // every YAML reader loads it as a number: older ones want the point before an exponent too
    // (1.0e+15, not 1e+15).
    if (!text.contains(QLatin1Char('.'))) {
        // 3.0 arrives as "3" and becomes "3.0"; 100000.0 arrives as "1e+05" and becomes "1.0e+05".
        const qsizetype exponent = text.indexOf(QLatin1Char('e'));
        text.insert(exponent < 0 ? text.size() : exponent, QStringLiteral(".0"));
    }
    return text;
}

} // namespace

// Lists and maps call this again for their items. Texts go in without quotes or escapes, so the
// text "true" and the flag true look alike; the YAML writer therefore uses this form only for
// values that are not texts, lists or maps.
QString QVManifestValue::textForm() const
{
    switch (type()) {
    case Type::Null:
        return QStringLiteral("null");
    case Type::Flag:
        return toFlag() ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Integer:
        return QString::number(toInteger());
    case Type::Real:
        return realText(toReal());
    case Type::Text:
        return toText();
    case Type::List: {
        QStringList items;
        for (const QVManifestValue &item : toList()) {
            items.append(item.textForm());
        }
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Type::Map: {
        QStringList items;
        for (const QVManifestMapEntry &entry : toMap()) {
            items.append(entry.key + QStringLiteral(": ") + entry.value.textForm());
        }
        return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    }
    return {};
}

} // namespace qv
