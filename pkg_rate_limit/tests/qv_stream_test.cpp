/*
 * Pins down how a stream with one listener orders its events: values added before listening or
 * during a pause are held and then delivered in order, with the end of the stream last. A cancel
 * made inside a handler is covered too.
 */
#include <pkg_rate_limit/qv_stream.h>

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

TEST(QVStreamController, DeliversAtOnceAndHoldsEventsBeforeListenAndDuringAPause)
{
    QVStreamController<int> controller;
    std::vector<int> seen;
    bool done = false;
    controller.add(1);
    auto subscription = controller.stream().listen(
        { .onData = [&](const int &v) { seen.push_back(v); }, .onDone = [&] { done = true; } });
    EXPECT_EQ(seen, (std::vector<int> { 1 }));
    controller.add(2);
    EXPECT_EQ(seen, (std::vector<int> { 1, 2 }));
    subscription->pause();
    controller.add(3);
    controller.close();
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_FALSE(done);
    subscription->resume();
    EXPECT_EQ(seen, (std::vector<int> { 1, 2, 3 }));
    EXPECT_TRUE(done);
    // The first subscription is already done, and a second listen still throws.
    EXPECT_THROW(controller.stream().listen({}), std::logic_error);
}

TEST(QVStreamController, CancelFromInsideAHandlerStopsDeliveryAndTellsTheSource)
{
    QVStreamController<int> controller;
    int cancels = 0;
    controller.onCancel = [&] { ++cancels; };
    std::vector<int> seen;
    std::shared_ptr<QVStreamSubscription> subscription;
    subscription = controller.stream().listen({ .onData = [&](const int &v) {
        seen.push_back(v);
        // Values waiting at listen are delivered inside that call, before subscription is
        // assigned; adding only afterwards keeps this pointer valid.
        subscription->cancel();
    } });
    controller.add(1);
    controller.add(2);
    subscription->cancel();
    EXPECT_EQ(seen, (std::vector<int> { 1 }));
    EXPECT_EQ(cancels, 1);
}

} // namespace
} // namespace qv
