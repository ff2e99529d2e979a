#pragma once

#include <pkg_local_services/qv_abstract_service.h>

#include <QString>

namespace qv {

// A service whose first presence check on a thread always fails: it shows what a missing tool
// looks like at start-up.
class CrashService : public AbstractService
{
public:
    static const QString kMessage; // two lines, the second "Look here: " and a web address

    static CrashService &instance();

    CrashService();

    // The first call throws LocalServiceNotPresentException with kMessage; later calls answer
    // false.
    bool isPresent() override;
};

} // namespace qv
