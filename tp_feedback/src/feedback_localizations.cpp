/*
 * Supplies the overlay's texts in a fixed set of languages and picks one by locale. Each language
 * is a stateless class that returns literals, and the delegate's constructor enters one shared
 * instance of each in a table under its language code. load() reduces a locale to its code,
 * searches the table and falls back to the first entry, English. A new language needs a class and
 * a table entry with the same code, and also a place in isRightToLeft() if its script runs that
 * way.
 */
#include <pkg_core/qv_language_code.h>
#include <pkg_core/qv_logger.h>
#include <tp_feedback/feedback_localizations.h>

namespace qv {

namespace {

// These texts also serve each locale that has no entry, because load() falls back to them.
class EnFeedbackLocalizations final : public FeedbackLocalizations
{
public:
    QString feedbackDescriptionText() const override { return QStringLiteral("What's wrong?"); }

    QString submitButtonText() const override { return QStringLiteral("Submit"); }

    QString draw() const override { return QStringLiteral("Draw"); }

    QString navigate() const override { return QStringLiteral("Navigate"); }

    QString languageCode() const override { return QStringLiteral("en"); }
};

// The prompt asks what could be better, not what is wrong: the translations follow the sense and
// need not match the English word for word. The literals hold umlauts directly, so the compiler
// has to read this source as UTF-8.
class DeFeedbackLocalizations final : public FeedbackLocalizations
{
public:
    QString feedbackDescriptionText() const override
    {
        return QStringLiteral("Was können wir besser machen?");
    }

    QString submitButtonText() const override { return QStringLiteral("Abschicken"); }

    QString draw() const override { return QStringLiteral("Malen"); }

    QString navigate() const override { return QStringLiteral("Navigieren"); }

    QString languageCode() const override { return QStringLiteral("de"); }
};

// The prompt is a request and not a question, so code that shows it cannot count on a question
// mark at the end.
class FrFeedbackLocalizations final : public FeedbackLocalizations
{
public:
    QString feedbackDescriptionText() const override
    {
        return QStringLiteral("Expliquez-nous votre problème");
    }

    QString submitButtonText() const override { return QStringLiteral("Envoyer"); }

    QString draw() const override { return QStringLiteral("Dessiner"); }

    QString navigate() const override { return QStringLiteral("Naviguer"); }

    QString languageCode() const override { return QStringLiteral("fr"); }
};

// Written from right to left. The texts alone do not turn the layout round: that depends on the
// code ar being listed in isRightToLeft().
class ArFeedbackLocalizations final : public FeedbackLocalizations
{
public:
    QString feedbackDescriptionText() const override { return QStringLiteral("ما هي مشكلتك؟"); }

    QString submitButtonText() const override { return QStringLiteral("إرسال"); }

    QString draw() const override { return QStringLiteral("ارسم"); }

    QString navigate() const override { return QStringLiteral("إنتقال"); }

    QString languageCode() const override { return QStringLiteral("ar"); }
};

// The two mode labels are nouns here, while the English ones are verbs. They are among the longer
// ones, and the column's mode buttons grow with the measured text.
class RuFeedbackLocalizations final : public FeedbackLocalizations
{
public:
    QString feedbackDescriptionText() const override { return QStringLiteral("Опишите проблему"); }

    QString submitButtonText() const override { return QStringLiteral("Отправить"); }

    QString draw() const override { return QStringLiteral("Рисование"); }

    QString navigate() const override { return QStringLiteral("Навигация"); }

    QString languageCode() const override { return QStringLiteral("ru"); }
};

// The code sv is that of the language; se, the country code of Sweden, would not be found under
// this entry.
class SvFeedbackLocalizations final : public FeedbackLocalizations
{
public:
    QString feedbackDescriptionText() const override { return QStringLiteral("Vad är fel?"); }

    QString submitButtonText() const override { return QStringLiteral("Skicka"); }

    QString draw() const override { return QStringLiteral("Rita"); }

    QString navigate() const override { return QStringLiteral("Navigera"); }

    QString languageCode() const override { return QStringLiteral("sv"); }
};

// The code uk stands for Ukrainian, not for the United Kingdom, whose English locales use en.
class UkFeedbackLocalizations final : public FeedbackLocalizations
{
public:
    QString feedbackDescriptionText() const override { return QStringLiteral("Опишіть проблему"); }

    QString submitButtonText() const override { return QStringLiteral("Відправити"); }

    QString draw() const override { return QStringLiteral("Малювання"); }

    QString navigate() const override { return QStringLiteral("Навігація"); }

    QString languageCode() const override { return QStringLiteral("uk"); }
};

// The draw label has only three letters, so the length of that button rests mostly on the 16 added
// to the text and on its minimum.
class TrFeedbackLocalizations final : public FeedbackLocalizations
{
public:
    QString feedbackDescriptionText() const override { return QStringLiteral("Sorun nedir?"); }

    QString submitButtonText() const override { return QStringLiteral("Gönder"); }

    QString draw() const override { return QStringLiteral("Çiz"); }

    QString navigate() const override { return QStringLiteral("Gezin"); }

    QString languageCode() const override { return QStringLiteral("tr"); }
};

// The texts are in simplified characters, and the table has no second Chinese entry for the
// traditional script. The prompt ends with a full-width colon, which belongs to the text.
class ZhFeedbackLocalizations final : public FeedbackLocalizations
{
public:
    QString feedbackDescriptionText() const override
    {
        return QStringLiteral("敬请留下您宝贵的意见和建议：");
    }

    QString submitButtonText() const override { return QStringLiteral("提交"); }

    QString draw() const override { return QStringLiteral("涂鸦"); }

    QString navigate() const override { return QStringLiteral("导航"); }

    QString languageCode() const override { return QStringLiteral("zh"); }
};

// The code pl is both the language and the country code, so here the two cannot be confused.
class PlFeedbackLocalizations final : public FeedbackLocalizations
{
public:
    QString feedbackDescriptionText() const override
    {
        return QStringLiteral("Co poszło nie tak?");
    }

    QString submitButtonText() const override { return QStringLiteral("Wyślij"); }

    QString draw() const override { return QStringLiteral("Rysuj"); }

    QString navigate() const override { return QStringLiteral("Nawiguj"); }

    QString languageCode() const override { return QStringLiteral("pl"); }
};

// The table has one Portuguese entry and no variants for regions.
class PtFeedbackLocalizations final : public FeedbackLocalizations
{
public:
    QString feedbackDescriptionText() const override { return QStringLiteral("Qual o problema?"); }

    QString submitButtonText() const override { return QStringLiteral("Enviar"); }

    QString draw() const override { return QStringLiteral("Desenhar"); }

    QString navigate() const override { return QStringLiteral("Navegar"); }

    QString languageCode() const override { return QStringLiteral("pt"); }
};

// The language code is ja; jp is the country code and does not match this entry.
class JaFeedbackLocalizations final : public FeedbackLocalizations
{
public:
    QString feedbackDescriptionText() const override
    {
        return QStringLiteral("何がありましたか？");
    }

    QString submitButtonText() const override { return QStringLiteral("送信"); }

    QString draw() const override { return QStringLiteral("描く"); }

    QString navigate() const override { return QStringLiteral("ナビゲート"); }

    QString languageCode() const override { return QStringLiteral("ja"); }
};

// Greek has the language code el, not the country code gr. The mark that ends the prompt looks
// like a semicolon but is the Greek question mark, so it must not be replaced by "?".
class ElFeedbackLocalizations final : public FeedbackLocalizations
{
public:
    QString feedbackDescriptionText() const override
    {
        return QStringLiteral("Τι πρόβλημα υπάρχει;");
    }

    QString submitButtonText() const override { return QStringLiteral("Υποβολή"); }

    QString draw() const override { return QStringLiteral("Σχεδίαση"); }

    QString navigate() const override { return QStringLiteral("Πλοήγηση"); }

    QString languageCode() const override { return QStringLiteral("el"); }
};

class BgFeedbackLocalizations final : public FeedbackLocalizations
{
public:
    QString feedbackDescriptionText() const override
    {
        return QStringLiteral("текст на описанието");
    }

    QString submitButtonText() const override { return QStringLiteral("Подчинение"); }

    QString draw() const override { return QStringLiteral("Нарисувай"); }

    QString navigate() const override { return QStringLiteral("Навигиране"); }

    QString languageCode() const override { return QStringLiteral("bg"); }
};

// The mode and submit labels are infinitives, the usual form for Dutch buttons.
class NlFeedbackLocalizations final : public FeedbackLocalizations
{
public:
    QString feedbackDescriptionText() const override { return QStringLiteral("Wat is er mis?"); }

    QString submitButtonText() const override { return QStringLiteral("Verzenden"); }

    QString draw() const override { return QStringLiteral("Tekenen"); }

    QString navigate() const override { return QStringLiteral("Navigeren"); }

    QString languageCode() const override { return QStringLiteral("nl"); }
};

// The opening question mark is part of the Spanish sentence and has to stay when the prompt is
// edited.
class EsFeedbackLocalizations final : public FeedbackLocalizations
{
public:
    QString feedbackDescriptionText() const override
    {
        return QStringLiteral("¿Cuál es el problema?");
    }

    QString submitButtonText() const override { return QStringLiteral("Enviar"); }

    QString draw() const override { return QStringLiteral("Dibujar"); }

    QString navigate() const override { return QStringLiteral("Navegar"); }

    QString languageCode() const override { return QStringLiteral("es"); }
};

// Persian uses the Arabic script and is laid out from right to left, but it has its own entry and
// never shares the Arabic texts.
class FaFeedbackLocalizations final : public FeedbackLocalizations
{
public:
    QString feedbackDescriptionText() const override
    {
        return QStringLiteral("چه مشکلی پیش آمده ؟");
    }

    QString submitButtonText() const override { return QStringLiteral("تایید"); }

    QString draw() const override { return QStringLiteral("رسم"); }

    QString navigate() const override { return QStringLiteral("پیمایش"); }

    QString languageCode() const override { return QStringLiteral("fa"); }
};

// Bengali runs from left to right, so the code bn is rightly absent from isRightToLeft().
class BnFeedbackLocalizations final : public FeedbackLocalizations
{
public:
    QString feedbackDescriptionText() const override
    {
        return QStringLiteral("সমস্যার বিস্তারিত লিখুন");
    }

    QString submitButtonText() const override { return QStringLiteral("জমা দিন"); }

    QString draw() const override { return QStringLiteral("আঁকুন"); }

    QString navigate() const override { return QStringLiteral("নেভিগেট"); }

    QString languageCode() const override { return QStringLiteral("bn"); }
};

// Hebrew is the third language laid out from right to left. The entry uses he; a locale with the
// older code iw is matched only if canonicalLanguageCode() turns it into he.
class HeFeedbackLocalizations final : public FeedbackLocalizations
{
public:
    QString feedbackDescriptionText() const override { return QStringLiteral("מה הבעיה?"); }

    QString submitButtonText() const override { return QStringLiteral("שליחה"); }

    QString draw() const override { return QStringLiteral("ציור"); }

    QString navigate() const override { return QStringLiteral("ניווט"); }

    QString languageCode() const override { return QStringLiteral("he"); }
};

} // namespace

// The text objects are function statics: they are built once, on the first delegate, and shared by
// later ones. Each delegate has its own table, but the table holds plain pointers that it must not
// delete.
GlobalFeedbackLocalizationsDelegate::GlobalFeedbackLocalizationsDelegate()
{
    static const EnFeedbackLocalizations en;
    // English has to stay the first entry, since load() takes the front of the table as its
    // fallback. The order of the others does not matter while their codes differ.
    m_supportedLocales.emplace_back(QStringLiteral("en"), &en);
    static const DeFeedbackLocalizations de;
    m_supportedLocales.emplace_back(QStringLiteral("de"), &de);
    static const FrFeedbackLocalizations fr;
    m_supportedLocales.emplace_back(QStringLiteral("fr"), &fr);
    static const ArFeedbackLocalizations ar;
    m_supportedLocales.emplace_back(QStringLiteral("ar"), &ar);
    static const RuFeedbackLocalizations ru;
    m_supportedLocales.emplace_back(QStringLiteral("ru"), &ru);
    static const SvFeedbackLocalizations sv;
    m_supportedLocales.emplace_back(QStringLiteral("sv"), &sv);
    static const UkFeedbackLocalizations uk;
    m_supportedLocales.emplace_back(QStringLiteral("uk"), &uk);
    static const TrFeedbackLocalizations tr;
    m_supportedLocales.emplace_back(QStringLiteral("tr"), &tr);
    static const ZhFeedbackLocalizations zh;
    m_supportedLocales.emplace_back(QStringLiteral("zh"), &zh);
    static const PlFeedbackLocalizations pl;
    m_supportedLocales.emplace_back(QStringLiteral("pl"), &pl);
    static const PtFeedbackLocalizations pt;
    m_supportedLocales.emplace_back(QStringLiteral("pt"), &pt);
    static const JaFeedbackLocalizations ja;
    m_supportedLocales.emplace_back(QStringLiteral("ja"), &ja);
    static const ElFeedbackLocalizations el;
    m_supportedLocales.emplace_back(QStringLiteral("el"), &el);
    static const BgFeedbackLocalizations bg;
    m_supportedLocales.emplace_back(QStringLiteral("bg"), &bg);
    static const NlFeedbackLocalizations nl;
    m_supportedLocales.emplace_back(QStringLiteral("nl"), &nl);
    static const EsFeedbackLocalizations es;
    m_supportedLocales.emplace_back(QStringLiteral("es"), &es);
    static const FaFeedbackLocalizations fa;
    m_supportedLocales.emplace_back(QStringLiteral("fa"), &fa);
    static const BnFeedbackLocalizations bn;
    m_supportedLocales.emplace_back(QStringLiteral("bn"), &bn);
    static const HeFeedbackLocalizations he;
    m_supportedLocales.emplace_back(QStringLiteral("he"), &he);
}

// Compares the bare code exactly, so a subclass that returned a code with a region, such as ar_EG,
// would count as left to right. The bottom sheet takes its layout direction from this answer.
bool FeedbackLocalizations::isRightToLeft() const
{
    const QString code = languageCode();
    return code == QLatin1String("ar") || code == QLatin1String("fa")
        || code == QLatin1String("he");
}

// Returns null when no entry matches, which is how the two callers below notice an unsupported
// locale. The keys are compared as they stand, so they have to be in the form that
// canonicalLanguageCode() gives.
const FeedbackLocalizations *GlobalFeedbackLocalizationsDelegate::find(const QString &locale) const
{
    const QString code = canonicalLanguageCode(locale);
    // If a code were entered twice, the earlier entry would win.
    for (const auto &[language, texts] : m_supportedLocales) {
        if (language == code) {
            return texts;
        }
    }
    return nullptr;
}

// The answer is true for every locale, because load() has a text for each of them. The lookup only
// decides whether the fallback is logged.
bool GlobalFeedbackLocalizationsDelegate::isSupported(const QString &locale) const
{
    if (!find(locale)) {
        QString text = locale;
        // Changes the logged text alone and not the lookup: ko-KR is reported as ko_KR.
        text.replace(QLatin1Char('-'), QLatin1Char('_'));
        debugPrint(QStringLiteral("The locale ") + text
            + QStringLiteral(" is not supported, falling back to english translations"));
    }
    return true;
}

// Falls back without logging; the message comes from isSupported() only. The reference points to
// one of the static objects, so it outlives the delegate and the caller does not own it.
const FeedbackLocalizations &GlobalFeedbackLocalizationsDelegate::load(const QString &locale) const
{
    const FeedbackLocalizations *texts = find(locale);
    return texts ? *texts : *m_supportedLocales.front().second;
}

} // namespace qv
