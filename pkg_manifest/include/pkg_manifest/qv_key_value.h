#pragma once

#include <pkg_core/qv_version.h>
#include <pkg_manifest/qv_manifest_value.h>

#include <QString>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace qv {

// The manifest format's own key names for the user-interface toolkit (its top-level section and
// its entry in "environment"), the language kit (its entry in "environment" and the key of the
// kit dependency form) and the toolkit's design-system flag.
QString manifestToolkitKey();
QString manifestKitKey();
QString manifestDesignFlagKey();

// Addresses are URI references, read leniently: text that is not a URI gives no value, the empty
// text gives the empty address.
std::optional<QUrl> parseManifestAddress(const QString &text);

// The address printed back (percent-encoded where a URI requires it).
QString manifestAddressText(const QUrl &address);

// Text forms of the value kinds of the manifest.
inline QString manifestText(const QString &text)
{
    return text;
}

inline QString manifestText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

inline QString manifestText(const QUrl &address)
{
    return manifestAddressText(address);
}

inline QString manifestText(const QVVersion &version)
{
    return version.toString();
}

inline QString manifestText(const QVVersionConstraint &constraint)
{
    return constraint.toString();
}

// Value objects that are list items give their own text form.
template <typename T>

requires requires(const T &item)
{
    item.toString();
}

QString manifestText(const T &item)
{
    return item.toString();
}

template <typename T> QString manifestText(const std::unique_ptr<T> &item)
{
    return item ? item->toString() : QStringLiteral("null");
}

// The JSON-style value of a value kind: flags stay flags, everything else is its text form.
inline QVManifestValue manifestJson(bool flag)
{
    return flag;
}

template <typename T> QVManifestValue manifestJson(const T &value)
{
    return manifestText(value);
}

// One keyed value of the manifest. A value that is not optional is always present (and writes
// nothing while unset); an optional one is present when it is set and its text form is not empty.
template <typename T> class KeyValue
{
public:
    KeyValue(QString key, bool optional)
        : m_key(std::move(key))
        , m_optional(optional)
    { }

    const QString &key() const { return m_key; }

    bool optional() const { return m_optional; }

    const std::optional<T> &value() const { return m_value; }

    void setValue(std::optional<T> value)
    {
        // emplace/reset rather than optional's assignment, which GCC 12 misreads as a use of
        // an uninitialised value.
        if (value.has_value()) {
            m_value.emplace(std::move(*value));
        } else {
            m_value.reset();
        }
    }

    bool isPresent() const
    {
        if (!m_optional) {
            return true;
        }
        return m_value.has_value() && !manifestText(*m_value).isEmpty();
    }

    // A secret value (a password) never shows in the text form; the JSON-style output and the
    // YAML text keep it, since they are the manifest itself.
    bool isSecret() const { return m_secret; }

    void setSecret(bool secret) { m_secret = secret; }

    // Adds the key and the value when present and set; otherwise leaves the map unchanged.
    void toJson(QVManifestMap &map) const
    {
        if (isPresent() && m_value.has_value()) {
            map.insert(m_key, manifestJson(*m_value));
        }
    }

    // "key: value", with "null" for an unset value.
    QString toString() const
    {
        QString text = QStringLiteral("null");
        if (m_value.has_value()) {
            text = m_secret ? QStringLiteral("<hidden>") : manifestText(*m_value);
        }
        return m_key + QStringLiteral(": ") + text;
    }

private:
    QString m_key;
    bool m_optional = false;
    bool m_secret = false;
    std::optional<T> m_value;
};

// One keyed list of the manifest. A set list is present, also when it holds no item.
template <typename T> class KeyList
{
public:
    KeyList(QString key, bool optional)
        : m_key(std::move(key))
        , m_optional(optional)
    { }

    const QString &key() const { return m_key; }

    bool optional() const { return m_optional; }

    const std::optional<std::vector<T>> &value() const { return m_value; }

    void setValue(std::optional<std::vector<T>> value) { m_value = std::move(value); }

    // Adds an item at the end, setting the list first when it is unset.
    void append(T item)
    {
        if (!m_value.has_value()) {
            m_value.emplace();
        }
        m_value->push_back(std::move(item));
    }

    bool isPresent() const { return m_value.has_value(); }

    bool isEmpty() const { return !m_value.has_value() || m_value->empty(); }

    // When present: the hook lists ("qv_before..." and "qv_after...") keep their own order, every
    // other list is written as the text forms of its items in code-unit order.
    void toJson(QVManifestMap &map) const
    {
        if (!isPresent()) {
            return;
        }
        QVManifestList list;
        if (m_key.startsWith(QLatin1String("qv_before"))
            || m_key.startsWith(QLatin1String("qv_after"))) {
            for (const T &item : *m_value) {
                list.push_back(manifestJson(item));
            }
        } else {
            std::vector<QString> texts;
            for (const T &item : *m_value) {
                texts.push_back(manifestText(item));
            }
            std::sort(texts.begin(), texts.end());
            for (QString &text : texts) {
                list.push_back(std::move(text));
            }
        }
        map.insert(m_key, std::move(list));
    }

    // "key:" and a line break, then "  - " and each item's text form with a line break; an unset
    // list gives "null" after the key's line.
    QString toString() const
    {
        QString text = m_key + QStringLiteral(":\n");
        if (!m_value.has_value()) {
            return text + QStringLiteral("null");
        }
        for (const T &item : *m_value) {
            text += QStringLiteral("  - ") + manifestText(item) + QLatin1Char('\n');
        }
        return text;
    }

private:
    QString m_key;
    bool m_optional = false;
    std::optional<std::vector<T>> m_value;
};

} // namespace qv
