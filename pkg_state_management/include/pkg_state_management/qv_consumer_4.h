#pragma once

#include <pkg_state_management/qv_consumer.h>

namespace qv {

// Rebuilds its child whenever any of the 4 provided values notifies; the builder receives them
// in type order.
template <class A, class B, class C, class D>
class QVConsumer4 : public detail::QVConsumerOf<A, B, C, D>
{
public:
    using detail::QVConsumerOf<A, B, C, D>::QVConsumerOf;
};

} // namespace qv
