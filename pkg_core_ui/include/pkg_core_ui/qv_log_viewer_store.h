#pragma once

#include <pkg_core/qv_completion.h>
#include <pkg_core_ui/qv_log_info.h>
#include <pkg_ui_flux/qv_action.h>
#include <pkg_ui_flux/qv_store.h>

#include <QList>
#include <QString>

#include <limits>

namespace qv {

// The two actions of the log store.
class QVLogViewerActions
{
public:
    // Carries one entry to append.
    QVAction<QVLogInfo> add;
    // Empties the log.
    QVAction<void> clear;
};

// The process-wide store of the run's log entries, with their errors and warnings and the
// writing of the log file. Entries are added and removed only through actions(): call
// `actions().add(QVLogInfo(...))` and `actions().clear()`. The store is the first listener of
// its own actions, so a later listener (the log viewer) always finds the entry already in
// items(). Lives on the window thread only.
class QVLogViewerStore : public QVStore
{
public:
    // Entries of a long log let go of by clear freed per turn of the window thread's event loop
    // (the list is emptied at once).
    static constexpr qsizetype kReleaseSlice = 20000;

    QVLogViewerStore();

    // Entries let go of by clear that are still waiting for their slice, those of a list held
    // elsewhere as well included (tests).
    static qsizetype entriesAwaitingRelease();

    // The one store of the process, created on first use and never destroyed; the run of the
    // queue and the log viewer share it.
    static QVLogViewerStore &instance();

    QVLogViewerActions &actions() { return m_actions; }

    // The entries in order of arrival (the live list). It only grows at its end until it is
    // cleared, so a view may read it in place; sharing it instead (a copy of the QList) makes the
    // store's next add copy all of it.
    const QList<QVLogInfo> &items() const { return m_items; }

    bool isEmpty() const { return m_items.isEmpty(); }

    bool hasWarnings() const;

    bool hasErrors() const;

    // New lists of the entries with that severity, in the order of items().
    QList<QVLogInfo> warnings() const;

    QList<QVLogInfo> errors() const;

    // Without a limit, or with NaN or infinity: all entries. Otherwise the limit is truncated
    // toward zero to n and the result holds the last n entries, oldest first (all of them when
    // there are fewer). The result never changes afterwards (the list is shared copy-on-write).
    // Throws RangeError for a negative limit.
    QList<QVLogInfo> fetchAll(double limit = std::numeric_limits<double>::infinity()) const;

    // Writes every entry's toString() and a line feed to `path` as UTF-8, creating or truncating
    // the file; no header, no trailer, messages unchanged. The completion fails with a
    // FileSystemException when the file cannot be opened or written; the store is unchanged.
    // Called on the window thread, the entries as they stand are written on a thread of their
    // own, one file after another in the order asked, and the completion is reached back on the
    // window thread; elsewhere the file is written before this returns.
    QVCompletion writeToFile(const QString &path) const;

private:
    void doAdd(const QVLogInfo &entry);
    void doClear();

    QList<QVLogInfo> m_items;
    QList<QVLogInfo> m_errors; // the entries of m_items with that severity, in order
    QList<QVLogInfo> m_warnings;
    QVLogViewerActions m_actions;
};

} // namespace qv
