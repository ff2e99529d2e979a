/*
 * Checks computeFeedbackLayout(), which places the scaled application, the controls and the sheet
 * for a given window and state. The first test goes through window sizes, padding and opening
 * progress, the second through the expansion of the sheet. Expected values are written as formulas
 * where they are not whole numbers.
 */
#include <tp_feedback/feedback_layout.h>

#include <gtest/gtest.h>

namespace qv {
namespace {

void expectRect(const QRectF &actual, const QRectF &expected)
{
    // A hundredth of a unit allows for fractional sizes such as 520 * 16 / 9 = 924.44.
    EXPECT_NEAR(actual.x(), expected.x(), 0.01);
    EXPECT_NEAR(actual.y(), expected.y(), 0.01);
    EXPECT_NEAR(actual.width(), expected.width(), 0.01);
    EXPECT_NEAR(actual.height(), expected.height(), 0.01);
}

TEST(FeedbackLayout, PlacesApplicationControlsAndSheetOverWindowSizesAndProgress)
{
    struct Row
    {
        const char *name;
        QSizeF window;
        double top, inset, progress;
        // False for the closed state, in which the controls and the sheet are expected to be
        // empty.
        bool showParts;
        double expansion;
        QRectF screenshot;
        double controlsX, controlsY;
        QRectF sheetVisible;
        double appScale;
    };

    const QSizeF controls(80, 400);
    // How the numbers arise: the application gets three quarters of the height, keeps the window's
    // proportions and is centred in the width left beside the 80 wide controls. At 800 x 1000 that
    // is 750 high and 600 wide, at (720 - 600) / 2 = 60. Controls are centred in that height: (750
    // - 400) / 2 = 175. While opening, the sheet slides up by one window height: at half progress
    // its top is at 540 + 360 = 900. The application's scale leaves 16 units of its slot's width
    // free.
    static const Row rows[] = {
        { "closed", { 1280, 720 }, 0, 0, 0, false, 0, { 0, 0, 1280, 720 }, 0, 0, {}, 1 },
        // The application's box is 1200 x 540, fitted 960 x 540 at (120, 0); controls at 1080.
        { "open", { 1280, 720 }, 0, 0, 1, true, 0, { 120, 0, 960, 540 }, 1080, 70,
            { 0, 540, 1280, 180 }, (960 - 16) / 1280.0 },
        { "half open", { 1280, 720 }, 0, 0, 0.5, true, 0, { 20, 0, 1120, 630 }, 1220, 70,
            { 0, 900, 1280, 180 }, 1 - (1 - (1120 - 16) / 1280.0) * 0.5 },
        { "opening starts", { 1280, 720 }, 0, 0, 0, true, 0, { 0, 0, 1280, 720 }, 1280, 70,
            { 0, 1260, 1280, 180 }, 1 },
        { "larger window", { 1600, 900 }, 0, 0, 1, true, 0, { 160, 0, 1200, 675 }, 1360, 137.5,
            { 0, 675, 1600, 225 }, (1200 - 16) / 1600.0 },
        { "tall window", { 800, 1000 }, 0, 0, 1, true, 0, { 60, 0, 600, 750 }, 660, 175,
            { 0, 750, 800, 250 }, (600 - 16) / 800.0 },
        // Top padding and a keyboard: the collapsed sheet still shows a quarter of the height
        // above the keyboard.
        { "padding and inset", { 1280, 720 }, 20, 100, 1, true, 0,
            { (1280 - 520 * 16 / 9.0 - 80) / 2, 20, 520 * 16 / 9.0, 520 }, 0, 80,
            { 0, 440, 1280, 180 }, (520 * 16 / 9.0 - 16) / 1280 },
        { "sheet expanded", { 1280, 720 }, 0, 0, 1, true, 1, { 120, 0, 960, 540 }, 1080, 70,
            { 0, 0, 1280, 720 }, (960 - 16) / 1280.0 * 0.7 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FeedbackLayoutInput in;
        in.size = row.window;
        in.mediaSize = row.window;
        in.topPadding = row.top;
        in.bottomInset = row.inset;
        in.progress = row.progress;
        in.showParts = row.showParts;
        in.controlsSize = controls;
        in.sheetExpansion = row.expansion;
        const FeedbackLayout l = computeFeedbackLayout(in);
        expectRect(l.screenshot, row.screenshot);
        EXPECT_NEAR(l.appScale, row.appScale, 1e-9);
        if (row.showParts) {
            // 0 means that the row does not check the position: "padding and inset" leaves it out.
            if (row.controlsX != 0) {
                EXPECT_NEAR(l.controls.x(), row.controlsX, 0.01);
            }
            EXPECT_NEAR(l.controls.y(), row.controlsY, 0.01);
            expectRect(l.sheetVisible, row.sheetVisible);
        } else {
            EXPECT_TRUE(l.controls.isEmpty());
            EXPECT_TRUE(l.sheet.isEmpty());
        }
        // The application is laid out at the window's size, centred in its slot.
        const QPointF centre =
            l.appTransform.map(QPointF(row.window.width() / 2, row.window.height() / 2));
        // Scaling and moving must agree: the middle of the window has to land in the middle of the
        // slot, also where the expanded sheet shrinks the application further.
        EXPECT_NEAR(centre.x(), l.screenshot.center().x(), 1e-6);
        EXPECT_NEAR(centre.y(), l.screenshot.center().y(), 1e-6);
        const QRectF shown = l.appTransform.mapRect(QRectF(QPointF(), row.window));
        EXPECT_NEAR(shown.width(), row.window.width() * row.appScale, 1e-6);
    }
}

TEST(FeedbackLayout, ExpandingTheSheetShrinksAndFadesWhatIsAboveIt)
{
    struct Row
    {
        double expansion;
        double fade;
        double appOpacity;
        double controlsOpacity;
        double sheetRadius;
    };

    // The values run in a straight line with the expansion e: fade is 1 - 0.3e, the application's
    // opacity 1 - 0.99e, the controls' opacity 1 - e and the sheet's radius 20(1 - e). At 0.5 this
    // gives 0.85, 0.505, 0.5 and 10. The application stops at 0.01 and does not reach zero.
    static const Row rows[] = {
        { 0, 1, 1, 1, 20 },
        { 0.5, 0.85, 0.505, 0.5, 10 },
        { 1, 0.7, 0.01, 0, 0 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.expansion);
        FeedbackLayoutInput in;
        in.size = in.mediaSize = QSizeF(1280, 720);
        in.progress = 1;
        in.showParts = true;
        in.controlsSize = QSizeF(80, 400);
        in.sheetExpansion = row.expansion;
        const FeedbackLayout l = computeFeedbackLayout(in);
        // The open layout's scale, 944 / 1280 = 0.7375, is multiplied by the fade, so a fully
        // expanded sheet leaves 0.51625.
        EXPECT_NEAR(l.appScale, (960 - 16) / 1280.0 * row.fade, 1e-9);
        EXPECT_NEAR(l.controlsScale, row.fade, 1e-9);
        EXPECT_NEAR(l.appOpacity, row.appOpacity, 1e-9);
        EXPECT_NEAR(l.controlsOpacity, row.controlsOpacity, 1e-9);
        EXPECT_NEAR(l.sheetCornerRadius, row.sheetRadius, 1e-9);
        // The application's own corners keep their radius while the sheet's corners flatten.
        EXPECT_NEAR(l.cornerRadius, 20, 1e-9);
    }
}

} // namespace
} // namespace qv
