#pragma once

#include <pkg_state_management/extensions/qv_read_context.h>
#include <pkg_state_management/qv_consumer_element.h>

#include <functional>
#include <optional>

namespace qv {

// Watches the provided T, derives a selected S from it and rebuilds only when the selected
// value changes (compared with ==): a notification that leaves it equal costs no rebuild.
template <class T, class S> class QVSelector : public QVConsumerElement
{
public:
    using Selector = std::function<S(const std::shared_ptr<T> &value)>;
    // Receives the selector widget (the context), the value, the selected value and a child that
    // is always nullptr. nullptr shows an empty box of zero size.
    using Builder = std::function<QWidget *(
        QWidget *context, const std::shared_ptr<T> &value, const S &selected, QWidget *child)>;

    QVSelector(Selector selector, Builder builder, QWidget *parent = nullptr)
        : QVConsumerElement(parent)
        , m_selector(std::move(selector))
        , m_builder(std::move(builder))
    {
        initialise();
    }

    ~QVSelector() override
    {
        teardown();
        release();
    }

    const std::shared_ptr<T> &value() const { return m_value; }

    // The selected value handed to the last build; empty before the first look-up.
    const std::optional<S> &selected() const { return m_select; }

protected:
    bool providersFound() const override { return QVProvider<T>::nearest(this) != nullptr; }

    bool updateDependencies() override
    {
        std::shared_ptr<T> found = ReadContext::watch<T>(this);
        if (m_subscribed && found == m_value) {
            return false;
        }
        release();
        m_value = std::move(found);
        if (QVChangeNotifier *notifier = asChangeNotifier(m_value.get())) {
            m_listenerId = notifier->addListener([this] { onChange(); });
        }
        m_subscribed = true;
        S result = m_selector(m_value);
        if (changeCount() == 0) {
            m_select = result;
            m_previous = std::move(result);
            // Not a counted change, but the element shows the newly found value.
            return true;
        }
        if (!(m_previous && *m_previous == result)) {
            m_select = result;
            m_previous = std::move(result);
            incrementChangeCount();
            scheduleUpdate();
        }
        return false;
    }

    QWidget *build() override
    {
        QWidget *child = m_builder(this, m_value, *m_select, nullptr);
        if (!child) {
            child = new QWidget;
            child->setFixedSize(0, 0);
        }
        return child;
    }

private:
    void onChange()
    {
        S result = m_selector(m_value);
        if (m_previous && *m_previous == result) {
            return;
        }
        m_select = result;
        m_previous = std::move(result);
        incrementChangeCount();
        scheduleUpdate();
    }

    void release()
    {
        if (!m_subscribed) {
            return;
        }
        if (QVChangeNotifier *notifier = asChangeNotifier(m_value.get());
            notifier && m_listenerId) {
            notifier->removeListener(m_listenerId);
        }
        m_listenerId = 0;
        m_subscribed = false;
    }

    Selector m_selector;
    Builder m_builder;
    std::shared_ptr<T> m_value;
    std::optional<S> m_previous;
    std::optional<S> m_select;
    QVChangeNotifier::ListenerId m_listenerId = 0;
    bool m_subscribed = false;
};

} // namespace qv
