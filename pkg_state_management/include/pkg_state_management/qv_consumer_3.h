#pragma once

#include <pkg_state_management/qv_consumer.h>

namespace qv {

// Rebuilds its child whenever any of the 3 provided values notifies; the builder receives them
// in type order.
template <class A, class B, class C> class QVConsumer3 : public detail::QVConsumerOf<A, B, C>
{
public:
    using detail::QVConsumerOf<A, B, C>::QVConsumerOf;
};

} // namespace qv
