/*
 * Checks which of three environment variables supplies the user name, setting them from lowest
 * priority to highest.
 */
#include <pkg_core_ui/qv_platform_util.h>
#include <test_support/qv_env_guard.h>

#include <gtest/gtest.h>

namespace {

TEST(PlatformUtil, UserNameLookUpOrder)
{
    qv::test::EnvGuard guard { "USER", "USERNAME", "%username%" };
    EXPECT_FALSE(qv::PlatformUtil::usernameFromEnvironment().has_value());
    qputenv("%username%", "percent");
    EXPECT_EQ(qv::PlatformUtil::usernameFromEnvironment(), QStringLiteral("percent"));
    // The lower-priority variable stays set, so this shows USERNAME winning over it, not merely
    // being read.
    qputenv("USERNAME", "win");
    EXPECT_EQ(qv::PlatformUtil::usernameFromEnvironment(), QStringLiteral("win"));
    qputenv("USER", "unix");
    EXPECT_EQ(qv::PlatformUtil::usernameFromEnvironment(), QStringLiteral("unix"));
}

} // namespace
