/*
 * Keeps a list of theme extensions with at most one entry per type() and can blend or compare two
 * such lists. The constructor and lerp() both insert through add(), which drops nulls and replaces
 * an entry of the same type in its slot. The loops here therefore dereference entries unchecked,
 * and operator== can go slot by slot.
 */
#include <pkg_themes/qv_theme_extension.h>

namespace qv {

QVThemeExtensions::QVThemeExtensions(std::initializer_list<Entry> entries)
{
    for (const Entry &entry : entries) {
        add(entry);
    }
}

void QVThemeExtensions::add(Entry extension)
{
    if (!extension) {
        return;
    }
    for (Entry &entry : m_entries) {
        if (entry->type() == extension->type()) {
            entry = std::move(extension);
            return;
        }
    }
    m_entries.push_back(std::move(extension));
}

QVThemeExtensions QVThemeExtensions::lerp(const QVThemeExtensions &other, double t) const
{
    QVThemeExtensions result;
    for (const Entry &entry : m_entries) {
        // Stays null when the other list lacks this type, so an extension's lerp() has to accept a
        // null partner.
        Entry match;
        for (const Entry &candidate : other.m_entries) {
            if (candidate->type() == entry->type()) {
                match = candidate;
                break;
            }
        }
        result.add(entry->lerp(match, t));
    }
    // Types found only in the other list have nothing to blend from and appear whole at halfway:
    // absent at t = 0.4, present at 0.5.
    if (t >= 0.5) {
        for (const Entry &candidate : other.m_entries) {
            bool held = false;
            for (const Entry &entry : m_entries) {
                held = held || entry->type() == candidate->type();
            }
            if (!held) {
                result.add(candidate);
            }
        }
    }
    return result;
}

bool QVThemeExtensions::operator==(const QVThemeExtensions &other) const
{
    if (m_entries.size() != other.m_entries.size()) {
        return false;
    }
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i] != other.m_entries[i] && !m_entries[i]->equals(*other.m_entries[i])) {
            return false;
        }
    }
    return true;
}

} // namespace qv
