/*
 * Takes a picture of a widget, with extra painting on top, and delivers it as PNG bytes. capture()
 * queues the work for the context's thread, where render() paints the widget into an image. The
 * image then goes to a thread of its own for encoding, and EncodeReceiver brings the result back
 * to the window thread, which fills the caller's byte array before it completes the QVCompletion.
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_microtask_application.h>
#include <tp_feedback/screenshot_controller.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QPainter>
#include <QSocketNotifier>
#include <QtMath>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qv {

namespace {

// One PNG encoding: the image goes to the thread as it starts; the result comes back through
// the mutex.
struct EncodeJob
{
    QImage image;
    // Guards the fields below. The image needs no lock while it is being encoded, because after
    // the start just the encoding thread touches it.
    std::mutex mutex;
    QByteArray bytes;
    bool ok = false;
    // Separate from `ok`, so that a failed encoding is collected and reported too.
    bool finished = false;
};

// Takes the encoding threads' results on the window thread. A thread that has finished writes
// one byte to a pipe that the window thread watches; the results themselves pass only through
// each job's mutex. (Neither a posted event nor a queued call would do: their hand-over happens
// inside Qt, where the thread sanitizer cannot see it.)
class EncodeReceiver : public QObject
{
public:
    using Done = std::function<void(bool ok, QByteArray bytes)>;

    // The first call comes from encodeOffThread() on the window thread, so the receiver and its
    // notifier belong to that thread.
    static EncodeReceiver *instance()
    {
        static EncodeReceiver *receiver = new EncodeReceiver(qApp);
        return receiver;
    }

    void add(std::shared_ptr<EncodeJob> job, Done done)
    {
        // The list has no lock: it is for the window thread alone, which both adds to it and
        // collects from it.
        m_pending.emplace_back(std::move(job), std::move(done));
    }

    // Any thread.
    void wake() const
    {
        const char byte = 1;
        // A write interrupted by a signal is repeated. One refused because the pipe is full can be
        // dropped: the bytes already in it will wake the reader, which looks at all pending jobs.
        while (::write(m_pipe[1], &byte, 1) < 0 && errno == EINTR) { }
    }

private:
    explicit EncodeReceiver(QObject *parent)
        : QObject(parent)
    {
        if (::pipe(m_pipe) != 0) {
            qFatal("cannot make the pipe that PNG encoding reports through");
        }
        // Non-blocking reading lets the loop in collect() end once the pipe is empty, and
        // non-blocking writing keeps an encoding thread from hanging on a full one. Close-on-exec
        // keeps the pipe out of programs started by the application.
        for (int fd : m_pipe) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
        auto *notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] { collect(); });
    }

    void collect()
    {
        char buffer[64];
        // Emptied before the jobs are checked: a thread that finishes after this point writes a
        // new byte and so causes another round. Bytes are not matched to jobs, since several
        // threads may have written by now.
        while (::read(m_pipe[0], buffer, sizeof buffer) > 0) { }
        // Finished jobs are moved out before a callback runs. A callback may start another
        // capture, and adding to m_pending during the loop over it would invalidate the iterator.
        std::vector<std::pair<std::shared_ptr<EncodeJob>, Done>> ready;
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            bool finished = false;
            {
                std::lock_guard lock(it->first->mutex);
                finished = it->first->finished;
            }
            if (finished) {
                ready.push_back(std::move(*it));
                it = m_pending.erase(it);
            } else {
                ++it;
            }
        }
        for (auto &[job, done] : ready) {
            std::unique_lock lock(job->mutex);
            const bool ok = job->ok;
            QByteArray bytes = std::move(job->bytes);
            // Released first, so that the callback does not run under the job's lock.
            lock.unlock();
            done(ok, std::move(bytes));
        }
    }

    int m_pipe[2] = { -1, -1 };
    std::vector<std::pair<std::shared_ptr<EncodeJob>, Done>> m_pending;
};

// Encoding a window-sized image at three times takes about 600 ms: it runs on a thread of its
// own (captures are rare) and `done` runs on the window thread with the bytes.
void encodeOffThread(QImage image, EncodeReceiver::Done done)
{
    auto job = std::make_shared<EncodeJob>();
    job->image = std::move(image);
    EncodeReceiver *receiver = EncodeReceiver::instance();
    // Registered before the thread starts, so the callback is in place whenever the wake-up
    // arrives. The list and the thread share ownership of the job.
    receiver->add(job, std::move(done));
    std::thread([job, receiver] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const bool ok = job->image.save(&buffer, "PNG");
        buffer.close();
        {
            // The result is stored and marked finished in one locked step, and wake() follows it,
            // so the collect() that this byte causes finds the job ready. The image is dropped
            // here to free its memory before the job is collected.
            std::lock_guard lock(job->mutex);
            job->bytes = std::move(bytes);
            job->ok = ok;
            job->finished = true;
            job->image = QImage();
        }
        receiver->wake();
    }).detach();
}

} // namespace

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
    // Rounded up so that a fractional size loses no edge: 333 units at 1.5 need 499.5 pixels and
    // get 500.
    QImage image(qCeil(size.width() * pixelRatio), qCeil(size.height() * pixelRatio),
        QImage::Format_ARGB32_Premultiplied);
    // Lets the painter work in the widget's own units, so `paintOver` needs no scaling of its own.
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
    // The queued call works on copies taken now, so a later setBoundary() does not affect a
    // capture already asked for. The weak pointers show whether the objects are still there when
    // it runs.
    QPointer<QObject> context = m_context;
    QPointer<QWidget> boundary = m_boundary;
    const double ratio = m_pixelRatio;
    const PaintOver paintOver = m_paintOver;
    QMetaObject::invokeMethod(
        m_context.data(),
        [done, context, boundary, ratio, paintOver, png]() mutable {
            // The boundary was never set, or was deleted before this turn of the event loop. The
            // cause goes to the uncaught-exception report, while the caller gets the general
            // failure.
            if (!boundary) {
                reportUncaughtException({ std::make_exception_ptr(Exception(QStringLiteral(
                                              "_containerKey.currentContext is null. Thus we "
                                              "can't create a screenshot"))),
                    QStringLiteral("Tried to find a context to use it to create a screenshot") });
                done.fail(std::make_exception_ptr(
                    Exception(QStringLiteral("Could not take screenshot"))));
                return;
            }
            // Widgets have to be painted on the window thread, so just the encoding is moved off
            // it.
            encodeOffThread(render(boundary, ratio, paintOver),
                [done, context, png](bool ok, QByteArray bytes) mutable {
                    // With its context gone, the capture touches neither the bytes nor the
                    // completion.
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
                });
        },
        Qt::QueuedConnection);
    return done.completion();
}

} // namespace qv
