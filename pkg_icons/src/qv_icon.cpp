/*
 * Draws the kit's icons: from SVG where an icon has a line drawing, else from its font, else as a
 * rounded-square placeholder. QVIcon::paint() makes that choice, and both the widget's
 * paintEvent() and pixmap() end in it, so they show the same picture. SVG text goes on to
 * QVSvgIcon::paint(), which renders it at device resolution and keeps the result in the
 * application-wide QPixmapCache. A colour or size that was not given is looked up in the theme
 * scope at each use, so a theme change needs no update of the members.
 */
#include "qv_icon_fonts_p.h"

#include <pkg_icons/qv_icon.h>
#include <pkg_themes/qv_theme_scope.h>

#include <QAccessibleWidget>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <cmath>

namespace qv {

namespace {

constexpr double kDefaultSize = 24;

// Renders the drawing and then recolours it, so only its alpha counts, not the colours in the SVG
// text.
QImage tinted(const QByteArray &svg, const QColor &color, QSize pixels)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, and leftover alpha would be tinted below as if it
    // had been drawn.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    // Every drawn pixel in the icon's colour, keeping its coverage.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // SourceIn multiplies the fill by the alpha already there: an edge pixel covered by half gets
    // the colour at half strength, and an empty one stays empty.
    painter.fillRect(image.rect(), color);
    return image;
}

// The neutral stand-in for glyphs of the maker's own font, which the kit does not carry: a
// rounded square in the stroke of the line drawings.
void paintPlaceholder(QPainter *painter, const QRectF &rect, const QColor &color)
{
    // Measures follow the 24-unit grid of the line drawings: at a width of 48 the unit is 2, so
    // the pen is 3.2 wide, the inset 6 and the corner radius 4.
    const double unit = rect.width() / 24.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.6 * unit);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(
        rect.adjusted(3 * unit, 3 * unit, -3 * unit, -3 * unit), 2 * unit, 2 * unit);
    painter->restore();
}

// Icons are pictures to assistive technology; a name is theirs to be given where one is wanted.
QAccessibleInterface *iconAccessible(const QString &className, QObject *object)
{
    // Qt offers the factory other classes too, and nullptr leaves those to their own interfaces.
    // The names carry the namespace because the meta-object spells them that way.
    if (object && object->isWidgetType()
        && (className == QLatin1String("qv::QVIcon")
            || className == QLatin1String("qv::QVSvgIcon"))) {
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Graphic);
    }
    return nullptr;
}

void installIconAccessibility()
{
    // The initialiser of a local static runs once, so the first icon made registers the factory
    // and later ones do not add it again.
    static const bool installed = (QAccessible::installFactory(iconAccessible), true);
    Q_UNUSED(installed);
}

} // namespace

// --- QVSvgIcon ---------------------------------------------------------------------------------

QVSvgIcon::QVSvgIcon(
    const QVLucideIconsSvg &icon, std::optional<QColor> color, double size, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_color(std::move(color))
    , m_size(size)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    installIconAccessibility();
}

QSize QVSvgIcon::sizeHint() const
{
    // Rounded up so that a fractional size is not clipped: 18.5 asks for 19.
    const int side = static_cast<int>(std::ceil(m_size));
    return { side, side };
}

QByteArray QVSvgIcon::thinned(const QByteArray &svg)
{
    static const QByteArray from = QByteArrayLiteral("stroke-width=\"2\"");
    static const QByteArray to = QByteArrayLiteral("stroke-width=\"1.6\"");
    // An implicitly shared copy that detaches on replace(), so the caller's bytes stay as they
    // were.
    QByteArray result = svg;
    const qsizetype at = result.indexOf(from);
    if (at >= 0) {
        result.replace(at, from.size(), to);
    }
    return result;
}

void QVSvgIcon::paint(
    QPainter *painter, const QRectF &rect, const QByteArray &svg, const QColor &color)
{
    // Pixels per logical pixel: the device's ratio times the painter's own scale (a capture
    // that scales the painter instead of the device must stay sharp as well).
    const QTransform &transform = painter->worldTransform();
    // The length of the transformed x unit vector, which a rotation leaves unchanged. The lower
    // bound keeps the division by `scale` further down away from zero.
    const qreal scale = std::max(std::hypot(transform.m11(), transform.m12()), 1e-3);
    const qreal ratio = (painter->device() ? painter->device()->devicePixelRatioF() : 1.0) * scale;
    // A side of 24 at device ratio 2 under a painter scale of 1.5 gives ratio 3, so 72 pixels. The
    // minimum of 1 avoids a null image, which cannot be painted on.
    const QSize pixels(std::max(1, static_cast<int>(std::lround(rect.width() * ratio))),
        std::max(1, static_cast<int>(std::lround(rect.height() * ratio))));
    // The key must hold whatever alters the pixels: the drawing (as a hash), the colour with its
    // alpha, and the pixel size. Leaving one out would return another icon's picture.
    const QString key = QStringLiteral("qv-svg:%1:%2:%3x%4")
                            .arg(QString::number(qHash(svg), 16), color.name(QColor::HexArgb))
                            .arg(pixels.width())
                            .arg(pixels.height());
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap::fromImage(tinted(thinned(svg), color, pixels));
        QPixmapCache::insert(key, pixmap);
    }
    // Dividing by `scale` gives the device's own ratio back, since the painter applies its scale
    // itself. The source rectangle is in pixels and the target in logical units, so the picture
    // fills `rect` at any ratio.
    pixmap.setDevicePixelRatio(ratio / scale);
    painter->drawPixmap(QRectF(rect.topLeft(), rect.size()), pixmap, QRectF(pixmap.rect()));
}

void QVSvgIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor color =
        m_color.value_or(QVThemeScope::of(this)->iconTheme.color.value_or(QColor(Qt::black)));
    // Centred, as a layout may give the widget more room than the icon needs.
    const QRectF square((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    paint(&painter, square, m_icon.svg, color);
}

// --- QVIcon ------------------------------------------------------------------------------------

QVIcon::QVIcon(
    QVIcons icon, std::optional<QColor> color, std::optional<double> size, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_color(std::move(color))
    , m_size(size)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    installIconAccessibility();
}

void QVIcon::setIcon(QVIcons icon)
{
    m_icon = icon;
    update();
}

void QVIcon::setColor(std::optional<QColor> color)
{
    m_color = std::move(color);
    update();
}

void QVIcon::setSize(std::optional<double> size)
{
    m_size = size;
    // The size hint depends on the size, so the layout must hear of it; a new icon or colour needs
    // only a repaint.
    updateGeometry();
    update();
}

QColor QVIcon::effectiveColor() const
{
    if (m_color) {
        return *m_color;
    }
    return QVThemeScope::of(this)->iconTheme.color.value_or(QColor(Qt::black));
}

double QVIcon::effectiveSize() const
{
    if (m_size) {
        return *m_size;
    }
    return QVThemeScope::of(this)->iconTheme.size.value_or(kDefaultSize);
}

QSize QVIcon::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(effectiveSize()));
    return { side, side };
}

QFont QVIcon::iconFont(const QString &tableFamily, double pixelSize)
{
    QFont font;
    const QString family = loadedIconFamily(tableFamily);
    if (!family.isEmpty()) {
        font = QFont(family);
        // A glyph the font lacks must show as missing, never be taken from another font.
        font.setStyleStrategy(QFont::NoFontMerging);
    }
    // A font's pixel size must be a whole number above zero: 16.4 becomes 16 and 0.3 becomes 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    return font;
}

void QVIcon::paint(QPainter *painter, const QRectF &rect, QVIcons icon, const QColor &color)
{
    if (const QVLucideIconsSvg *svg = lucideSvgFor(icon)) {
        QVSvgIcon::paint(painter, rect, svg->svg, color);
        return;
    }
    const QVIconData data = iconDataFor(icon);
    // Checked first because iconFont() falls back to the application font for such a family, which
    // would draw an unrelated character or none.
    if (loadedIconFamily(data.fontFamily).isEmpty()) {
        paintPlaceholder(painter, rect, color);
        return;
    }
    const char32_t codePoint = drawnCodePoint(icon, data);
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setFont(iconFont(data.fontFamily, rect.height()));
    painter->setPen(color);
    // Built from UCS-4 because a code point above U+FFFF needs two UTF-16 units, more than one
    // QChar holds.
    painter->drawText(rect, Qt::AlignCenter, QString::fromUcs4(&codePoint, 1));
    painter->restore();
}

QPixmap QVIcon::pixmap(QVIcons icon, const QColor &color, double size, qreal devicePixelRatio)
{
    const int pixels = std::max(1, static_cast<int>(std::lround(size * devicePixelRatio)));
    QPixmap result(pixels, pixels);
    // Set before the painter opens, so that painting uses logical units: size 24 at ratio 1.5 is
    // 36 pixels wide but is still drawn into a 24-unit square.
    result.setDevicePixelRatio(devicePixelRatio);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    paint(&painter, QRectF(0, 0, size, size), icon, color);
    return result;
}

void QVIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const double side = effectiveSize();
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    paint(&painter, square, m_icon, effectiveColor());
}

bool QVIcon::event(QEvent *event)
{
    // The theme can supply the size as well as the colour, so the layout is told along with the
    // repaint.
    if (event->type() == QVThemeScope::themeChangeEventType()) {
        updateGeometry();
        update();
    }
    return QWidget::event(event);
}

} // namespace qv
