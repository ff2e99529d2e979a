#pragma once

#include <pkg_state_management/qv_consumer.h>

namespace qv {

// Rebuilds its child whenever any of the 2 provided values notifies; the builder receives them
// in type order.
template <class A, class B> class QVConsumer2 : public detail::QVConsumerOf<A, B>
{
public:
    using detail::QVConsumerOf<A, B>::QVConsumerOf;
};

} // namespace qv
