#pragma once

#include <pkg_state_management/extensions/qv_read_context.h>
#include <pkg_state_management/qv_consumer_element.h>

#include <array>
#include <functional>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace qv {

namespace detail {

// The consumer family over one to four watched types, in type order.
template <class... Ts> class QVConsumerOf : public QVConsumerElement
{
public:
    // Receives the consumer (the context), the watched values in type order and a child that is
    // always nullptr; returns the new child, which the consumer owns. Must not return nullptr.
    using Builder =
        std::function<QWidget *(QWidget *context, const std::shared_ptr<Ts> &..., QWidget *child)>;

    explicit QVConsumerOf(Builder builder, QWidget *parent = nullptr)
        : QVConsumerElement(parent)
        , m_builder(std::move(builder))
    {
        initialise();
    }

    ~QVConsumerOf() override
    {
        teardown();
        release();
    }

    // The watched values found at the last look-up.
    const std::tuple<std::shared_ptr<Ts>...> &values() const { return m_values; }

protected:
    bool providersFound() const override
    {
        return ((QVProvider<Ts>::nearest(this) != nullptr) && ...);
    }

    bool updateDependencies() override
    {
        // Braced initialisation evaluates in order: A, then B, ...; the first missing fails.
        std::tuple<std::shared_ptr<Ts>...> found { ReadContext::watch<Ts>(this)... };
        if (m_subscribed && found == m_values) {
            return false;
        }
        release();
        m_values = std::move(found);
        subscribe();
        return true;
    }

    QWidget *build() override
    {
        QWidget *child = std::apply(
            [this](const auto &...values) { return m_builder(this, values..., nullptr); },
            m_values);
        if (!child) {
            throw std::logic_error("QVConsumer builder returned no widget");
        }
        return child;
    }

private:
    void subscribe()
    {
        std::size_t index = 0;
        std::apply(
            [&](const auto &...values) {
                ((m_listenerIds[index] = addChangeListener(values.get()), ++index), ...);
            },
            m_values);
        m_subscribed = true;
    }

    template <class V> QVChangeNotifier::ListenerId addChangeListener(V *value)
    {
        QVChangeNotifier *notifier = asChangeNotifier(value);
        return notifier ? notifier->addListener([this] { countChange(); }) : 0;
    }

    void release()
    {
        if (!m_subscribed) {
            return;
        }
        std::size_t index = 0;
        std::apply(
            [&](const auto &...values) {
                ((removeChangeListener(values.get(), m_listenerIds[index]), ++index), ...);
            },
            m_values);
        m_subscribed = false;
    }

    template <class V> static void removeChangeListener(V *value, QVChangeNotifier::ListenerId id)
    {
        if (QVChangeNotifier *notifier = asChangeNotifier(value); notifier && id != 0) {
            notifier->removeListener(id);
        }
    }

    Builder m_builder;
    std::tuple<std::shared_ptr<Ts>...> m_values;
    std::array<QVChangeNotifier::ListenerId, sizeof...(Ts)> m_listenerIds {};
    bool m_subscribed = false;
};

} // namespace detail

// Rebuilds its child whenever the provided A notifies (coalesced: at most once per turn).
template <class A> class QVConsumer : public detail::QVConsumerOf<A>
{
public:
    using detail::QVConsumerOf<A>::QVConsumerOf;
};

} // namespace qv
