/*
 * Checks how strokes are recorded through a controller and its path history, and how they are
 * painted. A drag runs add, then updateCurrent for further points, then endCurrent, and the stroke
 * keeps the colour and width it was drawn with. Listeners hear of changes made on the controller,
 * not of points added to the history.
 */
#include <tp_feedback/painter_controller.h>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(PainterController, StartsRedAndFiveWideAndKeepsEachStrokesOwnPen)
{
    std::unique_ptr<PainterController> c(PainterController::create(QColor(0xF4, 0x43, 0x36)));
    int notified = 0;
    c->addListener([&] { ++notified; });
    auto &h = c->pathHistory();
    h.add({ 1, 1 });
    h.updateCurrent({ 5, 5 });
    h.endCurrent();
    c->setDrawColor(QColor(0x4C, 0xAF, 0x50));
    c->setThickness(9);
    // Just the two setters count; recording the first stroke notified nobody.
    EXPECT_EQ(notified, 2);
    h.add({ 2, 2 });
    h.endCurrent();
    ASSERT_EQ(h.strokes().size(), 2u);
    EXPECT_EQ(h.strokes()[0].paint.color(), QColor(0xF4, 0x43, 0x36));
    EXPECT_EQ(h.strokes()[0].paint.widthF(), 5);
    EXPECT_EQ(h.strokes()[0].paint.capStyle(), Qt::RoundCap);
    EXPECT_EQ(h.strokes()[0].path, (QPolygonF { QPointF(1, 1), QPointF(5, 5) }));
    EXPECT_EQ(h.strokes()[1].paint.color(), QColor(0x4C, 0xAF, 0x50));
    EXPECT_EQ(h.strokes()[1].paint.widthF(), 9);
}

TEST(PathHistory, IgnoresWhatDoesNotFitTheDrag)
{
    PainterController c;
    auto &h = c.pathHistory();
    int notified = 0;
    c.addListener([&] { ++notified; });

    h.updateCurrent({ 3, 3 }); // no drag under way
    EXPECT_TRUE(h.strokes().empty());

    h.add({ 0, 0 });
    h.add({ 9, 9 }); // a second start during a drag
    c.undo(); // undo and clear during a drag change nothing
    c.clear();
    // The open stroke is already listed, and its single point shows that (9, 9) neither began a
    // stroke nor extended this one.
    ASSERT_EQ(h.strokes().size(), 1u);
    EXPECT_EQ(h.strokes()[0].path.size(), 1);
    h.endCurrent();

    h.add({ 1, 0 });
    h.endCurrent();
    c.undo();
    EXPECT_EQ(c.strokeCount(), 1);
    c.undo();
    c.undo(); // nothing left: still notifies
    EXPECT_EQ(c.strokeCount(), 0);
    // One each for the undo and clear during the drag, plus three undos after it.
    EXPECT_EQ(notified, 5);
}

TEST(PathHistory, DrawsLaterStrokesOverEarlierOnes)
{
    PainterController c;
    c.setThickness(6);
    c.setDrawColor(Qt::red);
    c.pathHistory().add({ 0, 10 });
    c.pathHistory().updateCurrent({ 20, 10 });
    c.pathHistory().endCurrent();
    c.setDrawColor(Qt::blue);
    c.pathHistory().add({ 10, 0 });
    c.pathHistory().updateCurrent({ 10, 20 });
    c.pathHistory().endCurrent();
    c.pathHistory().add({ 30, 30 }); // a tap leaves a dot
    c.pathHistory().endCurrent();
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    c.pathHistory().draw(p);
    p.end();
    // At width 6 the red bar spans y 7 to 13 and the blue one x 7 to 13, so they cross here, while
    // (3, 3) lies outside both.
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(3, 10), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(30, 30), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(3, 3), QColor(Qt::white));
}

} // namespace
} // namespace qv
