/*
 * Records the user's strokes and paints them again on request. PainterController turns colour and
 * thickness into a pen for PathHistory, which stores that pen with each new stroke, and it
 * notifies its listeners after each change so that they can repaint. While a drag is under way the
 * history refuses new strokes, undo and clear.
 */
#include <tp_feedback/painter_controller.h>

#include <QPainter>

namespace qv {

void PathHistory::add(const QPointF &point)
{
    if (m_dragging) {
        return;
    }
    m_dragging = true;
    // The stroke keeps its own pen, so later changes of colour or thickness leave it as it was
    // drawn.
    m_strokes.push_back({ QPolygonF { point }, m_currentPaint });
}

void PathHistory::updateCurrent(const QPointF &point)
{
    if (!m_dragging) {
        return;
    }
    m_strokes.back().path.append(point);
}

void PathHistory::undo()
{
    // Removing the stroke during a drag would leave updateCurrent() appending to the wrong stroke,
    // or to none at all.
    if (!m_dragging && !m_strokes.empty()) {
        m_strokes.pop_back();
    }
}

void PathHistory::clear()
{
    if (!m_dragging) {
        m_strokes.clear();
    }
}

void PathHistory::draw(QPainter &painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (const FeedbackStroke &stroke : m_strokes) {
        painter.setPen(stroke.paint);
        // A path has at least one point, because add() creates it with one.
        if (stroke.path.size() == 1) {
            // A tap leaves a dot as wide as the pen (its round cap).
            painter.drawPoint(stroke.path.front());
        } else {
            painter.drawPolyline(stroke.path);
        }
    }
    painter.restore();
}

PainterController *PainterController::create(const QColor &firstPenColor)
{
    auto *controller = new PainterController;
    controller->m_thickness = 5;
    controller->m_drawColor = firstPenColor;
    // Needed before the first stroke, which would otherwise be stored with the history's initial
    // pen.
    controller->updatePaint();
    return controller;
}

void PainterController::setDrawColor(const QColor &color)
{
    m_drawColor = color;
    updatePaint();
}

void PainterController::setThickness(double thickness)
{
    m_thickness = thickness;
    updatePaint();
}

void PainterController::undo()
{
    m_pathHistory.undo();
    notifyListeners();
}

void PainterController::clear()
{
    m_pathHistory.clear();
    notifyListeners();
}

void PainterController::updatePaint()
{
    QPen pen(m_drawColor, m_thickness, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    m_pathHistory.setCurrentPaint(pen);
    notifyListeners();
}

} // namespace qv
