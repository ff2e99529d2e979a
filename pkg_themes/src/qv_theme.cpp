/*
 * Lists the themes in a fixed order and turns each into a prefixed name.
 */
#include <pkg_themes/qv_theme.h>

namespace qv {

const std::array<QVTheme, 8> &allThemes()
{
    static const std::array<QVTheme, 8> themes { QVTheme::Default, QVTheme::Tumbra, QVTheme::KORV,
        QVTheme::Pralo, QVTheme::QuarnVelmstad, QVTheme::QuarnMediaManager, QVTheme::Grindel,
        QVTheme::Tandrel };
    return themes;
}

QString toString(QVTheme theme)
{
    // Indexed by the enum's numeric value, so the names must stay in enumerator order, starting at
    // 0.
    static const char *const names[] = { "Default", "Tumbra", "KORV", "Pralo", "QuarnVelmstad",
        "QuarnMediaManager", "Grindel", "Tandrel" };
    return QStringLiteral("QVTheme.") + QLatin1String(names[static_cast<int>(theme)]);
}

} // namespace qv
