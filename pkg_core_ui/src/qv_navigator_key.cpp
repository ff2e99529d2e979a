/*
 * Gives all callers the same key, built on the first call.
 */
#include <pkg_core_ui/qv_navigator_key.h>

namespace qv {

QVNavigatorKey &navigatorKey()
{
    static QVNavigatorKey key;
    return key;
}

} // namespace qv
