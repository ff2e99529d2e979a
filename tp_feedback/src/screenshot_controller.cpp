#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_microtask_application.h>
#include <tp_feedback/screenshot_controller.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QPainter>
#include <QThreadPool>
#include <QtMath>

namespace qv {

ScreenshotController::ScreenshotController(QObject *context, double pixelRatio)
    : m_context(context)
    , m_pixelRatio(pixelRatio)
{ }

void ScreenshotController::setBoundary(QWidget *boundary, PaintOver paintOver)
{
    m_boundary = boundary;
    m_paintOver = std::move(paintOver);
}

QImage ScreenshotController::render(
    QWidget *boundary, double pixelRatio, const PaintOver &paintOver)
{
    const QSize size = boundary->size();
    QImage image(qCeil(size.width() * pixelRatio), qCeil(size.height() * pixelRatio),
        QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    boundary->render(
        &painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    if (paintOver) {
        paintOver(painter);
    }
    painter.end();
    return image;
}

QVCompletion ScreenshotController::capture(std::shared_ptr<QByteArray> png) const
{
    QVCompleter done;
    if (!m_context) {
        done.fail(std::make_exception_ptr(Exception(QStringLiteral("Could not take screenshot"))));
        return done.completion();
    }
    QPointer<QObject> context = m_context;
    QPointer<QWidget> boundary = m_boundary;
    const double ratio = m_pixelRatio;
    const PaintOver paintOver = m_paintOver;
    QMetaObject::invokeMethod(
        m_context.data(),
        [done, context, boundary, ratio, paintOver, png]() mutable {
            if (!boundary) {
                reportUncaughtException(std::make_exception_ptr(Exception(QStringLiteral(
                    "_containerKey.currentContext is null. Thus we can't create a screenshot"))));
                done.fail(std::make_exception_ptr(
                    Exception(QStringLiteral("Could not take screenshot"))));
                return;
            }
            QImage image = render(boundary, ratio, paintOver);
            // Encoding a window-sized image at three times takes a few hundred milliseconds:
            // it runs on a pool thread and the bytes come back as a task of the window thread.
            QThreadPool::globalInstance()->start([done, context, png, image = std::move(image)] {
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                const bool ok = image.save(&buffer, "PNG");
                // The application object outlives the pool's work; the context is checked on the
                // window thread, where it is deleted.
                QMetaObject::invokeMethod(
                    qApp,
                    [done, context, png, ok, bytes = std::move(bytes)]() mutable {
                        if (!context) {
                            return;
                        }
                        if (!ok) {
                            done.fail(std::make_exception_ptr(
                                Exception(QStringLiteral("Could not take screenshot"))));
                            return;
                        }
                        *png = std::move(bytes);
                        done.complete();
                    },
                    Qt::QueuedConnection);
            });
        },
        Qt::QueuedConnection);
    return done.completion();
}

} // namespace qv
