/*
 * Keeps the pages in one process-wide list, sorted by name as they are added, and turns a context
 * into its locale and file-name parts.
 */
#include <kit_gallery/qv_gallery.h>

#include <algorithm>

namespace qv::gallery {

namespace {

std::vector<Page> &registry()
{
    // Built on first use, because registrars in other sources may call addPage during static
    // initialisation.
    static std::vector<Page> pages;
    return pages;
}

} // namespace

QLocale Context::locale() const
{
    return language == Language::nl ? QLocale(QLocale::Dutch, QLocale::Netherlands)
                                    : QLocale(QLocale::English, QLocale::UnitedStates);
}

QString Context::brightnessName() const
{
    return isDark() ? QStringLiteral("dark") : QStringLiteral("light");
}

QString Context::languageName() const
{
    return isDutch() ? QStringLiteral("nl") : QStringLiteral("en");
}

void addPage(Page page)
{
    auto &pages = registry();
    // Inserting after equal names keeps duplicates in the order they were added.
    auto at = std::upper_bound(pages.begin(), pages.end(), page,
        [](const Page &a, const Page &b) { return a.name < b.name; });
    pages.insert(at, std::move(page));
}

const std::vector<Page> &pages()
{
    return registry();
}

} // namespace qv::gallery
