#pragma once

#include <pkg_state_management/qv_change_notifier.h>

#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace qv {

// The holder widget shared by the consumers and the selector. It holds the one child its builder
// made. A change of a watched notifier only counts and queues a callback (futureWrapper); that
// callback sets the rebuild notifier, and the rebuild itself runs in a later microtask, so any
// number of notifications within one turn rebuild the child once. A rebuild makes a new child;
// the old one is hidden and deleted once control is back in the outermost event loop, so that a
// handler of it that is still running (it opened a dialog) returns into a live widget.
//
// Look-ups need the parent chain: construct a consumer with its parent. A consumer made without
// one looks up and builds when it is first given a parent, and looks up again whenever it is
// moved under another parent.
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

    // Looks the watched values up again; stores and subscribes when they differ from the stored
    // ones. Returns whether they differed.
    virtual bool updateDependencies() = 0;

    // Makes the next child; nullptr only where the subclass allows it.
    virtual QWidget *build() = 0;

    // Initialisation: the count goes to 0, the first look-up and build run when there is a parent.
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
    void requestRebuild();
    void rebuildNow();

    QVBoxLayout *m_layout = nullptr;
    QWidget *m_child = nullptr;
    int m_changeCount = -1;
    int m_buildCount = 0;
    bool m_rebuildScheduled = false;
    bool m_building = false;
    bool m_rebuildAgain = false;
    QVValueNotifier<int> m_rebuildNotifier { -1 };
    // Scheduled callbacks hold a weak reference: once the element is gone they do nothing.
    std::shared_ptr<QVConsumerElement *> m_self;
};

} // namespace qv
