#pragma once

#include <pkg_simple_runner/queue_item_provider.h>
#include <pkg_state_management/qv_change_notifier.h>

#include <QList>

#include <memory>
#include <vector>

namespace qv {

// The task queue: the tasks added with "Add to queue", in queue order. "Notify" below means the
// queue's own listeners; the tasks notify their own. Window thread only.
class QueueProvider : public QVChangeNotifier
{
public:
    using Item = std::shared_ptr<QueueItemProvider>;

    const std::vector<Item> &items() const { return m_items; }

    // Removes every task whose input file has the same path text (two tasks without a file
    // count as equal), appends the task, notifies.
    void add(Item item);

    // The first task that is not processed, or null.
    Item next() const;

    // The number of processed tasks.
    int processed() const;

    bool isEmpty() const { return m_items.empty(); }

    bool isNotEmpty() const { return !m_items.empty(); }

    // Every task unprocessed again (each changed task notifies); the queue does not notify.
    void reset();

    // Clears `selected` on every task that has it, sets it on the given one, notifies.
    void select(const Item &item);

    // Clears `selected` everywhere, removes the task (the same object; nothing when absent),
    // notifies.
    void remove(const Item &item);

    // Moves the task at oldIndex so that it ends at newIndex; notifies. Throws std::out_of_range
    // for an index outside the list.
    void reorder(int oldIndex, int newIndex);

    // Empties a queue that holds tasks and notifies; an empty queue stays silent.
    void clear();

    // The first task whose parameters carry the form's id gets the entries; else nothing.
    void setErrors(const FormParametersProvider &form, const QList<QVLogInfo> &errors);
    void setWarnings(const FormParametersProvider &form, const QList<QVLogInfo> &warnings);

    // The first task whose parameters carry the id, or null.
    Item findById(const QString &id) const;

private:
    void clearSelection();

    std::vector<Item> m_items;
};

} // namespace qv
