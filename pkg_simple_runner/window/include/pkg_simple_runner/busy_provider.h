#pragma once

#include <pkg_state_management/qv_change_notifier.h>

namespace qv {

// The busy flag of a run: raised by BusyEvent, dropped by ReadyEvent.
class BusyProvider : public QVValueNotifier<bool>
{
public:
    BusyProvider()
        : QVValueNotifier<bool>(false)
    { }

    bool isBusy() const { return value(); }

    bool isNotBusy() const { return !value(); }

    // Stores the flag; notifies only when it differs from the stored one.
    void setBusy(bool busy) { setValue(busy); }
};

} // namespace qv
