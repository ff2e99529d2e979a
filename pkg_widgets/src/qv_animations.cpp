#include "qv_kit_accessible_p.h"
#include "qv_run_while_shown_p.h"

#include <pkg_icons/qv_icon.h>
#include <pkg_themes/qv_readable_colors.h>
#include <pkg_themes/qv_theme_scope.h>
#include <pkg_widgets/qv_animations.h>

#include <QImage>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>

namespace qv {

QVSpinner::QVSpinner(
    QVIcons icon, int durationMs, double size, std::optional<QColor> color, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_size(size)
    , m_color(std::move(color))
{
    installKitAccessibility();
    m_controller = new QVariantAnimation(this);
    m_controller->setStartValue(0.0);
    m_controller->setEndValue(360.0);
    m_controller->setDuration(durationMs);
    m_controller->setLoopCount(-1);
    connect(m_controller, &QVariantAnimation::valueChanged, this, [this] { update(); });
    runOnlyWhileShown(this, m_controller);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    prepareImageSoon();
}

void QVSpinner::prepareImageSoon()
{
    // In a turn of its own, once the spinner stands in its theme: its first frame, when a run
    // starts, then finds the icon's image made (rendering the gear's SVG is most of a frame).
    QTimer::singleShot(0, this, [this] {
        const qreal ratio = devicePixelRatioF();
        const int pixels = std::max(1, static_cast<int>(std::lround(m_size * ratio)));
        QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QVIcon::paint(&painter, QRectF(0, 0, m_size, m_size), m_icon, color());
    });
}

bool QVSpinner::event(QEvent *event)
{
    if (event->type() == QVThemeScope::themeChangeEventType()) {
        prepareImageSoon();
    }
    return QWidget::event(event);
}

double QVSpinner::angle() const
{
    return m_controller->currentValue().toDouble();
}

QColor QVSpinner::color() const
{
    return m_color.value_or(QVReadableColors::spinner(*QVThemeScope::of(this)));
}

QSize QVSpinner::sizeHint() const
{
    const int side = static_cast<int>(std::lround(m_size));
    return { side, side };
}

void QVSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.rotate(angle());
    painter.translate(-m_size / 2.0, -m_size / 2.0);
    QVIcon::paint(&painter, QRectF(0, 0, m_size, m_size), m_icon, color());
}

QVProcessingAnimation::QVProcessingAnimation(QWidget *parent)
    : QVSpinner(QVIcons::gear, 3600, 100, std::nullopt, parent)
{ }

namespace {

// The well is 10 cells wide, a cell 20 pixels, its floor at the eighth row so that the stack
// stays inside the part that is shown. Seven pieces fall one after the other, each for 480 ms,
// onto the stack; the stack then blinks and the well empties.
constexpr int kCell = 20;
constexpr int kFallMs = 480;

struct Piece
{
    std::array<QPoint, 4> cells; // relative to the piece's origin, in cells
    int column; // where it lands
    int row; // the landing row of its origin (0 = top)
};

const std::array<Piece, 7> &pieces()
{
    static const std::array<Piece, 7> list { {
        { { QPoint(0, 0), QPoint(1, 0), QPoint(2, 0), QPoint(3, 0) }, 0, 7 }, // I
        { { QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1) }, 4, 6 }, // O
        { { QPoint(0, 0), QPoint(0, 1), QPoint(1, 1), QPoint(2, 1) }, 6, 6 }, // J
        { { QPoint(2, 0), QPoint(0, 1), QPoint(1, 1), QPoint(2, 1) }, 0, 5 }, // L
        { { QPoint(1, 0), QPoint(0, 1), QPoint(1, 1), QPoint(2, 1) }, 7, 5 }, // T
        { { QPoint(0, 0), QPoint(1, 0), QPoint(1, 1), QPoint(2, 1) }, 3, 4 }, // Z
        { { QPoint(1, 0), QPoint(2, 0), QPoint(0, 1), QPoint(1, 1) }, 0, 4 }, // S
    } };
    return list;
}

} // namespace

QVTetrisAnimation::QVTetrisAnimation(QWidget *parent)
    : QWidget(parent)
{
    installKitAccessibility();
    m_controller = new QVariantAnimation(this);
    m_controller->setStartValue(0);
    m_controller->setEndValue(cycleMs);
    m_controller->setDuration(cycleMs);
    m_controller->setLoopCount(-1);
    connect(m_controller, &QVariantAnimation::valueChanged, this, [this] { update(); });
    runOnlyWhileShown(this, m_controller);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize QVTetrisAnimation::sizeHint() const
{
    return { static_cast<int>(std::lround(drawingSize.width() * 0.87)),
        static_cast<int>(std::lround(drawingSize.height() * 0.61)) };
}

void QVTetrisAnimation::paintFrame(QPainter *painter, int timeMs, const QColor &color)
{
    const int landed = std::min<int>(static_cast<int>(pieces().size()), timeMs / kFallMs);
    const int stackEnd = static_cast<int>(pieces().size()) * kFallMs;
    const bool blinkOff = timeMs >= stackEnd && ((timeMs - stackEnd) / 200) % 2 == 1;
    const bool cleared = timeMs >= stackEnd + 800;
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    auto drawPiece = [&](const Piece &piece, double top) {
        for (const QPoint &cell : piece.cells) {
            painter->drawRect(QRectF((piece.column + cell.x()) * kCell + 1,
                top + cell.y() * kCell + 1, kCell - 2, kCell - 2));
        }
    };
    if (!cleared && !blinkOff) {
        for (int i = 0; i < landed; ++i) {
            drawPiece(pieces()[i], pieces()[i].row * kCell);
        }
    }
    if (landed < static_cast<int>(pieces().size())) {
        // The falling piece: from above the well to its place, easing in like gravity.
        const Piece &piece = pieces()[landed];
        const double t = (timeMs % kFallMs) / double(kFallMs);
        const double landedTop = piece.row * kCell;
        const double top = -2.0 * kCell + (landedTop + 2.0 * kCell) * t * t;
        drawPiece(piece, top);
    }
    painter->restore();
}

void QVTetrisAnimation::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(rect());
    // The drawing is centred and its edges are cut off.
    painter.translate(
        (width() - drawingSize.width()) / 2.0, (height() - drawingSize.height()) / 2.0);
    // Black at 12 % on a light page; a dark page takes a grey that can be seen on it.
    paintFrame(&painter, m_controller->currentValue().toInt(),
        QVReadableColors::waitingAnimation(*QVThemeScope::of(this)));
}

} // namespace qv
