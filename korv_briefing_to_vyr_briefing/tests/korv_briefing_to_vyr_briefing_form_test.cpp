/*
 * Checks the briefing's texts and the form's data without the form's own widget. The text cases go
 * from a locale through the delegate to a text object, first directly and then by a lookup from a
 * widget. The form case takes one object through empty, filled, cleared and copied, while a
 * listener on the shared validity flag counts its changes. The small widget trees are there
 * because both lookups search upwards from a context and throw when no provider is above it.
 */
#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_form_parameters_provider.h>
#include <korv_briefing_to_vyr_briefing/korv_briefing_to_vyr_briefing_text.h>
#include <pkg_core/qv_exceptions.h>
#include <pkg_simple_runner/my_form_is_valid_provider.h>
#include <pkg_state_management/qv_provider.h>
#include <test_support/qv_test_support.h>

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace qv {
namespace {

TEST(BriefingTexts, EachLanguageOfAnyCountryHasItsHintOthersAreRefused)
{
    struct Row
    {
        const char *locale;
        const char *hint; // nullptr: not supported
    };

    // The second country of a supported language shows that the language alone decides: nl_BE gets
    // the hint of nl_NL.
    const Row rows[] = {
        { "en_US", "Select korv briefing file" },
        { "en_GB", "Select korv briefing file" },
        { "nl_NL", "Selecteer een briefing" },
        { "nl_BE", "Selecteer een briefing" },
        { "fr_FR", nullptr },
        { "de_DE", nullptr },
    };
    const KorvBriefingToVyrBriefingTextDelegate delegate;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.locale);
        const QLocale locale(QString::fromLatin1(row.locale));
        // A null hint doubles as the expected answer of isSupported, so a row cannot contradict
        // itself.
        EXPECT_EQ(delegate.isSupported(locale), row.hint != nullptr);
        if (row.hint != nullptr) {
            EXPECT_EQ(delegate.load(locale)->selectBriefingHint(), QString::fromUtf8(row.hint));
        } else {
            try {
                lookupKorvBriefingToVyrBriefingText(locale);
                ADD_FAILURE() << "no error";
            } catch (const Exception &e) {
                EXPECT_EQ(e.message(),
                    QStringLiteral("KorvBriefingToVyrBriefingText.delegate failed to load "
                                   "unsupported locale \"")
                        + locale.name()
                        + QStringLiteral(
                            "\". This is likely an issue with the localizations "
                            "generation tool. Please report it with a small sample that "
                            "reproduces it and the configuration of the text generator "
                            "that was used."));
            }
        }
    }
    EXPECT_FALSE(delegate.shouldReload(delegate));
    // Each load is a new object of the language's class.
    const auto first = delegate.load(QLocale(QStringLiteral("nl_NL")));
    const auto second = delegate.load(QLocale(QStringLiteral("nl_NL")));
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(dynamic_cast<const KorvBriefingToVyrBriefingTextNl *>(second.get()), nullptr);
}

TEST(BriefingTexts, OfNeedsTheDelegateAboveTheContextAndFollowsItsLocale)
{
    QWidget root;
    // The lookup starts at the label and searches upwards, so the label goes in as the provider's
    // child.
    auto *label = new QLabel;
    new QVProvider<KorvBriefingToVyrBriefingTextDelegate>(
        { .child = label,
            .create =
                [](QWidget *) { return std::make_shared<KorvBriefingToVyrBriefingTextDelegate>(); },
            .onCreated = {},
            .disposeValue = true },
        &root);
    label->setLocale(QLocale(QStringLiteral("nl_NL")));
    // The text depends on the widget's locale at the time of the call: the same label gives nl
    // here and en after the change. A text fetched earlier has to be looked up again.
    EXPECT_EQ(KorvBriefingToVyrBriefingText::of(label)->localeName(), QStringLiteral("nl"));
    label->setLocale(QLocale(QStringLiteral("en_GB")));
    EXPECT_EQ(KorvBriefingToVyrBriefingText::of(label)->localeName(), QStringLiteral("en"));

    QLabel outside;
    EXPECT_ANY_THROW(KorvBriefingToVyrBriefingText::of(&outside));
}

TEST(BriefingForm, ValidWithAFileOfAnyKindAndTheFlagFollows)
{
    QWidget root;
    auto *context = new QWidget;
    // The test keeps its own reference to the flag and reads it throughout, hence disposeValue is
    // false in the provider.
    auto valid = std::make_shared<MyFormIsValidProvider>();
    new QVProvider<MyFormIsValidProvider>({ .child = context,
                                              .create = [valid](QWidget *) { return valid; },
                                              .onCreated = {},
                                              .disposeValue = false },
        &root);
    // Counts changes of the flag, not validations: the results false, true, true, false bring it
    // to 0, 1, 1 and 2, as the flag starts out false.
    int heard = 0;
    valid->addListener([&] { ++heard; });

    KorvBriefingToVyrBriefingFormParametersProvider form;
    EXPECT_FALSE(form.doValidate(context));
    EXPECT_FALSE(valid->isValid());
    EXPECT_EQ(heard, 0);

    // Neither the extension nor whether the file exists counts.
    form.setFile(QStringLiteral("/nowhere/briefing.csv"));
    EXPECT_TRUE(form.doValidate(context));
    EXPECT_TRUE(valid->isValid());
    EXPECT_TRUE(form.doValidate(context));
    EXPECT_EQ(heard, 1);

    // clear takes no context to find the flag with, so the flag is brought in line by the
    // doValidate that follows.
    form.clear();
    EXPECT_FALSE(form.doValidate(context));
    EXPECT_FALSE(valid->isValid());
    EXPECT_EQ(heard, 2);

    // A copy is a briefing form of its own, with the file and a new id.
    form.setFile(QStringLiteral("/data/b.xlsx"));
    const auto copy = form.copy();
    ASSERT_NE(dynamic_cast<KorvBriefingToVyrBriefingFormParametersProvider *>(copy.get()), nullptr);
    EXPECT_EQ(copy->file(), QStringLiteral("/data/b.xlsx"));
    // The form view uses the id as its selector's key, so a copy with the same id could not be
    // told apart from the original there.
    EXPECT_NE(copy->id(), form.id());
    // The id is not part of the JSON, so whoever loads a form from JSON has to set the id
    // separately.
    EXPECT_EQ(copy->toJson().keys(), QStringList { QStringLiteral("file") });

    // Without the flag's provider above the context it fails.
    QWidget outside;
    // The form still has its file at this point, so the failure comes from the lookup and not from
    // an empty form.
    EXPECT_ANY_THROW(form.doValidate(&outside));
}

} // namespace
} // namespace qv
