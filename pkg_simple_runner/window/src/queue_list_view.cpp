/*
 * Shows the task queue as a list whose rows can be selected, removed and dragged by mouse, and
 * selected and removed by keyboard or trash button. User actions change the shared queue, not the
 * list: the queue notifies the model, the model resets, and the view then makes new row buttons
 * while the surrounding box fits its height. A row number is therefore good only until the next
 * change of the queue. The callbacks run after the queue has changed. Two accessible classes offer
 * the list and its rows to assistive technology.
 */
#include <pkg_core/qv_file_extension.h>
#include <pkg_core/qv_microtask_queue.h>
#include <pkg_icons/qv_icon.h>
#include <pkg_simple_runner/queue_list_view.h>
#include <pkg_themes/qv_keyboard_access.h>
#include <pkg_themes/qv_readable_colors.h>
#include <pkg_themes/qv_theme_scope.h>
#include <pkg_widgets/qv_border_decoration.h>
#include <pkg_widgets/qv_filled_button.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Marks drags that come from this model; the payload is the dragged row's number as decimal text.
const QString kRowMime = QStringLiteral("application/x-qv-queue-row");
const QColor kTrashColor(0xDC, 0x35, 0x45);

QString taskName(const QueueProvider::Item &item)
{
    const auto &file = item->formParameters().file();
    return file ? FileExtension::getName(*file) : QStringLiteral("--");
}

// Paints a row: the alternating or selected background, the name and the trash icon.
class QueueRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(option.rect.width(), QueueListView::kRowHeight);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        const auto theme = QVThemeScope::of(option.widget);
        // The highlight follows the task's own flag, which the model gives under Qt::UserRole, and
        // not the view's selection, which the arrow keys move without selecting a task.
        const bool selected = index.data(Qt::UserRole).toBool();
        // The rows stand on the list's white box in light and dark alike.
        const QColor background =
            QVReadableColors::queueRowBackground(*theme, index.row(), selected);
        const QColor text = selected ? QVReadableColors::queueSelectedText(*theme)
                                     : QVReadableColors::queueTitle(*theme);
        // The view paints its rows with one painter, so pen and font must be put back for the next
        // row.
        painter->save();
        painter->fillRect(option.rect, background);
        painter->setPen(text);
        QFont font = option.font;
        painter->setFont(font);
        const QRect trash = QueueListView::trashRect(option.rect);
        // The text starts 16 pixels in and ends 8 before the trash. In a row from 0 to 399 the
        // trash starts at 321, so the right edge moves by 399 - 321 + 8 = 86, to 313.
        const QRect textRect =
            option.rect.adjusted(16, 0, -(option.rect.right() - trash.left() + 8), 0);
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
            painter->fontMetrics().elidedText(
                index.data().toString(), Qt::ElideMiddle, textRect.width()));
        // The row that Return selects and Delete removes, while the keyboard is on the list.
        const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
        if (view && view->currentIndex() == index && qvFocusRingWidget() == view) {
            qvPaintFocusRing(*painter, QRectF(option.rect).adjusted(2, 2, -2, -2), *theme);
        }
        painter->restore();
    }

    // The row's trash button, the list's index widget, stands in its place at the right.
    void updateEditorGeometry(
        QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        editor->setGeometry(QueueListView::trashRect(option.rect));
    }
};

// A row of the queue list for assistive technology: a list item named by its task, selected
// when its task is, whose press selects the task; its one child is the row's trash button.
class QueueRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    QueueRowAccessible(QueueListView *view, int row)
        : m_view(view)
        , m_row(row)
    { }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Without this answer Qt would find no press action on the row.
        if (type == QAccessible::ActionInterface) {
            return static_cast<QAccessibleActionInterface *>(this);
        }
        return nullptr;
    }

    // The interface can outlast its row: past the queue's end it reports itself invalid, and it is
    // valid again once the queue has grown back to that row.
    bool isValid() const override { return m_view && m_row < m_view->queueModel()->rowCount(); }

    // A row is not a QObject, which is why the list registers and deletes these interfaces by id.
    QObject *object() const override { return nullptr; }

    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }

    QAccessibleInterface *parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }

    int childCount() const override { return trash() ? 1 : 0; }

    QAccessibleInterface *child(int index) const override
    {
        QAbstractButton *button = trash();
        return index == 0 && button ? QAccessible::queryAccessibleInterface(button) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Compares the objects behind the interfaces, and first makes sure that a button exists,
        // so that two missing objects do not count as a match.
        return child && trash() && child->object() == trash() ? 0 : -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *button = child(0);
        return button && button->rect().contains(x, y) ? button : nullptr;
    }

    QAccessibleInterface *focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Value)) {
            return QString();
        }
        return t == QAccessible::Name ? index().data().toString() : QString();
    }

    void setText(QAccessible::Text, const QString &) override { }

    QRect rect() const override
    {
        if (!isValid()) {
            return QRect();
        }
        // visualRect counts from the viewport, whereas assistive technology expects screen
        // coordinates.
        const QRect local = m_view->visualRect(index());
        return QRect(m_view->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        // Leaves early, because index() may be used only with a live view and a row inside the
        // queue.
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.selected = index().data(Qt::UserRole).toBool();
        // A row scrolled out of the viewport counts as invisible too, even while the list itself
        // is shown.
        state.invisible = !m_view->isVisible()
            || !m_view->viewport()->rect().intersects(m_view->visualRect(index()));
        state.disabled = !m_view->isEnabled();
        return state;
    }

    QStringList actionNames() const override
    {
        return isValid() && m_view->isEnabled() ? QStringList { pressAction() } : QStringList();
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    void doAction(const QString &actionName) override
    {
        // Later, as a click lands: selecting rebuilds the list's rows.
        if (actionName == pressAction() && isValid() && m_view->isEnabled()) {
            m_view->selectRowLater(m_row);
        }
    }

private:
    // Dereferences the view without a check, so callers ask isValid() first.
    QModelIndex index() const { return m_view->queueModel()->index(m_row); }

    QAbstractButton *trash() const { return isValid() ? m_view->trashButton(m_row) : nullptr; }

    // Turns null when the view is destroyed, which isValid() then reports.
    QPointer<QueueListView> m_view;
    int m_row;
};

// The queue list for assistive technology: a list of its rows. Row interfaces are made once per
// row number and read the row live, so a reordered or shortened queue needs no new ones.
class QueueListAccessible : public QAccessibleWidget
{
public:
    explicit QueueListAccessible(QueueListView *view)
        : QAccessibleWidget(view, QAccessible::List)
    { }

    ~QueueListAccessible() override
    {
        // The rows have no object whose end would take them out of Qt's cache, so the list must
        // delete them itself.
        for (const QAccessible::Id id : m_rows) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    int childCount() const override { return view()->queueModel()->rowCount(); }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        // Fills up to the row asked for, so that a position in m_rows equals its row number: with
        // only row 0 made and row 3 asked for, rows 1, 2 and 3 are made.
        while (int(m_rows.size()) <= index) {
            m_rows.push_back(QAccessible::registerAccessibleInterface(
                new QueueRowAccessible(view(), int(m_rows.size()))));
        }
        return QAccessible::accessibleInterface(m_rows[size_t(index)]);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Interfaces of rows past the queue's present end stay in m_rows but are not children at
        // the moment, so the search stops at childCount().
        for (std::size_t i = 0; i < m_rows.size() && int(i) < childCount(); ++i) {
            if (QAccessible::accessibleInterface(m_rows[i]) == child) {
                return int(i);
            }
        }
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(local);
        return index.isValid() ? child(index.row()) : nullptr;
    }

private:
    // The cast holds because queueListFactory makes this interface for a QueueListView.
    QueueListView *view() const { return static_cast<QueueListView *>(widget()); }

    // Mutable because child() is const and makes the rows on demand.
    mutable std::vector<QAccessible::Id> m_rows;
};

QAccessibleInterface *queueListFactory(const QString &className, QObject *object)
{
    // The name must match the class name in Qt's meta-object, namespace included. After a rename
    // without a change here, the list would fall back to Qt's general interface. Null leaves other
    // classes to other factories.
    if (className == QLatin1String("qv::QueueListView") && object) {
        return new QueueListAccessible(static_cast<QueueListView *>(object));
    }
    return nullptr;
}

} // namespace

QueueListModel::QueueListModel(std::shared_ptr<QueueProvider> queue, QObject *parent)
    : QAbstractListModel(parent)
    , m_queue(std::move(queue))
{
    // Every notification becomes a full reset, whatever changed. That costs the view its current
    // index and its row widgets, so rebuildRowButtons makes new widgets and the Delete key sets
    // the index again.
    m_listener = m_queue->addListener([this] {
        beginResetModel();
        endResetModel();
    });
}

QueueListModel::~QueueListModel()
{
    // The queue is shared and can outlive the model; its next notification would then reach a
    // destroyed object.
    m_queue->removeListener(m_listener);
}

int QueueListModel::finalIndex(int oldIndex, int dropRow, int count)
{
    // Turns the gap a row is dropped into, counted before the move, into the row's index after it.
    // With four rows, row 1 dropped into gap 3 ends at 2, since taking it out shifts the later
    // rows up; row 3 dropped into gap 1 ends at 1. A gap out of range, such as -1, means the end:
    // row 1 then goes to 3.
    if (dropRow < 0 || dropRow > count) {
        dropRow = count;
    }
    return dropRow > oldIndex ? dropRow - 1 : dropRow;
}

int QueueListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a row has no rows of its own.
    return parent.isValid() ? 0 : int(m_queue->items().size());
}

QVariant QueueListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const auto &item = m_queue->items()[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return taskName(item);
    case Qt::UserRole:
        return item->selected();
    case Qt::SizeHintRole:
        return QSize(QueueListView::kWidth, QueueListView::kRowHeight);
    default:
        return {};
    }
}

Qt::ItemFlags QueueListModel::flags(const QModelIndex &index) const
{
    // The invalid index stands for the list itself. It takes drops while the rows do not, so a
    // drag aims at the gaps between rows.
    if (!index.isValid()) {
        return Qt::ItemIsDropEnabled;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

Qt::DropActions QueueListModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

QStringList QueueListModel::mimeTypes() const
{
    return { kRowMime };
}

QMimeData *QueueListModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty()) {
        return nullptr;
    }
    auto *mime = new QMimeData;
    // The row number is enough, since the drop is handled by the same queue; dropMimeData checks
    // it against the row count again.
    mime->setData(kRowMime, QByteArray::number(indexes.first().row()));
    return mime;
}

bool QueueListModel::dropMimeData(
    const QMimeData *data, Qt::DropAction action, int row, int, const QModelIndex &parent)
{
    if (!data || !data->hasFormat(kRowMime) || action != Qt::MoveAction) {
        return false;
    }
    bool ok = false;
    // A payload that is not a number, or names a row outside the queue, is refused here, so
    // reorder does not get an index that makes it throw.
    const int oldIndex = data->data(kRowMime).toInt(&ok);
    const int count = rowCount();
    if (!ok || oldIndex < 0 || oldIndex >= count) {
        return false;
    }
    // A drop onto a row puts the dragged one in its place.
    if (row < 0 && parent.isValid()) {
        row = parent.row();
    }
    // A drop on the empty space below the rows leaves row at -1, which finalIndex takes as the
    // end.
    const int newIndex = finalIndex(oldIndex, row, count);
    // A row dropped where it was causes no notification and no rebuild, yet the drop counts as
    // handled.
    if (newIndex != oldIndex) {
        m_queue->reorder(oldIndex, newIndex);
    }
    return true;
}

bool QueueListModel::removeRows(int, int, const QModelIndex &)
{
    // After a move Qt's view asks the model to remove the source row. reorder has already moved
    // the task, so removing here would take a task out of the queue.
    return false;
}

QueueListView::QueueListView(
    std::shared_ptr<QueueProvider> queue, Callbacks callbacks, QWidget *parent)
    : QListView(parent)
    , m_model(new QueueListModel(std::move(queue), this))
    , m_callbacks(std::move(callbacks))
{
    // The static makes the factory be installed once per process, however many lists are made; the
    // comma expression only supplies a value to store.
    static const bool installed = (QAccessible::installFactory(queueListFactory), true);
    Q_UNUSED(installed);
    setModel(m_model);
    setItemDelegate(new QueueRowDelegate(this));
    setUniformItemSizes(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::NoFrame);
    setAccessibleName(text()->queueList());
    // Connected after setModel, so the view's own reset handler runs first and drops the old row
    // widgets. The other way round, it would drop the buttons just made.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { rebuildRowButtons(); });
    // Tasks that were in the queue before the list was made cause no reset, so their buttons are
    // made here.
    rebuildRowButtons();
}

std::shared_ptr<const SimpleRunnerText> QueueListView::text() const
{
    // Falls back to English when the callback is not set or returns null, so callers can use the
    // result unchecked.
    if (m_callbacks.text) {
        if (auto text = m_callbacks.text()) {
            return text;
        }
    }
    static const auto english = std::make_shared<const SimpleRunnerTextEn>();
    return english;
}

void QueueListView::rebuildRowButtons()
{
    // The reset has already let go of the old buttons.
    const auto texts = text();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row);
        // The captured row number stays right for the button's life, because adding, removing or
        // moving a task resets the model and makes new buttons.
        auto *button =
            new QVIconButton([this, row] { removeRow(row); }, QVIcons::trash, kTrashColor);
        button->setAccessibleName(texts->removeTask(index.data().toString()));
        // The keyboard removes with Delete on the list; a focused trash would take Enter.
        button->setFocusPolicy(Qt::NoFocus);
        setIndexWidget(index, button);
    }
}

namespace {

// The queue list's box: white, corners rounded by 10/3 and a grey shadow, in both modes.
class QueueListBox : public QWidget
{
public:
    QueueListBox(QueueListView *list, int rows)
        : m_list(list)
    {
        const int m = QueueListView::kShadowMargin;
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(m, m, m, m);
        // The box becomes the list's parent and so destroys it with itself.
        list->setParent(this);
        // The rows paint their own backgrounds over the box.
        list->viewport()->setAutoFillBackground(false);
        list->setAutoFillBackground(false);
        list->setAttribute(Qt::WA_TranslucentBackground);
        list->viewport()->setAttribute(Qt::WA_TranslucentBackground);
        layout->addWidget(list);
        fitRows(rows);
        // As tasks go, the box follows the rows that are left (never above ten of them).
        connect(list->queueModel(), &QAbstractItemModel::modelReset, this, [this] {
            fitRows(std::min(m_list->queueModel()->rowCount(), QueueListView::kMaxRows));
        });
    }

    static constexpr double kRadius = 10.0 / 3;

    // Its own size, not the list's wish: the overlay places the box by this size.
    QSize sizeHint() const override { return minimumSize(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The widget is larger than the list by this margin on each side, which leaves room for
        // the shadow; painting is cut off at the widget's edge.
        const int m = QueueListView::kShadowMargin;
        QVBorderDecoration::shadowRound(kRadius).paint(
            &painter, QRectF(rect()).adjusted(m, m, -m, -m));
    }

private:
    // As high as `rows` rows (at least one: the list goes with its last task).
    void fitRows(int rows)
    {
        rows = std::max(rows, 1);
        const int m = QueueListView::kShadowMargin;
        // The margin counts twice in each direction: three rows give a height of 3 * kRowHeight +
        // 2 * kShadowMargin, of which the layout leaves the list the rows' part.
        setFixedSize(QueueListView::kWidth + 2 * m, rows * QueueListView::kRowHeight + 2 * m);
        // The rows keep to the box's rounded corners.
        QPainterPath corners;
        corners.addRoundedRect(
            QRectF(0, 0, QueueListView::kWidth, rows * QueueListView::kRowHeight), kRadius,
            kRadius);
        // A mask is in the list's own coordinates, hence the path starts at 0, 0 without the
        // margin. It must be set again with each new height, or rows would be cut off at the old
        // one.
        m_list->setMask(QRegion(corners.toFillPolygon().toPolygon()));
    }

    QueueListView *m_list;
};

} // namespace

QWidget *QueueListView::inBox(QueueListView *list, int rows)
{
    // The box is made without a parent, so the caller has to give it one or delete it.
    return new QueueListBox(list, rows);
}

QAbstractButton *QueueListView::trashButton(int row) const
{
    if (row < 0 || row >= m_model->rowCount()) {
        return nullptr;
    }
    return qobject_cast<QAbstractButton *>(indexWidget(m_model->index(row)));
}

// Shared by the delegate's text and the button's placement, so the two agree. For a row of 400 by
// 40 at 0, 0, right() is 399: x is 399 - 78 = 321 and y is (40 - 24) / 2 = 8.
QRect QueueListView::trashRect(const QRect &row)
{
    // 48 by 24, 30 pixels from the right edge, centred in the row's height.
    return QRect(row.right() - 30 - 48, row.top() + (row.height() - 24) / 2, 48, 24);
}

void QueueListView::selectRow(int row)
{
    auto &queue = m_model->queue();
    if (row < 0 || row >= int(queue.items().size())) {
        return;
    }
    // A copy of the shared pointer, since select() notifies and a listener may change the queue
    // before the callback reads the task.
    const auto item = queue.items()[size_t(row)];
    queue.select(item);
    if (m_callbacks.onSelect) {
        m_callbacks.onSelect(item->formParameters());
    }
}

void QueueListView::removeRow(int row)
{
    auto &queue = m_model->queue();
    if (row < 0 || row >= int(queue.items().size())) {
        return;
    }
    // This copy keeps the task alive once the queue has let go of it, so that onRemove can still
    // be given its form parameters.
    const auto item = queue.items()[size_t(row)];
    queue.remove(item);
    if (m_callbacks.onRemove) {
        m_callbacks.onRemove(item->formParameters());
    }
}

bool QueueListView::edit(const QModelIndex &, EditTrigger, QEvent *)
{
    // The view would otherwise focus a row's index widget (the trash button, which takes focus
    // whenever it has an action) and swallow the press, so no row could be dragged.
    return false;
}

void QueueListView::mouseReleaseEvent(QMouseEvent *event)
{
    // Row and drag state are read before the base class handles the release, because it ends the
    // dragging state. Selecting comes last, as it rebuilds the rows.
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool wasDragging = state() == QAbstractItemView::DraggingState;
    QListView::mouseReleaseEvent(event);
    if (!index.isValid() || wasDragging || event->button() != Qt::LeftButton) {
        return;
    }
    selectRow(index.row());
}

void QueueListView::selectRowLater(int row)
{
    const auto &items = m_model->queue().items();
    if (row < 0 || row >= int(items.size())) {
        return;
    }
    // Remembers the task and not its row, as the queue may change before the microtask runs. If
    // row 2 was meant and row 0 goes first, the task is found at row 1; if the task itself has
    // gone, nothing is selected. The weak pointer does not keep a removed task alive.
    std::weak_ptr<QueueItemProvider> item = items[size_t(row)];
    QPointer<QueueListView> self = this;
    MicrotaskQueue::schedule([self, item] {
        const auto live = item.lock();
        if (!self || !live) {
            return;
        }
        const auto &now = self->m_model->queue().items();
        const auto at = std::find(now.begin(), now.end(), live);
        if (at != now.end()) {
            self->selectRow(int(at - now.begin()));
        }
    });
}

void QueueListView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && currentIndex().isValid()) {
        // Read before the removal, whose reset makes the current index invalid.
        const int row = currentIndex().row();
        removeRow(row);
        // The rows were made anew: the keyboard goes on from the row that took the removed
        // one's place, or from the new last row.
        const int rows = m_model->rowCount();
        if (rows > 0) {
            // With three rows, removing row 0 leaves the keyboard on row 0, while removing row 2
            // gives min(2, 1) = 1. An empty list has no row to go to.
            setCurrentIndex(m_model->index(std::min(row, rows - 1)));
        }
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && currentIndex().isValid()) {
        selectRow(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace qv
