#include "qv_string_printers.h"

#include <pkg_colors/qv_color_extension.h>
#include <pkg_core/qv_microtask_queue.h>
#include <pkg_core/qv_string_extension.h>
#include <pkg_core_ui/qv_log_viewer_store.h>
#include <pkg_rate_limit/qv_debounce.h>
#include <pkg_rate_limit/qv_timer_source.h>
#include <pkg_themes/qv_theme_model.h>
#include <pkg_themes/qv_theme_scope.h>
#include <pkg_themes/themes/qv_brand_themes.h>
#include <pkg_widgets/qv_log_viewer.h>
#include <pkg_widgets/qv_roboto_mono.h>
#include <pkg_widgets/qv_scroll_container.h>
#include <test_support/qv_test_support.h>

#include <QAccessible>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv {
namespace {

constexpr double kAll = std::numeric_limits<double>::infinity();

// A viewer on a store of its own, with time under the test's control.
class LogViewerTest : public ::testing::Test
{
protected:
    void SetUp() override { QVDebounce::setTimerSource(&timers); }

    void TearDown() override
    {
        viewer.reset();
        QVDebounce::setTimerSource(nullptr);
    }

    void makeViewer(double limit, QSize size = { 700, 200 })
    {
        viewer = std::make_unique<QVLogViewer>(
            store, QVLogViewerOptions { .limit = limit, .timerSource = &timers });
        viewer->resize(size);
        viewer->show();
        test::drainAll();
    }

    void add(int count, const QString &prefix = QStringLiteral("entry "))
    {
        for (int i = 1; i <= count; ++i) {
            store.actions().add(QVLogInfo(prefix + QString::number(i)));
        }
        test::drainAll();
    }

    QScrollBar *bar() const { return viewer->scrollContainer()->verticalScrollBar(); }

    QVLogViewerStore store;
    QVManualTimerSource timers;
    std::unique_ptr<QVLogViewer> viewer;
};

TEST(QVLogViewerColours, FollowTheSeveritysPlaceInItsOrder)
{
    const struct
    {
        ErrorSeverity severity;
        QRgb colour;
    } cases[] = {
        { ErrorSeverity::unknown, 0xFFFF0000 },
        { ErrorSeverity::error, 0xFFDC3545 },
        { ErrorSeverity::warning, 0xFFFFC107 },
        { ErrorSeverity::info, 0xFF2196F3 },
        { ErrorSeverity::ok, 0xFF198754 },
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(errorSeverityText(c.severity).toStdString());
        EXPECT_EQ(logSeverityColor(c.severity).rgba(), c.colour);
    }
}

// The viewer paints with the theme of its panel: the designed colours, except where they cannot
// be read there (a bold warning's #FFC107 on a light panel; the red time, the blue info, the red
// error, the green ok and the pure red unknown lines on the dark panel's grey), which take the
// nearest readable colour of their hue.
TEST(QVLogViewerColours, TakeTheReadableColourOfTheirHueWhereTheDesignedOneFails)
{
    const QVThemeData &light = *ThemeQuarnVelmstad::instance().light();
    const QVThemeData &dark = *ThemeQuarnVelmstad::instance().dark();

    const struct
    {
        ErrorSeverity severity;
        const QVThemeData *theme;
        bool mended;
    } cases[] = {
        { ErrorSeverity::warning, &light, true },
        { ErrorSeverity::warning, &dark, false },
        { ErrorSeverity::info, &dark, true },
        { ErrorSeverity::info, &light, false },
        { ErrorSeverity::error, &dark, true },
        { ErrorSeverity::error, &light, false },
        { ErrorSeverity::ok, &dark, true },
        { ErrorSeverity::ok, &light, false },
        { ErrorSeverity::unknown, &dark, true },
        { ErrorSeverity::unknown, &light, false },
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(errorSeverityText(c.severity).toStdString());
        const QColor painted = logSeverityColor(c.severity, *c.theme);
        if (c.mended) {
            EXPECT_GE(
                ColorExtension::contrastRatio(painted, *c.theme->dialogTheme.backgroundColor), 4.5);
            EXPECT_NEAR(painted.hslHueF(), logSeverityColor(c.severity).hslHueF(), 0.02);
        } else {
            EXPECT_EQ(painted, logSeverityColor(c.severity));
        }
    }
    EXPECT_EQ(logTimeColor(light), QVLogRows::kTimeColor);
    EXPECT_GE(
        ColorExtension::contrastRatio(logTimeColor(dark), *dark.dialogTheme.backgroundColor), 4.5);
}

TEST_F(LogViewerTest, ShowsTheNewestEntriesUpToTheLimit)
{
    const struct
    {
        double limit;
        int entries;
        int first;
        int count;
    } cases[] = {
        { 100, 250, 151, 100 },
        { 100, 40, 1, 40 },
        { kAll, 250, 1, 250 },
        { 0, 10, 0, 0 },
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.limit);
        makeViewer(c.limit);
        store.actions().clear();
        add(c.entries);
        const QVLogRows::Shown rows = viewer->rows().rows();
        ASSERT_EQ(rows.size(), c.count);
        for (int i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(rows[i].message(), QStringLiteral("entry %1").arg(c.first + i));
        }
    }
}

TEST_F(LogViewerTest, ALimitCanChangeWhileShown)
{
    makeViewer(kAll);
    add(250);
    viewer->setLimit(100);
    test::drainAll();
    EXPECT_EQ(viewer->rows().rows().size(), 100);
    viewer->setLimit(kAll);
    test::drainAll();
    EXPECT_EQ(viewer->rows().rows().size(), 250);
}

// Without a limit the viewer reads the store's list in place rather than sharing it (which
// would make the store's next add copy the whole list). So it has to tell a list that has grown
// from one emptied and filled again, though both are the same list.
TEST_F(LogViewerTest, ReadsTheStoresListInPlaceAndTellsAGrownListFromARefilledOne)
{
    const auto messages = [this] {
        QStringList out;
        for (const QVLogInfo &row : viewer->rows().rows()) {
            out << row.message();
        }
        return out;
    };
    const auto expected = [](int count, const QString &prefix) {
        QStringList out;
        for (int i = 1; i <= count; ++i) {
            out << prefix + QString::number(i);
        }
        return out;
    };
    makeViewer(100, { 700, 200 });
    add(250);
    viewer->setLimit(kAll);
    test::drainAll();
    EXPECT_EQ(messages(), expected(250, QStringLiteral("entry ")));
    EXPECT_TRUE(store.items().isDetached());
    ASSERT_TRUE(test::waitUntil([this] { return viewer->rows().fullyMeasured(); }));
    const int single = viewer->rows().rowHeight(0);

    // Grown: the rows keep their heights, only the new ones are measured.
    const qint64 measured = viewer->rows().measuredCount();
    add(5, QStringLiteral("more "));
    EXPECT_EQ(
        messages(), expected(250, QStringLiteral("entry ")) + expected(5, QStringLiteral("more ")));
    EXPECT_EQ(viewer->rows().measuredCount(), measured + 5);
    EXPECT_TRUE(store.items().isDetached());

    // Emptied and filled again with more rows than before, before the viewer's rebuild: rows of
    // several lines now, whose heights are measured anew.
    const QString wrapped = QStringLiteral("cell value ").repeated(40) + QStringLiteral("row ");
    store.actions().clear();
    add(300, wrapped);
    EXPECT_EQ(messages(), expected(300, wrapped));
    ASSERT_TRUE(test::waitUntil([this] { return viewer->rows().fullyMeasured(); }));
    for (const int i : { 0, 254, 299 }) {
        EXPECT_GT(viewer->rows().rowHeight(i), 2 * single) << i;
    }
    EXPECT_EQ(bar()->maximum(),
        viewer->rows().laidOutHeight() + 2 * QVLogRows::kPadding
            - viewer->scrollContainer()->viewport()->height());

    // And with fewer, then back under a limit the log exceeds.
    store.actions().clear();
    add(3, QStringLiteral("again "));
    EXPECT_EQ(messages(), expected(3, QStringLiteral("again ")));
    EXPECT_EQ(viewer->rows().rowHeight(2), single);
    add(120, QStringLiteral("last "));
    viewer->setLimit(100);
    test::drainAll();
    EXPECT_EQ(messages(), expected(120, QStringLiteral("last ")).mid(20));
}

TEST_F(LogViewerTest, ClearEmptiesTheList)
{
    makeViewer(kAll);
    add(30);
    store.actions().clear();
    test::drainAll();
    EXPECT_TRUE(viewer->rows().rows().isEmpty());
    EXPECT_EQ(bar()->maximum(), 0);
}

TEST_F(LogViewerTest, FollowsTheEndOnceABurstHasBeenQuietFor150AndThen50Milliseconds)
{
    // Each step: advance the clock, add entries, then read whether the list stands at its end.
    struct Step
    {
        int advanceMs;
        int add;
        bool atEnd;
    };

    const struct
    {
        const char *name;
        double limit;
        std::vector<Step> steps;
    } cases[] = {
        { "one burst", 100,
            { { 0, 60, false }, { 149, 0, false }, { 1, 0, false }, { 49, 0, false },
                { 1, 0, true } } },
        { "entries less than 150 apart restart the wait", 100,
            { { 0, 60, false }, { 100, 1, false }, { 100, 1, false }, { 149, 0, false },
                { 50, 0, false }, { 1, 0, true } } },
        { "no limit keeps the place", kAll,
            { { 0, 60, false }, { 1000, 10, false }, { 1000, 0, false } } },
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        store.actions().clear();
        makeViewer(c.limit);
        int moves = 0;
        const auto counting =
            QObject::connect(bar(), &QScrollBar::valueChanged, [&moves] { ++moves; });
        for (const Step &step : c.steps) {
            timers.advance(step.advanceMs);
            add(step.add);
            ASSERT_GT(bar()->maximum(), 0);
            EXPECT_EQ(bar()->value() == bar()->maximum(), step.atEnd) << timers.now();
        }
        EXPECT_EQ(moves, c.limit == kAll ? 0 : 1);
        QObject::disconnect(counting);
    }
}

TEST_F(LogViewerTest, ClosingBeforeTheScrollScrollsNothing)
{
    makeViewer(100);
    add(5);
    viewer.reset();
    EXPECT_FALSE(QVDebounce::isPending({ nullptr, QString() }));
    timers.advance(500); // neither the debounce nor the 50 ms wait may reach the gone viewer
    EXPECT_EQ(timers.activeCount(), 0);
    add(3);
}

TEST_F(LogViewerTest, KeepsEachRowsHeightForTheWidthAndMeasuresOnlyNewRows)
{
    makeViewer(kAll, { 500, 200 });
    add(1000);
    const qint64 first = viewer->rows().measuredCount();
    EXPECT_EQ(first, 1000);
    add(10);
    EXPECT_EQ(viewer->rows().measuredCount(), first + 10);
    viewer->resize(800, 200);
    test::drainAll();
    EXPECT_EQ(viewer->rows().measuredCount(), first + 10 + 1010);
}

TEST_F(LogViewerTest, WrapsALongMessageOverSeveralLinesAndPaintsOnlyTheVisibleRows)
{
    makeViewer(kAll, { 500, 300 });
    add(2000);
    const QString row = QStringLiteral("Row: ") + QStringLiteral("cell value\t").repeated(40);
    store.actions().add(QVLogInfo(row));
    test::drainAll();
    const QVLogRows &rows = viewer->rows();
    const int single = rows.rowHeight(0);
    const int wrapped = rows.rowHeight(2000);
    EXPECT_GT(wrapped, 4 * single);

    // A wider message column holds the same words in fewer lines.
    viewer->resize(900, 300);
    test::drainAll();
    EXPECT_LT(rows.rowHeight(2000), wrapped);
    EXPECT_EQ(rows.rowHeight(0), single);

    // Text outside the monospace face's range wraps through the text layout.
    store.actions().add(QVLogInfo(QStringLiteral("漢字かな交じり文 ").repeated(60)));
    test::drainAll();
    EXPECT_GT(rows.rowHeight(2001), 4 * single);

    viewer->grab();
    EXPECT_GT(viewer->lastPaintedRows(), 0);
    EXPECT_LE(viewer->lastPaintedRows(), 300 / single + 2);
}

// A message of a megabyte (a workbook's cell quoted in an error) is laid out, painted and told
// to a screen reader only as far as it can be read; the store keeps every character of it.
TEST_F(LogViewerTest, AMegabyteMessageIsShownCutAndKeptWhole)
{
    makeViewer(kAll, { 700, 300 });
    const QString cell = QStringLiteral("1234567 ").repeated(1 << 17);
    const QString messages[] = {
        // In the monospace face's range, broken by counting characters.
        QStringLiteral("FormatException: Row 2, cell L2 (column 12): the count '") + cell
            + QStringLiteral("' is not a whole number."),
        // Outside it, through the text layout.
        QStringLiteral("漢字 ").repeated(1 << 18),
    };
    for (const QString &message : messages) {
        store.actions().add(QVLogInfo(message, ErrorSeverity::error));
        // The same row as it is shown, for comparison.
        store.actions().add(QVLogInfo(readableText(message), ErrorSeverity::error));
    }
    test::drainAll();
    viewer->grab();

    const QVLogRows &rows = viewer->rows();
    ASSERT_EQ(rows.rows().size(), 4);
    for (int i = 0; i < 4; i += 2) {
        SCOPED_TRACE(i);
        EXPECT_GT(store.items().at(i).message().size(), 500 * kReadableTextLength);
        EXPECT_EQ(store.items().at(i).message(), messages[i / 2]);
        EXPECT_EQ(rows.rowHeight(i), rows.rowHeight(i + 1));
    }
    EXPECT_LT(rows.rowHeight(0), 300);

    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(viewer.get());
    ASSERT_NE(list, nullptr);
    store.actions().add(QVLogInfo(messages[0]));
    test::drainAll();
    const QString told = list->text(QAccessible::Value);
    EXPECT_LE(told.size(), store.items().last().time().size() + 2 + kReadableTextLength + 1);
    EXPECT_TRUE(told.endsWith(QChar(0x2026)));
}

// Rows of one to several lines, more than two slices' worth.
QList<QVLogInfo> longLog()
{
    QList<QVLogInfo> entries;
    for (int i = 0; i < 3 * QVLogRows::kMeasureBudget; ++i) {
        entries.append(QVLogInfo(
            QStringLiteral("Row %1: ").arg(i) + QStringLiteral("cell value ").repeated(i % 37)));
    }
    return entries;
}

TEST(QVLogRows, ALongListIsMeasuredInSlicesAndEndsWithExactPlaces)
{
    const QList<QVLogInfo> entries = longLog();
    constexpr int kWidth = 600;
    // Each row's height measured on its own gives the exact places.
    std::vector<int> tops { 0 };
    QVLogRows single;
    for (const QVLogInfo &entry : entries) {
        single.setRows({ entry });
        tops.push_back(tops.back() + single.contentHeight(kWidth) - 2 * QVLogRows::kPadding);
    }

    QVLogRows rows;
    rows.setRows(entries);
    rows.contentHeight(kWidth);
    EXPECT_FALSE(rows.fullyMeasured());
    EXPECT_LE(rows.measuredCount(), QVLogRows::kMeasureBudget);
    int calls = 1;
    while (!rows.fullyMeasured()) {
        rows.measureSlice();
        rows.contentHeight(kWidth);
        ASSERT_LT(++calls, 10);
    }
    EXPECT_EQ(rows.measuredCount(), entries.size());
    EXPECT_EQ(rows.contentHeight(kWidth), tops.back() + 2 * QVLogRows::kPadding);
    for (int i = 0; i < entries.size(); i += 97) {
        ASSERT_EQ(rows.rowTop(i), QVLogRows::kPadding + tops[i]) << i;
        ASSERT_EQ(rows.rowHeight(i), tops[i + 1] - tops[i]) << i;
        ASSERT_EQ(rows.rowAt(rows.rowTop(i)), i);
    }
}

// The block-wise heights against a plain list of heights, summed row by row, through the steps
// a log takes: rows measured here and there (within and across blocks, again with a new
// height), the list grown and cut at a block's edge and inside one, every height forgotten.
TEST(QVRowHeights, AgreeWithHeightsSummedRowByRow)
{
    constexpr int kMinimum = 13;
    constexpr qsizetype kBlock = QVRowHeights::kBlockRows;
    QVRowHeights heights;
    std::vector<int> plain;
    const auto check = [&](const char *step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(heights.size(), qsizetype(plain.size()));
        qint64 sum = 0;
        qsizetype count = 0;
        for (const int h : plain) {
            if (h >= 0) {
                sum += h;
                ++count;
            }
        }
        const int estimate = count > 0 ? std::max(kMinimum, int(sum / count)) : kMinimum;
        int y = 0;
        for (qsizetype i = 0; i < qsizetype(plain.size()); ++i) {
            const int h = plain[size_t(i)] >= 0 ? plain[size_t(i)] : estimate;
            ASSERT_EQ(heights.measured(i), plain[size_t(i)]) << i;
            ASSERT_EQ(heights.height(i), h) << i;
            ASSERT_EQ(heights.top(i), y) << i;
            ASSERT_EQ(heights.rowAt(y), i) << i;
            ASSERT_EQ(heights.rowAt(y + h - 1), i) << i;
            y += h;
        }
        ASSERT_EQ(heights.top(heights.size()), y);
        ASSERT_EQ(heights.rowAt(y), heights.size());
        ASSERT_EQ(heights.rowAt(-5), 0);
    };
    const auto measure = [&](qsizetype i, int h) {
        heights.setMeasured(i, h);
        plain[size_t(i)] = h;
    };
    const auto resize = [&](qsizetype n) {
        heights.resize(n);
        plain.resize(size_t(n), -1);
    };

    heights.reset(0, kMinimum);
    check("empty");
    resize(3 * kBlock + 17);
    check("none measured");
    for (const qsizetype i : { qsizetype(0), qsizetype(1), kBlock - 1, kBlock, 2 * kBlock + 5 }) {
        measure(i, int(20 + i % 7));
    }
    check("some measured, some blocks untouched");
    measure(kBlock, 44);
    measure(1, 1);
    check("measured again");
    for (qsizetype i = 0; i < 2 * kBlock; ++i) {
        measure(i, int(15 + i % 5));
    }
    check("two blocks whole");
    resize(5 * kBlock);
    measure(5 * kBlock - 1, 90);
    check("grown");
    resize(2 * kBlock + 3);
    check("cut inside a block");
    resize(kBlock);
    check("cut at a block's edge");
    heights.forgetMeasured();
    std::fill(plain.begin(), plain.end(), -1);
    check("forgotten");
    heights.reset(kBlock + 1, kMinimum);
    plain.assign(size_t(kBlock + 1), -1);
    check("reset");
}

// A run's end: the limit lifted on a long log, its summary replacing it a moment later. The
// long log is not measured in the meantime beyond its first slice and the rows painted.
TEST_F(LogViewerTest, ALongLogReplacedRightAfterTheLimitIsLiftedIsNotMeasured)
{
    makeViewer(100, { 700, 200 });
    for (const QVLogInfo &entry : longLog()) {
        store.actions().add(entry);
    }
    test::drainAll();
    const QVLogRows &rows = viewer->rows();
    const qint64 before = rows.measuredCount();
    viewer->setLimit(kAll);
    MicrotaskQueue::current().drain(); // the rebuild
    QCoreApplication::processEvents(); // a turn of the event loop, with the paint
    EXPECT_LT(rows.measuredCount() - before, QVLogRows::kMeasureBudget + 100);
    ASSERT_FALSE(rows.fullyMeasured());

    store.actions().clear();
    add(3, QStringLiteral("summary "));
    test::drainAll();
    EXPECT_TRUE(rows.fullyMeasured());
    EXPECT_LT(rows.measuredCount() - before, QVLogRows::kMeasureBudget + 100 + 3);
}

TEST_F(LogViewerTest, KeepsTheTopRowInPlaceWhileALongListIsMeasured)
{
    makeViewer(100, { 700, 200 });
    for (const QVLogInfo &entry : longLog()) {
        store.actions().add(entry);
    }
    test::drainAll();
    viewer->setLimit(kAll);
    MicrotaskQueue::current().drain(); // the rebuild, before the slices' turns
    const QVLogRows &rows = viewer->rows();
    ASSERT_FALSE(rows.fullyMeasured());

    // Beyond the first slice: the row's place is estimated when the view goes there.
    const int row = 2 * QVLogRows::kMeasureBudget + 500;
    bar()->setValue(rows.rowTop(row));
    ASSERT_EQ(bar()->value(), rows.rowTop(row));
    ASSERT_TRUE(test::waitUntil([&] { return rows.fullyMeasured(); }));
    test::drainAll();

    EXPECT_EQ(bar()->value(), rows.rowTop(row));
    EXPECT_EQ(bar()->maximum(),
        rows.laidOutHeight() + 2 * QVLogRows::kPadding
            - viewer->scrollContainer()->viewport()->height());
}

// The scroll bar's track and thumb are always shown, and on the dark panel the thumb stands out
// from its track (3:1), whatever the application's style draws scroll bars like.
TEST_F(LogViewerTest, TheScrollBarsThumbStandsOutFromItsTrackInDarkMode)
{
    QVThemeModel themes;
    QVThemeScope scope(themes.light(), themes.dark(), QVThemeMode::dark);
    auto *viewerWidget =
        new QVLogViewer(store, QVLogViewerOptions { .limit = kAll, .timerSource = &timers });
    scope.setChild(viewerWidget);
    scope.resize(700, 200);
    scope.show();
    add(300);
    QScrollBar *scrollBar = viewerWidget->scrollContainer()->verticalScrollBar();
    scrollBar->setValue(scrollBar->maximum() / 2);
    ASSERT_GT(scrollBar->maximum(), 0);
    EXPECT_FALSE(scrollBar->style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, scrollBar));
    const QImage image = scrollBar->grab().toImage();
    QStyleOptionSlider option;
    option.initFrom(scrollBar);
    option.orientation = Qt::Vertical;
    option.minimum = scrollBar->minimum();
    option.maximum = scrollBar->maximum();
    option.sliderPosition = scrollBar->sliderPosition();
    option.sliderValue = scrollBar->value();
    option.pageStep = scrollBar->pageStep();
    const QRect thumb = scrollBar->style()->subControlRect(
        QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, scrollBar);
    ASSERT_TRUE(thumb.isValid());
    const double ratio = image.devicePixelRatio();
    const QColor thumbColour = image.pixelColor(thumb.center() * ratio);
    const int trackY = thumb.top() > scrollBar->height() / 2
        ? thumb.top() / 2
        : (thumb.bottom() + scrollBar->height()) / 2;
    const QColor trackColour = image.pixelColor(QPoint(scrollBar->width() / 2, trackY) * ratio);
    const QColor panel = *themes.dark()->dialogTheme.backgroundColor;
    EXPECT_GE(ColorExtension::contrastRatio(thumbColour, trackColour), 3.0)
        << thumbColour.name().toStdString() << " on " << trackColour.name().toStdString();
    EXPECT_NE(trackColour, panel);
}

TEST_F(LogViewerTest, PaintsTimeAndMessageInTheirColoursWithBoldHeavier)
{
    const auto inkOf = [this](bool bold, QRgb colour, int fromX, int toX) {
        store.actions().clear();
        store.actions().add(
            QVLogInfo(QStringLiteral("WWWW warning text"), ErrorSeverity::warning, bold));
        test::drainAll();
        const QImage image = viewer->scrollContainer()->viewport()->grab().toImage();
        int ink = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = fromX; x < toX; ++x) {
                const QColor c = image.pixelColor(x, y);
                const QColor want = QColor::fromRgb(colour);
                ink += std::abs(c.red() - want.red()) + std::abs(c.green() - want.green())
                        + std::abs(c.blue() - want.blue())
                    < 60;
            }
        }
        return ink;
    };
    makeViewer(kAll, { 700, 200 });
    // The message column starts after the 10-pixel padding and the 170-pixel time column.
    const int messageX = 10 + 170;
    // A warning is designed #FFC107, bold or not; on the light panel (1.6:1 on white) it is
    // painted in the nearest amber that can be read there.
    const QRgb warning =
        logSeverityColor(ErrorSeverity::warning, *QVThemeScope::of(viewer.get())).rgba();
    ASSERT_EQ(QVThemeScope::of(viewer.get())->brightness(), QVBrightness::light);
    EXPECT_NE(warning, 0xFFFFC107);
    const int normal = inkOf(false, warning, messageX, 690);
    const int bold = inkOf(true, warning, messageX, 690);
    EXPECT_GT(normal, 10);
    EXPECT_GT(bold, normal);
    EXPECT_GT(inkOf(true, 0xFFDC3545, 0, messageX), 10);
    EXPECT_EQ(inkOf(true, 0xFFDC3545, messageX, 690), 0);
    EXPECT_EQ(inkOf(false, warning, 0, messageX), 0);
}

// The ink of `colour` in `area` of `image`: pixels within a small distance of it.
int inkIn(const QImage &image, const QRect &area, QRgb colour)
{
    const QColor want = QColor::fromRgb(colour);
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            ink += std::abs(c.red() - want.red()) + std::abs(c.green() - want.green())
                    + std::abs(c.blue() - want.blue())
                < 60;
        }
    }
    return ink;
}

TEST_F(LogViewerTest, TheTimeOfABoldEntryKeepsTheNormalWeight)
{
    makeViewer(kAll, { 700, 200 });
    const QVLogInfo entry(QStringLiteral("bold warning"), ErrorSeverity::warning, true);
    store.actions().add(entry);
    test::drainAll();
    const QImage shown = viewer->scrollContainer()->viewport()->grab().toImage();
    const QRect timeBox(10, 10, 170, viewer->rows().rowHeight(0));
    // The time as it must look: Roboto Mono at 11 pixels in #DC3545, on the list's background.
    const auto drawn = [&](bool bold) {
        QImage image(shown.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(shown.pixelColor(2, 2));
        QPainter painter(&image);
        painter.setFont(QVRobotoMono::font(11, bold));
        painter.setPen(QColor(0xDC, 0x35, 0x45));
        painter.drawText(timeBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, entry.time());
        painter.end();
        return inkIn(image, timeBox, 0xFFDC3545);
    };
    const int normal = drawn(false);
    const int heavy = drawn(true);
    ASSERT_GT(heavy, normal + 20) << "the two weights must be told apart";
    EXPECT_NEAR(inkIn(shown, timeBox, 0xFFDC3545), normal, 5);
}

TEST_F(LogViewerTest, WritesIn11PixelRobotoMonoWithinThePadding)
{
    makeViewer(kAll, { 900, 200 });
    store.actions().add(QVLogInfo(QStringLiteral("M").repeated(50), ErrorSeverity::info));
    test::drainAll();
    const QImage image = viewer->scrollContainer()->viewport()->grab().toImage();
    int first = -1;
    int last = -1;
    int top = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < 40; ++y) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > 150 && c.red() < 120) { // the info blue, #2196F3
                first = first < 0 ? x : first;
                last = x;
                top = top < 0 ? y : std::min(top, y);
            }
        }
    }
    const QFontMetricsF metrics(QVRobotoMono::font(11));
    ASSERT_GE(first, 0);
    // The letter's own side bearing is at most two pixels.
    EXPECT_GE(first, 10 + 170);
    EXPECT_LE(first, 10 + 170 + 2);
    EXPECT_NEAR(last - first, 50 * metrics.horizontalAdvance(QLatin1Char('M')), 4);
    EXPECT_NEAR(top, 10 + metrics.ascent() - metrics.capHeight(), 1);
    EXPECT_EQ(viewer->rows().rowHeight(0), QFontMetrics(QVRobotoMono::font(11)).height());
}

TEST_F(LogViewerTest, KeepsWrappedLinesInsideTheMessageColumn)
{
    makeViewer(kAll, { 520, 400 });
    for (const bool bold : { false, true }) {
        store.actions().add(QVLogInfo(QStringLiteral("Row: ")
                + QStringLiteral("WWWWWWW, ").repeated(30) + QStringLiteral("M").repeated(200),
            ErrorSeverity::info, bold));
    }
    test::drainAll();
    const QImage image = viewer->scrollContainer()->viewport()->grab().toImage();
    const int width = viewer->scrollContainer()->viewport()->width();
    // The message column: 170 pixels in from the 10-pixel padding, as wide as the width
    // inside the padding less 230 pixels.
    const int columnEnd = 10 + 170 + (width - 2 * 10 - 230);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 10 + 170; x < image.width() - 20; ++x) {
            const bool ink =
                image.pixelColor(x, y).blue() > 150 && image.pixelColor(x, y).red() < 120;
            (x < columnEnd ? inside : outside) += ink;
        }
    }
    EXPECT_GT(inside, 500);
    EXPECT_EQ(outside, 0);
}

TEST_F(LogViewerTest, TellsAccessibilityWhatItHolds)
{
    makeViewer(kAll);
    viewer->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    add(3);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(viewer.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), "Log");
    EXPECT_EQ(list->text(QAccessible::Description), "3 entries");
    EXPECT_TRUE(list->text(QAccessible::Value).endsWith("  entry 3"));
    viewer->setLocale(QLocale(QLocale::Dutch, QLocale::Netherlands));
    EXPECT_EQ(list->text(QAccessible::Name), "Logboek");
}

// Rows in view and the last row are list items named by time and message; new rows are
// announced; a row's interface stays the same while it is offered and goes once it is not.
TEST_F(LogViewerTest, OffersTheRowsInViewAndTheLastRowToAccessibility)
{
    static QList<QString> created;
    created.clear();
    // Without a screen reader Qt drops accessibility events; the log's go to a recorder.
    QVLogViewer::setAccessibleAnnouncer([](QAccessibleEvent *event) {
        if (event->type() == QAccessible::ObjectCreated && event->accessibleInterface()) {
            created.append(event->accessibleInterface()->text(QAccessible::Name));
        }
    });
    makeViewer(kAll, { 700, 120 });
    add(40);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(viewer.get());
    ASSERT_NE(list, nullptr);
    // The top rows are in view; the last row is offered too, after them.
    const int count = list->childCount();
    ASSERT_GE(count, 3);
    EXPECT_LT(count, 40);
    QAccessibleInterface *first = list->child(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->role(), QAccessible::ListItem);
    const QVLogInfo &entry1 = store.items().first();
    EXPECT_EQ(first->text(QAccessible::Name), entry1.time() + QStringLiteral("  entry 1"));
    QAccessibleInterface *last = list->child(count - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->text(QAccessible::Name).endsWith(QStringLiteral("  entry 40")));
    EXPECT_EQ(list->indexOfChild(last), count - 1);
    EXPECT_EQ(last->parent(), list);
    EXPECT_EQ(list->child(count - 1), last); // kept by entry
    const QAccessible::Id lastId = QAccessible::uniqueId(last);
    // Pressing a row brings it into view.
    ASSERT_NE(first->actionInterface(), nullptr);
    bar()->setValue(bar()->maximum());
    first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(bar()->value(), 0);

    // A new row is announced and becomes the last child; the old last row is no longer
    // offered and is released.
    created.clear();
    add(1, QStringLiteral("renamed "));
    ASSERT_FALSE(created.isEmpty());
    EXPECT_TRUE(created.last().endsWith(QStringLiteral("  renamed 1")));
    const int after = list->childCount();
    EXPECT_TRUE(
        list->child(after - 1)->text(QAccessible::Name).endsWith(QStringLiteral("  renamed 1")));
    EXPECT_EQ(QAccessible::accessibleInterface(lastId), nullptr);

    // Cleared, the list has no rows and holds no interfaces.
    const QAccessible::Id firstId = QAccessible::uniqueId(list->child(0));
    store.actions().clear();
    test::drainAll();
    EXPECT_EQ(list->childCount(), 0);
    EXPECT_EQ(QAccessible::accessibleInterface(firstId), nullptr);

    QVLogViewer::setAccessibleAnnouncer(nullptr);
}

TEST(QVScrollToTopRule, ShowsAfterComingBackTowardsTheTopBeyond500Pixels)
{
    // (offset fed, prompt shown afterwards)
    const struct
    {
        const char *name;
        std::vector<std::pair<int, bool>> steps;
    } cases[] = {
        { "down only", { { 300, false }, { 900, false }, { 2000, false } } },
        { "back 200 is not enough", { { 1000, false }, { 800, false } } },
        { "back more than 200", { { 1000, false }, { 799, true } } },
        { "back under 500", { { 600, false }, { 350, false } } },
        { "hides after more than 200 down",
            { { 1000, false }, { 700, true }, { 900, true }, { 901, false } } },
        { "down counts from the nearest point",
            { { 2000, false }, { 1500, true }, { 1000, true }, { 1150, true }, { 1201, false } } },
        { "hides at 500 or less", { { 2000, false }, { 1500, true }, { 500, false } } },
        { "shows again", { { 2000, false }, { 1500, true }, { 1800, false }, { 1599, true } } },
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QVScrollToTopRule rule;
        for (const auto &[offset, shown] : c.steps) {
            EXPECT_EQ(rule.update(offset), shown) << offset;
        }
    }
}

TEST_F(LogViewerTest, ThePromptAppearsWhenScrollingBackAndTakesTheListToTheTop)
{
    makeViewer(kAll, { 600, 200 });
    add(400);
    QVScrollContainer *container = viewer->scrollContainer();
    bar()->setValue(3000);
    bar()->setValue(2500);
    EXPECT_TRUE(container->prompt()->isShown());
    container->prompt()->click();
    EXPECT_TRUE(test::waitUntil([&] { return bar()->value() == 0; }));
    EXPECT_FALSE(container->prompt()->isShown());
}

TEST(QVScrollContainer, ClipsItsContentToTheBandAskedFor)
{
    // Content that paints well past any band, as the log's last row hangs below the view: the
    // container clips it itself, whatever clip the window system sets around the paint.
    struct Overdrawing : QVScrollContent
    {
        int contentHeight(int) override { return 1000; }

        void paintContent(QPainter &painter, int width, int top, int bottom) override
        {
            clips.append(painter.hasClipping() ? painter.clipBoundingRect() : QRectF());
            painter.fillRect(QRect(0, top - 100, width, bottom - top + 200), Qt::red);
        }

        QList<QRectF> clips;
    } content;

    QVScrollContainer container(&content, nullptr);
    container.resize(200, 100);
    container.show();
    test::drainAll();
    container.verticalScrollBar()->setValue(300);
    ASSERT_EQ(container.offset(), 300);

    content.clips.clear();
    const QImage image = container.viewport()->grab(QRect(0, 40, 150, 20)).toImage();
    ASSERT_EQ(content.clips.size(), 1);
    // In content coordinates: the band 40 pixels down the view, scrolled by 300.
    EXPECT_EQ(content.clips.first(), QRectF(0, 340, 150, 20));
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::red));
}

} // namespace
} // namespace qv
