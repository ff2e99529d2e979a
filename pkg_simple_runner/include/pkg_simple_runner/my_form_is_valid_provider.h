#pragma once

#include <pkg_state_management/qv_change_notifier.h>

namespace qv {

// Whether the application's form is valid; set by the application's doValidate.
class MyFormIsValidProvider : public QVChangeNotifier
{
public:
    bool isValid() const { return m_isValid; }

    // Stores the flag; notifies only when it differs from the stored one. Never throws.
    void setValid(bool valid);

private:
    bool m_isValid = false;
};

} // namespace qv
