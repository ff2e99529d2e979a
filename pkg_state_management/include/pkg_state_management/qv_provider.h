#pragma once

#include <pkg_core/qv_exceptions.h>
#include <pkg_state_management/qv_change_notifier.h>
#include <pkg_state_management/qv_type_name.h>

#include <QWidget>

#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>

class QVBoxLayout;

namespace qv {

// The part of every provider that does not depend on the provided type: a host widget that
// wraps one child (or an empty box of zero size) and says which exact type it provides.
// Look-ups find a host by walking parentWidget() from the asking widget upwards, and on from a
// widget's logical parent where it has no parent widget (see setLogicalParent).
class QVProviderElement : public QWidget
{
public:
    ~QVProviderElement() override;

    // The exact type this element provides.
    std::type_index providedType() const { return m_type; }

    // False while the element's own value is being created: a provider's create() sees the
    // providers above it, never itself.
    bool isProviding() const { return m_providing; }

    // The wrapped child: the one given, or the empty box of zero size.
    QWidget *child() const { return m_child; }

    // Puts `child` in place of the current child, which is deleted; nullptr puts an empty box of
    // zero size there. The element takes ownership.
    void setChild(QWidget *child);

    // The nearest element that provides exactly `type`, starting at `context` itself and
    // walking parentWidget() and logical parents; nullptr when there is none.
    static QVProviderElement *find(const QWidget *context, std::type_index type);

protected:
    QVProviderElement(std::type_index type, QWidget *parent);

    void setProviding() { m_providing = true; }

    // Deletes the child widgets now, so that everything below a provider is gone before the
    // provider disposes its value (the tree is torn down from the leaves).
    void deleteChildWidgets();

    // Disposes `notifier` on behalf of a provider with disposeValue set, logging as the
    // "QVProvider" logger does: "Already disposed" on a second attempt, an exception from the
    // notifier's dispose() (which is not passed on). `disposed` is the provider's flag.
    static void disposeProvided(QVChangeNotifier *notifier, bool &disposed);

private:
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_child = nullptr;
    std::type_index m_type;
    bool m_providing = false;
};

// How a provider is configured; fields in this order so that designated initialisers read
// { .child = ..., .create = ..., .onCreated = ..., .disposeValue = ... }.
template <class T> struct QVProviderOptions
{
    // What the provider wraps; ignored when the provider is a link of a QVMultiProvider.
    QWidget *child = nullptr;
    // Makes the value, once per provider element, with the provider as context. Required.
    std::function<std::shared_ptr<T>(QWidget *context)> create {};
    // Called once with the value right after create.
    std::function<void(const std::shared_ptr<T> &)> onCreated {};
    // Whether the provider disposes the value (when it is a QVChangeNotifier) as it goes. Off:
    // the value belongs to whoever made it.
    bool disposeValue = true;
};

// Makes one link of a QVMultiProvider inside `parent`.
using QVProviderLink = std::function<QVProviderElement *(QWidget *parent)>;

// Makes one value of type T available to every widget below it. Look-ups match the exact type
// argument: a QVProvider<Derived> is not found by a look-up for Base, and an inner provider of
// the same T hides an outer one. The value is created in the constructor (pass the parent
// there when create() looks up other providers) and kept unchanged until the provider goes.
template <class T> class QVProvider : public QVProviderElement
{
public:
    explicit QVProvider(QVProviderOptions<T> options, QWidget *parent = nullptr)
        : QVProviderElement(std::type_index(typeid(T)), parent)
        , m_disposeValue(options.disposeValue)
    {
        if (!options.create) {
            throw std::invalid_argument("QVProvider needs a create function");
        }
        m_value = options.create(this);
        if (options.onCreated) {
            options.onCreated(m_value);
        }
        setProviding();
        if (options.child) {
            setChild(options.child);
        }
    }

    ~QVProvider() override
    {
        deleteChildWidgets();
        if (m_disposeValue) {
            disposeProvided(asChangeNotifier(m_value.get()), m_disposed);
        }
    }

    const std::shared_ptr<T> &value() const { return m_value; }

    bool disposeValue() const { return m_disposeValue; }

    // The value of the nearest provider of exactly T at or above `context`. Throws a plain
    // qv::Exception with the message "Provider <type> not found." when there is none.
    static std::shared_ptr<T> of(const QWidget *context)
    {
        if (auto *provider = nearest(context)) {
            return provider->m_value;
        }
        throw Exception(
            QStringLiteral("Provider ") + TypeName<T>::name() + QStringLiteral(" not found."));
    }

    // The value of the nearest provider of exactly T, or nullptr when there is none. Never
    // throws. `depend` asks for the caller to depend on the provider; since a provider's value
    // never changes, that dependency never fires: consumers look up again when they are moved
    // under another parent.
    static std::shared_ptr<T> maybeOf(const QWidget *context, bool depend = false)
    {
        Q_UNUSED(depend);
        auto *provider = nearest(context);
        return provider ? provider->m_value : nullptr;
    }

    // The nearest provider element of exactly T, or nullptr.
    static QVProvider *nearest(const QWidget *context)
    {
        return static_cast<QVProvider *>(find(context, std::type_index(typeid(T))));
    }

    // A link for QVMultiProvider (options.child is ignored there).
    static QVProviderLink link(QVProviderOptions<T> options)
    {
        return [options = std::move(options)](QWidget *parent) -> QVProviderElement * {
            QVProviderOptions<T> linkOptions = options;
            linkOptions.child = nullptr;
            return new QVProvider<T>(std::move(linkOptions), parent);
        };
    }

    // A link whose value is a new default-made Made (T itself, or a class derived from it),
    // disposed with the provider; `onCreated`, when given, runs once on the new value.
    template <class Made = T>
    static QVProviderLink linkNew(std::function<void(const std::shared_ptr<T> &)> onCreated = {})
    {
        return link(
            { .create = [](QWidget *) -> std::shared_ptr<T> { return std::make_shared<Made>(); },
                .onCreated = std::move(onCreated) });
    }

    // A link whose value is a copy of `value`; `disposeValue` as in QVProviderOptions.
    static QVProviderLink linkCopy(T value, bool disposeValue = true)
    {
        return link({ .create = [value = std::move(value)](
                                    QWidget *) { return std::make_shared<T>(value); },
            .disposeValue = disposeValue });
    }

private:
    std::shared_ptr<T> m_value;
    bool m_disposeValue = true;
    bool m_disposed = false;
};

} // namespace qv
