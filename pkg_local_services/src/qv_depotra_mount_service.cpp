/*
 * Counts a volume as present when its folder exists and holds at least one entry, hidden and
 * system entries included, and otherwise throws a message naming the folder.
 */
#include "qv_thread_instance_p.h"

#include <pkg_local_services/qv_depotra_mount_service.h>
#include <pkg_local_services/qv_local_service_not_present_exception.h>

#include <QDir>

namespace qv {

const QString DepotraMountService::kVolumeFolder = QStringLiteral("/Volumes/media");

DepotraMountService &DepotraMountService::instance()
{
    return detail::threadInstance<DepotraMountService>();
}

DepotraMountService::DepotraMountService(QString volumeFolder)
    : AbstractService(QStringLiteral("DepotraMountService"))
    , m_volumeFolder(std::move(volumeFolder))
{ }

bool DepotraMountService::isPresent()
{
    // Only success is cached. A failure leaves the presence as it was, so the next check looks at
    // the folder again and succeeds once the volume is mounted.
    if (m_presence == QVPresence::present) {
        return true;
    }
    const QDir volume(m_volumeFolder);
    // An unmounted volume leaves an empty mount point behind.
    if (volume.exists()
        && !volume.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .isEmpty()) {
        m_presence = QVPresence::present;
        return true;
    }
    throw LocalServiceNotPresentException(
        QStringLiteral("Be sure to mount the Depotra volume on local path: ") + m_volumeFolder
        + QLatin1Char('.'));
}

} // namespace qv
