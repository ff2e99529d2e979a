#pragma once

#include <pkg_state_management/qv_change_notifier.h>

#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace qv {

namespace detail {

// Lets every consumer at or below `root` look its providers up again: the chain above them has
// changed (a widget was given another parent, a logical parent was set). `embeddingDepth` counts
// the logical links already followed.
void lookUpAgainBelow(QWidget *root, int embeddingDepth = 0);

} // namespace detail

// The holder widget shared by the consumers and the selector. It holds the one child its builder
// made. A change of a watched notifier only counts and queues a callback (futureWrapper); that
// callback sets the rebuild notifier, and the rebuild itself runs in a later microtask, so any
// number of notifications within one turn rebuild the child once. A rebuild makes a new child;
// the old one is hidden and deleted once control is back in the outermost event loop, so that a
// handler of it that is still running (it opened a dialog) returns into a live widget.
//
// A consumer may be made anywhere, also before its container has joined the provider's tree
// (screens are built from the leaves up). It looks its providers up and builds as soon as its
// chain of parents (and logical parents, see setLogicalParent) holds a provider of every watched
// type: at construction, when it or any widget above it is given another parent, when a logical
// parent is set above it, and at its first polish or show. It looks up again whenever its chain
// changes so, and rebuilds when it finds other values. Only when it is shown without a provider
// does it fail: "Provider not found: <type>" goes to the uncaught-exception hook.
class QVConsumerElement : public QWidget
{
public:
    ~QVConsumerElement() override;

    // The widget the builder made last; nullptr before the first build.
    QWidget *child() const { return m_child; }

    // -1 before initialisation, 0 once initialised, plus one for every counted change.
    int changeCount() const { return m_changeCount; }

    // How many times the builder has run.
    int buildCount() const { return m_buildCount; }

protected:
    explicit QVConsumerElement(QWidget *parent);

    // Whether a provider of every watched type stands above the element now.
    virtual bool providersFound() const = 0;

    // Looks the watched values up again; stores and subscribes when they differ from the stored
    // ones. Returns whether they differed. Throws "Provider not found: <type>" for the first
    // watched type without a provider, and then changes nothing.
    virtual bool updateDependencies() = 0;

    // Makes the next child; nullptr only where the subclass allows it.
    virtual QWidget *build() = 0;

    // Initialisation: the count goes to 0; the first look-up and build run at once when the
    // providers are there (an exception of the builder then passes to the constructor's caller).
    void initialise();

    // A counted change: adds one and schedules the rebuild request through futureWrapper.
    void countChange();

    // Schedules a rebuild request for the current count.
    void scheduleUpdate();

    // Increments the count without scheduling (the selector compares first).
    void incrementChangeCount() { ++m_changeCount; }

    // The first step of a subclass's destructor: scheduled callbacks stop reaching the element
    // (a microtask may run while widgets are being torn down) and the child is deleted before
    // the subclass releases its listeners, so the tree goes from the leaves up.
    void teardown();

    bool event(QEvent *event) override;

private:
    friend void detail::lookUpAgainBelow(QWidget *root, int embeddingDepth);

    // Looks up again after the chain above may have changed; builds the first time the providers
    // are found. `shown`: the element is being shown, so a missing provider is reported.
    void chainChanged(bool shown);
    void requestRebuild();
    void rebuildNow();

    QVBoxLayout *m_layout = nullptr;
    QWidget *m_child = nullptr;
    int m_changeCount = -1;
    int m_buildCount = 0;
    bool m_rebuildScheduled = false;
    bool m_building = false;
    bool m_rebuildAgain = false;
    // The last look-up found a provider missing.
    bool m_providerMissing = false;
    QVValueNotifier<int> m_rebuildNotifier { -1 };
    // Scheduled callbacks hold a weak reference: once the element is gone they do nothing.
    std::shared_ptr<QVConsumerElement *> m_self;
};

} // namespace qv
