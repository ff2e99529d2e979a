#pragma once

#include <pkg_core/qv_logger.h>
#include <pkg_local_services/qv_executable_lookup.h>
#include <pkg_local_services/qv_local_services.h>
#include <test_support/qv_file_io.h>
#include <test_support/qv_log_capture.h>
#include <test_support/qv_qstring_printer.h>
#include <test_support/qv_test_support.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

namespace qv::test {

// Writes an executable shell script `name` into `folder` (made when missing) and answers its path.
inline QString writeProgram(const QString &folder, const QString &name, const QString &body)
{
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("#!/bin/sh\n");
    file.write(body.toUtf8());
    file.write("\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// A script body that records its arguments, one a line, in "<program>.args" and its working
// folder in "<program>.pwd".
inline QString recordingBody(const QString &then = {})
{
    return QStringLiteral("for a; do printf '%s\\n' \"$a\"; done > \"$0.args\"\npwd > \"$0.pwd\"\n")
        + then;
}

// Search paths made of three private folders (fixed, brew, own) and fresh service instances on
// this thread; both restored afterwards.
class FakeProgramsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVExecutableLookup::setSearchPaths(QVSearchPaths { fixed(), brew(), own() });
        LocalServices::resetThreadInstances();
    }

    void TearDown() override
    {
        QVExecutableLookup::setSearchPaths(std::nullopt);
        LocalServices::resetThreadInstances();
    }

    QString fixed() const { return m_dir.file(QStringLiteral("fixed")); }

    QString brew() const { return m_dir.file(QStringLiteral("brew")); }

    QString own() const { return m_dir.file(QStringLiteral("own")); }

    // Lowers the root level to INFO for the rest of the test and collects its records.
    void captureLog() { m_log.emplace(QVLevel::Info); }

    // "LEVEL logger: message" of each record since captureLog().
    QStringList log() const { return m_log ? m_log->lines() : QStringList(); }

    TempDir m_dir;
    std::optional<LogCapture> m_log;
};

} // namespace qv::test
