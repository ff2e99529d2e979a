#pragma once

#include <pkg_core/qv_error_severity.h>
#include <pkg_core_ui/qv_log_info.h>
#include <pkg_themes/qv_theme_data.h>
#include <pkg_ui_flux/qv_action.h>

#include <QColor>
#include <QFont>
#include <QList>
#include <QWidget>

#include <algorithm>
#include <bitset>
#include <limits>
#include <memory>
#include <vector>

class QAccessibleEvent;

namespace qv {

class QVLogViewerStore;
class QVScrollContainer;
class QVTimerSource;

// The colour of a log message by its severity, by the severity's place in the declared order:
// the value before error #FF0000, error #DC3545, warning #FFC107, info #2196F3, ok #198754.
QColor logSeverityColor(ErrorSeverity severity);

// The colour a message of that severity is painted in with `theme`: as above, but warnings are
// a darker amber on a light panel, and info, error, ok and unknown lines lighter on a dark one,
// where the colours above cannot be read (QVReadableColors).
QColor logSeverityColor(ErrorSeverity severity, const QVThemeData &theme);

// The time column's colour with `theme`: #DC3545, a lighter red on a dark panel.
QColor logTimeColor(const QVThemeData &theme);

// The log viewer's rows: each entry's time (170 pixels, #DC3545) beside its message (the width
// less 230 pixels, coloured by severity, bold when the entry says so), in Roboto Mono at 11
// pixels, within 10 pixels of padding. Messages wrap at blanks (anywhere in a word longer than a
// line) and are plain text. Each row's height is kept for the current width, so that new entries
// and scrolling cost only the new and the visible rows. A message longer than
// kReadableTextLength is drawn (and told to a screen reader) cut at that length, followed by
// "…"; the store keeps it whole. A message in characters that the face
// draws at its one advance (Latin, as a run's texts are) is broken into lines by counting
// characters, some fifty times faster than shaping it; any other goes through QTextLayout.
//
// A long list is measured a slice at a time (kMeasureBudget worth of rows not yet measured, from
// the top): contentHeight measures a smaller first slice of a list or of a new width
// (kFirstSliceBudget), and the last;
// the slices between follow a turn of the event loop each, from kMeasureWaitMs after the list
// was shown (a run's log, lifted at the run's end just before its summary replaces it, is not
// measured further); painting measures the rows it paints, and the rest count with the average
// height of the rows measured until their turn comes. So neither a long list nor a new width
// holds the window up; once every row is measured the heights and positions are exact. The
// heights are kept in blocks of rows (QVRowHeights): showing, growing or measuring a long list
// costs its blocks, not its rows.
//
// The heights of a list of rows, each measured or not yet (counted with the average of those
// measured, at least a minimum), and the rows' tops. The rows lie in blocks of kBlockRows: a
// block holds its rows' heights once one of them is measured, and the tops are summed per block
// when asked for after a change. So a list of half a million rows is shown, grown or measured a
// slice further at the cost of its two thousand blocks, never of every row.
class QVRowHeights
{
public:
    static constexpr qsizetype kBlockRows = 256;

    // `count` rows, none measured; the estimate never falls below `minimum`.
    void reset(qsizetype count, int minimum);
    // Rows added at the end (unmeasured) or taken off it.
    void resize(qsizetype count);
    // Every row unmeasured again (a new width).
    void forgetMeasured();

    qsizetype size() const { return m_count; }

    // The measured height of row `i`, -1 while unmeasured.
    int measured(qsizetype i) const;
    void setMeasured(qsizetype i, int height);
    // The height counted for row `i`: measured, or the estimate.
    int height(qsizetype i) const;
    // Content y of row `i`'s top; top(size()) is the height of all rows.
    int top(qsizetype i) const;
    // The first row whose bottom lies below `y` (size() when none).
    qsizetype rowAt(int y) const;

private:
    struct Block
    {
        std::vector<int> heights; // empty while no row of the block is measured
        qint64 measuredSum = 0;
        int measuredRows = 0;
    };

    qsizetype rowsIn(qsizetype block) const;
    void refresh() const;

    std::vector<Block> m_blocks;
    qsizetype m_count = 0;
    int m_minimum = 0;
    qint64 m_measuredSum = 0;
    qsizetype m_measuredRows = 0;
    // Summed when asked for after a change: each block's top, one past the last, and the
    // estimate they were summed with.
    mutable std::vector<int> m_blockTops;
    mutable int m_estimate = 0;
    mutable bool m_dirty = true;
};

class QVLogRows
{
public:
    static constexpr int kPadding = 10;
    // Rows measured per slice: a row broken by counting characters costs 1, one shaped by
    // QTextLayout kShapedCost (about 1 ms in all on an ordinary machine).
    static constexpr int kMeasureBudget = 2000;
    // The first slice of a list or of a width, measured at once: enough rows to estimate the
    // rest from, few enough to leave the turn that shows the list light.
    static constexpr int kFirstSliceBudget = 500;
    static constexpr int kShapedCost = 50;
    static constexpr int kTimeWidth = 170;
    static constexpr int kMessageInset = 230;
    static constexpr int kFontPixelSize = 11;
    static const QColor kTimeColor;

    // The rows shown, read where they lie: valid until the rows are next set or, for rows read
    // in place, until their list next changes.
    class Shown
    {
    public:
        Shown(const QVLogInfo *data, qsizetype size)
            : m_data(data)
            , m_size(size)
        { }

        qsizetype size() const { return m_size; }

        bool isEmpty() const { return m_size == 0; }

        const QVLogInfo &at(qsizetype i) const
        {
            Q_ASSERT(i >= 0 && i < m_size);
            return m_data[i];
        }

        const QVLogInfo &operator[](qsizetype i) const { return at(i); }

        const QVLogInfo &first() const { return at(0); }

        const QVLogInfo &last() const { return at(m_size - 1); }

        const QVLogInfo *begin() const { return m_data; }

        const QVLogInfo *end() const { return m_data + m_size; }

    private:
        const QVLogInfo *m_data;
        qsizetype m_size;
    };

    QVLogRows();
    QVLogRows(const QVLogRows &) = delete;
    QVLogRows &operator=(const QVLogRows &) = delete;

    // Puts `rows`, a list of our own, in place of the rows shown; heights of rows kept from
    // before (matched by entry id, the store only ever appends) are not measured again. Rows
    // that only add to those shown are appended to our list; otherwise gives the list of our
    // own that was replaced.
    QList<QVLogInfo> setRows(QList<QVLogInfo> rows);

    // Shows all of `list` read in place, without sharing it: a list that only grows at its end
    // until it is replaced or emptied (the store's live list), which must outlive its use here.
    // Its rows up to its present size are shown until the next call; when it has only grown
    // since the last call, the rows shown keep their heights. Gives the list of our own that was
    // replaced, if any.
    QList<QVLogInfo> showInPlace(const QList<QVLogInfo> &list);

    Shown rows() const { return { m_list->constData(), shownCount() }; }

    // The id of the last row shown when the rows were last set (empty when there were none),
    // whatever has become of the list read in place since.
    const QString &lastId() const { return m_lastId; }

    // Height of all rows with padding, for a viewport `width` wide; measures the first slice of
    // rows of a list or of a width first, and the rows not yet measured when they fit in one
    // slice (the slices between are left to measureSlice).
    int contentHeight(int width);

    // Measures the next slice of rows not yet measured (`budget` worth), from the top, for the
    // last width.
    void measureSlice(int budget = kMeasureBudget);

    // Height of the rows as laid out, without padding.
    int laidOutHeight() const { return m_heights.top(shownCount()); }

    // Whether every row's height is measured rather than estimated.
    bool fullyMeasured() const { return m_next >= shownCount(); }

    // Content y of row `index`'s top, for the width of the last contentHeight.
    int rowTop(int index) const;

    // Height of row `index` (estimated while unmeasured), for the width of the last
    // contentHeight.
    int rowHeight(int index) const { return m_heights.height(index); }

    // The first row whose bottom lies below content y `y` (rows().size() when none).
    int rowAt(int y) const;

    // Paints the rows that meet the band from `top` to `bottom`, measuring those not yet
    // measured (the content height may change); gives how many it painted.
    int paint(QPainter &painter, const QVThemeData &theme, int width, int top, int bottom);

    // The faces the rows are painted with, as the painter resolves them for its device, are
    // loaded at the first paint and held from then on. Called when the application's fonts
    // change (the font cache is emptied then): the next paint loads them again.
    void forgetPaintFonts() { m_paintFontsDpi = 0; }

    // Rows measured since construction (tests and the benchmark).
    qint64 measuredCount() const { return m_measured; }

    // How a font's monospace lines are broken: the characters it draws at one common advance,
    // and how many of them fill the message column.
    struct Monospace
    {
        static constexpr int kRange = 0x250; // Basic Latin to Latin Extended-B
        QFont font;
        std::bitset<kRange> uniform;
        qreal advance = 0;
        qreal lineHeight = 0;
        qreal ascent = 0;
        int columns = 1;
        bool usable = false;
    };

private:
    int measure(const QVLogInfo &entry, int *cost = nullptr) const;
    const Monospace &monospaceFor(const QVLogInfo &entry) const;
    void setWidth(int width);

    // The rows shown: m_count of them, fewer should the list read in place have been emptied
    // since (until the next call sets the rows).
    qsizetype shownCount() const { return std::min(m_count, m_list->size()); }

    // Whether the rows shown are still those that were set (a list read in place may have been
    // emptied and filled again).
    bool shownIntact() const;
    // Whether `list` holds the rows shown, in order, and maybe more after them.
    bool continues(const QList<QVLogInfo> &list) const;
    // Heights for `list`'s rows: those of rows shown and kept, the rest unmeasured.
    QVRowHeights keptHeights(const QList<QVLogInfo> &list) const;
    // Shows all rows of `list` with those heights, the rest measured from the start.
    void show(const QList<QVLogInfo> &list, QVRowHeights heights);
    void grow(qsizetype count);
    void holdPaintFonts(QPainter &painter);
    void noteEnds();

    QList<QVLogInfo> m_own; // the rows when they are a list of our own
    const QList<QVLogInfo> *m_list = &m_own; // the list the rows are read from
    qsizetype m_count = 0; // rows of m_list shown
    QString m_firstId; // ids of the first and last row shown when they were set
    QString m_lastId;
    QVRowHeights m_heights; // one per row of m_count; tops are content y without padding
    qsizetype m_next = 0; // the rows before it are all measured
    int m_width = -1;
    int m_messageWidth = 1;
    QFont m_font;
    QFont m_boldFont;
    Monospace m_regular;
    Monospace m_bold;
    // m_font and m_boldFont as resolved for the device last painted on, at its resolution.
    QList<QFont> m_paintFonts;
    int m_paintFontsDpi = 0;
    int m_timeHeight = 0;
    mutable qint64 m_measured = 0;
};

// How the log viewer is set up.
struct QVLogViewerOptions
{
    // How many of the newest entries are shown; infinity shows all. A finite limit also follows
    // the end of the list while entries come in.
    double limit = std::numeric_limits<double>::infinity();
    // Drives the wait before a scroll to the bottom; the system's when nullptr. The 150
    // millisecond debounce itself uses QVDebounce's source.
    QVTimerSource *timerSource = nullptr;
};

// Shows the entries of a log store as a scrolling list (see QVLogRows) and updates in place
// when the store's add and clear actions come: one rebuild per turn of the event loop however
// many entries arrive. With a finite limit it scrolls to the end 150 milliseconds after the last
// entry of a burst (and 50 more for the layout); with an infinite one it keeps its place.
class QVLogViewer : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kFollowDelayMs = 150;
    // How long a list too long to measure at once stands before the slices after its first.
    static constexpr int kMeasureWaitMs = 100;

    // Subscribes to `store`'s actions; the store must outlive the viewer.
    explicit QVLogViewer(
        QVLogViewerStore &store, QVLogViewerOptions options = {}, QWidget *parent = nullptr);
    ~QVLogViewer() override;

    double limit() const { return m_options.limit; }

    // Changes the limit (the runner passes 100 while a job runs); the list is rebuilt.
    void setLimit(double limit);

    // The rows a screen reader is offered: those in view and the last one, in order, as
    // indices into rows().rows().
    QList<int> accessibleRows();

    // Scrolls the row of the entry with `id` to the top of the view, as far as it goes.
    void scrollToEntry(const QString &id);

    // Where the log's accessibility events go: QAccessible::updateAccessibility, or, while set,
    // a test's recorder (Qt drops events while no screen reader listens). nullptr restores.
    using AccessibleAnnouncer = void (*)(QAccessibleEvent *);
    static void setAccessibleAnnouncer(AccessibleAnnouncer announcer);

    // Called by the log's accessible when it is made: from then on new rows are announced.
    void noteAccessibleAsked() { m_accessibleAsked = true; }

    QVScrollContainer *scrollContainer() const { return m_container; }

    const QVLogRows &rows() const { return *m_rows; }

    // Rows painted by the last paint (tests and the benchmark).
    int lastPaintedRows() const;

protected:
    void changeEvent(QEvent *event) override;
    // The log takes the focus itself (a screen reader announces the list, not its frame) and
    // scrolls on the arrow and page keys.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onAddItem();
    void updateAccessibleTexts();
    void onClear();
    void requestRebuild();
    void rebuild();
    void scrollToBottom();
    void scheduleMeasuring(int delayMs);
    void measureNextSlice();
    void announceNewRows(const QString &lastIdBefore);

    bool m_accessibleAsked = false;

    class Content;

    QVLogViewerStore &m_store;
    QVLogViewerOptions m_options;
    std::unique_ptr<QVLogRows> m_rows;
    std::unique_ptr<Content> m_content;
    QVScrollContainer *m_container = nullptr;
    QVActionSubscription m_addSubscription;
    QVActionSubscription m_clearSubscription;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_rebuildPending = false;
    bool m_measuringPending = false;
};

} // namespace qv
