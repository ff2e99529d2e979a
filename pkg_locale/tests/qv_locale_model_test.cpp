/*
 * Drives the locale model through its start-up choice, later changes and its end, then checks how
 * the system locale is read from the environment. The model finds the cookie store through the
 * navigator key, while the default locale and the system locale source are shared by the whole
 * process, so the fixture resets them around each test. A change notifies listeners at once and
 * again when queued work runs, so tests call drainAll before they count the second notification.
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_microtask_queue.h>
#include <pkg_core_ui/qv_application.h>
#include <pkg_core_ui/qv_navigator_key.h>
#include <pkg_locale/qv_intl.h>
#include <pkg_locale/qv_locale_model.h>
#include <pkg_state_management/qv_provider.h>
#include <test_support/qv_test_support.h>

#include <QCoreApplication>
#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>

namespace qv {
namespace {

// The application's cookie store, in memory.
class FakeApplication : public IApplication
{
public:
    // A key that was never stored gives an empty string, which the model must treat as no choice
    // made.
    QString getCookie(const QString &key) override
    {
        if (failReading) {
            throw Exception("store unreadable");
        }
        return cookies.value(key);
    }

    void setCookie(const QString &key, const QString &value) override { cookies[key] = value; }

    QMap<QString, QString> cookies;
    bool failReading = false;
};

// The root as the shell builds it: the application interface above the navigator.
class LocaleModelTest : public ::testing::Test
{
protected:
    // The default locale outlives a single test, so it is cleared first; otherwise a locale set
    // earlier would decide what a new model reports.
    void SetUp() override
    {
        QVIntl::setDefaultLocale(std::nullopt);
        app = std::make_shared<FakeApplication>();
    }

    // The navigator key lets go of the root's child before the root is destroyed. Queued work is
    // drained last, so that no late notification runs into the next test.
    void TearDown() override
    {
        navigatorKey().attach(nullptr);
        root.reset();
        QVIntl::setSystemLocaleSource({});
        QVIntl::setDefaultLocale(std::nullopt);
        test::drainAll();
    }

    void provideApplication()
    {
        // The fixture keeps ownership of the application, hence disposeValue is false: the table
        // test builds and drops several roots around the same object.
        root = std::make_unique<QVProvider<IApplication>>(QVProviderOptions<IApplication> {
            .create = [this](QWidget *) { return app; }, .disposeValue = false });
        navigatorKey().attach(root->child());
    }

    std::shared_ptr<FakeApplication> app;
    std::unique_ptr<QVProvider<IApplication>> root;
};

TEST_F(LocaleModelTest, StartsWithTheStoredChoiceElseTheSystemLocaleElseDutch)
{
    static const struct
    {
        const char *name;
        bool application;
        const char *stored; // nullptr: reading fails
        const char *system; // empty: the system reports none
        const char *expected;
    } rows[] = {
        { "nothing stored, English system", true, "", "en_US", "en_US" },
        { "nothing stored, Dutch system", true, "", "nl_NL", "nl_NL" },
        { "nothing stored, German system", true, "", "de_DE", "nl_NL" },
        { "English stored, Dutch system", true, "en_US", "nl_NL", "en_US" },
        { "English stored, German system", true, "en_US", "de_DE", "en_US" },
        { "Dutch stored, English system", true, "nl_NL", "en_US", "nl_NL" },
        { "unknown stored", true, "fr_FR", "en_US", "nl_NL" },
        { "long system name shortened", true, "", "en_Latn_US", "en_US" },
        { "long unknown system name", true, "", "zh_Hans_CN", "nl_NL" },
        { "store unreadable", true, nullptr, "en_US", "nl_NL" },
        { "no application interface", false, "en_US", "en_US", "nl_NL" },
        { "no system locale", true, "", "", "nl_NL" },
    };

    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QVIntl::setDefaultLocale(std::nullopt);
        const QString system = QString::fromLatin1(row.system);
        // The source stays installed after this row's variables are gone, so it holds its own copy
        // of the string.
        QVIntl::setSystemLocaleSource([system] { return system; });
        app->cookies.clear();
        // A null entry makes getCookie throw; the model must then settle on Dutch even though the
        // system reports English.
        app->failReading = row.stored == nullptr;
        if (row.stored) {
            app->cookies["userlocale"] = QString::fromLatin1(row.stored);
        }
        if (row.application) {
            provideApplication();
        } else {
            // Without an application above the navigator the stored choice is out of reach, so
            // "en_US" in both other columns still ends in "nl_NL".
            navigatorKey().attach(nullptr);
        }
        QVLocaleModel model;
        int notified = 0;
        model.addListener([&] { ++notified; });
        model.initLocale();
        EXPECT_EQ(model.locale(), row.expected);
        EXPECT_EQ(QVIntl::defaultLocale(), QString::fromLatin1(row.expected));
        // Only a lower bound is checked here; the exact counts are pinned by
        // ASetLocaleNotifiesAtOnceAndOnceMoreLater.
        EXPECT_GE(notified, 1);
        EXPECT_EQ(QLocale().name(), row.expected);
        // Queued work of this row runs while its model and root still exist, so it can't change
        // the default locale during the next row.
        test::drainAll();
        root.reset();
    }
}

// With no default set, the model reports what findSystemLocale found, even a language that isn't
// offered: "de_DE" is refused as a choice but still readable here. The source must be installed
// before findSystemLocale is called.
TEST_F(LocaleModelTest, ReadsTheSystemLocaleUntilOneIsSet)
{
    QVIntl::setSystemLocaleSource([] { return QStringLiteral("de_DE"); });
    QVIntl::findSystemLocale();
    QVLocaleModel model;
    EXPECT_EQ(model.locale(), "de_DE");
    EXPECT_EQ(model.language(), "de");
    EXPECT_EQ(model.country(), "DE");
    model.setLocale("en_US");
    EXPECT_EQ(model.locale(), "en_US");
    EXPECT_EQ(model.localeObject(), QLocale(QLocale::English, QLocale::UnitedStates));
}

TEST_F(LocaleModelTest, ASetLocaleNotifiesAtOnceAndOnceMoreLater)
{
    QVLocaleModel model;
    // Starts from a known locale with its late notification already delivered, so the count below
    // begins at zero.
    model.setLocale("nl_NL");
    test::drainAll();
    int notified = 0;
    model.addListener([&] { ++notified; });

    model.setLocale("en_US");
    EXPECT_EQ(notified, 1);
    test::drainAll();
    EXPECT_EQ(notified, 2);

    model.setLocale("en_US");
    test::drainAll();
    EXPECT_EQ(notified, 2) << "no change, no notification";

    // An unsupported locale falls back to Dutch. As the model was at "en_US", this is a real
    // change and notifies twice more: 2 + 2 = 4.
    model.setLocale("fr_FR");
    EXPECT_EQ(model.locale(), "nl_NL");
    test::drainAll();
    EXPECT_EQ(notified, 4);
}

TEST_F(LocaleModelTest, TheLaterNotificationOfAModelThatIsGoneTouchesNothing)
{
    auto model = std::make_unique<QVLocaleModel>();
    model->setLocale("nl_NL");
    test::drainAll();
    int notified = 0;
    model->addListener([&] { ++notified; });
    model->setLocale("en_US");
    EXPECT_EQ(notified, 1);
    // The locale data's load completes, and its notification runs, only after the model has
    // gone (the window closed meanwhile); under the address sanitizer a touch of the freed
    // model fails here.
    model.reset();
    test::drainAll();
    EXPECT_EQ(notified, 1);
    // The default locale belongs to the process and not to the model, so the choice outlasts it.
    EXPECT_EQ(QVIntl::defaultLocale(), "en_US");
}

TEST(QVLocaleModelStatics, OffersDutchThenEnglish)
{
    // Asserted rather than expected, since the indexing below needs both entries.
    ASSERT_EQ(QVLocaleModel::locales().size(), 2u);
    EXPECT_EQ(QVLocaleModel::locales()[0].code, "nl_NL");
    EXPECT_EQ(QVLocaleModel::locales()[1].code, "en_US");
    const auto supported = QVLocaleModel::supportedLocales();
    ASSERT_EQ(supported.size(), 2u);
    EXPECT_EQ(supported[0].name(), "nl_NL");
    EXPECT_EQ(supported[1].name(), "en_US");
    // The script part is dropped: language "en" and country "US" remain.
    EXPECT_EQ(QVLocaleInfo { "en_Latn_US" }.toLocale().name(), "en_US");
}

// Run in a child process by the test below, whose environment names the locale.
TEST(QVIntlProbe, DISABLED_PrintsTheSystemLocale)
{
    std::printf("system locale: %s\n", qPrintable(QVIntl::findSystemLocale()));
}

// The probe runs in a child process so that LC_ALL and LANG are in place before it starts, and
// this process keeps its own environment.
TEST(QVIntl, TakesTheLocaleOfAnEnvironmentWithACodesetAsLanguageAndCountry)
{
    for (const char *environment : { "en_US.UTF-8", "nl_NL.UTF-8@euro" }) {
        SCOPED_TRACE(environment);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", QString::fromLatin1(environment));
        env.insert("LANG", QString::fromLatin1(environment));
        child.setProcessEnvironment(env);
        // The program starts itself again. The first flag is needed because disabled tests are
        // skipped by default; the filter limits the child to the probe, so it doesn't run this
        // test again and start further children.
        child.start(QCoreApplication::applicationFilePath(),
            { "--gtest_also_run_disabled_tests",
                "--gtest_filter=QVIntlProbe.DISABLED_PrintsTheSystemLocale" });
        ASSERT_TRUE(child.waitForFinished(30000));
        const QString output = QString::fromUtf8(child.readAllStandardOutput());
        // The first five characters are language and country: "nl_NL.UTF-8@euro" gives "nl_NL".
        // The output is searched, not compared whole, because the test framework prints lines of
        // its own.
        EXPECT_TRUE(output.contains("system locale: " + QString::fromLatin1(environment).left(5)))
            << output.toStdString();
    }
}

} // namespace
} // namespace qv
