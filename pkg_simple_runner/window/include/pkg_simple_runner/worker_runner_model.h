#pragma once

#include <pkg_core_ui/qv_log_info.h>
#include <pkg_core_ui/qv_log_viewer_store.h>
#include <pkg_simple_runner/bread_crumb_item.h>
#include <pkg_simple_runner/send_port.h>
#include <pkg_state_management/qv_change_notifier.h>

#include <QList>
#include <QString>

#include <optional>

namespace qv {

// The state of the run panel: the header's application name and version, the abort port that
// the running job registered and the aborting flag; and, process-wide, the log store and the
// crumb list, which outlive every model. Window thread only.
class WorkerRunnerModel : public QVChangeNotifier
{
public:
    // The process-wide log store (the one the log viewer shows).
    static QVLogViewerStore &store();

    // The process-wide crumb list shown by the crumb row.
    static const QList<BreadCrumbItem> &crumbs();

    const QString &appName() const { return m_appName; }

    void setAppName(const QString &appName) { m_appName = appName; }

    const QString &version() const { return m_version; }

    void setVersion(const QString &version) { m_version = version; }

    const std::optional<SendPort> &abortPort() const { return m_abortPort; }

    // Stores the port; notifies only when it differs from the one held.
    void setAbortPort(const std::optional<SendPort> &port);

    bool aborting() const { return m_aborting; }

    // Stores the flag; notifies only when it changes.
    void setAborting(bool aborting);

    // Hands the entry to the store's add action (it is in the store once microtasks ran).
    void addLogInfo(const QVLogInfo &entry);

    // Appends a crumb; past six, the row shows "..." followed by the five newest. Notifies.
    void addCrumb(const BreadCrumbItem &item);

    // Ends the aborting state (silently), clears the store and the crumb row, then notifies.
    void clear();

    // appName/version/user@host (os), "--" for what is missing.
    QString logHeader() const;

private:
    static QList<BreadCrumbItem> &crumbList();

    QString m_appName;
    QString m_version;
    std::optional<SendPort> m_abortPort;
    bool m_aborting = false;
};

} // namespace qv
