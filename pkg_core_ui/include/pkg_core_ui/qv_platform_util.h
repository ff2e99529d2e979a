#pragma once

#include <QString>

#include <optional>

namespace qv {

// Facts about the platform and the user.
class PlatformUtil
{
public:
    // The user name, computed once on first read: the environment variable USER; when it is not
    // set, USERNAME; when neither is set, the environment entry named "%username%"; otherwise no
    // value (callers show "--" then). Never fails.
    static const std::optional<QString> &username();

    // The same rule, evaluated now against the current environment.
    static std::optional<QString> usernameFromEnvironment();
};

} // namespace qv
