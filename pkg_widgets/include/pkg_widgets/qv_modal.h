#pragma once

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace qv {

// The kinds of overlay entry; only anchored entries are built. Text form "_ModalEntryType." and
// the value's name.
enum class ModalEntryType { centered, sized, anchored };

QString toString(ModalEntryType type);

// What to show in an overlay: a panel (`child`) anchored to the ModalAnchor named `anchorTag`,
// above a barrier that covers the window. Fields in declaration order for designated
// initialisers.
struct ModalEntry
{
    // A widget of the window whose overlay shows the entry.
    QPointer<QWidget> context {};
    // Unique among the entries shown.
    QString tag {};
    // The panel; the overlay takes it over.
    QWidget *child = nullptr;
    // Shift of the panel from its anchored position, in pixels.
    QPointF offset {};
    QString anchorTag {};
    // The anchor's point that the panel is placed against.
    Qt::Alignment targetAnchor = Qt::AlignCenter;
    // The panel's point that is put there.
    Qt::Alignment followerAnchor = Qt::AlignCenter;
    QColor barrierColor = Qt::transparent;
    // A click on the barrier removes the entry.
    bool barrierDismissible = true;
    // Called after the entry has been removed by remove().
    std::function<void()> onRemove {};
    ModalEntryType type = ModalEntryType::anchored;
};

// Where a follower's top-left corner goes: its `followerAnchor` point on the anchor's
// `targetAnchor` point, shifted by `offset`. Not clamped to the window: a panel may stick out.
QPointF modalFollowerTopLeft(const QRectF &anchorRect, const QSizeF &followerSize,
    Qt::Alignment targetAnchor, Qt::Alignment followerAnchor, const QPointF &offset);

// Marks `child` as the anchor that overlays name by `tag`, for as long as it lives. Its
// destruction takes the entries that follow it off the screen, with their barriers.
class ModalAnchor : public QWidget
{
    Q_OBJECT

public:
    // Throws QVToolkitError "There are multiple modal anchors that share the same tag" when an
    // anchor with that tag exists.
    ModalAnchor(const QString &tag, QWidget *child, QWidget *parent = nullptr);
    ~ModalAnchor() override;

    const QString &tag() const { return m_tag; }

    QWidget *child() const { return m_child; }

private:
    QString m_tag;
    QWidget *m_child = nullptr;
};

// An entry on the window's overlay: a barrier over the whole window, and the panel following
// its anchor as the window and the page move and resize.
class ModalEntryState : public QWidget
{
    Q_OBJECT

public:
    // Throws QVToolkitError "Unable to find ModalAnchor with given anchorTag" when no anchor has
    // the entry's anchorTag.
    ModalEntryState(ModalEntry entry, QWidget *overlay);
    ~ModalEntryState() override;

    const ModalEntry &entry() const { return m_entry; }

    QWidget *panel() const { return m_entry.child; }

    // The anchor followed, or nullptr once it is gone.
    QWidget *anchor() const { return m_anchor; }

    // Whether the overlay shows this entry under its tag.
    bool isShown() const;

    // Takes this entry off the screen when it is still shown, and calls onRemove after the
    // current event.
    void remove();

    // Places the panel against the anchor again; hides it while the anchor is gone or hidden.
    void follow();

    // Moves the keyboard focus to the panel's first control. While the entry is shown, Tab
    // stays inside it; when it goes, the focus returns to the control that had it before.
    void takeFocus();

protected:
    // Escape removes a dismissible entry, as a click on the barrier does.
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void watchAnchorChain();
    void scheduleOnRemove();

    ModalEntry m_entry;
    QPointer<QWidget> m_anchor;
    QPointer<QWidget> m_returnFocus;
    QList<QPointer<QWidget>> m_watched;
};

namespace pkg_widgets {

// Shows `entry` on the overlay of its context's window after the current event. The check for a
// shown entry with the same tag is made then and throws QVToolkitError "There are multiple modal
// entries that share the same tag" out of that event.
void showModal(ModalEntry entry);

// Takes the entry with that tag off the overlay; nothing when none is shown.
void removeModal(const QString &tag);

// Takes every shown entry off the overlay.
void removeAllModals();

// The tags of the anchors that exist and of the entries shown, sorted.
QStringList modalAnchorTags();
QStringList modalEntryTags();

// The entry shown under that tag, or nullptr.
ModalEntryState *modalEntry(const QString &tag);

// The anchor's leader as text: "_Leader{layerlink: LayerLink#...", its followers and "}"; empty
// when there is no such anchor.
QString modalLeaderText(const QString &anchorTag);

} // namespace pkg_widgets

} // namespace qv
