#pragma once

#include <pkg_simple_runner/form_parameters_provider.h>
#include <pkg_simple_runner/queue_provider.h>
#include <pkg_simple_runner/simple_runner_text.h>

#include <QAbstractButton>
#include <QAbstractListModel>
#include <QListView>

#include <functional>
#include <memory>

namespace qv {

// The queue's tasks as list rows, updated in place whenever the queue notifies. Rows can be
// dragged: Qt names the drop place by the row before which the dragged one goes, counted with
// the dragged row still in its old place; the queue's reorder takes the final index.
class QueueListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit QueueListModel(std::shared_ptr<QueueProvider> queue, QObject *parent = nullptr);
    ~QueueListModel() override;

    // The final index of a row dragged from `oldIndex` and dropped before Qt's row `dropRow`
    // (-1 or past the end: at the end), for a list of `count` rows.
    static int finalIndex(int oldIndex, int dropRow, int count);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
        const QModelIndex &parent) override;
    // The queue has already moved the task: the view's removal of the dragged row is a no-op.
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

    QueueProvider &queue() const { return *m_queue; }

private:
    std::shared_ptr<QueueProvider> m_queue;
    QVChangeNotifier::ListenerId m_listener = 0;
};

// The queue list: one row of 42 pixels per task, the input file's name (or "--") and a trash
// button at the right; a click selects the task, the trash removes it, and rows are dragged to
// reorder. Delete removes the current row from the keyboard. For assistive technology the list
// holds one item per task, named by the task, whose press selects it and whose one child is the
// trash button, named after the task.
class QueueListView : public QListView
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 42;
    static constexpr int kMaxRows = 10;
    static constexpr int kWidth = 600;

    struct Callbacks
    {
        std::function<void(FormParametersProvider &)> onSelect;
        std::function<void(FormParametersProvider &)> onRemove;
        // The texts for the names read out; English when not given.
        std::function<std::shared_ptr<const SimpleRunnerText>()> text;
    };

    QueueListView(
        std::shared_ptr<QueueProvider> queue, Callbacks callbacks, QWidget *parent = nullptr);

    QueueListModel *queueModel() const { return m_model; }

    // The trash button's place in a row's rectangle.
    static QRect trashRect(const QRect &row);

    void selectRow(int row);
    void removeRow(int row);

    // Selects the task of the row a turn later, if it is still queued then.
    void selectRowLater(int row);

    // The trash button of a row (nullptr when there is no such row).
    QAbstractButton *trashButton(int row) const;

    // The room around the list's box that its shadow takes.
    static constexpr int kShadowMargin = 16;

    // The list's white box with rounded corners and a soft shadow, `rows` rows high, with
    // `list` in it; the box's shadow lies in a margin of kShadowMargin around it. As tasks are
    // removed it follows the list's rows, up to kMaxRows of them.
    static QWidget *inBox(QueueListView *list, int rows);

protected:
    using QListView::edit;
    // Rows are never edited. The trash button standing in a row is not an editor to focus: a
    // press on the row selects it and a drag moves it.
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::shared_ptr<const SimpleRunnerText> text() const;
    void rebuildRowButtons();

    QueueListModel *m_model;
    Callbacks m_callbacks;
};

} // namespace qv
