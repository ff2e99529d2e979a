#pragma once

#include <QString>

#include <functional>

namespace qv::test {

// Delivers pending events and microtasks of the calling thread until none is left.
void drainAll();

// How long a test waits for what the machine must do before it calls it a failure: a window shown
// or activated, another thread or a process done. Generous, because a loaded machine can take many
// seconds for what takes milliseconds when it is quiet; the wait ends as soon as the thing is done.
inline constexpr int kReadyWaitMs = 60000;

// Runs the event loop until `done` holds or `timeoutMs` has passed; returns whether it holds.
// For waiting on another thread or a process, never as a fixed sleep.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = kReadyWaitMs);

// A fresh temporary folder for one test; removed when the object goes. It stands in a folder of
// the test program's own in the system's temporary folder, which goes when the program ends.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const QString &path() const { return m_path; }

    // path() + "/" + name
    QString file(const QString &name) const;

private:
    QString m_path;
};

} // namespace qv::test
