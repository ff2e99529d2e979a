#pragma once

#include <QWidget>

namespace qv {

// The controller side of a screen element whose state and handlers live apart from its view:
// it knows the element's current configuration, a W.
template <class W> class QVStatefulWidgetController
{
public:
    virtual ~QVStatefulWidgetController() = default;

    // The element's current configuration.
    virtual const W &widget() const = 0;
};

// The visible part of such an element. It keeps no state of its own: a subclass builds the view
// and reads the controller's data through controller() and the element's configuration through
// widget(). C is the controller class (a QVStatefulWidgetController<W>); the controller must
// outlive the view.
template <class W, class C = QVStatefulWidgetController<W>>
class QVStatefulWidgetView : public QWidget
{
public:
    explicit QVStatefulWidgetView(C &controller, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_controller(controller)
    { }

    // The controller that built the view.
    C &controller() const { return m_controller; }

    // The controller's current element configuration.
    const W &widget() const { return m_controller.widget(); }

private:
    C &m_controller;
};

} // namespace qv
