#pragma once

#include <pkg_state_management/qv_change_notifier.h>

#include <array>

namespace qv {

// The switches of the runner page's header: the app-bar actions (application builder first,
// then the language picker and the dark-mode switch). All on; never changed.
class HeaderProvider : public QVChangeNotifier
{
public:
    static constexpr int flagCount = 2;

    bool flag(int index) const { return m_flags.at(index); }

private:
    std::array<bool, flagCount> m_flags { true, true };
};

} // namespace qv
