#pragma once

#include <pkg_state_management/qv_change_notifier.h>

namespace qv {

// The scaffold's change notifier, a root provider. It holds no state and never notifies.
class QVScaffoldModel : public QVChangeNotifier
{
};

} // namespace qv
