/*
 * Checks how consumer elements find a provider up the widget chain, subscribe to its value and
 * rebuild their child. A notification counts a change at once and queues the rebuild as a
 * microtask, so the cases read changeCount() directly and buildCount() after test::drainAll().
 * Consumers made outside a provider's tree wait and build on insertion, and moved ones change
 * their subscription. Fixtures such as BusyTree keep the value in a shared_ptr beside the widgets,
 * so listenerCount() shows from outside who is subscribed.
 */
#include "qv_state_test_types.h"

#include <pkg_core/qv_microtask_application.h>
#include <pkg_core/qv_microtask_queue.h>
#include <pkg_state_management/qv_consumer.h>
#include <pkg_state_management/qv_consumer_2.h>
#include <pkg_state_management/qv_logical_parent.h>
#include <pkg_state_management/qv_selector.h>
#include <pkg_state_management/wrappers/qv_future_wrapper.h>
#include <test_support/qv_test_support.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace qv {
namespace {

// `create` returns the captured pointer instead of making an object, so the test and the provider
// share one value. Pass false for `disposeValue` when the value must stay usable after the
// provider is gone.
template <class T>
QVProviderOptions<T> makeOptions(std::shared_ptr<T> value, bool disposeValue = true)
{
    return { .create = [value](QWidget *) { return value; }, .disposeValue = disposeValue };
}

QLabel *label(const QString &text)
{
    return new QLabel(text);
}

// The member order matters. The provider's initialiser uses `busy` and `root`, so both come before
// it. On destruction `root` goes before `busy` and takes the provider and the consumers below it
// along while the value still exists.
struct BusyTree
{
    std::shared_ptr<BusyProvider> busy = std::make_shared<BusyProvider>();
    QWidget root;
    QVProvider<BusyProvider> *provider = new QVProvider<BusyProvider>(makeOptions(busy), &root);

    // The provider is given no child, so this is the empty box it makes for itself. A widget
    // parented here has the provider in its chain.
    QWidget *host() const { return provider->child(); }
};

// A missing child or one that is not a QLabel gives a null string, so an unexpected widget fails
// the comparison instead of crashing the test.
QString textOf(const QVConsumerElement *element)
{
    auto *shown = qobject_cast<QLabel *>(element->child());
    return shown ? shown->text() : QString();
}

TEST(QVConsumer, SeveralNotificationsInOneTurnRebuildOnce)
{
    BusyTree tree;
    auto *consumer = new QVConsumer<BusyProvider>(
        [](QWidget *, const std::shared_ptr<BusyProvider> &busy, QWidget *child) {
            EXPECT_EQ(child, nullptr);
            return label(QString::number(busy->counter()));
        },
        tree.host());
    EXPECT_EQ(consumer->buildCount(), 1);
    EXPECT_EQ(textOf(consumer), QStringLiteral("0"));
    // Becomes null when the replaced label is destroyed, which shows that a rebuild deletes the
    // old child and does not just hide it.
    QPointer<QWidget> firstChild = consumer->child();

    // Other microtasks may already be waiting, so the size is compared with this starting point
    // and not with a fixed number.
    const auto queued = MicrotaskQueue::current().size();
    tree.busy->bump();
    tree.busy->bump();
    tree.busy->bump();
    EXPECT_EQ(consumer->changeCount(), 3);
    // Three counted changes, one drain microtask; nothing rebuilt yet.
    EXPECT_EQ(MicrotaskQueue::current().size(), queued + 1);
    EXPECT_EQ(consumer->buildCount(), 1);

    test::drainAll();
    // The first build plus one for the three bumps. The builder reads the counter when it runs, so
    // the label goes from 0 straight to 3.
    EXPECT_EQ(consumer->buildCount(), 2);
    EXPECT_EQ(textOf(consumer), QStringLiteral("3"));
    EXPECT_TRUE(firstChild.isNull());
}

TEST(QVConsumer, ConsumerRemovedBeforeTheDrainDoesNothing)
{
    BusyTree tree;
    int builds = 0;
    auto *consumer = new QVConsumer<BusyProvider>(
        [&](QWidget *, const std::shared_ptr<BusyProvider> &, QWidget *) {
            ++builds;
            return label(QString());
        },
        tree.host());
    // Queues a rebuild for a consumer that is deleted before the queue is drained. The pending
    // task has to notice that; `builds` stays at the 1 from construction.
    tree.busy->bump();
    delete consumer;
    // Deleting the consumer releases its listener immediately, without waiting for the drain.
    EXPECT_EQ(tree.busy->listenerCount(), 0);
    EXPECT_NO_THROW(test::drainAll());
    EXPECT_EQ(builds, 1);
}

// Collects the texts of the exceptions that reach the uncaught-exception hook meanwhile.
class UncaughtTexts
{
public:
    UncaughtTexts()
    {
        // The hook captures `this`, so the object must stay where it is while installed. The
        // destructor sets the hook to null and does not restore an earlier one, so two of these
        // must not be nested.
        setUncaughtExceptionHook(
            [this](std::exception_ptr error) { texts.push_back(exceptionText(error)); });
    }

    ~UncaughtTexts() { setUncaughtExceptionHook(nullptr); }

    QStringList texts;
};

// The label shows the counter as it was at the last build, which tells both the provider found and
// how fresh the build is. Without a parent the consumer starts detached and waits for a provider
// to appear in its chain.
QVConsumer<BusyProvider> *counterConsumer(QWidget *parent = nullptr)
{
    return new QVConsumer<BusyProvider>(
        [](QWidget *, const std::shared_ptr<BusyProvider> &busy, QWidget *) {
            return label(QString::number(busy->counter()));
        },
        parent);
}

TEST(QVConsumer, WithoutProviderWaitsAndFailsWithTheWatchTextOnlyWhenShown)
{
    UncaughtTexts uncaught;
    QWidget root;
    auto *consumer = counterConsumer(&root);
    EXPECT_EQ(consumer->buildCount(), 0);
    EXPECT_TRUE(uncaught.texts.isEmpty());

    // Showing is what turns waiting into an error. Before that a missing provider is normal,
    // because the tree may still be under construction. The text has the wording of
    // ReadContext::watch, not that of QVProvider::of.
    root.show();
    test::drainAll();
    EXPECT_EQ(uncaught.texts,
        QStringList { QStringLiteral("Exception: Provider not found: BusyProvider") });
    EXPECT_EQ(consumer->buildCount(), 0);
}

// Screens are built from the leaves up: a consumer made before its container joins the provider's
// tree builds and subscribes as soon as it does, however it gets there.
TEST(QVConsumer, BuiltBottomUpAttachesWhenItsChainGainsTheProvider)
{
    struct Case
    {
        const char *name;
        // Puts `container` below the provider of `tree`.
        std::function<void(BusyTree &tree, QWidget *container)> join;
    };

    const std::vector<Case> cases {
        { "container inserted",
            [](BusyTree &tree, QWidget *container) { container->setParent(tree.host()); } },
        { "container's own parent moved",
            [](BusyTree &tree, QWidget *container) {
                // The consumer sits two levels below the widget that moves last: neither its own
                // parent nor the container's changes in that step. It must therefore notice a new
                // parent further up the chain.
                auto *outer = new QWidget;
                container->setParent(outer);
                outer->setParent(tree.host());
            } },
        { "provider made around the container",
            [](BusyTree &tree, QWidget *container) {
                // The parent is the root, not tree.host(), so this provider is the one the
                // consumer finds. It must not dispose of the value, which the tree's own provider
                // already owns.
                new QVProvider<BusyProvider>({ .child = container,
                                                 .create = [&](QWidget *) { return tree.busy; },
                                                 .disposeValue = false },
                    &tree.root);
            } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UncaughtTexts uncaught;
        BusyTree tree;
        // Raises the counter to 1 before the consumer attaches, so the label "1" shows that the
        // first build reads the current value.
        tree.busy->bump();
        auto *container = new QWidget;
        auto *consumer = counterConsumer(container);
        EXPECT_EQ(consumer->buildCount(), 0);

        // Joining builds and subscribes within the call: the expectations below come before a
        // drain.
        c.join(tree, container);
        EXPECT_EQ(consumer->buildCount(), 1);
        EXPECT_EQ(textOf(consumer), QStringLiteral("1"));
        EXPECT_EQ(tree.busy->listenerCount(), 1);

        tree.busy->bump();
        test::drainAll();
        EXPECT_EQ(textOf(consumer), QStringLiteral("2"));
        // A consumer that has attached must not report a missing provider when it is shown later.
        tree.root.show();
        test::drainAll();
        EXPECT_TRUE(uncaught.texts.isEmpty()) << uncaught.texts.join(u'\n').toStdString();
    }
}

TEST(QVConsumer, MovedWithItsContainerFollowsTheNewProvider)
{
    QWidget root;
    auto first = std::make_shared<BusyProvider>();
    auto second = std::make_shared<BusyProvider>();
    second->bump();
    auto *a = new QVProvider<BusyProvider>(makeOptions(first), &root);
    auto *b = new QVProvider<BusyProvider>(makeOptions(second), &root);
    auto *container = new QWidget(a->child());
    // The consumer sits one level below the container that moves, so its own parent stays the
    // same. The second value has been bumped once, so "0" and "1" tell the two providers apart.
    auto *consumer = counterConsumer(new QWidget(container));
    EXPECT_EQ(textOf(consumer), QStringLiteral("0"));

    container->setParent(b->child());
    test::drainAll();
    EXPECT_EQ(textOf(consumer), QStringLiteral("1"));
    // The listener has to leave the old value, otherwise that value would go on triggering
    // rebuilds for a consumer that no longer shows it.
    EXPECT_EQ(first->listenerCount(), 0);
    EXPECT_EQ(second->listenerCount(), 1);
}

// An embedded widget tree (a QGraphicsProxyWidget's widget) has no parent widget; its logical
// parent carries look-ups and consumers over to the window's providers.
TEST(QVConsumer, EmbeddedTreeReachesItsProvidersThroughItsLogicalParent)
{
    QWidget root;
    auto first = std::make_shared<BusyProvider>();
    auto second = std::make_shared<BusyProvider>();
    second->bump();
    auto *a = new QVProvider<BusyProvider>(makeOptions(first), &root);
    auto *b = new QVProvider<BusyProvider>(makeOptions(second), &root);
    auto *view = new QGraphicsView(a->child());
    auto *scene = new QGraphicsScene(view);
    view->setScene(scene);

    auto *embedded = new QWidget;
    auto *consumer = counterConsumer(embedded);
    // The scene takes a top-level widget, and parentWidget() stays null afterwards. The ordinary
    // parent chain therefore ends at `embedded`, and the providers around the view are out of
    // reach until a link is set.
    QGraphicsProxyWidget *proxy = scene->addWidget(embedded);
    ASSERT_EQ(proxy->widget(), embedded);
    ASSERT_EQ(embedded->parentWidget(), nullptr);
    EXPECT_EQ(consumer->buildCount(), 0);
    EXPECT_EQ(QVProvider<BusyProvider>::maybeOf(consumer), nullptr);

    // Setting the link works like an insertion: the waiting consumer below `embedded` attaches and
    // builds within this call, before a drain.
    setLogicalParent(embedded, view);
    EXPECT_EQ(logicalParent(embedded), view);
    EXPECT_EQ(QVProvider<BusyProvider>::of(consumer), first);
    EXPECT_EQ(textOf(consumer), QStringLiteral("0"));
    first->bump();
    test::drainAll();
    EXPECT_EQ(textOf(consumer), QStringLiteral("1"));

    // The host moves: the embedded consumers follow.
    view->setParent(b->child());
    test::drainAll();
    EXPECT_EQ(QVProvider<BusyProvider>::of(consumer), second);
    EXPECT_EQ(textOf(consumer), QStringLiteral("1"));
    EXPECT_EQ(first->listenerCount(), 0);
    EXPECT_EQ(second->listenerCount(), 1);

    // A link that would make a cycle is refused; removing the link ends the look-ups there.
    EXPECT_THROW(setLogicalParent(embedded, consumer), std::invalid_argument);
    // `consumer` is a child of `embedded`, so the link refused above would have sent a walk up the
    // parents round in circles.
    setLogicalParent(embedded, nullptr);
    EXPECT_EQ(logicalParent(embedded), nullptr);
    EXPECT_EQ(QVProvider<BusyProvider>::maybeOf(consumer), nullptr);
}

TEST(QVConsumer, BuilderThatReturnsNothingFails)
{
    BusyTree tree;
    // The provider is already in the chain, so the build runs in the constructor and its failure
    // comes out of it. QVSelector treats a null result differently and shows an empty box.
    EXPECT_THROW(
        QVConsumer<BusyProvider>([](QWidget *, const std::shared_ptr<BusyProvider> &,
                                     QWidget *) { return static_cast<QWidget *>(nullptr); },
            tree.host()),
        std::logic_error);
}

TEST(QVConsumer, GoesWithTheTreeAndReleasesItsListenerFirst)
{
    auto busy = std::make_shared<BusyProvider>();
    // Starts at -1 so that a handler that did not run cannot be mistaken for a count of 0.
    int listenersWhenDisposed = -1;
    {
        QWidget root;
        auto *provider = new QVProvider<BusyProvider>(makeOptions(busy, false), &root);
        new QVConsumer<BusyProvider>(
            [](QWidget *, const std::shared_ptr<BusyProvider> &, QWidget *) { return label({}); },
            provider->child());
        EXPECT_EQ(busy->listenerCount(), 1);
        // A QWidget deletes its children before QObject emits destroyed, so the handler reads the
        // count after the consumer is gone. The value is still usable because this provider was
        // told not to dispose of it.
        QObject::connect(
            provider, &QObject::destroyed, [&] { listenersWhenDisposed = busy->listenerCount(); });
    }
    EXPECT_EQ(listenersWhenDisposed, 0);
    EXPECT_FALSE(busy->isDisposed());
    busy->bump();
    EXPECT_NO_THROW(test::drainAll());
}

TEST(QVConsumer, PlainValueIsShownAndRebuiltOnlyWhenAnotherOneIsFound)
{
    QWidget root;
    // This plain value has no listeners to subscribe to. What makes the consumer rebuild is a move
    // after which its look-up finds a different object.
    auto first = std::make_shared<FeedbackData>(FeedbackData { QStringLiteral("a@b") });
    auto second = std::make_shared<FeedbackData>(FeedbackData { QStringLiteral("c@d") });
    auto *outer = new QVProvider<FeedbackData>(makeOptions(first), &root);
    auto *other = new QVProvider<FeedbackData>(makeOptions(second), &root);
    auto *consumer =
        new QVConsumer<FeedbackData>([](QWidget *, const std::shared_ptr<FeedbackData> &data,
                                         QWidget *) { return label(data->sender); },
            outer->child());
    EXPECT_EQ(textOf(consumer), QStringLiteral("a@b"));

    consumer->setParent(other->child());
    test::drainAll();
    EXPECT_EQ(textOf(consumer), QStringLiteral("c@d"));
    EXPECT_EQ(consumer->buildCount(), 2);

    // Moving under a provider of the same value does not rebuild.
    auto *same = new QVProvider<FeedbackData>(makeOptions(second), &root);
    consumer->setParent(same->child());
    test::drainAll();
    // `other` and `same` hand out the same object, so the look-up after the move finds nothing new
    // and the count stays at 2.
    EXPECT_EQ(consumer->buildCount(), 2);
}

TEST(QVConsumer, MadeWithoutParentBuildsOnceInserted)
{
    BusyTree tree;
    auto *consumer = new QVConsumer<BusyProvider>(
        [](QWidget *, const std::shared_ptr<BusyProvider> &, QWidget *) { return label({}); });
    EXPECT_EQ(consumer->buildCount(), 0);
    // Insertion is enough to build and subscribe; no drain or show is needed.
    consumer->setParent(tree.host());
    EXPECT_EQ(consumer->buildCount(), 1);
    EXPECT_EQ(tree.busy->listenerCount(), 1);
}

// How a click handler waits: in a nested event loop (a modal dialog) or by processEvents().
enum class HandlerWait { nestedLoop, processEvents };

// Lets events run until `done` holds, for ten seconds at most. After the deadline it simply
// returns, so a rebuild that does not come shows up as failed expectations and not as a hanging
// test.
void waitInHandler(HandlerWait how, const std::function<bool()> &done)
{
    QDeadlineTimer deadline(10000);
    if (how == HandlerWait::nestedLoop) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done() || deadline.hasExpired()) {
                loop.quit();
            }
        });
        // An interval of 0 fires whenever the loop has handled its pending events, so `done` is
        // checked again after each round.
        poll.start(0);
        loop.exec();
        return;
    }
    while (!done() && !deadline.hasExpired()) {
        // Handles events from the caller's own stack without a nested QEventLoop. The time limit
        // brings control back regularly to check the condition and the deadline.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}

// The parameter chooses how the click handler waits, so the same body covers both ways of running
// events inside a handler.
class ReplacedChild : public ::testing::TestWithParam<HandlerWait>
{
};

// A button's handler notifies its model, which rebuilds the button's consumer, and then waits in
// an event loop: it must return into a live button. The old button goes once control is back
// outside every event.
TEST_P(ReplacedChild, OutlivesTheHandlerThatHadItReplaced)
{
    BusyTree tree;
    // Declared ahead because the click handler captures it by reference. It is still null during
    // the first build, which runs inside the constructor; the handler reads it later, on the
    // click.
    QVConsumerElement *consumer = nullptr;
    bool aliveAfterWait = false;
    QString textAfterWait;
    consumer = new QVConsumer<BusyProvider>(
        [&](QWidget *, const std::shared_ptr<BusyProvider> &busy, QWidget *) {
            auto *button = new QPushButton(QString::number(busy->counter()));
            // `button` and `busy` are captured by value because they are locals of the builder and
            // gone when the click comes. What is captured by reference belongs to the test body,
            // which outlives the handler.
            QObject::connect(button, &QPushButton::clicked, button, [&, button, busy] {
                QPointer<QPushButton> self(button);
                busy->bump();
                // The first build counted 1, so 2 means that the replacement has been built while
                // this handler is still on the stack. That is the moment at which deleting the old
                // button would be fatal.
                waitInHandler(GetParam(), [&] { return consumer->buildCount() == 2; });
                // Read through the QPointer and not through `button`, which would dangle if the
                // rebuild had deleted the widget.
                aliveAfterWait = !self.isNull();
                if (self) {
                    textAfterWait = self->text();
                }
            });
            return button;
        },
        tree.host());
    QPointer<QWidget> first = consumer->child();

    // Delivered as an event, the way a click reaches the window.
    QMetaObject::invokeMethod(
        static_cast<QPushButton *>(first.data()), &QPushButton::click, Qt::QueuedConnection);
    test::drainAll();

    EXPECT_EQ(consumer->buildCount(), 2);
    EXPECT_TRUE(aliveAfterWait);
    // The handler still saw the old button with its "0", while the consumer already holds the new
    // one with "1".
    EXPECT_EQ(textAfterWait, QStringLiteral("0"));
    ASSERT_NE(consumer->child(), nullptr);
    EXPECT_EQ(static_cast<QPushButton *>(consumer->child())->text(), QStringLiteral("1"));
    // Once the drain has returned, the old button is deleted, and a retired count of 0 shows that
    // no replaced widget is still being kept.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(MicrotaskQueue::current().retiredCount(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Waits, ReplacedChild,
    ::testing::Values(HandlerWait::nestedLoop, HandlerWait::processEvents),
    [](const ::testing::TestParamInfo<HandlerWait> &wait) {
        // The returned text becomes part of the test name, where GoogleTest accepts letters,
        // digits and underscores.
        return wait.param == HandlerWait::nestedLoop ? std::string("nestedLoop")
                                                     : std::string("processEvents");
    });

TEST(QVConsumer2, NewFirstValueReleasesAndResubscribesBoth)
{
    QWidget root;
    auto busyA = std::make_shared<BusyProvider>();
    auto busyB = std::make_shared<BusyProvider>();
    auto form = std::make_shared<FormParametersProvider>();
    // Both BusyProvider providers sit below the same form provider. Moving the consumer from one
    // to the other thus changes its first value and leaves the second as it was.
    auto *formProvider = new QVProvider<FormParametersProvider>(makeOptions(form), &root);
    auto *a = new QVProvider<BusyProvider>(makeOptions(busyA), formProvider->child());
    auto *b = new QVProvider<BusyProvider>(makeOptions(busyB), formProvider->child());
    auto *consumer = new QVConsumer2<BusyProvider, FormParametersProvider>(
        [](QWidget *, const std::shared_ptr<BusyProvider> &busy,
            const std::shared_ptr<FormParametersProvider> &,
            QWidget *) { return label(QString::number(busy->counter())); },
        a->child());
    EXPECT_EQ(busyA->listenerCount(), 1);
    EXPECT_EQ(form->listenerCount(), 1);
    // Registered on the unchanged value after the consumer's listener: it sees whether the
    // consumer's listener has run before it.
    int countSeenByLaterListener = -1;
    form->addListener([&] { countSeenByLaterListener = consumer->changeCount(); });

    // Sets the second counter to 1 before the consumer listens to it, so the label shows which
    // value is in use after the move.
    busyB->bump();
    consumer->setParent(b->child());
    // The subscriptions change within setParent(), before a drain. The form's count of 2 is the
    // consumer's listener plus the one added by the test.
    EXPECT_EQ(busyA->listenerCount(), 0);
    EXPECT_EQ(busyB->listenerCount(), 1);
    EXPECT_EQ(form->listenerCount(), 2);
    test::drainAll();
    EXPECT_EQ(textOf(consumer), QStringLiteral("1"));

    // The consumer's listener on the unchanged value was released and added again, so it now
    // comes after the other one; and either value rebuilds it.
    const int count = consumer->changeCount();
    const int builds = consumer->buildCount();
    form->notifyListeners();
    // Listeners run in registration order. The test's listener now comes first and sees `count`;
    // the consumer's then raises it to `count + 1`. Had the consumer kept its old place, the
    // test's listener would have seen the raised number.
    EXPECT_EQ(countSeenByLaterListener, count);
    EXPECT_EQ(consumer->changeCount(), count + 1);
    test::drainAll();
    EXPECT_EQ(consumer->buildCount(), builds + 1);
}

TEST(QVSelector, RebuildsOnlyWhenTheSelectedValueChanges)
{
    BusyTree tree;
    // The first function picks the part of the value that matters, the second builds from it.
    // After a notification the picked value is compared with the previous one, and an equal result
    // is dropped.
    auto *selector = new QVSelector<BusyProvider, bool>(
        [](const std::shared_ptr<BusyProvider> &busy) { return busy->isBusy(); },
        [](QWidget *, const std::shared_ptr<BusyProvider> &, const bool &busy, QWidget *) {
            return label(busy ? QStringLiteral("busy") : QStringLiteral("idle"));
        },
        tree.host());
    EXPECT_EQ(textOf(selector), QStringLiteral("idle"));

    const auto queued = MicrotaskQueue::current().size();
    tree.busy->bump();
    tree.busy->setBusy(false);
    // Both calls leave isBusy() at false, so nothing is queued and no change is counted.
    EXPECT_EQ(MicrotaskQueue::current().size(), queued);
    EXPECT_EQ(selector->changeCount(), 0);

    tree.busy->setBusy(true);
    tree.busy->bump();
    test::drainAll();
    // setBusy(true) changes the selected value and counts 1. The bump after it selects true again
    // and adds nothing, so there is one rebuild on top of the first build.
    EXPECT_EQ(selector->changeCount(), 1);
    EXPECT_EQ(selector->buildCount(), 2);
    EXPECT_EQ(textOf(selector), QStringLiteral("busy"));

    tree.busy->setBusy(false);
    tree.busy->setBusy(true);
    test::drainAll();
    // Going to false and back to true counts two more changes, 1 + 2 = 3. The two share one
    // rebuild, 2 + 1 = 3, which takes place although the selected value ends where it began.
    EXPECT_EQ(selector->changeCount(), 3);
    EXPECT_EQ(selector->buildCount(), 3);
}

TEST(QVSelector, NothingBuiltShowsAnEmptyBoxOfZeroSize)
{
    BusyTree tree;
    auto *selector = new QVSelector<BusyProvider, bool>(
        [](const std::shared_ptr<BusyProvider> &busy) { return busy->isBusy(); },
        [](QWidget *, const std::shared_ptr<BusyProvider> &, const bool &, QWidget *) -> QWidget * {
            return nullptr;
        },
        tree.host());
    ASSERT_NE(selector->child(), nullptr);
    EXPECT_EQ(selector->child()->maximumSize(), QSize(0, 0));
}

TEST(futureWrapper, RunsEveryCallbackOnceInOrderAndLogsAFailureWithoutStopping)
{
    LogCapture log;
    std::vector<int> runs;
    futureWrapper([&] {
        runs.push_back(1);
        // Scheduled from inside a running callback, so it queues behind those already waiting and
        // runs after the 3.
        futureWrapper([&] { runs.push_back(4); });
    });
    futureWrapper([] { throw std::runtime_error("callback failed"); });
    futureWrapper([&] { runs.push_back(3); });
    test::drainAll();
    // The failing callback leaves no number; that 3 and 4 follow shows that the queue went on
    // after it.
    EXPECT_EQ(runs, (std::vector<int> { 1, 3, 4 }));
    const auto records = log.of(QStringLiteral("futureWrapper"));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].level, QVLevel::Severe);
    EXPECT_EQ(records[0].message, QStringLiteral("futureWrapper callback threw"));
    EXPECT_EQ(records[0].error, QStringLiteral("callback failed"));
}

} // namespace
} // namespace qv

namespace qv {
namespace {

// The example of docs/architecture.md, as written there.
class Counter : public qv::QVChangeNotifier
{
public:
    int value = 0;

    // The value changes before the notification, so a listener that reads it during the call
    // already sees the new number.
    void increment()
    {
        ++value;
        notifyListeners();
    }
};

// How many pixels of `widget`'s area in a grab of its window differ from the window's background:
// none when the widget is hidden, clipped away or paints nothing.
int paintedPixels(QWidget *window, const QWidget *widget)
{
    const QImage shot = window->grab().toImage();
    // Translates the widget's area into window coordinates and cuts it to the image, so that
    // pixel() is not asked for points outside. If nothing is left, bottom lies below top by -1,
    // the loops do not run and the result is 0.
    const QRect area =
        QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()).intersected(shot.rect());
    // The comparison relies on the window filling its background with this palette colour.
    const QRgb background = window->palette().color(QPalette::Window).rgb();
    int painted = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            painted += shot.pixel(x, y) != background ? 1 : 0;
        }
    }
    return painted;
}

TEST(QVConsumer, DocumentedExampleShowsTheNewValueAfterTheTurn)
{
    QWidget window;
    // Made without a parent and therefore not built yet. The provider below adopts it as its
    // child, and that is when it finds the Counter and builds.
    auto *counterLabel =
        new qv::QVConsumer<Counter>([](QWidget *, const std::shared_ptr<Counter> &c, QWidget *) {
            return new QLabel(QString::number(c->value));
        });
    new qv::QVProvider<Counter>({ .child = counterLabel,
                                    .create = [](QWidget *) { return std::make_shared<Counter>(); },
                                    .disposeValue = true },
        &window);
    // The test keeps no pointer to the Counter and reaches it by a look-up from the consumer. The
    // label stays at "0" until the turn ends.
    qv::QVProvider<Counter>::of(counterLabel)->increment();
    EXPECT_EQ(textOf(counterLabel), QStringLiteral("0"));
    test::drainAll();
    EXPECT_EQ(textOf(counterLabel), QStringLiteral("1"));

    // It shows in a window: the label's area of a grab holds its text.
    window.show();
    test::drainAll();
    auto *label = qobject_cast<QLabel *>(counterLabel->child());
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_FALSE(label->visibleRegion().isEmpty());
    // Fonts and smoothing decide how many pixels the text covers, so the test asks for more than
    // none and not for a number.
    EXPECT_GT(paintedPixels(&window, label), 0);
}

} // namespace
} // namespace qv
