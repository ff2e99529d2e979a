#pragma once

#include <QPointer>
#include <QWidget>

namespace qv {

// The application's one key to its navigator: the shell attaches the navigator widget, and code
// outside the tree of controls (start-up, notices, the locale model, the crash mail) reaches the
// root providers and the notice area through currentContext(). Window thread only.
class QVNavigatorKey
{
public:
    // The attached navigator, or nullptr before it is attached and after it is gone.
    QWidget *currentContext() const { return m_navigator.data(); }

    // The attached navigator as its own class, or nullptr when there is none or it is another.
    template <class S> S *currentState() const { return dynamic_cast<S *>(currentContext()); }

    // Attaches the navigator widget (nullptr detaches). The key forgets a widget once it is
    // destroyed.
    void attach(QWidget *navigator) { m_navigator = navigator; }

private:
    QPointer<QWidget> m_navigator;
};

// The application's global navigator key, created on first use.
QVNavigatorKey &navigatorKey();

} // namespace qv
