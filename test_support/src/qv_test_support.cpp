#include <pkg_core/qv_microtask_queue.h>
#include <test_support/qv_test_support.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>

namespace qv::test {

namespace {

// The folder that holds every temporary folder of this test program, removed when the program
// ends (main returns or exit() is called: a static's destructor runs on both ways out). A test's
// own folder goes with the test, but a window on its way out, or a timer that fires after the
// test, may still write its preferences there and so make the folder anew; inside this one, such
// a straggler goes at the end too instead of staying in the system's temporary folder.
class TestProgramFolder
{
public:
    TestProgramFolder()
        : m_owner(QCoreApplication::applicationPid())
    {
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/qv-test-XXXXXX"));
        dir.setAutoRemove(false);
        m_path = dir.path();
    }

    ~TestProgramFolder()
    {
        // A death test's child shares the folder: only the program that made it removes it.
        if (!m_path.isEmpty() && QCoreApplication::applicationPid() == m_owner) {
            QDir(m_path).removeRecursively();
        }
    }

    TestProgramFolder(const TestProgramFolder &) = delete;
    TestProgramFolder &operator=(const TestProgramFolder &) = delete;

    static const QString &path()
    {
        static const TestProgramFolder folder;
        return folder.m_path;
    }

private:
    qint64 m_owner;
    QString m_path;
};

} // namespace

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
    QTemporaryDir dir(TestProgramFolder::path() + QStringLiteral("/test-XXXXXX"));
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
