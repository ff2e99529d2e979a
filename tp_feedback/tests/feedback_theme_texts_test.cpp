/*
 * Pins down the fixed texts, colours and theme choice of the feedback sheet with literal expected
 * values. The localization tests pass locale strings to a delegate and read back the texts, the
 * list of languages and the debug output. The theme tests build theme data from few or no given
 * fields and check what is derived for the rest, then convert it to the kit's theme. The last two
 * cover the theme found from a widget and the pick between light and dark. The debug printer is
 * the shared state here, so a scoped helper installs and removes it.
 */
#include <pkg_core/qv_logger.h>
#include <tp_feedback/feedback_localizations.h>
#include <tp_feedback/feedback_overlay.h>
#include <tp_feedback/feedback_theme.h>

#include <QWidget>

#include <gtest/gtest.h>

namespace qv {
namespace {

// Collects debug output for as long as it lives. The printer holds a pointer to this object, so
// the object must stay in place, and the destructor has to unhook it before the list goes away. It
// resets the printer to null instead of restoring an earlier one, so keep only one alive at a
// time.
struct DebugLines
{
    DebugLines()
    {
        setDebugPrinter([this](const QString &line) { lines << line; });
    }

    ~DebugLines() { setDebugPrinter(nullptr); }

    QStringList lines;
};

TEST(GlobalFeedbackLocalizationsDelegate, ChoosesTextsByLanguageCodeAlone)
{
    struct Row
    {
        const char *locale;
        const char *description;
        const char *submit;
    };

    // Region and script play no part: zh_TW and zh-Hant-TW both give the zh texts. Underscore and
    // hyphen are both accepted as separators, and iw yields the same Hebrew texts as he. Languages
    // without texts, such as it and in, get the English ones.
    static const Row rows[] = {
        { "en_US", "What's wrong?", "Submit" },
        { "nl_NL", "Wat is er mis?", "Verzenden" },
        { "iw", "מה הבעיה?", "שליחה" },
        { "iw_IL", "מה הבעיה?", "שליחה" },
        { "he-IL", "מה הבעיה?", "שליחה" },
        { "pt_BR", "Qual o problema?", "Enviar" },
        { "zh_TW", "敬请留下您宝贵的意见和建议：", "提交" },
        { "zh-Hant-TW", "敬请留下您宝贵的意见和建议：", "提交" },
        { "bg_BG", "текст на описанието", "Подчинение" },
        { "it_IT", "What's wrong?", "Submit" },
        { "in_ID", "What's wrong?", "Submit" },
        { "", "What's wrong?", "Submit" },
    };
    GlobalFeedbackLocalizationsDelegate delegate;
    for (const Row &row : rows) {
        // EXPECT failures don't stop the loop, so the trace tells which locale a failure belongs
        // to.
        SCOPED_TRACE(row.locale);
        const FeedbackLocalizations &texts = delegate.load(QString::fromUtf8(row.locale));
        EXPECT_EQ(texts.feedbackDescriptionText(), QString::fromUtf8(row.description));
        EXPECT_EQ(texts.submitButtonText(), QString::fromUtf8(row.submit));
    }
}

TEST(GlobalFeedbackLocalizationsDelegate, OffersNineteenLanguagesInOrderWithFourTextsEach)
{
    GlobalFeedbackLocalizationsDelegate delegate;
    QStringList codes;
    for (const auto &[code, texts] : delegate.supportedLocales()) {
        codes << code;
        EXPECT_EQ(texts->languageCode(), code);
        EXPECT_FALSE(texts->draw().isEmpty());
        EXPECT_FALSE(texts->navigate().isEmpty());
    }
    // One joined string checks order, number and duplicates at once. The alias iw has no entry of
    // its own, though load accepts it.
    EXPECT_EQ(codes.join(u','),
        QStringLiteral("en,de,fr,ar,ru,sv,uk,tr,zh,pl,pt,ja,el,bg,nl,es,fa,bn,he"));
    EXPECT_EQ(delegate.load(QStringLiteral("tr")).draw(), QStringLiteral("Çiz"));
    EXPECT_EQ(delegate.load(QStringLiteral("ja")).navigate(), QStringLiteral("ナビゲート"));
    EXPECT_TRUE(delegate.load(QStringLiteral("fa")).isRightToLeft());
    EXPECT_FALSE(delegate.load(QStringLiteral("bn")).isRightToLeft());
    EXPECT_EQ(delegate.toString(), QStringLiteral("DefaultFeedbackLocalizations.delegate(en_EN)"));
}

TEST(GlobalFeedbackLocalizationsDelegate, ReportsOnlyUnsupportedLanguagesToTheDebugPrinter)
{
    // Must exist before the isSupported calls, or their output would be missed.
    DebugLines debug;
    GlobalFeedbackLocalizationsDelegate delegate;
    EXPECT_TRUE(delegate.isSupported(QStringLiteral("de_AT")));
    EXPECT_TRUE(delegate.isSupported(QStringLiteral("iw")));
    // Even an unsupported language answers true, because English stands in for it; the debug line
    // is the only sign of the fallback.
    EXPECT_TRUE(delegate.isSupported(QStringLiteral("it-IT")));
    // Comparing the whole list also proves that de_AT and iw printed nothing. The message shows
    // the locale with an underscore although it was passed as it-IT.
    EXPECT_EQ(debug.lines,
        QStringList { QStringLiteral(
            "The locale it_IT is not supported, falling back to english translations") });
}

TEST(FeedbackThemeData, DefaultsFollowTheSheetColour)
{
    const FeedbackColorScheme brand =
        FeedbackColorScheme::standard(FeedbackBrightness::light, QColor(0x12, 0x34, 0x56));
    // Only the scheme is given, so the other values checked on this object are defaults.
    const FeedbackThemeData shell({ .colorScheme = brand });
    EXPECT_EQ(shell.brightness, FeedbackBrightness::light);
    EXPECT_EQ(shell.background, QColor(0x9E, 0x9E, 0x9E));
    EXPECT_EQ(shell.feedbackSheetColor, QColor(0xFA, 0xFA, 0xFA));
    // On a light sheet the handle is white at alpha 0x61, that is 97/255 or about 38%.
    EXPECT_EQ(shell.dragHandleColor, QColor(255, 255, 255, 0x61));
    EXPECT_EQ(shell.colorScheme, brand);
    EXPECT_EQ(shell.textInputColor, QColor(Qt::black));
    EXPECT_EQ(shell.bottomSheetDescriptionColor, QColor(Qt::black));
    EXPECT_EQ(shell.penColors,
        (QList<QColor> { QColor(0xF4, 0x43, 0x36), QColor(0x4C, 0xAF, 0x50),
            QColor(0x21, 0x96, 0xF3), QColor(0xFF, 0xEB, 0x3B) }));
    EXPECT_DOUBLE_EQ(shell.sheetHeightFraction, 0.25);

    const FeedbackThemeData plain;
    // With no scheme given, one is built whose surface equals the default background, 0x9E9E9E.
    EXPECT_EQ(plain.colorScheme.surface, QColor(0x9E, 0x9E, 0x9E));
    EXPECT_EQ(plain.colorScheme.primary, QColor(0x62, 0x00, 0xEE));

    // A dark sheet without a given brightness reads as dark; its drag handle is then black.
    const FeedbackThemeData darkSheet({ .feedbackSheetColor = QColor(0x20, 0x20, 0x20) });
    EXPECT_EQ(darkSheet.brightness, FeedbackBrightness::dark);
    EXPECT_EQ(darkSheet.dragHandleColor, QColor(0, 0, 0, 0x42));
    // The brightness derived from the sheet also selects the scheme, hence a different primary
    // than the plain light default.
    EXPECT_EQ(darkSheet.colorScheme.primary, QColor(0xBB, 0x86, 0xFC));
}

TEST(FeedbackThemeData, TakesTheKitsSchemeAndGivesTheControlsAKitTheme)
{
    // Expected colours are read from this scheme, not written as literals, so the test doesn't
    // depend on how the kit turns a seed into colours.
    const QVColorScheme kit =
        QVColorScheme::fromSeed(QColor(0x12, 0x6B, 0x3A), QVBrightness::light);
    const FeedbackThemeData light({ .colorScheme = FeedbackColorScheme::fromKit(kit) });
    EXPECT_EQ(light.colorScheme.primary, kit.primary);
    // The feedback background is taken from the kit's surface colour.
    EXPECT_EQ(light.colorScheme.background, kit.surface);
    const QVThemeData controls = light.toThemeData();
    EXPECT_EQ(controls.brightness(), QVBrightness::light);
    EXPECT_EQ(controls.colorScheme.primary, kit.primary);
    // Cards take the feedback sheet colour, here its light default, not a colour of the kit's
    // scheme.
    EXPECT_EQ(controls.cardColor, QColor(0xFA, 0xFA, 0xFA));

    const QVThemeData dark = FeedbackThemeData::dark().toThemeData();
    EXPECT_EQ(dark.brightness(), QVBrightness::dark);
    EXPECT_EQ(dark.cardColor, QColor(0x30, 0x30, 0x30));
    EXPECT_EQ(dark.iconTheme.color, QColor(Qt::white));
}

TEST(FeedbackThemeData, DarkPresetHasReadableTexts)
{
    const FeedbackThemeData dark = FeedbackThemeData::dark();
    EXPECT_EQ(dark.brightness, FeedbackBrightness::dark);
    EXPECT_EQ(dark.background, QColor(0x61, 0x61, 0x61));
    EXPECT_EQ(dark.feedbackSheetColor, QColor(0x30, 0x30, 0x30));
    // The preset's handle is white, unlike the black one derived when only a dark sheet colour is
    // given.
    EXPECT_EQ(dark.dragHandleColor, QColor(255, 255, 255, 0x61));
    EXPECT_EQ(dark.bottomSheetDescriptionColor, QColor(Qt::white));
    EXPECT_EQ(dark.colorScheme.surface, QColor(0x61, 0x61, 0x61));
    // Black on #303030 would be a contrast of about 1.6:1; the note is white there.
    EXPECT_EQ(dark.textInputColor, QColor(Qt::white));
}

TEST(FeedbackTheme, WithoutAnOverlayAboveGivesTheLightDefaults)
{
    // Has no parent, so the search upwards finds no overlay and must fall back instead of failing.
    QWidget lonely;
    EXPECT_EQ(FeedbackTheme::of(&lonely), FeedbackThemeData());
}

TEST(FeedbackApp, ChoosesDarkOnlyWhenAskedAndGiven)
{
    const FeedbackThemeData light;
    const FeedbackThemeData dark = FeedbackThemeData::dark();

    struct Row
    {
        FeedbackThemeMode mode;
        bool platformDark;
        bool darkGiven;
        bool expectDark;
    };

    // The platform setting counts only in system mode: light stays light on a dark platform.
    // Whenever dark is wanted but no dark theme was given, the light one is used, as in the third
    // and last rows.
    static const Row rows[] = {
        { FeedbackThemeMode::light, true, true, false },
        { FeedbackThemeMode::dark, false, true, true },
        { FeedbackThemeMode::dark, false, false, false },
        { FeedbackThemeMode::system, false, true, false },
        { FeedbackThemeMode::system, true, true, true },
        { FeedbackThemeMode::system, true, false, false },
    };
    for (const Row &row : rows) {
        // Rows have no name, so the trace shows the zero-based index, found by pointer
        // subtraction.
        SCOPED_TRACE(int(&row - rows));
        const FeedbackThemeData chosen = chooseFeedbackTheme(
            row.mode, row.platformDark, light, row.darkGiven ? std::optional(dark) : std::nullopt);
        // Brightness is enough to tell which theme was returned, since the two candidates differ
        // in it.
        EXPECT_EQ(chosen.brightness,
            row.expectDark ? FeedbackBrightness::dark : FeedbackBrightness::light);
    }
}

} // namespace
} // namespace qv
