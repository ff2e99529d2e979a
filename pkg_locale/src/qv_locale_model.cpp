/*
 * Keeps the process-wide default locale on one of two values and tells listeners when it changes.
 * At start-up the system locale is found first, then a stored cookie may override it, and the
 * result passes through setLocale, which turns unknown texts into Dutch. As the state lives in
 * QVIntl, two models would share one locale but not their listeners.
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_logger.h>
#include <pkg_core/qv_microtask_queue.h>
#include <pkg_core_ui/qv_application.h>
#include <pkg_core_ui/qv_navigator_key.h>
#include <pkg_locale/qv_intl.h>
#include <pkg_locale/qv_locale_model.h>
#include <pkg_state_management/qv_provider.h>

namespace qv {

namespace {

const QVLogger &logger()
{
    return QVLogger::get(QStringLiteral("QVLocaleModel"));
}

bool isOffered(const QString &locale)
{
    return locale == QLatin1String("nl_NL") || locale == QLatin1String("en_US");
}

// The locale data the formatting needs is compiled in, so loading it is done at once.
QVCompletion loadLocaleData()
{
    return QVCompletion::done();
}

// Null while there is no navigator context or no application above it; the cookie is then skipped.
std::shared_ptr<IApplication> application()
{
    QWidget *context = navigatorKey().currentContext();
    return context ? QVProvider<IApplication>::maybeOf(context) : nullptr;
}

} // namespace

QVLocaleModel::QVLocaleModel() = default;

QVLocaleModel::~QVLocaleModel()
{
    *m_alive = false;
}

const std::vector<QVLocaleInfo> &QVLocaleModel::locales()
{
    static const std::vector<QVLocaleInfo> list { { QStringLiteral("nl_NL") },
        { QStringLiteral("en_US") } };
    return list;
}

std::vector<QLocale> QVLocaleModel::supportedLocales()
{
    std::vector<QLocale> result;
    for (const QVLocaleInfo &info : locales()) {
        result.push_back(info.toLocale());
    }
    return result;
}

QString QVLocaleModel::locale() const
{
    return QVIntl::defaultLocale().value_or(QVIntl::systemLocale());
}

void QVLocaleModel::setLocale(const QString &value)
{
    const QString wanted = isOffered(value) ? value : QStringLiteral("nl_NL");
    // Compares with the default and not with locale(), so the first call takes effect even when
    // the system locale is the same.
    if (QVIntl::defaultLocale() == wanted) {
        return;
    }
    QVIntl::setDefaultLocale(wanted);
    std::weak_ptr<bool> alive = m_alive;
    loadLocaleData().whenDone([this, alive](std::exception_ptr) {
        MicrotaskQueue::schedule([this, alive] {
            // The microtask may run after the model is destroyed; the flag is then false or gone,
            // and the model is not touched.
            if (auto still = alive.lock(); still && *still) {
                notifyListeners();
            }
        });
    });
    notifyListeners();
}

QString QVLocaleModel::language() const
{
    return locale().section(QLatin1Char('_'), 0, 0);
}

QString QVLocaleModel::country() const
{
    return locale().section(QLatin1Char('_'), -1, -1);
}

QLocale QVLocaleModel::localeObject() const
{
    return QLocale(language() + QLatin1Char('_') + country());
}

QVCompletion QVLocaleModel::initLocale()
{
    logger().info(QStringLiteral("initlocale"));
    try {
        onLocaleFound(QVIntl::findSystemLocale());
    } catch (...) {
        logger().info(exceptionText(std::current_exception()));
        // A default set earlier survives the failure.
        if (!QVIntl::defaultLocale()) {
            QVIntl::setDefaultLocale(QStringLiteral("nl_NL"));
        }
    }
    if (!QVIntl::defaultLocale()) {
        QVIntl::setDefaultLocale(QStringLiteral("nl_NL"));
    }
    notifyListeners();
    return QVCompletion::done();
}

void QVLocaleModel::onLocaleFound(const QString &systemLocale)
{
    trace(logger());
    if (auto app = application()) {
        try {
            const QString stored = app->getCookie(QStringLiteral("userlocale"));
            setLocale(stored.isEmpty() ? normalizeLocale(systemLocale) : stored);
        } catch (...) {
            logger().severe(QStringLiteral("NO COOKIE"));
        }
    }
    // Reached as well when the cookie could not be read, so an unsuitable locale still ends as
    // Dutch.
    if (!isOffered(locale())) {
        setLocale(QStringLiteral("nl_NL"));
    }
    logger().info(QStringLiteral("Locale:  ") + locale());
}

QString QVLocaleModel::normalizeLocale(const QString &locale)
{
    if (locale.size() <= 5) {
        return locale;
    }
    // Keeps the first and last two characters: "en_Latn_US" becomes "en_US", while "nl_NL" has
    // five and was returned above.
    return locale.left(2) + QLatin1Char('_') + locale.right(2);
}

} // namespace qv
