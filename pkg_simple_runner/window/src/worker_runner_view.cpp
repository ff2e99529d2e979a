#include <pkg_colors/qv_color_extension.h>
#include <pkg_core/qv_file_extension.h>
#include <pkg_core/qv_microtask_queue.h>
#include <pkg_icons/qv_icon.h>
#include <pkg_simple_runner/worker_runner_view.h>
#include <pkg_themes/qv_readable_colors.h>
#include <pkg_themes/qv_theme_scope.h>
#include <pkg_widgets/qv_border_decoration.h>
#include <pkg_widgets/qv_filled_button.h>
#include <pkg_widgets/qv_log_viewer.h>
#include <pkg_widgets/qv_modal.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv {

namespace {

const QString kRowMime = QStringLiteral("application/x-qv-queue-row");
const QColor kAbortColor(0xED, 0x2E, 0x1C);
const QColor kStartColor(0x19, 0x87, 0x54);
const QColor kAmber(0xFF, 0xC1, 0x07);
const QColor kTrashColor(0xDC, 0x35, 0x45);
constexpr int kBarPadding = 10;
constexpr int kBarSpacing = 20;
constexpr int kPanelMargin = 20;

using ColorExtension::withOpacity;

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
        const bool selected = index.data(Qt::UserRole).toBool();
        // The rows stand on the list's white box in light and dark alike.
        const QColor background =
            QVReadableColors::queueRowBackground(*theme, index.row(), selected);
        const QColor text = selected ? QVReadableColors::queueSelectedText(*theme)
                                     : QVReadableColors::queueTitle(*theme);
        painter->save();
        painter->fillRect(option.rect, background);
        painter->setPen(text);
        QFont font = option.font;
        painter->setFont(font);
        const QRect trash = QueueListView::trashRect(option.rect);
        const QRect textRect =
            option.rect.adjusted(16, 0, -(option.rect.right() - trash.left() + 8), 0);
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
            painter->fontMetrics().elidedText(
                index.data().toString(), Qt::ElideMiddle, textRect.width()));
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
        if (type == QAccessible::ActionInterface) {
            return static_cast<QAccessibleActionInterface *>(this);
        }
        return nullptr;
    }

    bool isValid() const override { return m_view && m_row < m_view->queueModel()->rowCount(); }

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
        const QRect local = m_view->visualRect(index());
        return QRect(m_view->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.selected = index().data(Qt::UserRole).toBool();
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
    QModelIndex index() const { return m_view->queueModel()->index(m_row); }

    QAbstractButton *trash() const { return isValid() ? m_view->trashButton(m_row) : nullptr; }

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
        while (int(m_rows.size()) <= index) {
            m_rows.push_back(QAccessible::registerAccessibleInterface(
                new QueueRowAccessible(view(), int(m_rows.size()))));
        }
        return QAccessible::accessibleInterface(m_rows[size_t(index)]);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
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
    QueueListView *view() const { return static_cast<QueueListView *>(widget()); }

    mutable std::vector<QAccessible::Id> m_rows;
};

QAccessibleInterface *queueListFactory(const QString &className, QObject *object)
{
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
    m_listener = m_queue->addListener([this] {
        beginResetModel();
        endResetModel();
    });
}

QueueListModel::~QueueListModel()
{
    m_queue->removeListener(m_listener);
}

int QueueListModel::finalIndex(int oldIndex, int dropRow, int count)
{
    if (dropRow < 0 || dropRow > count) {
        dropRow = count;
    }
    return dropRow > oldIndex ? dropRow - 1 : dropRow;
}

int QueueListModel::rowCount(const QModelIndex &parent) const
{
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
    const int oldIndex = data->data(kRowMime).toInt(&ok);
    const int count = rowCount();
    if (!ok || oldIndex < 0 || oldIndex >= count) {
        return false;
    }
    // A drop onto a row puts the dragged one in its place.
    if (row < 0 && parent.isValid()) {
        row = parent.row();
    }
    const int newIndex = finalIndex(oldIndex, row, count);
    if (newIndex != oldIndex) {
        m_queue->reorder(oldIndex, newIndex);
    }
    return true;
}

bool QueueListModel::removeRows(int, int, const QModelIndex &)
{
    return false;
}

QueueListView::QueueListView(
    std::shared_ptr<QueueProvider> queue, Callbacks callbacks, QWidget *parent)
    : QListView(parent)
    , m_model(new QueueListModel(std::move(queue), this))
    , m_callbacks(std::move(callbacks))
{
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
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { rebuildRowButtons(); });
    rebuildRowButtons();
}

std::shared_ptr<const SimpleRunnerText> QueueListView::text() const
{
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
    {
        const int m = QueueListView::kShadowMargin;
        setFixedSize(QueueListView::kWidth + 2 * m, rows * QueueListView::kRowHeight + 2 * m);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(m, m, m, m);
        list->setParent(this);
        // The rows paint their own backgrounds over the box.
        list->viewport()->setAutoFillBackground(false);
        list->setAutoFillBackground(false);
        list->setAttribute(Qt::WA_TranslucentBackground);
        list->viewport()->setAttribute(Qt::WA_TranslucentBackground);
        layout->addWidget(list);
        // The rows keep to the box's rounded corners.
        QPainterPath corners;
        corners.addRoundedRect(
            QRectF(0, 0, QueueListView::kWidth, rows * QueueListView::kRowHeight), kRadius,
            kRadius);
        list->setMask(QRegion(corners.toFillPolygon().toPolygon()));
    }

    static constexpr double kRadius = 10.0 / 3;

    // Its own size, not the list's wish: the overlay places the box by this size.
    QSize sizeHint() const override { return minimumSize(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const int m = QueueListView::kShadowMargin;
        QVBorderDecoration::shadowRound(kRadius).paint(
            &painter, QRectF(rect()).adjusted(m, m, -m, -m));
    }
};

} // namespace

QWidget *QueueListView::inBox(QueueListView *list, int rows)
{
    return new QueueListBox(list, rows);
}

QAbstractButton *QueueListView::trashButton(int row) const
{
    if (row < 0 || row >= m_model->rowCount()) {
        return nullptr;
    }
    return qobject_cast<QAbstractButton *>(indexWidget(m_model->index(row)));
}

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
        removeRow(currentIndex().row());
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && currentIndex().isValid()) {
        selectRow(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

const QString WorkerRunnerView::kQueueListTag = QStringLiteral("anchoredQueueListTag");
const QString WorkerRunnerView::kQueueButtonTag = QStringLiteral("anchoredQueueListButton");

WorkerRunnerView::WorkerRunnerView(
    WorkerRunnerController &controller, Models models, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_models(std::move(models))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, kPanelMargin + 1, 1, kPanelMargin + 1);
    outer->setSpacing(1); // the line between log and bar
    m_logArea = new QWidget(this);
    auto *logLayout = new QVBoxLayout(m_logArea);
    logLayout->setContentsMargins(10, 10, 10, 10);
    m_log = new QVLogViewer(WorkerRunnerModel::store(), QVLogViewerOptions {}, m_logArea);
    logLayout->addWidget(m_log);
    outer->addWidget(m_logArea, 1);

    m_bar = new QWidget(this);
    m_barLayout = new QHBoxLayout(m_bar);
    m_barLayout->setContentsMargins(kBarPadding, kBarPadding, kBarPadding, kBarPadding);
    m_barLayout->setSpacing(kBarSpacing);
    m_crumbs = new QLabel(m_bar);
    m_crumbs->setWordWrap(true);
    m_crumbs->setTextFormat(Qt::PlainText);
    m_crumbs->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The crumb row takes the free width, so that what follows stands at the right.
    m_barLayout->addWidget(m_crumbs, 1);
    m_counter = new QLabel(m_bar);
    m_barLayout->addWidget(m_counter);
    const auto text = [this] { return m_controller.text(); };
    m_abort = makeButton([text] { return text()->abortProcessing(); }, kAbortColor,
        [this] { m_controller.abort(*m_models.queue); }, false);
    m_barLayout->addWidget(m_abort);
    m_start = makeButton([text] { return text()->startProcessing(); }, kStartColor,
        [this] { m_controller.queueProcess(*m_models.form, *m_models.queue); }, false);
    m_barLayout->addWidget(m_start);
    m_queueButton = makeButton(
        [this, text] { return text()->tasks() + QString::number(m_models.queue->items().size()); },
        kAmber, [this] { openQueueList(); }, false);
    m_queueAnchor = new ModalAnchor(kQueueButtonTag, m_queueButton, m_bar);
    m_barLayout->addWidget(m_queueAnchor);
    m_add = makeButton([text] { return text()->addToQueue(); }, kAmber,
        [this] { m_controller.queueAdd(*m_models.form, *m_models.queue); },
        !m_models.valid->isValid());
    m_barLayout->addWidget(m_add);
    outer->addWidget(m_bar, 0);

    const auto listen = [this](QVChangeNotifier &notifier) {
        m_listeners.emplace_back(&notifier, notifier.addListener([this] { scheduleRefresh(); }));
    };
    listen(*m_models.form);
    listen(*m_models.queue);
    listen(*m_models.busy);
    listen(*m_models.valid);
    listen(m_controller.model());
    if (m_models.language) {
        listen(*m_models.language);
    }
    refresh();
}

WorkerRunnerView::~WorkerRunnerView()
{
    *m_alive = false;
    for (const auto &[notifier, id] : m_listeners) {
        notifier->removeListener(id);
    }
}

QVFilledButton *WorkerRunnerView::makeButton(
    std::function<QString()> label, QColor color, std::function<void()> onPressed, bool disabled)
{
    QVFilledButton::Options options;
    options.onPressed = std::move(onPressed);
    options.label = std::move(label);
    options.color = color;
    options.disabled = disabled;
    return new QVFilledButton(std::move(options), m_bar);
}

void WorkerRunnerView::replaceButton(QPointer<QVFilledButton> &slot, int index, bool disabled,
    std::function<QString()> label, QColor color, std::function<void()> onPressed)
{
    if (slot && slot->options().disabled == disabled) {
        return;
    }
    const bool visible = slot && !slot->isHidden();
    delete slot.data();
    slot = makeButton(std::move(label), color, std::move(onPressed), disabled);
    m_barLayout->insertWidget(index, slot);
    slot->setVisible(visible);
}

void WorkerRunnerView::scheduleRefresh()
{
    if (m_refreshQueued) {
        return;
    }
    m_refreshQueued = true;
    std::weak_ptr<bool> alive = m_alive;
    MicrotaskQueue::schedule([this, alive] {
        if (alive.lock()) {
            m_refreshQueued = false;
            refresh();
        }
    });
}

void WorkerRunnerView::refresh()
{
    const bool busy = m_models.busy->isBusy();
    const auto &queue = *m_models.queue;
    const auto &model = m_controller.model();
    const auto theme = QVThemeScope::of(this);
    const bool dark = theme->colorScheme.brightness == QVBrightness::dark;

    QStringList crumbs;
    for (const auto &crumb : WorkerRunnerModel::crumbs()) {
        crumbs << crumb.content;
    }
    m_crumbs->setAccessibleName(m_controller.text()->progressSteps());
    // Hidden, it still holds the free width.
    m_crumbs->setText(crumbs.join(QStringLiteral("  \u203A  ")));
    QPalette crumbPalette = m_crumbs->palette();
    crumbPalette.setColor(QPalette::WindowText, QVReadableColors::crumbText(*theme));
    m_crumbs->setPalette(crumbPalette);

    m_counter->setVisible(queue.isNotEmpty() && busy);
    m_counter->setText(m_controller.text()->tasks() + QString::number(queue.processed())
        + QLatin1Char('/') + QString::number(queue.items().size()));
    QPalette counterPalette = m_counter->palette();
    counterPalette.setColor(
        QPalette::WindowText, dark ? withOpacity(Qt::white, 0.70) : withOpacity(Qt::black, 0.87));
    m_counter->setPalette(counterPalette);

    const auto text = [this] { return m_controller.text(); };
    const int abortIndex = m_barLayout->indexOf(m_abort);
    replaceButton(
        m_abort, abortIndex, !(busy && !model.aborting()),
        [text] { return text()->abortProcessing(); }, kAbortColor,
        [this] { m_controller.abort(*m_models.queue); });
    m_abort->setVisible(model.abortPort().has_value());

    m_start->setVisible(queue.isNotEmpty() && !busy);
    m_queueAnchor->setVisible(queue.isNotEmpty() && !busy);

    const int addIndex = m_barLayout->indexOf(m_add);
    replaceButton(
        m_add, addIndex, !m_models.valid->isValid(), [text] { return text()->addToQueue(); },
        kAmber, [this] { m_controller.queueAdd(*m_models.form, *m_models.queue); });
    m_add->setVisible(!busy);

    // Labels follow the queue and the language: the buttons build their row anew.
    // Guarded: a button's rebuild may replace another.
    for (const QPointer<QVFilledButton> &button : { m_abort, m_start, m_queueButton, m_add }) {
        if (button) {
            QEvent rebuild(QVThemeScope::themeChangeEventType());
            QCoreApplication::sendEvent(button, &rebuild);
        }
    }

    m_log->setLimit(busy ? 100 : std::numeric_limits<double>::infinity());
    update();
}

void WorkerRunnerView::openQueueList()
{
    auto queue = m_models.queue;
    auto form = m_models.form;
    const int rows = std::min(int(queue->items().size()), QueueListView::kMaxRows);
    m_queueList = new QueueListView(queue,
        { [form](FormParametersProvider &parameters) {
             QJsonObject json = parameters.toJson();
             form->fromJson(json);
             form->notifyListeners();
         },
            [queue](FormParametersProvider &) {
                if (queue->isEmpty()) {
                    pkg_widgets::removeAllModals();
                }
            },
            [view = QPointer<WorkerRunnerView>(this)]() -> std::shared_ptr<const SimpleRunnerText> {
                return view ? view->m_controller.text() : nullptr;
            } });
    QWidget *box = QueueListView::inBox(m_queueList, rows);
    ModalEntry entry;
    entry.context = this;
    entry.tag = kQueueListTag;
    entry.child = box;
    // The list's own corner, inside the shadow's margin, lies 20 pixels above the button's.
    entry.offset = QPointF(QueueListView::kShadowMargin, -20 + QueueListView::kShadowMargin);
    entry.anchorTag = kQueueButtonTag;
    entry.targetAnchor = Qt::AlignTop | Qt::AlignRight;
    entry.followerAnchor = Qt::AlignBottom | Qt::AlignRight;
    pkg_widgets::showModal(std::move(entry));
    // The list takes the keyboard at once.
    m_queueList->setFocus(Qt::OtherFocusReason);
}

bool WorkerRunnerView::event(QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto theme = QVThemeScope::of(this);
        const QColor primary = theme->colorScheme.primary;
        const QRectF frame =
            QRectF(rect()).adjusted(0.5, kPanelMargin + 0.5, -0.5, -kPanelMargin - 0.5);
        QPainterPath outline;
        outline.addRoundedRect(frame, 5, 5);
        painter.fillPath(outline, QVReadableColors::logBackground(*theme));
        painter.save();
        painter.setClipPath(outline);
        painter.fillRect(QRectF(m_bar->geometry()), QVReadableColors::taskBarBackground(*theme));
        painter.fillRect(
            QRectF(frame.left(), m_bar->geometry().top() - 1, frame.width(), 1), primary);
        painter.restore();
        painter.setPen(QPen(primary, 1));
        painter.drawPath(outline);
        return true;
    }
    // Also once placed: colours taken before it stood in its theme scope were the fallback's.
    if (event->type() == QVThemeScope::themeChangeEventType() || event->type() == QEvent::Polish) {
        scheduleRefresh();
    }
    return QWidget::event(event);
}

} // namespace qv
