/*
 * Checks how a wrapper that disables its subtree dims it, keeps clicks out and spreads the news of
 * a change. Dimming is read from the widgets' graphics effects, multiplied up the parent chain, so
 * two nested wrappers that both dimmed would show as 0.25 instead of 0.5. The outermost widget of
 * each test lives on the stack and frees the others as their Qt ancestor.
 */
#include <pkg_widgets/qv_disabled.h>
#include <test_support/qv_rebuilding_widget.h>
#include <test_support/qv_test_support.h>

#include <QGraphicsOpacityEffect>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace qv {
namespace {

double effectOpacity(const QWidget *w)
{
    // No effect, or one of another kind, counts as fully opaque; qobject_cast passes a null on as
    // null.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(w->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

// The product of the opacity effects from `w` up: what the eye sees of it.
double seenOpacity(const QWidget *w)
{
    double opacity = 1.0;
    for (; w; w = w->parentWidget()) {
        opacity *= effectOpacity(w);
    }
    return opacity;
}

TEST(QVDisabled, DimsOnceHoweverDeeplyNested)
{
    static const struct
    {
        const char *name;
        bool outer;
        bool inner;
        double seen;
    } rows[] = { { "neither", false, false, 1.0 }, { "outer only", true, false, 0.5 },
        { "inner only", false, true, 0.5 }, { "both", true, true, 0.5 } };

    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto *leaf = new QPushButton("leaf");
        auto *inner = new QVDisabled(row.inner, leaf);
        QVDisabled outer(row.outer, inner);
        EXPECT_DOUBLE_EQ(seenOpacity(leaf), row.seen);
        EXPECT_EQ(QVDisabled::disables(leaf), row.outer || row.inner);
    }
}

TEST(QVDisabled, DimsAnInnerWrapperWhenTheOuterOneIsSwitchedOn)
{
    auto *leaf = new QWidget;
    auto *inner = new QVDisabled(true, leaf);
    QVDisabled outer(true, inner);
    EXPECT_DOUBLE_EQ(seenOpacity(leaf), 0.5);
    // The outer wrapper stops dimming, so the inner one must go from 1.0 to 0.5 for the product to
    // stay 0.5.
    outer.setDisabled(false);
    EXPECT_DOUBLE_EQ(seenOpacity(leaf), 0.5) << "the inner one dims now";
    EXPECT_DOUBLE_EQ(inner->opacity(), 0.5);
    outer.setDisabled(true);
    EXPECT_DOUBLE_EQ(seenOpacity(leaf), 0.5);
    EXPECT_DOUBLE_EQ(inner->opacity(), 1.0);
    EXPECT_DOUBLE_EQ(QVDisabled::inheritedOpacity(inner), 0.5);
}

TEST(QVDisabled, LetsNoClickThroughToItsSubtree)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *button = new QPushButton("press");
    auto *wrapper = new QVDisabled(true, button);
    layout->addWidget(wrapper);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, qv::test::kReadyWaitMs));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    // Mapped only once the window is exposed, when the layout has placed the button.
    const QPoint centre = button->mapTo(&window, button->rect().center());
    EXPECT_NE(window.childAt(centre), button);
    wrapper->setDisabled(false);
    EXPECT_EQ(window.childAt(centre), button);
    // mouseClick sends its events straight to the button without a hit test, so the childAt checks
    // are what prove the blocking.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST(QVDisabled, ControlsThatRebuildOnTheNewsMayDeleteOthersOfTheSubtree)
{
    auto *content = new QWidget;
    auto *control = new test::RebuildingWidget(QVDisabled::StateChange, content);
    auto *later = new test::RebuildingWidget(QVDisabled::StateChange, content);
    QVDisabled wrapper(false, content);
    // Taken after the wrapping, so that rebuilds during construction do not count.
    const int before = control->rebuilds;
    for (const bool disabled : { true, false, true }) {
        // New widgets each round, one directly under the content and one a level deeper, both
        // created after `later`.
        control->alsoDelete = { new QWidget(content), new QWidget(new QWidget(content)) };
        wrapper.setDisabled(disabled);
    }
    EXPECT_EQ(control->rebuilds, before + 3);
    EXPECT_EQ(later->rebuilds, before + 3);
}

} // namespace
} // namespace qv
