/*
 * Gives each view type its text form, such as "ViewType.tile"; a value outside the enumeration
 * falls back to "ViewType.form".
 */
#include <pkg_core_ui/qv_view_type.h>

namespace qv {

QString toString(ViewType type)
{
    switch (type) {
    case ViewType::form:
        return QStringLiteral("ViewType.form");
    case ViewType::tile:
        return QStringLiteral("ViewType.tile");
    case ViewType::table:
        return QStringLiteral("ViewType.table");
    }
    return QStringLiteral("ViewType.form");
}

} // namespace qv
