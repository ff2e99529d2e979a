/*
 * The checks pin down the texts that exceptions produce: the type name, the message and any path
 * or system error. They cover the classes directly and also exceptions caught without knowing
 * their type. A helper outside the unnamed namespace throws an error so that the last test can
 * find its name in the recorded call stack.
 */
#include <pkg_core/qv_exceptions.h>

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(QVException, TextForms)
{
    EXPECT_EQ(qv::NotImplementedException().toString(),
        QStringLiteral("NotImplementedException: message=null"));
    EXPECT_EQ(qv::NotImplementedException(QStringLiteral("x")).toString(),
        QStringLiteral("NotImplementedException: message=x"));
    // A null QString passed explicitly prints as empty text; only the constructor without
    // arguments prints "null". The two must stay distinct.
    EXPECT_EQ(qv::NotImplementedException(QString()).toString(),
        QStringLiteral("NotImplementedException: message="));
    const qv::Exception plain(QStringLiteral("Unhandled resolver for 'downloads' folder."));
    EXPECT_EQ(
        plain.toString(), QStringLiteral("Exception: Unhandled resolver for 'downloads' folder."));
    EXPECT_STREQ(plain.what(), "Exception: Unhandled resolver for 'downloads' folder.");
    EXPECT_EQ(qv::FileSystemException(QStringLiteral("Cannot open file"), QStringLiteral("/a/b"),
                  QStringLiteral("Permission denied"))
                  .toString(),
        QStringLiteral(
            "FileSystemException: Cannot open file, path = '/a/b' (OS Error: Permission denied)"));
    EXPECT_TRUE(qv::RangeError(QStringLiteral("r")).isError());
    EXPECT_FALSE(plain.isError());
}

TEST(QVException, TextOfAnyCaughtException)
{
    auto textOf = [](auto thrower) {
        try {
            thrower();
        } catch (...) {
            // The conversion has to happen inside the handler, because std::current_exception() is
            // null once the handler has been left.
            return qv::exceptionText(std::current_exception());
        }
        return QString();
    };
    EXPECT_EQ(textOf([] { throw qv::NotImplementedException(); }),
        QStringLiteral("NotImplementedException: message=null"));
    EXPECT_EQ(textOf([] { throw std::runtime_error("boom"); }), QStringLiteral("boom"));
    // A thrown int has neither a message nor a what(), so a fixed text stands in for it.
    EXPECT_EQ(textOf([] { throw 5; }), QStringLiteral("Unknown exception"));
}

} // namespace

// External linkage, so that the stack trace can name it.
[[gnu::noinline]] void throwRangeError()
{
    throw qv::RangeError(QStringLiteral("r"));
}

namespace {

TEST(QVException, ErrorsCarryTheirCallStack)
{
    try {
        throwRangeError();
        FAIL() << "no exception";
    } catch (const qv::RangeError &e) {
        const QStringList lines = e.stackTrace().split(QLatin1Char('\n'));
        // Stops the test before lines[0] is read from a list that might be too short.
        ASSERT_GE(lines.size(), 2);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("#0      ")));
        EXPECT_TRUE(e.stackTrace().contains(QStringLiteral("throwRangeError")))
            << e.stackTrace().toStdString();
    }
    // A plain Exception records no stack, unlike the RangeError above.
    EXPECT_TRUE(qv::Exception(QStringLiteral("x")).stackTrace().isEmpty());
}

} // namespace
