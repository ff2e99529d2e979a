/*
 * Floats panels above a window, each placed against an anchor widget found by its tag, with a
 * barrier stretched over the whole window. showModal() queues the work; the queued call builds a
 * ModalEntryState as a child of the window, which looks up its anchor in anchorMap(), and then
 * lists it in modalsMap(). From there the entry keeps its place by filtering the events of the
 * window, the anchor and the anchor's ancestors. Being listed in modalsMap() is what counts as
 * shown, and the destructor schedules onRemove only for an entry that is still listed.
 */
#include <pkg_themes/qv_keyboard_access.h>
#include <pkg_widgets/qv_modal.h>
#include <pkg_widgets/qv_toolkit_error.h>

#include <QEvent>
#include <QKeyEvent>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace qv {

namespace {

// What an anchor shares with the entries that follow it.
struct Leader
{
    QPointer<QWidget> layerLink;
    QStringList followers;
};

// Both registries live for the process and are used on the window thread only.
QMap<QString, Leader> &anchorMap()
{
    static QMap<QString, Leader> map;
    return map;
}

QMap<QString, QPointer<ModalEntryState>> &modalsMap()
{
    static QMap<QString, QPointer<ModalEntryState>> map;
    return map;
}

// Takes an overlay entry off the screen. It goes at the end of the event, since the call may
// come from its own click.
void discard(ModalEntryState *state)
{
    if (state) {
        state->hide();
        state->deleteLater();
    }
}

// Gives the point on a rectangle as fractions of its width and height. An axis without a left,
// right, top or bottom flag stays at 0.5, the middle.
QPointF alignmentFraction(Qt::Alignment alignment)
{
    double x = 0.5;
    double y = 0.5;
    if (alignment & Qt::AlignLeft) {
        x = 0;
    } else if (alignment & Qt::AlignRight) {
        x = 1;
    }
    if (alignment & Qt::AlignTop) {
        y = 0;
    } else if (alignment & Qt::AlignBottom) {
        y = 1;
    }
    return { x, y };
}

} // namespace

QString toString(ModalEntryType type)
{
    switch (type) {
    case ModalEntryType::centered:
        return QStringLiteral("_ModalEntryType.centered");
    case ModalEntryType::sized:
        return QStringLiteral("_ModalEntryType.sized");
    case ModalEntryType::anchored:
        break;
    }
    return QStringLiteral("_ModalEntryType.anchored");
}

// Lays the follower's anchor point on the target's, then shifts by the offset. With an anchor at
// (100, 50) sized 80x20, bottom centre gives (140, 70); a 40x30 follower held by its top centre
// moves back by (20, 0), and an offset of (0, 4) ends at (120, 74).
QPointF modalFollowerTopLeft(const QRectF &anchorRect, const QSizeF &followerSize,
    Qt::Alignment targetAnchor, Qt::Alignment followerAnchor, const QPointF &offset)
{
    const QPointF target = alignmentFraction(targetAnchor);
    const QPointF follower = alignmentFraction(followerAnchor);
    const QPointF targetPoint(anchorRect.left() + target.x() * anchorRect.width(),
        anchorRect.top() + target.y() * anchorRect.height());
    return targetPoint
        - QPointF(follower.x() * followerSize.width(), follower.y() * followerSize.height())
        + offset;
}

ModalAnchor::ModalAnchor(const QString &tag, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_tag(tag)
    , m_child(child)
{
    // Checked before inserting, so a duplicate leaves the first anchor's registration untouched.
    if (anchorMap().contains(tag)) {
        throw QVToolkitError(
            QStringLiteral("There are multiple modal anchors that share the same tag"),
            QStringLiteral("Each ModalAnchor must have a unique non-null tag.\n"
                           "In this case, multiple modal anchors had the following tag: ")
                + tag);
    }
    anchorMap().insert(tag, Leader { this, {} });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_child) {
        layout->addWidget(m_child);
        // The wrapper takes over the child's policy so that an outer layout stretches it as it
        // would the child.
        setSizePolicy(m_child->sizePolicy());
    }
}

ModalAnchor::~ModalAnchor()
{
    auto found = anchorMap().find(m_tag);
    if (found == anchorMap().end() || found->layerLink != this) {
        return;
    }
    // The entries that follow this anchor go with it: left behind, their barriers would go on
    // swallowing every click on the window.
    for (const QString &follower : found->followers) {
        ModalEntryState *state = modalsMap().value(follower);
        // A listed tag may have been closed since, or reused by an entry on another anchor, so
        // both are checked.
        if (state && state->anchor() == this) {
            modalsMap().remove(follower);
            discard(state);
        }
    }
    anchorMap().erase(found);
}

ModalEntryState::ModalEntryState(ModalEntry entry, QWidget *overlay)
    : QWidget(overlay)
    , m_entry(std::move(entry))
{
    auto found = anchorMap().find(m_entry.anchorTag);
    if (found == anchorMap().end()) {
        throw QVToolkitError(QStringLiteral("Unable to find ModalAnchor with given anchorTag"),
            QStringLiteral("ModalAnchor must be visible before showing ModalEntry.\n"
                           "Make sure that ModalAnchor is visible and ModalEntry is using "
                           "correct anchorTag. Given anchorTag was: ")
                + m_entry.anchorTag);
    }
    // The lookup throws before the child is reparented, so on failure the child still belongs to
    // the caller.
    m_anchor = found->layerLink;
    found->followers.append(m_entry.tag);

    setObjectName(QStringLiteral("modalBarrier"));
    // Read before takeFocus() moves the focus into the panel; afterwards the opener could no
    // longer be found this way.
    m_returnFocus = overlay->window()->focusWidget();
    qvSetFocusTrap(this, true);
    setGeometry(overlay->rect());
    if (m_entry.child) {
        // The barrier now owns the panel and deletes it with itself. Reparenting also hides the
        // panel; follow() shows it again.
        m_entry.child->setParent(this);
    }
    overlay->installEventFilter(this);
    watchAnchorChain();
    follow();
}

ModalEntryState::~ModalEntryState()
{
    // The focus goes back to the control that opened the entry, once this one is gone.
    if (QWidget *back = m_returnFocus.data()) {
        QPointer<QWidget> target = back;
        QTimer::singleShot(0, back, [target] {
            // The control may have been hidden or disabled between the queueing and this call.
            if (target && target->isVisible() && target->isEnabled()) {
                target->setFocus(Qt::OtherFocusReason);
            }
        });
    }
    // Going while still shown (its window closed): unregister, and tell the owner.
    if (isShown()) {
        modalsMap().remove(m_entry.tag);
        scheduleOnRemove();
    }
}

// Compares the pointer as well as the tag: a closed entry waiting for deletion may find its tag
// already taken by a new one, which it must not unregister.
bool ModalEntryState::isShown() const
{
    const auto found = modalsMap().constFind(m_entry.tag);
    return found != modalsMap().constEnd() && found->data() == this;
}

void ModalEntryState::scheduleOnRemove()
{
    if (m_entry.onRemove) {
        // The callback is copied and has no context object, so it still runs after this entry is
        // deleted.
        QTimer::singleShot(0, [onRemove = m_entry.onRemove] { onRemove(); });
    }
}

// A second call does nothing, because the first one took the entry out of the registry. That also
// keeps the destructor from scheduling onRemove again.
void ModalEntryState::remove()
{
    if (!isShown()) {
        return;
    }
    scheduleOnRemove();
    pkg_widgets::removeModal(m_entry.tag);
}

void ModalEntryState::watchAnchorChain()
{
    for (const auto &watched : std::as_const(m_watched)) {
        if (watched) {
            watched->removeEventFilter(this);
        }
    }
    m_watched.clear();
    // The anchor moves on the window when it or any widget above it moves or resizes.
    for (QWidget *w = m_anchor; w && w != parentWidget(); w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.append(w);
    }
    if (m_entry.child) {
        m_entry.child->installEventFilter(this);
        m_watched.append(m_entry.child);
    }
}

void ModalEntryState::follow()
{
    QWidget *overlay = parentWidget();
    QWidget *panel = m_entry.child;
    if (!overlay || !panel) {
        return;
    }
    if (!m_anchor || !m_anchor->isVisible()) {
        panel->hide();
        return;
    }
    // The barrier starts at the window's origin, so window coordinates serve for the panel's
    // geometry too.
    const QRectF anchorRect(QPointF(m_anchor->mapTo(overlay, QPoint(0, 0))), m_anchor->size());
    // Takes the larger value on each axis: a hint of 120x30 with a minimum of 200x20 gives 200x30.
    QSize size = panel->sizeHint().expandedTo(panel->minimumSize());
    if (!size.isValid()) {
        size = panel->size();
    }
    const QPointF topLeft = modalFollowerTopLeft(
        anchorRect, size, m_entry.targetAnchor, m_entry.followerAnchor, m_entry.offset);
    panel->setGeometry(QRect(topLeft.toPoint(), size));
    panel->show();
}

bool ModalEntryState::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == parentWidget()) {
            setGeometry(parentWidget()->rect());
        }
        follow();
        break;
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::LayoutRequest:
        // follow() itself moves, shows and hides the panel, so reacting to those events from the
        // panel would re-enter it. A layout request still counts, since the panel's size hint may
        // have changed.
        if (watched != m_entry.child || event->type() == QEvent::LayoutRequest) {
            follow();
        }
        break;
    case QEvent::ParentChange:
        if (watched != m_entry.child) {
            // A new parent means a different chain of ancestors, so the filters are set up afresh.
            watchAnchorChain();
            follow();
        }
        break;
    default:
        break;
    }
    // The base class returns false, so the watched widget still receives the event.
    return QWidget::eventFilter(watched, event);
}

void ModalEntryState::paintEvent(QPaintEvent *)
{
    if (m_entry.barrierColor.alpha() == 0) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), m_entry.barrierColor);
}

void ModalEntryState::takeFocus()
{
    const QList<QWidget *> stops = qvTabStops(this);
    if (!stops.isEmpty()) {
        stops.first()->setFocus(Qt::TabFocusReason);
    }
}

void ModalEntryState::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_entry.barrierDismissible) {
        event->accept();
        remove();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ModalEntryState::mousePressEvent(QMouseEvent *event)
{
    // The barrier takes every click outside the panel, also where it paints nothing.
    event->accept();
    // Presses that the panel's widgets ignore bubble up to here and must not dismiss the entry.
    // While the panel is hidden, a press anywhere counts as outside.
    if (m_entry.child && m_entry.child->isVisible()
        && m_entry.child->geometry().contains(event->position().toPoint())) {
        return;
    }
    if (m_entry.barrierDismissible) {
        remove();
    }
}

namespace pkg_widgets {

// Returns before anything is shown. The window is the timer's context, so the call is dropped if
// the window goes first.
void showModal(ModalEntry entry)
{
    QWidget *context = entry.context;
    if (!context) {
        throw std::invalid_argument("showModal needs the context of a window");
    }
    QPointer<QWidget> overlay = context->window();
    QTimer::singleShot(0, overlay, [overlay, entry = std::move(entry)]() mutable {
        const QString tag = entry.tag;
        if (modalsMap().contains(tag)) {
            delete entry.child;
            throw QVToolkitError(
                QStringLiteral("There are multiple modal entries that share the same tag"),
                QStringLiteral("Each ModalEntry must have a unique non-null tag.\n"
                               "In this case, multiple modal entries had the following tag: ")
                    + tag);
        }
        // Kept aside because entry is moved from below and the handler still needs the pointer.
        QWidget *child = entry.child;
        ModalEntryState *state = nullptr;
        try {
            state = new ModalEntryState(std::move(entry), overlay);
        } catch (...) {
            delete child;
            throw;
        }
        state->show();
        state->raise();
        modalsMap().insert(tag, state);
        state->takeFocus();
    });
}

// Closes without calling onRemove, since the entry is unlisted before its destructor runs. An
// unknown tag is ignored.
void removeModal(const QString &tag)
{
    if (ModalEntryState *state = modalsMap().take(tag)) {
        discard(state);
    }
}

void removeAllModals()
{
    const auto shown = modalsMap();
    // Emptied before the entries are hidden, so the tags are free at once and no onRemove is
    // scheduled.
    modalsMap().clear();
    for (const auto &state : shown) {
        discard(state);
    }
}

QStringList modalAnchorTags()
{
    return anchorMap().keys();
}

QStringList modalEntryTags()
{
    return modalsMap().keys();
}

ModalEntryState *modalEntry(const QString &tag)
{
    return modalsMap().value(tag);
}

QString modalLeaderText(const QString &anchorTag)
{
    const auto found = anchorMap().constFind(anchorTag);
    if (found == anchorMap().constEnd()) {
        return {};
    }
    // Only the low 20 bits of the address are printed, as a short label: 0x12345678 becomes 45678.
    return QStringLiteral("_Leader{layerlink: LayerLink#")
        + QString::number(reinterpret_cast<quintptr>(found->layerLink.data()) & 0xfffff, 16)
        + QStringLiteral(", followers: [") + found->followers.join(QStringLiteral(", "))
        + QStringLiteral("]}");
}

} // namespace pkg_widgets

} // namespace qv
