/*
 * Drives the country dropdown from construction to a pick, with a filter that leaves two
 * countries. The tests share one set of options, whose callback records picks in a vector the test
 * owns. They cover the offered order and the initial code, picking by mouse and keyboard in a
 * plain window and inside a graphics scene, and opening through accessibility. The popup exists
 * only after the dropdown has been opened, so each test that uses it opens it first.
 */
#include <pkg_core/qv_exceptions.h>
#include <test_support/qv_test_support.h>
#include <tp_countries/country_dropdown.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace qv {
namespace {

// The callback keeps the raw `picked` pointer, so the vector has to outlive the dropdown; with
// null, picks are ignored.
CountryDropdownOptions options(const QString &initial, std::vector<QString> *picked = nullptr)
{
    return {
        .countryFilter = [](const Country &c) { return c.isoCode == "US" || c.isoCode == "NL"; },
        .buildItem =
            [](const Country &c) {
                auto *label = new QLabel(c.isoCode == "NL" ? "Nederlands" : "English");
                // The accessibility test reads this text back as the dropdown's own name.
                label->setAccessibleName(label->text());
                return label;
            },
        .initialIsoCode = initial,
        .onCountryPicked =
            [picked](const Country &c) {
                if (picked) {
                    picked->push_back(c.isoCode);
                }
            },
        .enabledIconColor = Qt::black,
    };
}

TEST(CountryDropdown, OffersTheFilteredCountriesInListOrderAndSelectsInAnyCase)
{
    CountryDropdown dropdown(options("nl"));
    ASSERT_EQ(dropdown.countries().size(), 2u);
    // The filter names US first, yet NL comes first here: the country list decides the order, with
    // NL at 158 and US at 240.
    EXPECT_EQ(dropdown.countries()[0].isoCode, "NL");
    EXPECT_EQ(dropdown.countries()[1].isoCode, "US");
    EXPECT_EQ(dropdown.selectedCountry().isoCode, "NL");
    EXPECT_EQ(dropdown.sizeHint().height(), 48);
}

TEST(CountryDropdown, RefusesAnInitialCodeThatIsNotOffered)
{
    // One code the filter rejects, the empty code, and a mere prefix of NL, which must not count
    // as a match.
    for (const char *code : { "DE", "", "N" }) {
        SCOPED_TRACE(code);
        try {
            CountryDropdown dropdown(options(code));
            // Reached only when the constructor does not throw. The failure is recorded without
            // leaving the test, so the remaining codes are still tried.
            ADD_FAILURE() << "no exception";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), "The initialValue provided is not a supported iso code!");
        }
    }
}

TEST(CountryDropdown, PickingFromTheOpenListReportsTheCountryAndShowsIt)
{
    // Declared before the window, so it is destroyed after the window and the dropdown that is its
    // child.
    std::vector<QString> picked;
    QWidget window;
    auto *dropdown = new CountryDropdown(options("NL", &picked), &window);
    window.resize(300, 100);
    window.show();
    QTest::mouseClick(dropdown, Qt::LeftButton);
    QWidget *popup = dropdown->popup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup, qv::test::kReadyWaitMs));
    // The chosen entry has the focus; one step down and Return picks the next one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    // The focus widget is asked for again because Down moves the focus to another entry.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(picked, std::vector<QString> { "US" });
    EXPECT_EQ(dropdown->selectedCountry().isoCode, "US");
    // Closing may delete the popup or just hide it; both count as closed.
    EXPECT_TRUE(dropdown->popup() == nullptr || !dropdown->popup()->isVisible());
    auto *shown = dropdown->findChild<QLabel *>("selectedItem");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), "English");
}

TEST(CountryDropdown, InsideAGraphicsProxyItsListOpensAtTheDropdownOnTheScreen)
{
    // As the application inside the feedback overlay: a tree embedded in a scene, shown by a
    // view that stands at an offset in the window; the tree's windows are windows of their own.
    std::vector<QString> picked;
    QWidget window;
    window.setGeometry(120, 80, 900, 600);
    auto *view = new QGraphicsView(&window);
    view->setGeometry(70, 50, 800, 500);
    view->setFrameShape(QFrame::NoFrame);
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *scene = new QGraphicsScene(view);
    view->setScene(scene);
    auto *embedded = new QWidget;
    // Keeps windows opened from this tree out of the scene, so the popup becomes a real window;
    // the null proxy check below relies on it.
    embedded->setWindowFlag(Qt::BypassGraphicsProxyWidget, true);
    embedded->resize(600, 400);
    auto *dropdown = new CountryDropdown(options("NL", &picked), embedded);
    dropdown->move(230, 140);
    dropdown->resize(dropdown->sizeHint());
    QGraphicsProxyWidget *proxy = scene->addWidget(embedded);
    proxy->setPos(40, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, qv::test::kReadyWaitMs));

    // A click where the user sees the dropdown.
    const QPointF inScene = proxy->mapToScene(QPointF(dropdown->mapTo(embedded, QPoint(20, 20))));
    // The point (20, 20) in the dropdown is (250, 160) in the embedded tree and (290, 190) in the
    // scene. The view turns that into viewport coordinates, and the click goes to the viewport,
    // which passes it on to the scene.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(inScene));
    QWidget *popup = dropdown->popup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup, qv::test::kReadyWaitMs));
    EXPECT_EQ(popup->graphicsProxyWidget(), nullptr);

    // The list starts just left of the dropdown, with the chosen entry over it, in the window.
    const QPoint dropdownOnScreen = view->viewport()->mapToGlobal(
        view->mapFromScene(proxy->mapToScene(QPointF(dropdown->mapTo(embedded, QPoint(0, 0))))));
    EXPECT_EQ(popup->geometry().left(), dropdownOnScreen.x() - 17);
    // One pixel of rounding is allowed either way: with the dropdown's top at 200, a popup top of
    // 191, 192 or 193 passes.
    EXPECT_LE(std::abs(popup->geometry().top() - (dropdownOnScreen.y() - 8)), 1)
        << popup->geometry().top() << " " << dropdownOnScreen.y();
    EXPECT_TRUE(window.geometry().contains(popup->geometry()))
        << "window " << window.geometry().x() << "," << window.geometry().y() << " popup "
        << popup->geometry().x() << "," << popup->geometry().y();

    // Keys go to the open list, as they come to the window: Down and Return pick the next entry.
    QTest::keyClick(window.windowHandle(), Qt::Key_Down);
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(picked, std::vector<QString> { "US" });
    EXPECT_EQ(dropdown->selectedCountry().isoCode, "US");
}

TEST(CountryDropdown, IsAComboBoxToAccessibilityThatOpensThroughItsAction)
{
    QWidget window;
    auto *dropdown = new CountryDropdown(options("US"), &window);
    window.show();
    // Qt owns and caches this interface, so the test does not delete it.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(dropdown);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::ComboBox);
    EXPECT_EQ(iface->text(QAccessible::Name), "English");
    ASSERT_NE(iface->actionInterface(), nullptr);
    iface->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_NE(dropdown->popup(), nullptr);

    dropdown->setEnabled(false);
    // The interface fetched before the change has to report the new state: it reads the widget
    // live, and a disabled dropdown offers no actions.
    EXPECT_TRUE(iface->state().disabled);
    EXPECT_TRUE(iface->actionInterface()->actionNames().isEmpty());
}

} // namespace
} // namespace qv
