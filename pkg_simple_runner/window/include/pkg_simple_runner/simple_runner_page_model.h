#pragma once

#include <pkg_state_management/qv_change_notifier.h>

#include <QString>

#include <optional>

namespace qv {

// The runner page's progress model, read by the progress overlay. Nothing in the shell changes
// it after creation: no message, 1 of 1 for both pairs.
class SimpleRunnerPageModel : public QVChangeNotifier
{
public:
    const std::optional<QString> &message() const { return m_message; }

    int current() const { return m_current; }

    int total() const { return m_total; }

    int currentSecondary() const { return m_currentSecondary; }

    int totalSecondary() const { return m_totalSecondary; }

    // Sets all five values and notifies (for a job that reports its progress).
    void setProgress(std::optional<QString> message, int current, int total, int currentSecondary,
        int totalSecondary)
    {
        m_message = std::move(message);
        m_current = current;
        m_total = total;
        m_currentSecondary = currentSecondary;
        m_totalSecondary = totalSecondary;
        notifyListeners();
    }

private:
    std::optional<QString> m_message;
    int m_current = 1;
    int m_total = 1;
    int m_currentSecondary = 1;
    int m_totalSecondary = 1;
};

} // namespace qv
