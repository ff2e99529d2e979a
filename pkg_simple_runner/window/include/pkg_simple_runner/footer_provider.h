#pragma once

#include <pkg_state_management/qv_change_notifier.h>

#include <array>

namespace qv {

// The switches of the runner page's footer: about box, package-server link, feedback button
// and build texts with the update check. All on; never changed.
class FooterProvider : public QVChangeNotifier
{
public:
    static constexpr int flagCount = 4;

    bool flag(int index) const { return m_flags.at(index); }

private:
    std::array<bool, flagCount> m_flags { true, true, true, true };
};

} // namespace qv
