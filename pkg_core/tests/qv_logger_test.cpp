/*
 * Loggers are fetched by name and their records captured, to check which levels pass the root
 * level and that a name identifies one logger. The fixture gives each test its own capture, which
 * must exist before anything is logged.
 */
#include <pkg_core/qv_logger.h>
#include <test_support/qv_log_capture.h>

#include <gtest/gtest.h>

namespace {

class QVLoggerTest : public ::testing::Test
{
protected:
    qv::test::LogCapture m_log;
};

TEST_F(QVLoggerTest, RootLevelWarningDropsInfoAndConfig)
{
    const auto &logger = qv::QVLogger::get(QStringLiteral("QVPaths"));
    logger.config(QStringLiteral("c"));
    logger.info(QStringLiteral("i"));
    logger.warning(QStringLiteral("w"));
    logger.severe(QStringLiteral("s"));
    const auto records = m_log.records();
    // Config and info lie below the warning level and are dropped; warning itself passes, so the
    // limit is inclusive.
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].level, qv::QVLevel::Warning);
    EXPECT_EQ(records[0].loggerName, QStringLiteral("QVPaths"));
    EXPECT_EQ(records[1].message, QStringLiteral("s"));
}

TEST_F(QVLoggerTest, LoweredRootLevelLetsTracesThrough)
{
    qv::QVLogging::setRootLevel(qv::QVLevel::All);
    qv::QVLogger::get(QStringLiteral("Colors")).info(QStringLiteral("trace"));
    const auto records = m_log.records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(qv::levelName(records[0].level), QStringLiteral("INFO"));
}

TEST_F(QVLoggerTest, SameNameGivesSameLogger)
{
    // Addresses are compared, so get() must return a reference to a kept object, not to a new one
    // for each call.
    EXPECT_EQ(&qv::QVLogger::get(QStringLiteral("a")), &qv::QVLogger::get(QStringLiteral("a")));
    EXPECT_NE(&qv::QVLogger::get(QStringLiteral("a")), &qv::QVLogger::get(QStringLiteral("b")));
}

} // namespace
