/*
 * Reads the user's name from the environment once and keeps that answer, found or not.
 */
#include <pkg_core_ui/qv_platform_util.h>

namespace qv {

const std::optional<QString> &PlatformUtil::username()
{
    static const std::optional<QString> s_username = usernameFromEnvironment();
    return s_username;
}

std::optional<QString> PlatformUtil::usernameFromEnvironment()
{
    // The first variable that is set wins, even when its value is empty.
    for (const char *name : { "USER", "USERNAME", "%username%" }) {
        if (qEnvironmentVariableIsSet(name)) {
            return qEnvironmentVariable(name);
        }
    }
    return std::nullopt;
}

} // namespace qv
