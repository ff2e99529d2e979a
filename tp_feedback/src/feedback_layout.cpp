/*
 * Computes where the application, controls and sheet go for one moment of the animation, from the
 * input alone and without touching a widget. Progress opens the overlay and sheet expansion then
 * enlarges the sheet while the application fades; both are expected between 0 and 1.
 */
#include <tp_feedback/feedback_layout.h>

#include <algorithm>

namespace qv {

namespace {

// Fits `content` into `box` keeping its aspect ratio and never enlarging it.
QSizeF scaleDown(const QSizeF &content, const QSizeF &box)
{
    // Returned early because the factor divides by both sides.
    if (content.isEmpty()) {
        return content;
    }
    // 400 x 800 in a box of 384 x 600 gives min(1, 0.96, 0.75) = 0.75, so 300 x 600.
    const double factor =
        std::min({ 1.0, box.width() / content.width(), box.height() / content.height() });
    return content * std::max(0.0, factor);
}

} // namespace

FeedbackLayout computeFeedbackLayout(const FeedbackLayoutInput &in)
{
    FeedbackLayout out;
    const double W = in.size.width();
    const double H = in.size.height();
    const double Ws = in.mediaSize.width();
    const double Hs = in.mediaSize.height();
    const double T = in.topPadding;
    const double B = in.bottomInset;
    const double a = in.progress;
    const double e = in.sheetExpansion;
    out.screenshotFraction = Hs > 0 ? (1 - in.sheetHeightFraction) - T / Hs : 0;
    out.screenshotHeight = out.screenshotFraction * Hs;

    if (!in.showParts) {
        out.screenshot = QRectF(0, 0, W, H);
    } else {
        const double cw = std::min(in.controlsSize.width(), W);
        const double ch = std::min(in.controlsSize.height(), out.screenshotHeight);
        const QSizeF box(W - a * cw, H - (H - out.screenshotFraction * Hs) * a);
        const QSizeF fitted = scaleDown(in.mediaSize, box);
        const double dw = fitted.width();
        out.screenshot = QRectF(QPointF(a * (Ws - dw - cw) / 2, a * T), fitted);
        out.controls =
            QRectF(W - (cw + (Ws - dw - cw) / 2) * a, T + (out.screenshotHeight - ch) / 2, cw, ch);
        const double sh = H - B;
        out.sheet = QRectF(0, H - a * (sh + B), W, sh);

        const double area = sh - T;
        const double denominator = Hs - T - B;
        // With heights of 800, a sheet fraction of 0.25, top padding 40 and no inset, this is 200
        // / 760, about 0.26; times the area of 760 it shows 200 again.
        out.sheetCollapsedSize =
            denominator > 0 ? std::min(1.0, in.sheetHeightFraction * Hs / denominator) : 1.0;
        const double extent = out.sheetCollapsedSize + e * (1 - out.sheetCollapsedSize);
        out.sheetVisible = QRectF(0, out.sheet.top() + T + area * (1 - extent), W, area * extent);
        out.sheetCornerRadius = (1 - e) * 20;
    }

    // The application keeps the media size inside its slot less the side paddings, centred;
    // it is scaled there from full size (progress 0) to the slot's width (progress 1), and
    // shrinks and fades further while the sheet is expanded.
    const double innerWidth = std::max(0.0, out.screenshot.width() - 16);
    // A slot 300 wide leaves 284 inside; for a media width of 400 the scale is 0.71.
    const double targetScale = Ws > 0 ? innerWidth / Ws : 1;
    const double openScale = 1 - (1 - targetScale) * a;
    const double fadeScale = 1 - 0.3 * e;
    out.appScale = openScale * fadeScale;
    out.appOpacity = 1 - (1 - 0.01) * e;
    out.cornerRadius = 20 * a;
    out.controlsScale = fadeScale;
    out.controlsOpacity = 1 - e;

    const QPointF centre = out.screenshot.center();
    // QTransform applies the left factor first: the centre goes to the origin, is scaled there,
    // then moves to the slot's centre.
    out.appTransform = QTransform::fromTranslate(-Ws / 2, -Hs / 2)
        * QTransform::fromScale(out.appScale, out.appScale)
        * QTransform::fromTranslate(centre.x(), centre.y());
    return out;
}

} // namespace qv
