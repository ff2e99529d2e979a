/*
 * Tests that an action's handler runs before the store announces a change, and that a throwing
 * handler suppresses the announcement while its error reaches whoever waits on the action.
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_microtask_queue.h>
#include <pkg_core_ui/qv_flux_store_trigger_extension.h>

#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(TriggerOnActionV2, HandlerThenOneTriggerPerPayloadAndFailureSkipsTrigger)
{
    qv::QVStore store;
    qv::QVAction<int> action;
    QStringList log;
    store.listen([&](qv::QVStore &) { log << QStringLiteral("changed"); });
    qv::triggerOnActionV2(store, action, [&](const int &v) {
        if (v < 0) {
            throw qv::Exception(QStringLiteral("negative"));
        }
        log << QStringLiteral("handled%1").arg(v);
    });
    action(1);
    action(2);
    qv::MicrotaskQueue::current().drain();
    // Both payloads are handled before either announcement goes out, and the two announcements are
    // not merged into one.
    EXPECT_EQ(log, QStringList({ "handled1", "handled2", "changed", "changed" }));

    log.clear();
    QString failure;
    action(-1).whenDone([&](std::exception_ptr e) { failure = qv::exceptionText(e); });
    qv::MicrotaskQueue::current().drain();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(failure, QStringLiteral("Exception: negative"));
}

} // namespace
