/*
 * Installs Qt's own translation for a locale's language and remembers the outcome for the process,
 * so a repeated call for that language answers at once, also after a failed load.
 */
#include <pkg_core/qv_logger.h>
#include <pkg_simple_runner/qt_translations.h>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace qv {

namespace {

struct Installed
{
    std::unique_ptr<QTranslator> translator;
    QLocale::Language language = QLocale::AnyLanguage;
    bool decided = false;
};

Installed &installed()
{
    static Installed state;
    return state;
}

} // namespace

bool useQtTranslations(const QLocale &locale)
{
    Installed &state = installed();
    if (state.decided && state.language == locale.language()) {
        return state.translator != nullptr;
    }
    // Taken out of the application before it is destroyed, and before the new language is tried.
    if (state.translator) {
        QCoreApplication::removeTranslator(state.translator.get());
        state.translator.reset();
    }
    state.decided = true;
    state.language = locale.language();
    // Qt's source texts are English, so these need no translator.
    if (locale.language() == QLocale::English || locale.language() == QLocale::C) {
        return false;
    }
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        QVLogger::get(QStringLiteral("QtTranslations"))
            .warning(QStringLiteral("No Qt translation for ") + locale.name()
                + QStringLiteral(" in ") + folder);
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    // The application does not own an installed translator, so the state must keep it alive.
    state.translator = std::move(translator);
    return true;
}

} // namespace qv
