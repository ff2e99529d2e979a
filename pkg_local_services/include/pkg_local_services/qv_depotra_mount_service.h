#pragma once

#include <pkg_local_services/qv_abstract_service.h>

#include <QString>

namespace qv {

// Presence of the maker's media volume, mounted at /Volumes/media.
class DepotraMountService : public AbstractService
{
public:
    static const QString kVolumeFolder; // "/Volumes/media"

    static DepotraMountService &instance();

    // `volumeFolder` is the folder to test (tests pass their own).
    explicit DepotraMountService(QString volumeFolder = kVolumeFolder);

    // True once the folder exists and holds an entry. Until then every call tests it again and
    // throws LocalServiceNotPresentException "Be sure to mount the Depotra volume on local path:
    // <folder>.".
    bool isPresent() override;

    const QString &volumeFolder() const { return m_volumeFolder; }

private:
    QString m_volumeFolder;
};

} // namespace qv
