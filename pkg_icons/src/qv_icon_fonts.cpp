/*
 * Registers the bundled resources, loads the icon fonts and the Material glyph map from them, and
 * answers lookups by name. Each of these is done once, when first needed, and the outcome is kept,
 * failures included. The fonts go through QFontDatabase, so a QGuiApplication must exist before
 * the first family lookup.
 */
#include "qv_icon_fonts_p.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

// The resources of a static library are registered by hand: nothing else pulls their object in.
static void initIconResources()
{
    // The macro declares a function of the global namespace, so this wrapper has to stay outside
    // qv; inside it the link would fail.
    Q_INIT_RESOURCE(pkg_icons);
}

namespace qv {

void ensureIconResources()
{
    static const bool done = (initIconResources(), true);
    Q_UNUSED(done);
}

namespace {

const QHash<QString, char32_t> &materialGlyphMap()
{
    static const QHash<QString, char32_t> map = [] {
        QHash<QString, char32_t> result;
        ensureIconResources();
        QFile file(QStringLiteral(":/pkg_icons/fonts/MaterialIcons.json"));
        if (file.open(QIODevice::ReadOnly)) {
            const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
            for (auto it = object.begin(); it != object.end(); ++it) {
                // A value that isn't an integer becomes 0, which callers take as "not found".
                result.insert(it.key(), static_cast<char32_t>(it.value().toInteger()));
            }
        }
        return result;
    }();
    return map;
}

const QHash<QString, QString> &loadedFamilies()
{
    static const QHash<QString, QString> families = [] {
        QHash<QString, QString> result;
        ensureIconResources();
        for (const char *name : { "MaterialIcons", "MaterialCommunityIcons", "EvilIcons",
                 "AntDesign", "Foundation", "FontAwesome" }) {
            const QString table = QString::fromLatin1(name);
            const int id = QFontDatabase::addApplicationFont(
                QStringLiteral(":/pkg_icons/fonts/%1.ttf").arg(table));
            const QStringList reported = QFontDatabase::applicationFontFamilies(id);
            // addApplicationFont gives -1 on failure. Such a font gets no entry, and its lookup
            // yields an empty string.
            if (id >= 0 && !reported.isEmpty()) {
                result.insert(table, reported.first());
            }
        }
        return result;
    }();
    return families;
}

} // namespace

char32_t materialGlyphNamed(const QString &name)
{
    return materialGlyphMap().value(name, 0);
}

QString loadedIconFamily(const QString &tableFamily)
{
    return loadedFamilies().value(tableFamily);
}

char32_t drawnCodePoint(QVIcons icon, const QVIconData &data)
{
    static const std::map<QVIcons, const char *> byName {
        { QVIcons::abc, "abc" },
        { QVIcons::circle, "circle" },
        { QVIcons::dropDown, "arrow-drop-down" },
        { QVIcons::formatOverline, "format-overline" },
        { QVIcons::onetwothree, "123" },
    };
    if (data.fontFamily == QLatin1String("MaterialIcons")) {
        if (auto it = byName.find(icon); it != byName.end()) {
            // A name missing from the map gives 0 and falls through to the table's code:
            // onetwothree is sought as "123", else drawn with 0xF05B0.
            if (char32_t cp = materialGlyphNamed(QString::fromLatin1(it->second))) {
                return cp;
            }
        }
    }
    return data.codePoint;
}

} // namespace qv
