#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <variant>
#include <vector>

namespace qv {

class QVManifestValue;
struct QVManifestMapEntry;

using QVManifestList = std::vector<QVManifestValue>;

// A map from key text to value that keeps its keys in insertion order, as YAML documents and
// the manifest's JSON-style output need: replacing a key's value keeps its place, a new key goes
// last. Look-up is linear, which suits the handful of keys a manifest section holds.
class QVManifestMap
{
public:
    QVManifestMap();
    // Entries in the given order; a repeated key keeps its first place and its last value.
    QVManifestMap(std::initializer_list<QVManifestMapEntry> entries);
    QVManifestMap(const QVManifestMap &other);
    QVManifestMap(QVManifestMap &&other) noexcept;
    QVManifestMap &operator=(const QVManifestMap &other);
    QVManifestMap &operator=(QVManifestMap &&other) noexcept;
    ~QVManifestMap();

    // Defined below, where the entry type is complete (clang instantiates them here otherwise).
    bool isEmpty() const;

    qsizetype size() const;

    bool contains(const QString &key) const { return find(key) != nullptr; }

    // The value of the key, or nullptr when the key is absent.
    const QVManifestValue *find(const QString &key) const;

    QVManifestValue *find(const QString &key);

    // Sets the key's value: in place when the key is there, otherwise as the last entry.
    void insert(const QString &key, QVManifestValue value);

    // Adds the key as the last entry without looking for it; the caller knows it is new.
    void append(QString key, QVManifestValue value);

    // Removes the key; does nothing when it is absent.
    void remove(const QString &key);

    // The keys in order.
    QList<QString> keys() const;

    const std::vector<QVManifestMapEntry> &entries() const { return m_entries; }

    std::vector<QVManifestMapEntry>::const_iterator begin() const;

    std::vector<QVManifestMapEntry>::const_iterator end() const;

    // Same keys in the same order with equal values.
    friend bool operator==(const QVManifestMap &a, const QVManifestMap &b);

private:
    std::vector<QVManifestMapEntry> m_entries;
};

// A YAML or JSON-style value: null, flag, whole number, real number, text, list or ordered map.
// It holds the raw values of keys the manifest parser does not know and the manifest's
// JSON-style output. Constructors are implicit so that maps and lists read like the data.
class QVManifestValue
{
public:
    enum class Type { Null, Flag, Integer, Real, Text, List, Map };

    QVManifestValue() = default;

    QVManifestValue(std::nullptr_t) { }

    QVManifestValue(bool flag)
        : m_value(flag)
    { }

    QVManifestValue(int number)
        : m_value(qint64(number))
    { }

    QVManifestValue(qint64 number)
        : m_value(number)
    { }

    QVManifestValue(double number)
        : m_value(number)
    { }

    QVManifestValue(QString text)
        : m_value(std::move(text))
    { }

    QVManifestValue(const char *text)
        : m_value(QString::fromUtf8(text))
    { }

    QVManifestValue(QVManifestList list)
        : m_value(std::move(list))
    { }

    QVManifestValue(QVManifestMap map)
        : m_value(std::move(map))
    { }

    Type type() const { return Type(m_value.index()); }

    bool isNull() const { return type() == Type::Null; }

    bool isText() const { return type() == Type::Text; }

    bool isList() const { return type() == Type::List; }

    bool isMap() const { return type() == Type::Map; }

    // The held value; each requires the matching type (std::bad_variant_access otherwise).
    bool toFlag() const { return std::get<bool>(m_value); }

    qint64 toInteger() const { return std::get<qint64>(m_value); }

    double toReal() const { return std::get<double>(m_value); }

    const QString &toText() const { return std::get<QString>(m_value); }

    const QVManifestList &toList() const { return std::get<QVManifestList>(m_value); }

    const QVManifestMap &toMap() const { return std::get<QVManifestMap>(m_value); }

    QVManifestList &toList() { return std::get<QVManifestList>(m_value); }

    QVManifestMap &toMap() { return std::get<QVManifestMap>(m_value); }

    // The scalar's text as the manifest reads it: "null", "true"/"false", the number in decimal
    // (a real always with a point or an exponent: 1.0, 1e+21, .nan, .inf, -.inf), the text
    // itself. For a list or map, a compact flow form such as [a, 1] or {a: 1}.
    QString textForm() const;

    friend bool operator==(const QVManifestValue &a, const QVManifestValue &b)
    {
        return a.m_value == b.m_value;
    }

private:
    std::variant<std::monostate, bool, qint64, double, QString, QVManifestList, QVManifestMap>
        m_value;
};

struct QVManifestMapEntry
{
    QString key;
    QVManifestValue value;

    friend bool operator==(const QVManifestMapEntry &a, const QVManifestMapEntry &b) = default;
};

inline bool QVManifestMap::isEmpty() const
{
    return m_entries.empty();
}

inline qsizetype QVManifestMap::size() const
{
    return qsizetype(m_entries.size());
}

} // namespace qv
