#pragma once

#include <QHash>
#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace qv {

// One named colour: its hex value (six upper-case hex digits without "#"), the name by which
// it is looked up and the key by which its table is sorted.
class ColorEntry
{
public:
    // Note the argument order: hex, sort name, name.
    ColorEntry(QString hex, QString sortName, QString name)
        : m_hex(std::move(hex))
        , m_name(std::move(name))
        , m_sortName(std::move(sortName))
    { }

    const QString &hex() const { return m_hex; }

    const QString &name() const { return m_name; }

    const QString &sortName() const { return m_sortName; }

    // Only colorsInit() changes the hex of a registered entry.
    void setHex(QString hex) { m_hex = std::move(hex); }

private:
    QString m_hex;
    QString m_name;
    QString m_sortName;
};

using ColorList = std::vector<ColorEntry>;

// A table of colour entries with a look-up from name to hex. The table keeps the very list it
// is given (no copy, no sorting of its own); its map is built by walking the list in order, so
// a later entry with an equal name would replace an earlier one's hex.
class ColorTable
{
public:
    explicit ColorTable(std::shared_ptr<ColorList> colors);

    const ColorList &colors() const { return *m_colors; }

    // Name to hex, matched exactly (case and blanks count).
    const QHash<QString, QString> &name2hex() const { return m_name2hex; }

private:
    friend void colorsInit();

    std::shared_ptr<ColorList> m_colors;
    QHash<QString, QString> m_name2hex;
};

// The six tables. Each is built on its first read (thread-safe) and lives until the process
// ends; later reads return the same table.
const ColorTable &p_named();
const ColorTable &p_guide_coated();
const ColorTable &p_guide_uncoated();
const ColorTable &p_cmyk_coated();
const ColorTable &p_cmyk_uncoated();
const ColorTable &p_ral();

// The registry: the six tables in look-up order (named, coated guide, uncoated guide, coated
// process, uncoated process, RAL). Its first read builds all six in that order.
const std::array<const ColorTable *, 6> &aCOLORS();

// Builds every table and upper-cases the hex of every entry; the name maps are left as built.
// Called once at start-up, before other threads read the tables.
void colorsInit();

// The first table of aCOLORS() that holds the name (exact match), or nullptr when none does.
const ColorTable *name2table(const QString &name);

// The hex that the first table holding the name gives for it; "" when no table holds it.
QString name2hex(const QString &name);

// Compares the sort names without regard to case (both lower-cased, then compared code unit
// by code unit): -1, 0 or 1. Sorts the named, RAL and both spot-colour guide tables.
int compareBySortName(const ColorEntry &a, const ColorEntry &b);

// Compares the lower-cased sort names code unit by code unit: -1, 0 or 1. Sorts both
// process-colour tables; it orders exactly as compareBySortName().
int compareBySortNameLowerCase(const ColorEntry &a, const ColorEntry &b);

} // namespace qv
