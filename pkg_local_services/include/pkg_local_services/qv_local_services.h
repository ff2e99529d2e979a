#pragma once

#include <pkg_local_services/qv_local_service.h>

#include <QList>

namespace qv {

class AbstractService;

// Checks the local tools an application requires.
class LocalServices
{
public:
    // Runs the presence check of every listed service, in order, on the calling thread's
    // instances. Answers true when none raised. Otherwise throws one
    // LocalServiceNotPresentException whose message holds the raised install hints, each distinct
    // line once, in the order of first appearance. Any other failure passes on at once.
    static bool require(const QList<LocalService> &services);

    // The calling thread's instance of the service of that kind.
    static AbstractService &service(LocalService kind);

    // Drops the calling thread's service instances, so that the next use creates fresh ones with
    // nothing cached (tests).
    static void resetThreadInstances();
};

} // namespace qv
