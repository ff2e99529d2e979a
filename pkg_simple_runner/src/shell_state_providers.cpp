/*
 * Setters for two flags that store a changed value before notifying listeners and stay silent when
 * nothing changes.
 */
#include <pkg_simple_runner/busy_provider.h>
#include <pkg_simple_runner/my_form_is_valid_provider.h>

namespace qv {

void BusyProvider::setBusy(bool busy)
{
    if (m_isBusy == busy) {
        return;
    }
    m_isBusy = busy;
    notifyListeners();
}

void MyFormIsValidProvider::setValid(bool valid)
{
    if (m_isValid == valid) {
        return;
    }
    m_isValid = valid;
    notifyListeners();
}

} // namespace qv
