#pragma once

#include <QRectF>
#include <QSizeF>
#include <QTransform>

namespace qv {

// What the overlay's geometry depends on. The application is always laid out at the full
// media size and only scaled for display.
struct FeedbackLayoutInput
{
    QSizeF size; // the overlay's own size
    QSizeF mediaSize; // the window's size
    double topPadding = 0; // none on a desktop
    double bottomInset = 0; // no on-screen keyboard on a desktop
    double progress = 0; // the curved open progress, 0 closed to 1 open
    bool showParts = false; // the controls and the sheet are present
    QSizeF controlsSize; // the controls column's wanted size, its 8-pixel left padding included
    double sheetExpansion = 0; // 0 sheet collapsed to 1 fully expanded
    double sheetHeightFraction = 0.25;
};

// Where everything goes, in the overlay's coordinates.
struct FeedbackLayout
{
    double screenshotFraction = 0; // share of the height kept above the collapsed sheet
    double screenshotHeight = 0;

    QRectF screenshot; // the application's slot, its 8-pixel side paddings included
    QRectF controls; // the controls column's slot, its 8-pixel left padding included
    QRectF sheet; // the sheet's whole area (empty when the parts are not shown)
    QRectF sheetVisible; // the part of the sheet area that its current size shows

    double appScale = 1; // the application's scale, open progress and sheet expansion together
    double appOpacity = 1;
    double cornerRadius = 0; // of the application's clip, in its own coordinates
    double controlsScale = 1; // about the centre of the controls column
    double controlsOpacity = 1;
    double sheetCollapsedSize = 1; // the collapsed sheet's share of its area
    double sheetCornerRadius = 20;

    // Maps the application's own coordinates (laid out at the media size) to the overlay's.
    QTransform appTransform;

    // The controls column without its padding, before its scale.
    QRectF controlsColumn() const { return controls.adjusted(8, 0, 0, 0); }
};

FeedbackLayout computeFeedbackLayout(const FeedbackLayoutInput &input);

} // namespace qv
