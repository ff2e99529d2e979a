#pragma once

#include <pkg_core/qv_completion.h>

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QPainter;

namespace qv {

// Captures the application with the strokes over it as a PNG: the application's root widget is
// rendered, unscaled and with square corners, at a given device-pixel ratio, whatever scale the
// overlay shows it at.
class ScreenshotController
{
public:
    using PaintOver = std::function<void(QPainter &)>;

    // `context` receives the steps that run on the window thread; the capture is dropped when it
    // goes.
    ScreenshotController(QObject *context, double pixelRatio);

    // What the capture renders: `boundary` at its own size and, over it in its coordinates,
    // whatever `paintOver` paints.
    void setBoundary(QWidget *boundary, PaintOver paintOver);

    // Waits one turn of the event loop, renders, encodes the PNG on a worker thread and
    // completes with the bytes stored in `png`. Without a boundary it reports the error to the
    // uncaught-exception hook and fails with "Could not take screenshot".
    QVCompletion capture(std::shared_ptr<QByteArray> png) const;

    double pixelRatio() const { return m_pixelRatio; }

    // The image capture() encodes: the boundary's size times `pixelRatio`, each side rounded up.
    static QImage render(QWidget *boundary, double pixelRatio, const PaintOver &paintOver);

private:
    QPointer<QObject> m_context;
    double m_pixelRatio;
    QPointer<QWidget> m_boundary;
    PaintOver m_paintOver;
};

} // namespace qv
