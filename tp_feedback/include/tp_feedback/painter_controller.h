#pragma once

#include <pkg_state_management/qv_change_notifier.h>

#include <QColor>
#include <QPen>
#include <QPolygonF>

#include <vector>

class QPainter;

namespace qv {

// One stroke: a polyline in the application's coordinates and the pen it was begun with.
struct FeedbackStroke
{
    QPolygonF path;
    QPen paint;
};

// The strokes drawn over the application, oldest first.
class PathHistory
{
public:
    // Begins a stroke at `point` with the current paint; ignored while a stroke is being drawn.
    void add(const QPointF &point);

    // Extends the stroke being drawn with a straight segment; ignored when none is.
    void updateCurrent(const QPointF &point);

    void endCurrent() { m_dragging = false; }

    // Removes the last stroke, or all; both ignored while a stroke is being drawn.
    void undo();
    void clear();

    // Draws every stroke with its own pen, later strokes over earlier ones.
    void draw(QPainter &painter) const;

    const std::vector<FeedbackStroke> &strokes() const { return m_strokes; }

    bool dragging() const { return m_dragging; }

    const QPen &currentPaint() const { return m_currentPaint; }

    void setCurrentPaint(const QPen &paint) { m_currentPaint = paint; }

private:
    std::vector<FeedbackStroke> m_strokes;
    QPen m_currentPaint;
    bool m_dragging = false;
};

// The drawing model of the feedback overlay: colour and width of new strokes and the strokes.
class PainterController : public QVChangeNotifier
{
public:
    PainterController() { updatePaint(); }

    // The overlay's controller: red strokes 5 wide.
    static PainterController *create(const QColor &firstPenColor);

    QColor drawColor() const { return m_drawColor; }

    // Each of these builds a new pen for the strokes that follow and notifies; strokes drawn
    // before keep theirs.
    void setDrawColor(const QColor &color);
    void setThickness(double thickness);

    double thickness() const { return m_thickness; }

    PathHistory &pathHistory() { return m_pathHistory; }

    const PathHistory &pathHistory() const { return m_pathHistory; }

    int strokeCount() const { return static_cast<int>(m_pathHistory.strokes().size()); }

    // Both notify, also when nothing changed.
    void undo();
    void clear();

private:
    void updatePaint();

    QColor m_drawColor = Qt::black;
    double m_thickness = 1;
    PathHistory m_pathHistory;
};

} // namespace qv
