/*
 * Keeps the state of a run: the abort port and aborting flag belong to one model object, while the
 * log store and the breadcrumbs are shared by all of them. Changes to port, flag or crumbs call
 * notifyListeners() on the object used; a new log entry goes to the store without that call.
 */
#include "runner_support_p.h"

#include <pkg_simple_runner/worker_runner_model.h>

namespace qv {

namespace {

constexpr int kMaxCrumbs = 6;

QString orDashes(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("--") : text;
}

} // namespace

QVLogViewerStore &WorkerRunnerModel::store()
{
    return QVLogViewerStore::instance();
}

QList<BreadCrumbItem> &WorkerRunnerModel::crumbList()
{
    static QList<BreadCrumbItem> crumbs;
    return crumbs;
}

const QList<BreadCrumbItem> &WorkerRunnerModel::crumbs()
{
    return crumbList();
}

void WorkerRunnerModel::setAbortPort(const std::optional<SendPort> &port)
{
    if (m_abortPort == port) {
        return;
    }
    m_abortPort = port;
    notifyListeners();
}

void WorkerRunnerModel::setAborting(bool aborting)
{
    if (m_aborting == aborting) {
        return;
    }
    m_aborting = aborting;
    notifyListeners();
}

void WorkerRunnerModel::addLogInfo(const QVLogInfo &entry)
{
    store().actions().add(entry);
}

void WorkerRunnerModel::addCrumb(const BreadCrumbItem &item)
{
    auto &crumbs = crumbList();
    crumbs.append(item);
    if (crumbs.size() > kMaxCrumbs) {
        // The seventh crumb makes eight entries with the ellipsis; removing index 1 twice leaves
        // the ellipsis and the newest five. Later additions find the ellipsis in place and drop
        // one entry.
        if (!crumbs.first().isEllipsis) {
            crumbs.prepend(BreadCrumbItem::ellipsis());
        }
        while (crumbs.size() > kMaxCrumbs) {
            crumbs.removeAt(1);
        }
    }
    notifyListeners();
}

void WorkerRunnerModel::clear()
{
    // Set directly, not through setAborting(), so listeners are notified once, after everything is
    // emptied. The abort port stays as it was.
    m_aborting = false;
    store().actions().clear();
    crumbList().clear();
    notifyListeners();
}

QString WorkerRunnerModel::logHeader() const
{
    return orDashes(m_appName) + QLatin1Char('/') + orDashes(m_version) + QLatin1Char('/')
        + runner::userName().value_or(QStringLiteral("--")) + QLatin1Char('@') + runner::hostName()
        + QStringLiteral(" (") + runner::operatingSystem() + QLatin1Char(')');
}

} // namespace qv
