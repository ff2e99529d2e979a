#include "qv_fake_programs.h"

#include <pkg_local_services/qv_brew_service.h>
#include <pkg_local_services/qv_cpu_architecture_service.h>
#include <pkg_local_services/qv_local_service_not_present_exception.h>

#include <gtest/gtest.h>

namespace {

using qv::BrewService;
using qv::CpuArchitecture;
using qv::CpuArchitectureService;
using qv::LocalServiceNotPresentException;
using qv::test::readLines;
using qv::test::recordingBody;
using qv::test::writeProgram;

QString failure(const std::function<void()> &call)
{
    try {
        call();
    } catch (const LocalServiceNotPresentException &e) {
        return e.message();
    }
    return QStringLiteral("<none>");
}

class BrewServiceTest : public qv::test::FakeProgramsTest
{
};

TEST_F(BrewServiceTest, AMissingPackageManagerRaisesOnEveryCheck)
{
    // The third fixed folder is not one of the package manager's.
    writeProgram(fixed(), QStringLiteral("brew"), QString());
    auto &service = BrewService::instance();
    const QString hint = QStringLiteral("https://brew.sh\nUse the instructions to install.");
    EXPECT_EQ(failure([&] { service.isPresent(); }), hint);
    EXPECT_EQ(failure([&] { service.hasOutdatedFormulae(); }),
        QStringLiteral("BrewService is not initialized."));
    // Installed while the program runs: the next check finds it.
    writeProgram(own(), QStringLiteral("brew"), QString());
    EXPECT_TRUE(service.isPresent());
}

TEST_F(BrewServiceTest, ListsOutdatedPackagesOnePerLine)
{
    struct Case
    {
        const char *name;
        QString output;
        bool outdated;
        QStringList traces;
    };

    const Case cases[] = {
        { "nothing", QString(), false, {} },
        { "only empty lines", QStringLiteral("printf '\\n\\n'"), false, {} },
        { "two packages", QStringLiteral("printf 'node\\n\\npython@3.12\\n'"), true,
            { QStringLiteral("INFO BrewService: BrewService.hasOutdatedFormulae(Outdated: node, "
                             "python@3.12)") } },
    };
    captureLog();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qv::LocalServices::resetThreadInstances();
        const QString brewPath =
            writeProgram(brew(), QStringLiteral("brew"), recordingBody(c.output));
        auto &service = BrewService::instance();
        ASSERT_TRUE(service.isPresent());
        m_log->clear();
        EXPECT_EQ(service.hasOutdatedFormulae(), c.outdated);
        EXPECT_EQ(readLines(brewPath + QStringLiteral(".args")),
            QStringList { QStringLiteral("outdated") });
        const QStringList expected = QStringList {
            QStringLiteral("INFO BrewService: BrewService.hasOutdatedFormulae([PROCESS] ")
            + brewPath + QStringLiteral(" outdated)")
        } + c.traces;
        EXPECT_EQ(log(), expected);
    }
}

class CpuArchitectureServiceTest : public qv::test::FakeProgramsTest
{
};

TEST_F(CpuArchitectureServiceTest, ReadsTheArchitectureOnce)
{
    struct Case
    {
        const char *name;
        QString body;
        CpuArchitecture architecture;
        bool errorLine;
    };

    const Case cases[] = {
        { "arm64", QStringLiteral("echo arm64"), CpuArchitecture::arm64, false },
        { "x86_64", QStringLiteral("printf x86_64"), CpuArchitecture::x86_64, false },
        { "x64-based", QStringLiteral("echo 'x64-based PC'"), CpuArchitecture::x86_64, false },
        { "32-bit", QStringLiteral("echo i686"), CpuArchitecture::unknown, true },
        { "failing", QStringLiteral("echo arm64; exit 1"), CpuArchitecture::unknown, false },
    };
    captureLog();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qv::LocalServices::resetThreadInstances();
        // Counts its runs in "<program>.runs".
        const QString uname = writeProgram(own(), QStringLiteral("uname"),
            QStringLiteral("echo run >> \"$0.runs\"\n") + recordingBody(c.body));
        QFile::remove(uname + QStringLiteral(".runs"));
        auto &service = CpuArchitectureService::instance();
        ASSERT_TRUE(service.isPresent());
        m_log->clear();
        EXPECT_EQ(service.getCpuArchitecture(), c.architecture);
        EXPECT_EQ(service.getCpuArchitecture(), c.architecture);
        EXPECT_EQ(readLines(uname + QStringLiteral(".runs")).size(), 1);
        EXPECT_EQ(readLines(uname + QStringLiteral(".args")), QStringList { QStringLiteral("-m") });
        EXPECT_EQ(log().filter(QStringLiteral("Unhandled CPU architecture: ")).size(),
            c.errorLine ? 1 : 0);
    }
    EXPECT_EQ(qv::toString(CpuArchitecture::arm64), QStringLiteral("CpuArchitecture.arm64"));
}

TEST_F(CpuArchitectureServiceTest, AMissingUnameRaisesOnceThenIsUnavailable)
{
    auto &service = CpuArchitectureService::instance();
    EXPECT_EQ(failure([&] { service.getCpuArchitecture(); }),
        QStringLiteral("CpuArchitectureService is not initialized."));
    EXPECT_EQ(failure([&] { service.isPresent(); }),
        QStringLiteral("Use 'brew install uname' to install."));
    EXPECT_FALSE(service.isPresent());
    EXPECT_EQ(failure([&] { service.getCpuArchitecture(); }),
        QStringLiteral("CpuArchitectureService is not available."));
}

} // namespace
