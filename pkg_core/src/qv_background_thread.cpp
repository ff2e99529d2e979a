#include <pkg_core/qv_background_thread.h>

#ifdef __linux__
#include <sched.h>
#endif

namespace qv {

void markBackgroundThread()
{
#ifdef __linux__
    // For the calling thread only (a thread is a task of its own on Linux); a thread may always
    // move between the ordinary classes, so this does not fail for want of rights.
    const sched_param param {};
    sched_setscheduler(0, SCHED_BATCH, &param);
#endif
}

} // namespace qv
