#pragma once

#include <pkg_state_management/qv_change_notifier.h>

namespace qv {

// A forwarding flag, off; nothing in the shell reads or changes it.
class CanForwardToProvider : public QVChangeNotifier
{
public:
    bool canForwardTo() const { return m_canForwardTo; }

private:
    bool m_canForwardTo = false;
};

} // namespace qv
