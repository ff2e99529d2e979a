#pragma once

#include <QtGlobal>

#include <memory>

namespace qv::detail {

// The calling thread's generation of service instances; LocalServices::resetThreadInstances
// moves it on, which makes every threadInstance<T>() of that thread start afresh.
quint64 &threadGeneration();

// The calling thread's lazily created instance of T.
template <class T> T &threadInstance()
{
    thread_local std::unique_ptr<T> instance;
    thread_local quint64 generation = 0;
    if (!instance || generation != threadGeneration()) {
        instance.reset();
        instance = std::make_unique<T>();
        generation = threadGeneration();
    }
    return *instance;
}

} // namespace qv::detail
