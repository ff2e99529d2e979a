#pragma once

#include <QString>

namespace qv {

// The process-wide source of version-4 UUIDs (log entries, form parameters). Thread-safe.
class QVUuidFactory
{
public:
    static QVUuidFactory &instance();

    // A new random version-4 UUID in its 36-character text form, lower case, without braces.
    QString v4() const;

private:
    QVUuidFactory() = default;
};

} // namespace qv
