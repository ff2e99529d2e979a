/*
 * Tests the shared navigator key, the text form of view types and a view that reads from its
 * controller. The key has to follow the lifetime of the attached widget, and the view has to show
 * changes made to its controller after it was built.
 */
#include <pkg_core_ui/qv_navigator_key.h>
#include <pkg_core_ui/qv_stateful_widget_view.h>
#include <pkg_core_ui/qv_view_type.h>

#include <QLabel>

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(QVNavigatorKey, ReachesTheAttachedNavigatorUntilItIsGone)
{
    QVNavigatorKey &key = navigatorKey();
    EXPECT_EQ(&key, &navigatorKey());
    EXPECT_EQ(key.currentContext(), nullptr);
    auto *navigator = new QLabel;
    key.attach(navigator);
    EXPECT_EQ(key.currentContext(), navigator);
    EXPECT_EQ(key.currentState<QLabel>(), navigator);
    // The lookup also answers for a base class of the attached widget: a QLabel is a QWidget.
    EXPECT_EQ(key.currentState<QWidget>(), navigator);
    // Deleting the widget without detaching it first must leave the key at null, not at a dangling
    // pointer.
    delete navigator;
    EXPECT_EQ(key.currentContext(), nullptr);
}

TEST(ViewType, TextFormNamesTheEnumeration)
{
    EXPECT_EQ(toString(ViewType::form), QStringLiteral("ViewType.form"));
    EXPECT_EQ(toString(ViewType::table), QStringLiteral("ViewType.table"));
}

struct Selector
{
    QString title;
};

class SelectorController : public QVStatefulWidgetController<Selector>
{
public:
    const Selector &widget() const override { return m_widget; }

    Selector m_widget { QStringLiteral("Select") };
    int clicks = 0;
};

class SelectorView : public QVStatefulWidgetView<Selector, SelectorController>
{
public:
    using QVStatefulWidgetView::QVStatefulWidgetView;

    QString caption() const
    {
        // The text is put together at each call, so title "Pick" and 2 clicks give "Pick 2"
        // without any notice to the view.
        return widget().title + QStringLiteral(" ") + QString::number(controller().clicks);
    }
};

TEST(QVStatefulWidgetView, ReadsTheControllersCurrentConfiguration)
{
    SelectorController controller;
    SelectorView view(controller);
    EXPECT_EQ(view.caption(), QStringLiteral("Select 0"));
    controller.m_widget.title = QStringLiteral("Pick");
    controller.clicks = 2;
    EXPECT_EQ(view.caption(), QStringLiteral("Pick 2"));
}

} // namespace
} // namespace qv
