#pragma once

#include <QEvent>
#include <QWidget>

namespace qv {

// How a switched-off control looks: half opacity over the whole of it, given once however
// many switches lie above it. The disabled wrapper and a control switched off by a flag of its
// own both hold one.
class QVDimming
{
public:
    // Dims `widget` when `disabled` and no wrapper above it dims it already; takes the dimming
    // away otherwise.
    void update(QWidget *widget, bool disabled);

    bool isActive() const { return m_active; }

private:
    bool m_active = false;
};

// Wraps a subtree that can be switched off. While disabled, the subtree takes no mouse input
// and the kit's controls inside it have no action (Tab passes them by, Space does nothing); it
// is dimmed to half opacity once, however many disabled wrappers are nested: an inner one under
// an already dimmed outer one does not dim again.
class QVDisabled : public QWidget
{
    Q_OBJECT

public:
    // Sent to every widget of the subtree when the wrapper's state changes, so that controls
    // update their action and focus.
    static const QEvent::Type StateChange;

    QVDisabled(bool disabled, QWidget *child, QWidget *parent = nullptr);

    bool isDisabled() const { return m_disabled; }

    void setDisabled(bool disabled);

    QWidget *child() const { return m_child; }

    // The opacity this wrapper gives its subtree: 0.5 when it dims it, else 1.
    double opacity() const;

    // The opacity set by the nearest dimming wrapper above `widget` (not counting `widget`
    // itself), else 1.
    static double inheritedOpacity(const QWidget *widget);

    // Whether a disabled wrapper lies above `widget` (or is `widget`).
    static bool disables(const QWidget *widget);

protected:
    bool event(QEvent *event) override;

private:
    void apply();

    bool m_disabled = false;
    QVDimming m_dimming;
    QWidget *m_child = nullptr;
};

} // namespace qv
