/*
 * Keeps the tasks in the order in which next() hands them out, along with their results and the
 * selection. The queue tells its listeners when its list or selection changes, while a task tells
 * its own listeners of its flags, warnings and errors. Results are matched to a task by the id of
 * its form, so they still arrive after a reorder.
 */
#include <pkg_simple_runner/queue_provider.h>

#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace qv {

namespace {

QString listText(const QList<QVLogInfo> &entries)
{
    QStringList texts;
    for (const auto &entry : entries) {
        texts << entry.toString();
    }
    return QLatin1Char('[') + texts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString flagText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QueueItemProvider::QueueItemProvider(std::unique_ptr<FormParametersProvider> formParameters)
    : m_formParameters(std::move(formParameters))
{
    // Checks the member, as the argument has been moved from. The other methods then use the form
    // without a check.
    if (!m_formParameters) {
        throw std::invalid_argument("A queue item needs form parameters");
    }
}

void QueueItemProvider::setProcessed(bool processed)
{
    if (m_processed != processed) {
        m_processed = processed;
        notifyListeners();
    }
}

void QueueItemProvider::setSelected(bool selected)
{
    if (m_selected != selected) {
        m_selected = selected;
        notifyListeners();
    }
}

void QueueItemProvider::setWarnings(const QList<QVLogInfo> &warnings)
{
    // The lists are not compared: unlike the flags, each call notifies, also with equal entries.
    m_warnings = warnings;
    notifyListeners();
}

void QueueItemProvider::setErrors(const QList<QVLogInfo> &errors)
{
    m_errors = errors;
    notifyListeners();
}

QString QueueItemProvider::toString() const
{
    return QStringLiteral("QueueItem(formParameters: ") + m_formParameters->toString()
        + QStringLiteral(", warnings: ") + listText(m_warnings) + QStringLiteral(", errors: ")
        + listText(m_errors) + QStringLiteral(", processed: ") + flagText(m_processed)
        + QStringLiteral(", selected: ") + flagText(m_selected) + QLatin1Char(')');
}

void QueueProvider::add(Item item)
{
    if (!item) {
        throw std::invalid_argument("QueueProvider::add needs a task");
    }
    const auto file = item->formParameters().file();
    // A task of the same file is replaced and the new one goes to the end: adding a again to a, b,
    // c gives b, c, a. Two tasks without a file count as equal too.
    std::erase_if(m_items,
        [&file](const Item &existing) { return existing->formParameters().file() == file; });
    m_items.push_back(std::move(item));
    notifyListeners();
}

QueueProvider::Item QueueProvider::next() const
{
    // The task is not marked here, so the same one is returned until it has been set to processed.
    // Null means that none is left.
    const auto it = std::find_if(
        m_items.begin(), m_items.end(), [](const Item &item) { return !item->processed(); });
    return it == m_items.end() ? nullptr : *it;
}

int QueueProvider::processed() const
{
    return static_cast<int>(std::count_if(
        m_items.begin(), m_items.end(), [](const Item &item) { return item->processed(); }));
}

void QueueProvider::reset()
{
    // A copy: a task's listener may change the queue.
    const auto items = m_items;
    for (const auto &item : items) {
        item->setProcessed(false);
    }
}

void QueueProvider::clearSelection()
{
    // Copied for the same reason as in reset(): setSelected calls listeners in the middle of the
    // loop.
    const auto items = m_items;
    for (const auto &item : items) {
        if (item->selected()) {
            item->setSelected(false);
        }
    }
}

void QueueProvider::select(const Item &item)
{
    // Clearing first leaves no other task selected; a null item therefore just removes the
    // selection.
    clearSelection();
    if (item) {
        item->setSelected(true);
    }
    notifyListeners();
}

void QueueProvider::remove(const Item &item)
{
    clearSelection();
    const auto it = std::find(m_items.begin(), m_items.end(), item);
    // A task that is not in the queue is no error, but the selection is cleared and listeners are
    // told all the same.
    if (it != m_items.end()) {
        m_items.erase(it);
    }
    notifyListeners();
}

void QueueProvider::reorder(int oldIndex, int newIndex)
{
    const int size = static_cast<int>(m_items.size());
    // Checked before anything moves, so the queue is unchanged when this throws.
    if (oldIndex < 0 || oldIndex >= size || newIndex < 0 || newIndex >= size) {
        throw std::out_of_range(QStringLiteral("Cannot move the task at %1 to %2 in a queue of %3")
                                    .arg(oldIndex)
                                    .arg(newIndex)
                                    .arg(size)
                                    .toStdString());
    }
    Item item = m_items[oldIndex];
    m_items.erase(m_items.begin() + oldIndex);
    // newIndex is the position after the removal: in a, b, c, d a move from 0 to 2 leaves b, c, d
    // and then gives b, c, a, d. The highest index, 3, inserts at the end.
    m_items.insert(m_items.begin() + newIndex, std::move(item));
    notifyListeners();
}

void QueueProvider::clear()
{
    if (m_items.empty()) {
        return;
    }
    m_items.clear();
    notifyListeners();
}

QueueProvider::Item QueueProvider::findById(const QString &id) const
{
    const auto it = std::find_if(m_items.begin(), m_items.end(),
        [&id](const Item &item) { return item->formParameters().id() == id; });
    return it == m_items.end() ? nullptr : *it;
}

void QueueProvider::setErrors(const FormParametersProvider &form, const QList<QVLogInfo> &errors)
{
    // Results for a task that has left the queue in the meantime find no item and are dropped.
    if (auto item = findById(form.id())) {
        item->setErrors(errors);
    }
}

void QueueProvider::setWarnings(
    const FormParametersProvider &form, const QList<QVLogInfo> &warnings)
{
    if (auto item = findById(form.id())) {
        item->setWarnings(warnings);
    }
}

} // namespace qv
