#pragma once

#include <pkg_icons/qv_icon_data.h>
#include <pkg_icons/qv_icons.h>
#include <pkg_icons/qv_lucide_icons_svg.h>

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QWidget>

#include <optional>

class QPainter;
class QRectF;

namespace qv {

// Draws one icon of the kit in a square: its Lucide line drawing (strokes 1.6 wide) when it has
// one, else its font glyph, in one colour. Without a colour it takes the theme's icon colour,
// without a size the theme's icon size, else 24.
class QVIcon : public QWidget
{
    Q_OBJECT

public:
    explicit QVIcon(QVIcons icon, std::optional<QColor> color = std::nullopt,
        std::optional<double> size = std::nullopt, QWidget *parent = nullptr);

    QVIcons icon() const { return m_icon; }

    void setIcon(QVIcons icon);

    const std::optional<QColor> &color() const { return m_color; }

    void setColor(std::optional<QColor> color);

    const std::optional<double> &size() const { return m_size; }

    void setSize(std::optional<double> size);

    // The colour and size the icon is drawn with here (the theme's when not set).
    QColor effectiveColor() const;
    double effectiveSize() const;

    QSize sizeHint() const override;

    QSize minimumSizeHint() const override { return sizeHint(); }

    // The font table's entry for an icon; every icon has one.
    static QVIconData iconData(QVIcons icon) { return iconDataFor(icon); }

    // Paints `icon` into `rect` (a square of the icon's size, logical pixels) in `color`, sharp
    // at the painter's device-pixel ratio. For controls that draw icons themselves.
    static void paint(QPainter *painter, const QRectF &rect, QVIcons icon, const QColor &color);

    // The icon as a pixmap of `size` logical pixels at `devicePixelRatio`.
    static QPixmap pixmap(QVIcons icon, const QColor &color, double size, qreal devicePixelRatio);

    // The font that draws glyphs of the family the icon table names ("EvilIcons" gives the
    // loaded "EvilIcons" font), at `pixelSize`; the kit's fonts are loaded on first use. An
    // unknown family gives the application font.
    static QFont iconFont(const QString &tableFamily, double pixelSize);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QVIcons m_icon;
    std::optional<QColor> m_color;
    std::optional<double> m_size;
};

// Draws one SVG line drawing in a square of `size`, every drawn pixel in one colour. Without a
// colour: black.
class QVSvgIcon : public QWidget
{
    Q_OBJECT

public:
    QVSvgIcon(const QVLucideIconsSvg &icon, std::optional<QColor> color, double size,
        QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // The SVG text with its first stroke-width="2" made 1.6.
    static QByteArray thinned(const QByteArray &svg);

    // Paints `svg` into `rect` in `color` (thinned first), sharp at the painter's pixel ratio.
    static void paint(
        QPainter *painter, const QRectF &rect, const QByteArray &svg, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVLucideIconsSvg m_icon;
    std::optional<QColor> m_color;
    double m_size;
};

} // namespace qv
