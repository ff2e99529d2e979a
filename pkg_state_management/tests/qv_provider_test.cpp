/*
 * Checks that a provider creates its value once on construction, answers look-ups from the widgets
 * below it, and disposes of a notifier it owns when its tree is destroyed. Values are mostly made
 * by the test and handed in through `create`, so they can be inspected after the provider is gone.
 * An inner scope around a root widget marks the moment of destruction, and captured log records
 * tell whether disposal went well. The multi-provider cases apply the same rules to providers
 * nested from a list.
 */
#include "qv_state_test_types.h"

#include <pkg_state_management/extensions/qv_read_context.h>
#include <pkg_state_management/qv_multi_provider.h>
#include <pkg_state_management/qv_provider.h>

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace qv {
namespace {

// `create` ignores its context and returns the captured pointer, so a test can compare look-up
// results with its own object.
template <class T> QVProviderOptions<T> make(std::shared_ptr<T> value, bool disposeValue = true)
{
    return { .create = [value](QWidget *) { return value; }, .disposeValue = disposeValue };
}

// root > provider(Busy) > middle > leaf
struct Tree
{
    std::shared_ptr<BusyProvider> busy = std::make_shared<BusyProvider>();
    QWidget root;
    QVProvider<BusyProvider> *provider = new QVProvider<BusyProvider>(make(busy), &root);
    QWidget *middle = new QWidget;
    QWidget *leaf = new QWidget(middle);

    // `middle` has no parent until here. Making it the provider's child puts `leaf` below the
    // provider as well and hands both to the root for deletion.
    Tree() { provider->setChild(middle); }
};

// Returns the message of an Exception thrown by `call`. Without a throw it returns a text that no
// expectation uses; exceptions of unrelated types pass through and fail the test.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Exception &e) {
        return e.message();
    }
    return QStringLiteral("no plain exception");
}

TEST(QVProvider, LooksUpTheValueThroughTheParentChain)
{
    Tree tree;
    EXPECT_EQ(QVProvider<BusyProvider>::of(tree.leaf), tree.busy);
    EXPECT_EQ(QVProvider<BusyProvider>::maybeOf(tree.leaf), tree.busy);
    EXPECT_EQ(QVProvider<BusyProvider>::maybeOf(tree.leaf, true), tree.busy);
    EXPECT_EQ(ReadContext::watch<BusyProvider>(tree.leaf), tree.busy);
    // The search starts at the given widget itself, so a provider finds its own value.
    EXPECT_EQ(QVProvider<BusyProvider>::of(tree.provider), tree.busy);
    // Pop-ups are parented to a widget of the tree and see its providers too.
    auto *popup = new QWidget(tree.leaf, Qt::Popup);
    EXPECT_EQ(QVProvider<BusyProvider>::of(popup), tree.busy);
}

TEST(QVProvider, MissingProviderErrorsNameTheTypeReadably)
{
    Tree tree;
    // The two throwing look-ups word their message differently, which tells a reader of the log
    // which one failed. maybeOf() reports the same situation as null.
    EXPECT_EQ(errorOf([&] { QVProvider<FeedbackData>::of(tree.leaf); }),
        "Provider FeedbackData not found.");
    EXPECT_EQ(errorOf([&] { ReadContext::watch<FeedbackData>(tree.leaf); }),
        "Provider not found: FeedbackData");
    EXPECT_EQ(QVProvider<FeedbackData>::maybeOf(tree.leaf), nullptr);
    QWidget outside;
    EXPECT_EQ(errorOf([&] { QVProvider<BusyProvider>::of(&outside); }),
        "Provider BusyProvider not found.");
    EXPECT_EQ(
        errorOf([&] { QVProvider<QList<int>>::of(&outside); }), "Provider QList<int> not found.");
}

TEST(QVProvider, InnerProviderOfTheSameTypeHidesTheOuterOne)
{
    Tree tree;
    auto innerBusy = std::make_shared<BusyProvider>();
    // `inner` and `leaf` are siblings below `middle`. What the inner provider hides is therefore
    // limited to its own subtree, and `leaf` keeps finding the outer value.
    auto *inner = new QVProvider<BusyProvider>(make(innerBusy), tree.middle);
    auto *below = new QWidget;
    inner->setChild(below);
    EXPECT_EQ(QVProvider<BusyProvider>::of(below), innerBusy);
    EXPECT_EQ(QVProvider<BusyProvider>::of(tree.leaf), tree.busy);
}

TEST(QVProvider, LookUpMatchesTheDeclaredTypeOnly)
{
    QWidget root;
    auto *provider = new QVProvider<ApplicationFormParametersProvider>(
        make(std::make_shared<ApplicationFormParametersProvider>()), &root);
    // The type the provider was declared with decides the match. A value that is to be found under
    // another type needs a provider declared with that type, as the QVChangeNotifier case further
    // down does.
    EXPECT_EQ(QVProvider<FormParametersProvider>::maybeOf(provider->child()), nullptr);
    EXPECT_NE(QVProvider<ApplicationFormParametersProvider>::maybeOf(provider->child()), nullptr);
}

TEST(QVProvider, WatchGivesAnEmptyValueOfAnExistingProvider)
{
    QWidget root;
    auto *provider = new QVProvider<FeedbackData>(
        { .create = [](QWidget *) { return std::shared_ptr<FeedbackData>(); } }, &root);
    // watch() throws for a missing provider, not for a null value, so its callers still have to
    // check the result. With maybeOf() the two situations look alike.
    EXPECT_EQ(ReadContext::watch<FeedbackData>(provider->child()), nullptr);
}

TEST(QVProvider, CreatesOnceSeesOnlyProvidersAboveAndCallsOnCreated)
{
    Tree tree;
    int creates = 0;
    std::shared_ptr<BusyProvider> seenInCreate;
    std::shared_ptr<BusyProvider> created;
    auto *inner = new QVProvider<BusyProvider>(
        { .create =
                [&](QWidget *context) {
                    ++creates;
                    // `context` leads to the providers above the new one. A look-up for the same
                    // type thus yields the outer value and not the one still being created.
                    seenInCreate = QVProvider<BusyProvider>::maybeOf(context);
                    return std::make_shared<BusyProvider>();
                },
            .onCreated = [&](const std::shared_ptr<BusyProvider> &value) { created = value; } },
        tree.leaf);
    EXPECT_EQ(creates, 1);
    EXPECT_EQ(seenInCreate, tree.busy);
    EXPECT_EQ(created, inner->value());
    EXPECT_EQ(QVProvider<BusyProvider>::of(inner->child()), inner->value());
}

TEST(QVProvider, StandingAloneWithoutChildWrapsAnEmptyBoxOfZeroSize)
{
    QWidget root;
    auto *provider = new QVProvider<FeedbackData>(make(std::make_shared<FeedbackData>()), &root);
    // Because a child exists even when none was given, other widgets can be parented to
    // provider->child() right after construction.
    ASSERT_NE(provider->child(), nullptr);
    EXPECT_EQ(provider->child()->maximumSize(), QSize(0, 0));
    auto *label = new QLabel(QStringLiteral("x"));
    auto *wrapped = new QVProvider<FeedbackData>(
        { .child = label, .create = [](QWidget *) { return std::make_shared<FeedbackData>(); } },
        &root);
    EXPECT_EQ(wrapped->child(), label);
    // The provider becomes the parent of the widget it was given, and with that its owner.
    EXPECT_EQ(label->parentWidget(), wrapped);
}

TEST(QVProvider, DisposesItsNotifierWithTheTreeAfterEverythingBelowIsGone)
{
    LogCapture log;
    auto busy = std::make_shared<BusyProvider>();
    // Starts as true so that the test fails if the handler does not run.
    bool disposedWhenChildWent = true;
    auto root = std::make_unique<QWidget>();
    auto *provider = new QVProvider<BusyProvider>(make(busy), root.get());
    auto *child = new QWidget;
    provider->setChild(child);
    QObject::connect(
        child, &QObject::destroyed, [&] { disposedWhenChildWent = busy->isDisposed(); });

    root.reset();
    // The child goes first and dispose() follows, so widgets below can still use the value, for
    // instance to remove their listeners, while they are being destroyed.
    EXPECT_FALSE(disposedWhenChildWent);
    EXPECT_TRUE(busy->isDisposed());
    EXPECT_TRUE(log.of(QStringLiteral("QVProvider")).isEmpty());
}

TEST(QVProvider, LeavesValuesAloneThatItDoesNotOwnOrThatAreNoNotifiers)
{
    LogCapture log;
    auto busy = std::make_shared<BusyProvider>();
    {
        QWidget root;
        // One provider is told not to dispose, the other is told to but holds a value that cannot
        // be disposed of. Neither may touch its value or log something.
        new QVProvider<BusyProvider>(make(busy, false), &root);
        new QVProvider<FeedbackData>(make(std::make_shared<FeedbackData>(), true), &root);
    }
    EXPECT_FALSE(busy->isDisposed());
    int calls = 0;
    busy->addListener([&] { ++calls; });
    busy->setBusy(true);
    // A disposed notifier would stay silent, so the one call shows that the value still works
    // after its provider is gone.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.of(QStringLiteral("QVProvider")).isEmpty());
}

TEST(QVProvider, ThrowingDisposeIsLoggedAndSwallowed)
{
    LogCapture log;
    auto model = std::make_shared<ThrowingModel>();
    {
        QWidget root;
        new QVProvider<ThrowingModel>(make(model), &root);
    }
    // Disposal runs while the widget tree is being destroyed, where an escaping exception would
    // end the program. It is therefore turned into one log record; the model counts as disposed
    // all the same.
    EXPECT_TRUE(model->isDisposed());
    const auto records = log.of(QStringLiteral("QVProvider"));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].level, QVLevel::Severe);
    EXPECT_EQ(records[0].message, QStringLiteral("dispose failed"));
}

TEST(QVProvider, DisposesAnInterfaceValueWhoseImplementationIsANotifier)
{
    struct Model : public QVChangeNotifier
    {
    };

    auto model = std::make_shared<Model>();
    {
        QWidget root;
        // The type is spelled out because deduction from the pointer would give options for Model.
        // The provider knows the value as QVChangeNotifier and still has to dispose of the object
        // behind it.
        new QVProvider<QVChangeNotifier>(make<QVChangeNotifier>(model), &root);
    }
    EXPECT_TRUE(model->isDisposed());
}

TEST(QVMultiProvider, NestsInOrderSoLaterLinksSeeEarlierOnes)
{
    QWidget root;
    auto busy = std::make_shared<BusyProvider>();
    std::shared_ptr<BusyProvider> seenByFeedback;
    auto *child = new QWidget;
    // The list becomes a chain: multi, then the BusyProvider link, then the FeedbackData link,
    // then the child. The second `create` runs below the first provider, which is why its look-up
    // succeeds.
    auto *multi = new QVMultiProvider(
        { QVProvider<BusyProvider>::link(make(busy)),
            QVProvider<FeedbackData>::link({ .create =
                                                 [&](QWidget *context) {
                                                     seenByFeedback =
                                                         QVProvider<BusyProvider>::of(context);
                                                     return std::make_shared<FeedbackData>();
                                                 } }) },
        child, &root);
    EXPECT_EQ(seenByFeedback, busy);
    ASSERT_EQ(multi->providers().size(), 2u);
    EXPECT_EQ(multi->providers()[0]->parentWidget(), multi);
    EXPECT_EQ(multi->providers()[1]->parentWidget(), multi->providers()[0]);
    EXPECT_EQ(child->parentWidget(), multi->providers()[1]);
    EXPECT_EQ(QVProvider<BusyProvider>::of(child), busy);
    EXPECT_NE(QVProvider<FeedbackData>::of(child), nullptr);
}

TEST(QVMultiProvider, EmptyListStillBuildsAroundItsChild)
{
    LogCapture log;
    QPointer<QWidget> child = new QWidget;
    {
        QWidget root;
        auto *multi = new QVMultiProvider({}, child, &root);
        // An empty list still yields one provider, of the type NullProvider, so the child has a
        // link to hang from and is deleted with the tree like in the other cases.
        ASSERT_EQ(multi->providers().size(), 1u);
        EXPECT_EQ(
            multi->providers()[0]->providedType(), std::type_index(typeid(detail::NullProvider)));
        EXPECT_EQ(child->parentWidget(), multi->providers()[0]);
    }
    EXPECT_TRUE(child.isNull());
    EXPECT_TRUE(log.of(QStringLiteral("QVProvider")).isEmpty());
}

} // namespace
} // namespace qv
