/*
 * Plays scripted inputs against the debouncer and the throttler on a hand-driven clock and
 * compares the listener's record with expected text. Each script step first moves the clock, then
 * acts on the input controller or on the output's subscription, and the listener's callbacks note
 * what arrived and at which clock reading. The table of rows covers bursts, ends, errors, cancels
 * and pauses, while separate tests check that two listens share no window and that the throttler
 * adds nothing of its own.
 */
#include <pkg_rate_limit/qv_debouncer.h>
#include <pkg_rate_limit/qv_throttler.h>
#include <test_support/qv_test_support.h>

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace qv {
namespace {

// One step of a scripted input: at `time` ms, a value (>= 0), the end of the input (Done), an
// error (Error), a cancel of the output (Cancel), or a pause (Pause) or resume (Resume) of it.
enum : int { Done = -1, Error = -2, Cancel = -3, Pause = -4, Resume = -5 };

struct Step
{
    // A reading of the clock, not a delay after the previous step. Steps must be in ascending
    // order, since the clock cannot go back.
    int time;
    int what;
};

struct Row
{
    const char *name;
    std::vector<Step> steps;
    bool cancelOnError;
    QStringList expected;
};

// Runs the script on a debouncer with a 100 ms window and tells what the listener saw and when.
template <class Transformer>
QStringList run(const std::vector<Step> &steps, bool cancelOnError,
    const std::function<Transformer(QVTimerSource *)> &make, int *activeTimers = nullptr)
{
    QVManualTimerSource timers;
    QVStreamController<int> input;
    QStringList seen;
    const Transformer transformer = make(&timers);
    // The handle has to be kept: it alone owns the debouncer's per-listen state, and dropping it
    // would end the run before the first step.
    auto subscription =
        transformer.bind(input.stream())
            .listen({ .onData =
                          [&](const int &value) {
                              seen << QStringLiteral("%1@%2").arg(value).arg(timers.now());
                          },
                .onError =
                    [&](std::exception_ptr) {
                        seen << QStringLiteral("error@%1").arg(timers.now());
                    },
                .onDone = [&] { seen << QStringLiteral("done@%1").arg(timers.now()); },
                .cancelOnError = cancelOnError });
    for (const Step &step : steps) {
        // Timers due at or before the step's time fire before the step is applied, so a value at
        // exactly 100 ms would find the window opened at 0 already ended.
        timers.advance(step.time - static_cast<int>(timers.now()));
        switch (step.what) {
        case Done:
            input.close();
            break;
        case Error:
            input.addError(std::make_exception_ptr(std::runtime_error("bad")));
            break;
        case Cancel:
            subscription->cancel();
            // Read right after the cancel, because the closing advance would empty the clock and
            // hide a timer left running.
            if (activeTimers) {
                *activeTimers = timers.activeCount();
            }
            EXPECT_FALSE(input.hasListener());
            break;
        case Pause:
            subscription->pause();
            // The pause must pass through the output to the input, where later values then wait.
            EXPECT_TRUE(input.isPaused());
            break;
        case Resume:
            subscription->resume();
            break;
        default:
            input.add(step.what);
        }
    }
    // Outlasts the 100 ms window, so a trailing value or a delayed end still shows up in the
    // record.
    timers.advance(1000);
    return seen;
}

QVDebouncer<int> leadingAndTrailing100ms(QVTimerSource *timers)
{
    return QVDebouncer<int>(100, 100, true, true, timers);
}

TEST(QVDebouncer, EmitsTheFirstValueAtOnceAndTheLastOfEachWindowAtItsEnd)
{
    // In the long burst, 2 comes out at 100 and opens no window, so 3 is emitted at once at 120
    // and its window holds 4 until 220. In the pause row, 2 waits in the input while the window
    // ends empty at 100, so the resume at 150 emits it as a leading value.
    static const std::vector<Row> rows = {
        { "one value", { { 0, 1 } }, false, { "1@0" } },
        { "burst within a window", { { 0, 1 }, { 30, 2 }, { 60, 3 }, { 90, 4 } }, false,
            { "1@0", "4@100" } },
        { "value after the window", { { 0, 1 }, { 150, 2 } }, false, { "1@0", "2@150" } },
        { "long burst", { { 0, 1 }, { 50, 2 }, { 120, 3 }, { 180, 4 }, { 260, 5 } }, false,
            { "1@0", "2@100", "3@120", "4@220", "5@260" } },
        { "done with a value waiting", { { 0, 1 }, { 20, 2 }, { 50, Done } }, false,
            { "1@0", "2@100", "done@100" } },
        { "done inside a window without a waiting value", { { 0, 1 }, { 50, Done } }, false,
            { "1@0", "done@100" } },
        { "done with no window open", { { 0, 1 }, { 200, Done } }, false, { "1@0", "done@200" } },
        { "done at once", { { 0, Done } }, false, { "done@0" } },
        { "error, cancel on error", { { 0, 1 }, { 20, 2 }, { 50, Error }, { 60, 3 } }, true,
            { "1@0", "error@50" } },
        { "error, going on", { { 0, 1 }, { 20, 2 }, { 50, Error } }, false,
            { "1@0", "error@50", "2@100" } },
        { "cancel inside a window", { { 0, 1 }, { 20, 2 }, { 50, Cancel } }, false, { "1@0" } },
        { "pause holds the trailing value", { { 0, 1 }, { 10, Pause }, { 20, 2 }, { 150, Resume } },
            false, { "1@0", "2@150" } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Stays -1 in rows without a Cancel step, as a real count is never negative.
        int activeTimers = -1;
        EXPECT_EQ(run<QVDebouncer<int>>(
                      row.steps, row.cancelOnError, leadingAndTrailing100ms, &activeTimers),
            row.expected);
        if (activeTimers != -1) {
            EXPECT_EQ(activeTimers, 0);
        }
    }
}

TEST(QVDebouncer, EachListenHasItsOwnWindow)
{
    QVManualTimerSource timers;
    QVStreamController<int> first;
    QVStreamController<int> second;
    const auto debouncer = leadingAndTrailing100ms(&timers);
    std::vector<int> a;
    std::vector<int> b;
    auto subscriptionA =
        debouncer.bind(first.stream()).listen({ .onData = [&](const int &v) { a.push_back(v); } });
    auto subscriptionB =
        debouncer.bind(second.stream()).listen({ .onData = [&](const int &v) { b.push_back(v); } });
    first.add(1);
    second.add(10);
    // Waits in the first input's window until 100, whereas 10 went out at once although that
    // window was already open.
    first.add(2);
    timers.advance(100);
    EXPECT_EQ(a, (std::vector<int> { 1, 2 }));
    EXPECT_EQ(b, (std::vector<int> { 10 }));
    // Letting a subscription go ends it and cancels its input.
    subscriptionB.reset();
    // The dropped handle held the last reference to the state, whose destructor cancels the input.
    EXPECT_FALSE(second.hasListener());
}

TEST(QVThrottler, GivesExactlyTheEventsOfItsDebouncer)
{
    const std::vector<Step> steps { { 0, 1 }, { 30, 2 }, { 90, 3 }, { 130, 4 }, { 140, Done } };
    const auto throttled = run<QVThrottler<int>>(steps, false,
        [](QVTimerSource *timers) { return QVThrottler<int>(leadingAndTrailing100ms(timers)); });
    EXPECT_EQ(throttled, run<QVDebouncer<int>>(steps, false, leadingAndTrailing100ms));
    // 3 replaces 2 and leaves at 100; 4 opens a window at 130, which delays the end from 140 to
    // 230.
    EXPECT_EQ(throttled, (QStringList { "1@0", "3@100", "4@130", "done@230" }));
}

} // namespace
} // namespace qv
