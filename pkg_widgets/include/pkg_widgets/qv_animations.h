#pragma once

#include <pkg_icons/qv_icons.h>

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace qv {

// An icon turning one full turn per period, for ever, while it is shown.
class QVSpinner : public QWidget
{
    Q_OBJECT

public:
    // `color` none: the theme's primary colour.
    QVSpinner(QVIcons icon, int durationMs, double size, std::optional<QColor> color,
        QWidget *parent = nullptr);

    QVIcons icon() const { return m_icon; }

    // The turn so far, 0 to 360 degrees.
    double angle() const;

    QColor color() const;

    // The animation that drives the turn (runs only while the spinner is visible).
    QVariantAnimation *controller() const { return m_controller; }

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void prepareImageSoon();

    QVIcons m_icon;
    double m_size;
    std::optional<QColor> m_color;
    QVariantAnimation *m_controller = nullptr;
};

// The progress overlay's animation: the gear at 100 pixels in the theme's primary colour, one
// turn in 3.6 seconds.
class QVProcessingAnimation : public QVSpinner
{
    Q_OBJECT

public:
    explicit QVProcessingAnimation(QWidget *parent = nullptr);
};

// The waiting page's animation: blocks that fall and stack up in a well, drawn in black at 12 %
// opacity and cut to 87 % of the width and 61 % of the height of the drawing, centred.
class QVTetrisAnimation : public QWidget
{
    Q_OBJECT

public:
    explicit QVTetrisAnimation(QWidget *parent = nullptr);

    // The full drawing's size, before the cut.
    static constexpr QSize drawingSize { 200, 200 };

    // One cycle of falling and clearing.
    static constexpr int cycleMs = 4200;

    QVariantAnimation *controller() const { return m_controller; }

    QSize sizeHint() const override;

    // Paints the drawing at `timeMs` into a box of drawingSize at (0, 0), in `color`.
    static void paintFrame(QPainter *painter, int timeMs, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation *m_controller = nullptr;
};

} // namespace qv
