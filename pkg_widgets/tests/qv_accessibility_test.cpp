/*
 * Looks at a window of kit widgets the way a screen reader does, through Qt's accessibility
 * interfaces only. One page holds buttons, texts, a colour label and an animation; the test
 * searches the tree by role and name, presses buttons through their action interface and watches
 * counters that the callbacks raise. The order matters, since the check of the disabled button
 * relies on the count left by the first press.
 */
#include "qv_widgets_test_support.h"

#include <pkg_widgets/blink_text.h>
#include <pkg_widgets/qv_animations.h>
#include <pkg_widgets/qv_disabled.h>
#include <pkg_widgets/qv_filled_button.h>
#include <pkg_widgets/qv_label.h>
#include <pkg_widgets/qv_text.h>
#include <test_support/qv_test_support.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace qv {
namespace {

// The first interface below `root` (depth first) that `match` accepts.
QAccessibleInterface *findAccessible(
    QAccessibleInterface *root, const std::function<bool(QAccessibleInterface *)> &match)
{
    // Ends the search in a branch whose child has no interface, as well as for a null start.
    if (!root) {
        return nullptr;
    }
    // The root itself is a candidate too, ahead of its children.
    if (match(root)) {
        return root;
    }
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface *found = findAccessible(root->child(i), match)) {
            return found;
        }
    }
    return nullptr;
}

QAccessibleInterface *byRoleAndName(
    QAccessibleInterface *root, QAccessible::Role role, const QString &name)
{
    return findAccessible(root, [&](QAccessibleInterface *iface) {
        return iface->role() == role && iface->text(QAccessible::Name) == name;
    });
}

TEST(KitAccessibility, AScreenReaderFindsTheControlsAndPressesAKitButton)
{
    test::ThemedWindow themed;
    auto *page = new QWidget(themed.scope);
    auto *layout = new QVBoxLayout(page);
    // Shared by the "Add to queue" and the "Abort" button, so a press that slips through the
    // disabled wrapper would show up as 2.
    int added = 0;
    int started = 0;
    layout->addWidget(new QVFilledButton({ .onPressed = [&] { ++added; },
        .icon = QVIcons::add,
        .label = [] { return QStringLiteral("Add to queue"); } }));
    layout->addWidget(new QVFilledButton({ .onPressed = [&] { ++started; },
        .icon = QVIcons::play,
        .tooltip = [] { return QStringLiteral("Start processing"); } }));
    layout->addWidget(new QVDisabled(true,
        new QVFilledButton(
            { .onPressed = [&] { ++added; }, .label = [] { return QStringLiteral("Abort"); } })));
    // Has neither label nor tooltip, so it must be found under the name of its icon, "trash".
    layout->addWidget(new QVIconButton([] {}, QVIcons::trash));
    layout->addWidget(new QVText("Tasks: 2"));
    layout->addWidget(new QVLabel(
        {}, [] { return QStringLiteral("#00ff00"); }, ViewType::form));
    layout->addWidget(new BlinkText("New version", {}));
    layout->addWidget(new QVProcessingAnimation);
    page->resize(400, 600);
    themed.show();

    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(themed.window.get());
    ASSERT_NE(window, nullptr);

    QAccessibleInterface *add = byRoleAndName(window, QAccessible::Button, "ADD TO QUEUE");
    // The name may be given in capitals, as a button can show its label, or as written; the test
    // accepts both.
    if (!add) {
        add = byRoleAndName(window, QAccessible::Button, "Add to queue");
    }
    ASSERT_NE(add, nullptr);
    ASSERT_NE(add->actionInterface(), nullptr);
    EXPECT_TRUE(
        add->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // A press through accessibility is an animated click: it lands a moment later.
    add->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(test::waitUntil([&] { return added == 1; }));

    // An icon-only button is named by its tooltip.
    QAccessibleInterface *start = byRoleAndName(window, QAccessible::Button, "Start processing");
    ASSERT_NE(start, nullptr);
    start->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(test::waitUntil([&] { return started == 1; }));

    // A button inside a disabled wrapper says so and offers no press.
    QAccessibleInterface *abort = findAccessible(window, [](QAccessibleInterface *iface) {
        return iface->role() == QAccessible::Button
            && iface->text(QAccessible::Name).compare("Abort", Qt::CaseInsensitive) == 0;
    });
    ASSERT_NE(abort, nullptr);
    EXPECT_TRUE(abort->state().disabled);
    EXPECT_FALSE(abort->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    // Pressed although the action is not offered, since a client can ask for it by name anyway.
    // Pending work is drained before the count is read, because a press lands late and an
    // immediate check would miss it.
    abort->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    test::drainAll();
    EXPECT_EQ(added, 1);

    EXPECT_NE(byRoleAndName(window, QAccessible::Button, "trash"), nullptr);
    EXPECT_NE(byRoleAndName(window, QAccessible::StaticText, "Tasks: 2"), nullptr);
    EXPECT_NE(byRoleAndName(window, QAccessible::Graphic, "#00ff00"), nullptr);
    EXPECT_NE(byRoleAndName(window, QAccessible::StaticText, "New version"), nullptr);
    // Searched by role alone, as the test expects no particular name for the animation.
    EXPECT_NE(
        findAccessible(window,
            [](QAccessibleInterface *iface) { return iface->role() == QAccessible::Animation; }),
        nullptr);
}

} // namespace
} // namespace qv
