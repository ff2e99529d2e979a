#pragma once

#include <pkg_core/qv_logger.h>
#include <pkg_state_management/qv_change_notifier.h>
#include <test_support/qv_log_capture.h>

#include <QList>

#include <stdexcept>

// Models as the screens have them. They live outside any namespace so that their readable names
// are the bare class names, as in "Provider BusyProvider not found.".

class BusyProvider : public qv::QVChangeNotifier
{
public:
    bool isBusy() const { return m_busy; }

    int counter() const { return m_counter; }

    void setBusy(bool busy)
    {
        m_busy = busy;
        notifyListeners();
    }

    void bump()
    {
        ++m_counter;
        notifyListeners();
    }

private:
    bool m_busy = false;
    int m_counter = 0;
};

class FormParametersProvider : public qv::QVChangeNotifier
{
};

class ApplicationFormParametersProvider : public FormParametersProvider
{
};

// A value that is no notifier.
struct FeedbackData
{
    QString sender;
};

class ThrowingModel : public qv::QVChangeNotifier
{
public:
    void dispose() override
    {
        qv::QVChangeNotifier::dispose();
        throw std::runtime_error("dispose failed");
    }
};

using qv::test::LogCapture;
