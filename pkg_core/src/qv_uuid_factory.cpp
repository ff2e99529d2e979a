#include <pkg_core/qv_uuid_factory.h>

#include <QUuid>

namespace qv {

QVUuidFactory &QVUuidFactory::instance()
{
    static QVUuidFactory s_instance;
    return s_instance;
}

QString QVUuidFactory::v4() const
{
    // QUuid::createUuid draws a random (version 4) UUID from the system's secure source.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace qv
