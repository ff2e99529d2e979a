#include <pkg_state_management/qv_screen_position.h>
#include <test_support/qv_test_support.h>

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTest>

#include <gtest/gtest.h>

namespace qv {
namespace {

// A view without frame that shows its scene from the scene's origin.
QGraphicsView *plainView(QWidget *parent, const QRect &geometry)
{
    auto *view = new QGraphicsView(parent);
    view->setFrameShape(QFrame::NoFrame);
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setGeometry(geometry);
    auto *scene = new QGraphicsScene(view);
    scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(geometry.size())));
    view->setScene(scene);
    return view;
}

// Embeds a new tree of `size` in the view's scene at `at`, scaled by `scale`; returns its root.
QWidget *embed(QGraphicsView *view, QPointF at, double scale, QSize size)
{
    auto *root = new QWidget;
    root->resize(size);
    QGraphicsProxyWidget *proxy = view->scene()->addWidget(root);
    proxy->setPos(at);
    proxy->setScale(scale);
    return root;
}

TEST(MapToScreen, GoesThroughEveryViewThatShowsAnEmbeddedTree)
{
    QWidget window;
    window.setGeometry(50, 40, 700, 500);
    QGraphicsView *outer = plainView(&window, QRect(20, 10, 600, 450));
    // The shrunken application of the feedback overlay: half size, at an offset.
    QWidget *app = embed(outer, QPointF(100, 60), 0.5, QSize(800, 600));
    auto *field = new QWidget(app);
    field->setGeometry(200, 100, 120, 40);
    // A tree embedded again inside it, by a view of its own.
    QGraphicsView *inner = plainView(app, QRect(400, 300, 300, 200));
    QWidget *deep = embed(inner, QPointF(30, 20), 1.0, QSize(100, 100));
    auto *deepChild = new QWidget(deep);
    deepChild->setGeometry(10, 10, 20, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, qv::test::kReadyWaitMs));
    // A second view of the outer scene, not shown, as a capture may keep one.
    QGraphicsView hidden(outer->scene());

    const QPoint viewport = outer->viewport()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(viewport, QPoint(70, 50));
    EXPECT_EQ(mapToScreen(&window, QPoint(5, 6)), QPoint(55, 46));
    EXPECT_EQ(mapToScreen(field, QPoint(0, 0)), viewport + QPoint(100 + 100, 60 + 50));
    EXPECT_EQ(mapToScreen(field, QRect(0, 0, 120, 40)),
        QRect(viewport + QPoint(200, 110), QSize(60, 20)));
    EXPECT_EQ(mapToScreen(deepChild, QPoint(0, 0)),
        viewport + QPoint(100 + (400 + 30 + 10) / 2, 60 + (300 + 20 + 10) / 2));
    EXPECT_EQ(shownInWindow(deepChild), &window);
    EXPECT_EQ(shownInWindow(field), &window);
    EXPECT_EQ(shownInWindow(&window), &window);
}

} // namespace
} // namespace qv
