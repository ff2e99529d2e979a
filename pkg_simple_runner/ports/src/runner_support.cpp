/*
 * Thin calls into the UUID factory, the platform utilities and Qt; nothing is cached here, so each
 * call asks its source again.
 */
#include "runner_support_p.h"

#include <pkg_core/qv_uuid_factory.h>
#include <pkg_core_ui/qv_platform_util.h>
#include <pkg_simple_runner/simple_runner_text.h>

#include <QSysInfo>

namespace qv::runner {

QString newId()
{
    return QVUuidFactory::instance().v4();
}

std::optional<QString> userName()
{
    return PlatformUtil::username();
}

std::shared_ptr<const SimpleRunnerText> currentText()
{
    // Checked before the lookup, so that a language without texts, such as French, ends in Dutch
    // instead of reaching the lookup.
    const QLocale locale;
    if (isSimpleRunnerTextSupported(locale)) {
        return lookupSimpleRunnerText(locale);
    }
    return std::make_shared<const SimpleRunnerTextNl>();
}

QString hostName()
{
    return QSysInfo::machineHostName();
}

QString operatingSystem()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_LINUX)
    // A fixed word, since productType() would name the distribution on Linux.
    return QStringLiteral("linux");
#else
    return QSysInfo::productType();
#endif
}

} // namespace qv::runner
