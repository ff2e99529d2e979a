#pragma once

#include <pkg_state_management/qv_provider.h>

namespace qv {

// Look-ups that a consumer makes on its own widget (its context).
class ReadContext
{
public:
    // The value of the nearest provider of exactly T at or above `context`, depending on it.
    // A provider whose value is empty gives the empty value; with no provider at all this
    // throws a plain qv::Exception with the message "Provider not found: <type>".
    template <class T> static std::shared_ptr<T> watch(const QWidget *context)
    {
        if (auto value = QVProvider<T>::maybeOf(context, true)) {
            return value;
        }
        if (QVProvider<T>::nearest(context)) {
            return nullptr;
        }
        throw Exception(QStringLiteral("Provider not found: ") + TypeName<T>::name());
    }
};

} // namespace qv
