#include <pkg_core/qv_microtask_queue.h>
#include <test_support/qv_test_support.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>

namespace qv::test {

void drainAll()
{
    // Posted events may post microtasks and the other way round: go round until both are quiet.
    auto &queue = MicrotaskQueue::current();
    for (int round = 0; round < 20; ++round) {
        queue.drain();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    queue.drain();
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return done();
        }
        MicrotaskQueue::current().drain();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

TempDir::TempDir()
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/qv-test-XXXXXX"));
    dir.setAutoRemove(false);
    m_path = dir.path();
}

TempDir::~TempDir()
{
    QDir(m_path).removeRecursively();
}

QString TempDir::file(const QString &name) const
{
    return m_path + QLatin1Char('/') + name;
}

} // namespace qv::test
