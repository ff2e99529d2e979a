/*
 * Calls the tracing and error methods from inside a small class and checks the text, level and
 * logger name of the records that a capture object collects. The class passes no method name, so
 * the expected messages show that the context is found by the callee. A table then checks the rule
 * behind it, which turns a function signature into a short "Class.method" text.
 */
#include <pkg_core/qv_tracer_mixin.h>
#include <test_support/qv_log_capture.h>

#include <gtest/gtest.h>

namespace qv {

// A traced class in the system's own namespace, as the kit's controls are.
class QVLabel : public QVTracerMixin
{
public:
    void build(const QString &message) const
    {
        trace(QVLogger::get(QStringLiteral("QVLabel")), message);
    }

    void paint() const { trace(QVLogger::get(QStringLiteral("QVLabel"))); }

    void fail() const { error(QVLogger::get(QStringLiteral("QVLabel")), QStringLiteral("bad")); }

    void fromLambda() const
    {
        // The expected record names fromLambda, the method around the lambda, and not the lambda's
        // own call operator.
        auto f = [] {
            QVTracerMixin::trace(QVLogger::get(QStringLiteral("QVLabel")), QStringLiteral("l"));
        };
        f();
    }
};

} // namespace qv

namespace {

class QVTracerMixinTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so each starts with its own capture.
    qv::test::LogCapture m_log;
};

TEST_F(QVTracerMixinTest, NamesCallingClassAndMethod)
{
    qv::QVLogging::setRootLevel(qv::QVLevel::All);
    const qv::QVLabel label;
    label.build(QStringLiteral("x"));
    label.paint();
    label.fail();
    label.fromLambda();
    const auto records = m_log.records();
    // An ASSERT, since the lines below index up to records[3].
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records[0].message, QStringLiteral("QVLabel.build(x)"));
    EXPECT_EQ(records[0].level, qv::QVLevel::Info);
    EXPECT_EQ(records[0].loggerName, QStringLiteral("QVLabel"));
    EXPECT_EQ(records[1].message, QStringLiteral("QVLabel.paint"));
    EXPECT_EQ(records[2].message, QStringLiteral("QVLabel.fail(bad)"));
    EXPECT_EQ(records[2].level, qv::QVLevel::Severe);
    EXPECT_EQ(records[3].message, QStringLiteral("QVLabel.fromLambda(l)"));
}

TEST_F(QVTracerMixinTest, SilentBelowRootLevel)
{
    // No level is set here: the one in force must drop build()'s Info record and pass fail()'s
    // Severe one.
    const qv::QVLabel label;
    label.build(QStringLiteral("x"));
    EXPECT_TRUE(m_log.records().isEmpty());
    label.fail();
    EXPECT_EQ(m_log.records().size(), 1);
}

TEST(QVTracerMixinContext, FromSignatures)
{
    struct Row
    {
        const char *signature;
        const char *name;
    };

    static const Row kRows[] = {
        { "void qv::QVLabel::build(int) const", "QVLabel.build" },
        { "static std::vector<std::pair<int, int> > qv::A::b(const std::map<int, int>&)", "A.b" },
        { "qv::QVAbout::QVAbout(QWidget*)", "QVAbout.QVAbout" },
        { "void qv::helper()", "qv.helper" },
        { "int main()", "main" },
        { "void qv::Foo<T>::bar() [with T = int]", "Foo.bar" },
        { "bool qv::Cmp::operator()(int, int) const", "Cmp.operator()" },
        { "", "<unknown>" },
    };
    for (const Row &row : kRows) {
        SCOPED_TRACE(row.signature);
        // Return type, arguments and template parameters fall away and the last two name parts
        // stay, so a free function such as qv::helper gets its namespace in the class's place.
        EXPECT_EQ(qv::QVTracerMixin::contextOfApp(row.signature), QString::fromUtf8(row.name));
    }
}

} // namespace
