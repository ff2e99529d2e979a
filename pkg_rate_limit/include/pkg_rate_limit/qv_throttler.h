#pragma once

#include <pkg_rate_limit/qv_debouncer.h>

namespace qv {

// The rate limiter that stores put in front of their change stream: it holds one debouncer and
// gives exactly its output.
template <class T> class QVThrottler : public QVStreamTransformer<T>
{
public:
    explicit QVThrottler(QVDebouncer<T> debouncer)
        : m_debouncer(std::move(debouncer))
    { }

    QVStream<T> bind(QVStream<T> input) const override
    {
        return m_debouncer.bind(std::move(input));
    }

    const QVDebouncer<T> &debouncer() const { return m_debouncer; }

private:
    QVDebouncer<T> m_debouncer;
};

} // namespace qv
