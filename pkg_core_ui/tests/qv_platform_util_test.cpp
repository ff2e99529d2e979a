#include <pkg_core_ui/qv_platform_util.h>

#include <gtest/gtest.h>

namespace {

// Sets or unsets environment variables for one test and restores them afterwards.
class EnvGuard
{
public:
    explicit EnvGuard(std::initializer_list<const char *> names)
    {
        for (const char *name : names) {
            m_saved.push_back({ name, qEnvironmentVariableIsSet(name), qgetenv(name) });
            qunsetenv(name);
        }
    }

    ~EnvGuard()
    {
        for (const auto &s : m_saved) {
            if (s.wasSet) {
                qputenv(s.name, s.value);
            } else {
                qunsetenv(s.name);
            }
        }
    }

private:
    struct Saved
    {
        const char *name;
        bool wasSet;
        QByteArray value;
    };

    std::vector<Saved> m_saved;
};

TEST(PlatformUtil, UserNameLookUpOrder)
{
    EnvGuard guard { "USER", "USERNAME", "%username%" };
    EXPECT_FALSE(qv::PlatformUtil::usernameFromEnvironment().has_value());
    qputenv("%username%", "percent");
    EXPECT_EQ(qv::PlatformUtil::usernameFromEnvironment(), QStringLiteral("percent"));
    qputenv("USERNAME", "win");
    EXPECT_EQ(qv::PlatformUtil::usernameFromEnvironment(), QStringLiteral("win"));
    qputenv("USER", "unix");
    EXPECT_EQ(qv::PlatformUtil::usernameFromEnvironment(), QStringLiteral("unix"));
}

} // namespace
