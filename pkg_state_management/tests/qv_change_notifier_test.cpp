/*
 * Exercises how notifiers keep their listener list, using lambdas that record into locals and no
 * widgets. Listeners run inside notifyListeners() itself, so the expectations follow directly
 * without draining a queue. Two cases replace shared state, the uncaught-exception hook and the
 * debounce timer source, and set it back to null before they return, because the replacements
 * refer to locals of the test.
 */
#include <pkg_core/qv_microtask_application.h>
#include <pkg_rate_limit/qv_debounce.h>
#include <pkg_state_management/qv_change_notifier.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace qv {
namespace {

TEST(QVChangeNotifier, CallsListenersInRegistrationOrderOncePerRegistration)
{
    QVChangeNotifier notifier;
    std::vector<int> calls;
    auto listener = [&] { calls.push_back(2); };
    notifier.addListener([&] { calls.push_back(1); });
    notifier.addListener(listener);
    // The same callable is added twice on purpose: registrations are not merged, so one
    // notification records 1, 2, 2.
    notifier.addListener(listener);
    notifier.notifyListeners();
    EXPECT_EQ(calls, (std::vector<int> { 1, 2, 2 }));
    EXPECT_EQ(notifier.listenerCount(), 3);
}

TEST(QVChangeNotifier,
    ListenersChangedDuringANotificationTakeEffectAtOnceForRemovalNextTimeForAdding)
{
    QVChangeNotifier notifier;
    std::vector<QString> calls;
    QVChangeNotifier::ListenerId second = 0;
    notifier.addListener([&] {
        calls.push_back(QStringLiteral("first"));
        // The id is captured by reference because it is assigned after this listener is
        // registered. The removed listener would have been next in the running pass and must be
        // skipped.
        notifier.removeListener(second);
        notifier.addListener([&] { calls.push_back(QStringLiteral("added")); });
    });
    second = notifier.addListener([&] { calls.push_back(QStringLiteral("second")); });

    notifier.notifyListeners();
    EXPECT_EQ(calls, (std::vector<QString> { QStringLiteral("first") }));
    calls.clear();
    second = 0;
    notifier.notifyListeners();
    EXPECT_EQ(calls[0], QStringLiteral("first"));
    EXPECT_EQ(calls[1], QStringLiteral("added"));
}

TEST(QVChangeNotifier, ThrowingListenerIsReportedAndTheOthersStillRun)
{
    std::vector<QString> reported;
    setUncaughtExceptionHook([&](std::exception_ptr error) {
        try {
            // An exception_ptr gives no access to its message, so it is rethrown here and caught
            // by type.
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            reported.push_back(QString::fromUtf8(e.what()));
        }
    });
    QVChangeNotifier notifier;
    int later = 0;
    notifier.addListener([] { throw std::runtime_error("listener failed"); });
    notifier.addListener([&] { ++later; });
    notifier.notifyListeners();
    // The hook refers to the local list, so it has to go before the test returns.
    setUncaughtExceptionHook(nullptr);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(reported, (std::vector<QString> { QStringLiteral("listener failed") }));
}

TEST(QVChangeNotifier, DisposedNotifierStaysSilentAndSecondDisposeIsHarmless)
{
    QVChangeNotifier notifier;
    notifier.notifyListeners(); // no listeners: nothing happens
    int calls = 0;
    const auto id = notifier.addListener([&] { ++calls; });
    EXPECT_FALSE(notifier.isDisposed());
    notifier.dispose();
    EXPECT_TRUE(notifier.isDisposed());
    EXPECT_FALSE(notifier.hasListeners());
    notifier.notifyListeners();
    notifier.dispose();
    // Removing an id that dispose() has already dropped must be tolerated, since owners may clean
    // up in either order.
    notifier.removeListener(id);
    EXPECT_EQ(calls, 0);
}

TEST(QVChangeNotifier, ListenerMayDestroyTheNotifierWhileItNotifies)
{
    auto *notifier = new QVChangeNotifier;
    int after = 0;
    // The object dies inside its own notifyListeners(). After this call returns, the notification
    // may neither touch the notifier nor go on to the next listener, so `after` stays 0.
    notifier->addListener([&] { delete notifier; });
    notifier->addListener([&] { ++after; });
    notifier->notifyListeners();
    EXPECT_EQ(after, 0);
}

TEST(QVChangeNotifier, DisposeCancelsADebouncedNotifyOfThisNotifier)
{
    QVManualTimerSource timers;
    QVDebounce::setTimerSource(&timers);
    QVChangeNotifier notifier;
    QVChangeNotifier other;
    int calls = 0;
    notifier.addListener([&] { ++calls; });
    // The key pairs the notifier's address with the operation. The call for `other` shares the
    // operation but not the address, so disposing `notifier` must leave it pending.
    QVDebounce::debounce({ &notifier, QVChangeNotifier::debounceOperation() }, 100,
        [&] { notifier.notifyListeners(); });
    QVDebounce::debounce({ &other, QVChangeNotifier::debounceOperation() }, 100, [] {});
    notifier.dispose();
    EXPECT_FALSE(QVDebounce::isPending({ &notifier, QVChangeNotifier::debounceOperation() }));
    EXPECT_TRUE(QVDebounce::isPending({ &other, QVChangeNotifier::debounceOperation() }));
    // Goes past the delay of 100, so a call that had survived dispose() would have run by now.
    timers.advance(200);
    EXPECT_EQ(calls, 0);
    QVDebounce::setTimerSource(nullptr);
}

TEST(QVValueNotifier, NotifiesOnlyWhenTheValueChanges)
{
    QVValueNotifier<int> value(-1);
    int calls = 0;
    value.addListener([&] { ++calls; });
    // Setting the initial -1 again is silent, the step to 3 notifies, and the repeated 3 is
    // silent: one call in total.
    value.setValue(-1);
    value.setValue(3);
    value.setValue(3);
    EXPECT_EQ(value.value(), 3);
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace qv
