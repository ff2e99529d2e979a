#pragma once

#include <pkg_state_management/qv_change_notifier.h>

namespace qv {

// Whether the application's form is valid; set by the application's doValidate.
class MyFormIsValidProvider : public QVValueNotifier<bool>
{
public:
    MyFormIsValidProvider()
        : QVValueNotifier<bool>(false)
    { }

    bool isValid() const { return value(); }

    // Stores the flag; notifies only when it differs from the stored one. Never throws.
    void setValid(bool valid) { setValue(valid); }
};

} // namespace qv
