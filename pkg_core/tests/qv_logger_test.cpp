#include <pkg_core/qv_logger.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

class QVLoggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_handle = qv::QVLogging::addListener(
            [this](const qv::QVLogRecord &record) { m_records.push_back(record); });
    }

    void TearDown() override
    {
        qv::QVLogging::removeListener(m_handle);
        qv::QVLogging::setRootLevel(qv::QVLevel::Warning);
    }

    std::vector<qv::QVLogRecord> m_records;
    int m_handle = 0;
};

TEST_F(QVLoggerTest, RootLevelWarningDropsInfoAndConfig)
{
    const auto &logger = qv::QVLogger::get(QStringLiteral("QVPaths"));
    logger.config(QStringLiteral("c"));
    logger.info(QStringLiteral("i"));
    logger.warning(QStringLiteral("w"));
    logger.severe(QStringLiteral("s"));
    ASSERT_EQ(m_records.size(), 2u);
    EXPECT_EQ(m_records[0].level, qv::QVLevel::Warning);
    EXPECT_EQ(m_records[0].loggerName, QStringLiteral("QVPaths"));
    EXPECT_EQ(m_records[1].message, QStringLiteral("s"));
}

TEST_F(QVLoggerTest, LoweredRootLevelLetsTracesThrough)
{
    qv::QVLogging::setRootLevel(qv::QVLevel::All);
    qv::QVLogger::get(QStringLiteral("Colors")).info(QStringLiteral("trace"));
    ASSERT_EQ(m_records.size(), 1u);
    EXPECT_EQ(qv::levelName(m_records[0].level), QStringLiteral("INFO"));
}

TEST_F(QVLoggerTest, SameNameGivesSameLogger)
{
    EXPECT_EQ(&qv::QVLogger::get(QStringLiteral("a")), &qv::QVLogger::get(QStringLiteral("a")));
    EXPECT_NE(&qv::QVLogger::get(QStringLiteral("a")), &qv::QVLogger::get(QStringLiteral("b")));
}

} // namespace
