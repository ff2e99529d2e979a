#pragma once

#include <pkg_state_management/qv_change_notifier.h>

namespace qv {

// The busy flag of a run: raised by BusyEvent, dropped by ReadyEvent.
class BusyProvider : public QVChangeNotifier
{
public:
    bool isBusy() const { return m_isBusy; }

    bool isNotBusy() const { return !m_isBusy; }

    // Stores the flag; notifies only when it differs from the stored one.
    void setBusy(bool busy);

private:
    bool m_isBusy = false;
};

} // namespace qv
