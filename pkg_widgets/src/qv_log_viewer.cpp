#include <pkg_core/qv_logger.h>
#include <pkg_core/qv_microtask_queue.h>
#include <pkg_core/qv_string_extension.h>
#include <pkg_core/qv_tracer_mixin.h>
#include <pkg_core_ui/qv_log_viewer_store.h>
#include <pkg_rate_limit/qv_debounce.h>
#include <pkg_themes/qv_keyboard_access.h>
#include <pkg_themes/qv_readable_colors.h>
#include <pkg_themes/qv_theme_scope.h>
#include <pkg_widgets/qv_log_viewer.h>
#include <pkg_widgets/qv_roboto_mono.h>
#include <pkg_widgets/qv_scroll_container.h>
#include <pkg_widgets/qv_widgets_text.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace qv {

namespace {

const QVLogger &logger()
{
    return QVLogger::get(QStringLiteral("QVLogViewer"));
}

// A line break inside a message starts a new line of the row rather than ending the layout.
QString layoutText(const QString &message)
{
    QString text = message;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

// Lays `text` out in `width`; gives the height of its lines (one line for an empty text).
qreal layOut(QTextLayout &layout, int width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

QVLogRows::Monospace monospace(const QFont &font)
{
    QVLogRows::Monospace mono;
    mono.font = font;
    const QFontMetricsF metrics(font);
    // The advance as a line of many characters gets it, rounding included.
    mono.advance = metrics.horizontalAdvance(QString(100, QLatin1Char('M'))) / 100;
    mono.lineHeight = metrics.height();
    mono.ascent = metrics.ascent();
    for (char32_t c = 0x20; c < QVLogRows::Monospace::kRange; ++c) {
        if ((c < 0x7F || c >= 0xA0) && metrics.inFontUcs4(c)
            && std::abs(metrics.horizontalAdvance(QString(QChar(c))) - mono.advance) < 0.01) {
            mono.uniform.set(c);
        }
    }
    mono.usable = mono.advance > 0 && QFontInfo(font).fixedPitch();
    return mono;
}

bool isMonospaceText(const QString &text, const QVLogRows::Monospace &mono)
{
    if (!mono.usable) {
        return false;
    }
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c != u'\n' && c != u'\t'
            && (c >= QVLogRows::Monospace::kRange || !mono.uniform.test(c))) {
            return false;
        }
    }
    return true;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Breaks `text` into lines of at most `columns` characters: at a line break, else after the
// last blank that fits (the blanks at a break vanish), else within a word too long for a line.
// Calls `line(start, length)` for each line; gives their number.
template <class F> int wrapColumns(const QString &text, int columns, F line)
{
    int count = 0;
    const qsizetype size = text.size();
    qsizetype start = 0;
    while (true) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) {
            end = size;
        }
        qsizetype p = start;
        bool emitted = false;
        while (end - p > columns) {
            qsizetype brk = -1;
            for (qsizetype k = p + columns; k > p; --k) {
                if (isBlank(text.at(k))) {
                    brk = k;
                    break;
                }
            }
            if (brk > 0) {
                line(p, brk - p);
                p = brk;
                while (p < end && isBlank(text.at(p))) {
                    ++p;
                }
            } else {
                line(p, columns);
                p += columns;
            }
            ++count;
            emitted = true;
        }
        if (p < end || !emitted) {
            line(p, end - p);
            ++count;
        }
        if (end == size) {
            return count;
        }
        start = end + 1;
    }
}

// A row as a screen reader is told it: its time and its message, as far as the row shows it.
QString readableRow(const QVLogInfo &entry)
{
    return entry.time() + QStringLiteral("  ") + readableText(entry.message());
}

// One row of the log as accessibility sees it: a list item named by its time and message.
class LogRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    LogRowAccessible(QVLogViewer *viewer, QVLogInfo entry)
        : m_viewer(viewer)
        , m_entry(std::move(entry))
    { }

    const QVLogInfo &entry() const { return m_entry; }

    bool isValid() const override { return m_viewer; }

    QObject *object() const override { return nullptr; }

    QWindow *window() const override
    {
        return m_viewer ? m_viewer->window()->windowHandle() : nullptr;
    }

    QAccessibleInterface *parent() const override
    {
        return m_viewer ? QAccessible::queryAccessibleInterface(m_viewer.data()) : nullptr;
    }

    QAccessibleInterface *child(int) const override { return nullptr; }

    int childCount() const override { return 0; }

    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? readableRow(m_entry) : QString();
    }

    void setText(QAccessible::Text, const QString &) override { }

    QRect rect() const override
    {
        if (!m_viewer) {
            return {};
        }
        return QRect(m_viewer->mapToGlobal(QPoint(0, 0)), m_viewer->size());
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface
            ? static_cast<QAccessibleActionInterface *>(this)
            : nullptr;
    }

    // Pressing a row brings it into view.
    QStringList actionNames() const override { return { pressAction() }; }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    void doAction(const QString &name) override
    {
        if (name == pressAction() && m_viewer) {
            m_viewer->scrollToEntry(m_entry.id());
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        state.selectable = false;
        state.invalid = !m_viewer;
        return state;
    }

private:
    QPointer<QVLogViewer> m_viewer;
    QVLogInfo m_entry;
};

// The painted list as accessibility sees it: a list named after the log, described by the
// number of its entries, with the newest entry as its value and the rows in view and the last
// row as its children. A row's interface is kept by its entry while it is offered and released
// when it is not.
class LogViewerAccessible : public QAccessibleWidget
{
public:
    explicit LogViewerAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::List)
    {
        static_cast<QVLogViewer *>(widget)->noteAccessibleAsked();
    }

    ~LogViewerAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(m_rowIds)) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    QString text(QAccessible::Text t) const override
    {
        auto *viewer = static_cast<QVLogViewer *>(widget());
        const QVLogRows::Shown rows = viewer->rows().rows();
        switch (t) {
        case QAccessible::Name:
            return widget()->accessibleName();
        case QAccessible::Description:
            return QVWidgetsText::of(widget())->logEntries(rows.size());
        case QAccessible::Value:
            return rows.isEmpty() ? QString() : readableRow(rows.last());
        default:
            return QAccessibleWidget::text(t);
        }
    }

    int childCount() const override { return int(viewer()->accessibleRows().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<int> offered = viewer()->accessibleRows();
        if (index < 0 || index >= offered.size()) {
            return nullptr;
        }
        return rowInterface(viewer()->rows().rows().at(offered.at(index)));
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *row = dynamic_cast<const LogRowAccessible *>(child);
        if (!row) {
            return -1;
        }
        const QList<int> offered = viewer()->accessibleRows();
        const QVLogRows::Shown rows = viewer()->rows().rows();
        for (int i = 0; i < offered.size(); ++i) {
            if (rows.at(offered.at(i)).id() == row->entry().id()) {
                return i;
            }
        }
        return -1;
    }

    // The interface of `entry`'s row, registered on first use.
    QAccessibleInterface *rowInterface(const QVLogInfo &entry) const
    {
        const auto found = m_rowIds.constFind(entry.id());
        if (found != m_rowIds.constEnd()) {
            if (QAccessibleInterface *iface = QAccessible::accessibleInterface(*found)) {
                return iface;
            }
        }
        auto *row = new LogRowAccessible(viewer(), entry);
        m_rowIds.insert(entry.id(), QAccessible::registerAccessibleInterface(row));
        return row;
    }

    // Releases the rows no longer offered.
    void prune()
    {
        if (m_rowIds.isEmpty()) {
            return;
        }
        QSet<QString> offered;
        const QVLogRows::Shown rows = viewer()->rows().rows();
        for (const int index : viewer()->accessibleRows()) {
            offered.insert(rows.at(index).id());
        }
        for (auto it = m_rowIds.begin(); it != m_rowIds.end();) {
            if (offered.contains(it.key())) {
                ++it;
            } else {
                QAccessible::deleteAccessibleInterface(it.value());
                it = m_rowIds.erase(it);
            }
        }
    }

    int registeredRows() const { return int(m_rowIds.size()); }

private:
    QVLogViewer *viewer() const { return static_cast<QVLogViewer *>(widget()); }

    mutable QHash<QString, QAccessible::Id> m_rowIds;
};

QAccessibleInterface *logViewerFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("qv::QVLogViewer") && object && object->isWidgetType()) {
        return new LogViewerAccessible(static_cast<QWidget *>(object));
    }
    return nullptr;
}

} // namespace

const QColor QVLogRows::kTimeColor = QColor(0xDC, 0x35, 0x45);

QColor logSeverityColor(ErrorSeverity severity)
{
    switch (severity) {
    case ErrorSeverity::unknown:
        return QColor(0xFF, 0x00, 0x00);
    case ErrorSeverity::error:
        return QColor(0xDC, 0x35, 0x45);
    case ErrorSeverity::warning:
        return QColor(0xFF, 0xC1, 0x07);
    case ErrorSeverity::info:
        return QColor(0x21, 0x96, 0xF3);
    case ErrorSeverity::ok:
        return QColor(0x19, 0x87, 0x54);
    }
    return QColor(0, 0, 0, 0xDD);
}

QColor logSeverityColor(ErrorSeverity severity, const QVThemeData &theme)
{
    switch (severity) {
    case ErrorSeverity::warning:
        return QVReadableColors::logWarning(theme);
    case ErrorSeverity::info:
        return QVReadableColors::logInfo(theme);
    case ErrorSeverity::error:
        return QVReadableColors::logError(theme);
    case ErrorSeverity::ok:
        return QVReadableColors::logOk(theme);
    case ErrorSeverity::unknown:
        return QVReadableColors::logUnknown(theme);
    }
    return logSeverityColor(severity);
}

QColor logTimeColor(const QVThemeData &theme)
{
    return QVReadableColors::logTime(theme);
}

void QVRowHeights::reset(qsizetype count, int minimum)
{
    m_blocks.clear();
    m_count = 0;
    m_minimum = minimum;
    m_measuredSum = 0;
    m_measuredRows = 0;
    m_dirty = true;
    resize(count);
}

void QVRowHeights::resize(qsizetype count)
{
    // Rows taken off the end take their measured heights with them.
    for (qsizetype i = count; i < m_count; ++i) {
        if (measured(i) >= 0) {
            setMeasured(i, -1);
        }
    }
    m_count = count;
    m_blocks.resize(size_t((count + kBlockRows - 1) / kBlockRows));
    m_dirty = true;
}

void QVRowHeights::forgetMeasured()
{
    for (Block &block : m_blocks) {
        block = Block();
    }
    m_measuredSum = 0;
    m_measuredRows = 0;
    m_dirty = true;
}

qsizetype QVRowHeights::rowsIn(qsizetype block) const
{
    return std::min(kBlockRows, m_count - block * kBlockRows);
}

int QVRowHeights::measured(qsizetype i) const
{
    Q_ASSERT(i >= 0 && i < m_count);
    const Block &block = m_blocks[size_t(i / kBlockRows)];
    return block.heights.empty() ? -1 : block.heights[size_t(i % kBlockRows)];
}

void QVRowHeights::setMeasured(qsizetype i, int height)
{
    Q_ASSERT(i >= 0 && i < m_count);
    Block &block = m_blocks[size_t(i / kBlockRows)];
    if (block.heights.empty()) {
        if (height < 0) {
            return;
        }
        block.heights.assign(kBlockRows, -1);
    }
    int &slot = block.heights[size_t(i % kBlockRows)];
    if (slot >= 0) {
        block.measuredSum -= slot;
        --block.measuredRows;
        m_measuredSum -= slot;
        --m_measuredRows;
    }
    slot = std::max(-1, height);
    if (slot >= 0) {
        block.measuredSum += slot;
        ++block.measuredRows;
        m_measuredSum += slot;
        ++m_measuredRows;
    }
    m_dirty = true;
}

int QVRowHeights::height(qsizetype i) const
{
    const int known = measured(i);
    if (known >= 0) {
        return known;
    }
    refresh();
    return m_estimate;
}

void QVRowHeights::refresh() const
{
    if (!m_dirty) {
        return;
    }
    // A row not measured yet counts as high as the rows measured so far are on average (the
    // minimum before any is): an estimate that needs nothing of the entry, whose text may lie
    // anywhere in memory.
    m_estimate =
        m_measuredRows > 0 ? std::max(m_minimum, int(m_measuredSum / m_measuredRows)) : m_minimum;
    m_blockTops.resize(m_blocks.size() + 1);
    qint64 y = 0;
    for (size_t b = 0; b < m_blocks.size(); ++b) {
        m_blockTops[b] = int(y);
        const Block &block = m_blocks[b];
        y += block.measuredSum + qint64(rowsIn(qsizetype(b)) - block.measuredRows) * m_estimate;
    }
    m_blockTops.back() = int(y);
    m_dirty = false;
}

int QVRowHeights::top(qsizetype i) const
{
    Q_ASSERT(i >= 0 && i <= m_count);
    refresh();
    const qsizetype b = std::min(i / kBlockRows, qsizetype(m_blocks.size()));
    int y = m_blockTops[size_t(b)];
    const qsizetype first = b * kBlockRows;
    if (i == first) {
        return y;
    }
    const Block &block = m_blocks[size_t(b)];
    if (block.heights.empty()) {
        return y + int(i - first) * m_estimate;
    }
    for (qsizetype k = 0; k < i - first; ++k) {
        const int height = block.heights[size_t(k)];
        y += height >= 0 ? height : m_estimate;
    }
    return y;
}

qsizetype QVRowHeights::rowAt(int y) const
{
    refresh();
    // The block whose bottom lies below y, then the row within it whose bottom does.
    const auto it = std::upper_bound(m_blockTops.begin() + 1, m_blockTops.end(), y);
    const qsizetype b = it - (m_blockTops.begin() + 1);
    if (b >= qsizetype(m_blocks.size())) {
        return m_count;
    }
    const Block &block = m_blocks[size_t(b)];
    int bottom = m_blockTops[size_t(b)];
    const qsizetype first = b * kBlockRows;
    for (qsizetype k = 0; k < rowsIn(b); ++k) {
        const int height = block.heights.empty() ? -1 : block.heights[size_t(k)];
        bottom += height >= 0 ? height : m_estimate;
        if (bottom > y) {
            return first + k;
        }
    }
    return first + rowsIn(b);
}

QVLogRows::QVLogRows()
    : m_font(QVRobotoMono::font(kFontPixelSize))
    , m_boldFont(QVRobotoMono::font(kFontPixelSize, true))
    , m_regular(monospace(m_font))
    , m_bold(monospace(m_boldFont))
    , m_timeHeight(QFontMetrics(m_font).height())
{
    m_heights.reset(0, m_timeHeight);
}

const QVLogRows::Monospace &QVLogRows::monospaceFor(const QVLogInfo &entry) const
{
    return entry.bold() ? m_bold : m_regular;
}

bool QVLogRows::shownIntact() const
{
    if (m_list == &m_own || m_count == 0) {
        return true;
    }
    return m_count <= m_list->size() && m_list->constFirst().id() == m_firstId
        && m_list->at(m_count - 1).id() == m_lastId;
}

bool QVLogRows::continues(const QList<QVLogInfo> &list) const
{
    // (constFirst, at: a list shared with the store must not be copied.)
    return m_count > 0 && list.size() >= m_count && list.constFirst().id() == m_firstId
        && list.at(m_count - 1).id() == m_lastId;
}

QVRowHeights QVLogRows::keptHeights(const QList<QVLogInfo> &list) const
{
    QVRowHeights heights;
    heights.reset(list.size(), m_timeHeight);
    if (m_count == 0 || list.isEmpty() || !shownIntact()) {
        return heights;
    }
    // The store only appends, and a limited view drops rows at the front: the new first row
    // is the old row j, and the rows after it follow in the same order.
    const Shown old = rows();
    const QString &first = list.constFirst().id();
    const auto found = std::find_if(
        old.begin(), old.end(), [&first](const QVLogInfo &row) { return row.id() == first; });
    if (found != old.end()) {
        const qsizetype j = found - old.begin();
        const qsizetype n = std::min(old.size() - j, list.size());
        if (old.at(j + n - 1).id() == list.at(n - 1).id()) {
            for (qsizetype k = 0; k < n; ++k) {
                heights.setMeasured(k, m_heights.measured(j + k));
            }
        }
    }
    return heights;
}

void QVLogRows::grow(qsizetype count)
{
    if (count > m_count) {
        m_count = count;
        m_heights.resize(m_count);
        noteEnds();
    }
}

void QVLogRows::noteEnds()
{
    if (m_count == 0) {
        m_firstId.clear();
        m_lastId.clear();
    } else {
        m_firstId = m_list->constFirst().id();
        m_lastId = m_list->at(m_count - 1).id();
    }
}

QList<QVLogInfo> QVLogRows::setRows(QList<QVLogInfo> rows)
{
    if (m_list == &m_own && continues(rows)) {
        // The same rows and more: only the new ones are appended to our own list, so that a
        // list shared with the store is not kept shared (the store's next add would copy it).
        if (rows.size() > m_count) {
            m_own.append(rows.sliced(m_count));
            grow(m_own.size());
        }
        return {};
    }
    QVRowHeights heights = keptHeights(rows);
    QList<QVLogInfo> previous = std::exchange(m_own, std::move(rows));
    show(m_own, std::move(heights));
    return previous;
}

QList<QVLogInfo> QVLogRows::showInPlace(const QList<QVLogInfo> &list)
{
    if (continues(list)) {
        // The rows shown and more after them: the heights stay, the new rows follow.
        m_list = &list;
        grow(list.size());
        return std::exchange(m_own, {});
    }
    show(list, keptHeights(list));
    return std::exchange(m_own, {});
}

void QVLogRows::show(const QList<QVLogInfo> &list, QVRowHeights heights)
{
    m_list = &list;
    m_count = list.size();
    m_heights = std::move(heights);
    m_next = 0;
    noteEnds();
}

void QVLogRows::setWidth(int width)
{
    if (width == m_width) {
        return;
    }
    m_width = width;
    m_messageWidth = std::max(1, width - 2 * kPadding - kMessageInset);
    for (Monospace *mono : { &m_regular, &m_bold }) {
        mono->columns = mono->usable ? std::max(1, int(m_messageWidth / mono->advance)) : 1;
    }
    m_heights.forgetMeasured();
    m_next = 0;
}

int QVLogRows::measure(const QVLogInfo &entry, int *cost) const
{
    ++m_measured;
    const Monospace &mono = monospaceFor(entry);
    const QString message = readableText(entry.message());
    if (isMonospaceText(message, mono)) {
        if (cost) {
            *cost += 1;
        }
        const int lines = wrapColumns(message, mono.columns, [](qsizetype, qsizetype) {});
        return std::max(m_timeHeight, int(std::ceil(lines * mono.lineHeight)));
    }
    if (cost) {
        *cost += kShapedCost;
    }
    QTextLayout layout(layoutText(message), entry.bold() ? m_boldFont : m_font);
    return std::max(m_timeHeight, int(std::ceil(layOut(layout, m_messageWidth))));
}

void QVLogRows::measureSlice(int budget)
{
    int cost = 0;
    const Shown shown = rows();
    for (; m_next < shown.size() && cost < budget; ++m_next) {
        if (m_heights.measured(m_next) < 0) {
            m_heights.setMeasured(m_next, measure(shown.at(m_next), &cost));
        }
    }
}

int QVLogRows::contentHeight(int width)
{
    setWidth(width);
    // A first slice of a long list (or of a new width) at once, so that the rows not yet
    // measured are estimated from a fair sample of them and keep their places; the rest at once
    // when they fit in one slice (a short list is exact from the start).
    if (m_next == 0 && shownCount() > kMeasureBudget) {
        measureSlice(kFirstSliceBudget);
    } else if (shownCount() - m_next <= kMeasureBudget) {
        measureSlice();
    }
    return laidOutHeight() + 2 * kPadding;
}

int QVLogRows::rowTop(int index) const
{
    Q_ASSERT(index >= 0 && index <= shownCount());
    return kPadding + m_heights.top(index);
}

int QVLogRows::rowAt(int y) const
{
    return int(std::min(m_heights.rowAt(y - kPadding), shownCount()));
}

void QVLogRows::holdPaintFonts(QPainter &painter)
{
    // A face is loaded (matched, opened, its tables read) the first time text is drawn with
    // it, a millisecond or more; the font cache is emptied whenever an application font is
    // added (the window adds its icon fonts at its first paint) and lets go of faces nobody
    // holds. Bold rows are rare (a pass's closing lines, the summary's file name): the first
    // one loaded its face in the middle of the frame that ends the pass. Both faces are loaded
    // here, for the device as the painter resolves the fonts for it, and held.
    const int dpi = painter.device()->logicalDpiY();
    if (dpi == m_paintFontsDpi) {
        return;
    }
    m_paintFontsDpi = dpi;
    m_paintFonts.clear();
    for (const QFont *font : { &m_font, &m_boldFont }) {
        painter.setFont(*font);
        m_paintFonts.append(painter.font());
        QFontMetrics(m_paintFonts.constLast()).horizontalAdvance(QStringLiteral("0a"));
    }
}

int QVLogRows::paint(QPainter &painter, const QVThemeData &theme, int width, int top, int bottom)
{
    setWidth(width);
    holdPaintFonts(painter);
    // The rows in the band are measured before they are painted; the rows above keep their
    // places, so the band's first row stays where it is.
    const Shown shown = rows();
    for (int i = rowAt(top), y = rowTop(i); i < shown.size() && y < bottom; ++i) {
        if (m_heights.measured(i) < 0) {
            m_heights.setMeasured(i, measure(shown.at(i)));
        }
        y += m_heights.measured(i);
    }
    const QColor timeColor = logTimeColor(theme);
    int painted = 0;
    for (int i = rowAt(top); i < shown.size() && rowTop(i) < bottom; ++i) {
        const QVLogInfo &entry = shown.at(i);
        const int y = rowTop(i);
        painter.setFont(m_font);
        painter.setPen(timeColor);
        painter.drawText(QRect(kPadding, y, kTimeWidth, rowHeight(i)),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, entry.time());
        painter.setPen(logSeverityColor(entry.severity(), theme));
        const Monospace &mono = monospaceFor(entry);
        const QString message = readableText(entry.message());
        if (isMonospaceText(message, mono)) {
            painter.setFont(mono.font);
            qreal baseline = y + mono.ascent;
            wrapColumns(message, mono.columns, [&](qsizetype start, qsizetype length) {
                QString line = message.mid(start, length);
                line.replace(QLatin1Char('\t'), QLatin1Char(' '));
                painter.drawText(QPointF(kPadding + kTimeWidth, baseline), line);
                baseline += mono.lineHeight;
            });
        } else {
            QTextLayout layout(layoutText(message), entry.bold() ? m_boldFont : m_font);
            layOut(layout, m_messageWidth);
            layout.draw(&painter, QPointF(kPadding + kTimeWidth, y));
        }
        ++painted;
    }
    return painted;
}

class QVLogViewer::Content : public QVScrollContent
{
public:
    Content(QVLogRows &rows, QVLogViewer &owner)
        : m_rows(rows)
        , m_owner(owner)
    { }

    int contentHeight(int width) override
    {
        const int height = m_rows.contentHeight(width);
        // The rows left unmeasured (a long list, a new width) follow a slice per turn, once
        // the list has stood a while.
        m_owner.scheduleMeasuring(QVLogViewer::kMeasureWaitMs);
        return height;
    }

    void paintContent(QPainter &painter, int width, int top, int bottom) override
    {
        const int before = m_rows.laidOutHeight();
        lastPainted = m_rows.paint(painter, *QVThemeScope::of(&m_owner), width, top, bottom);
        if (m_rows.laidOutHeight() != before) {
            // Rows measured for this paint changed the height: the scroll range follows.
            QMetaObject::invokeMethod(
                &m_owner, [viewer = &m_owner] { viewer->m_container->contentChanged(); },
                Qt::QueuedConnection);
        }
    }

    int lastPainted = 0;

private:
    QVLogRows &m_rows;
    QVLogViewer &m_owner;
};

QVLogViewer::QVLogViewer(QVLogViewerStore &store, QVLogViewerOptions options, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_options(options)
    , m_rows(std::make_unique<QVLogRows>())
    , m_content(std::make_unique<Content>(*m_rows, *this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_container = new QVScrollContainer(m_content.get(), m_options.timerSource, this);
    layout->addWidget(m_container);
    setFocusPolicy(Qt::StrongFocus);
    m_container->setFocusPolicy(Qt::NoFocus);
    m_container->viewport()->setFocusPolicy(Qt::NoFocus);
    static const bool accessible = [] {
        QAccessible::installFactory(logViewerFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    updateAccessibleTexts();

    // Adding an application font empties the font cache, and with it the faces the rows hold.
    connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this,
        [this] { m_rows->forgetPaintFonts(); });

    QVTracerMixin::trace(logger());
    std::weak_ptr<bool> alive = m_alive;
    m_addSubscription = m_store.actions().add.listen([this, alive](const QVLogInfo &) {
        if (alive.lock()) {
            onAddItem();
        }
    });
    m_clearSubscription = m_store.actions().clear.listen([this, alive] {
        if (alive.lock()) {
            onClear();
        }
    });
    rebuild();
}

QVLogViewer::~QVLogViewer()
{
    QVDebounce::cancel({ this, QStringLiteral("_scrollToBottom") });
    m_addSubscription.cancel();
    m_clearSubscription.cancel();
    m_alive.reset();
}

void QVLogViewer::updateAccessibleTexts()
{
    const auto texts = QVWidgetsText::of(this);
    setAccessibleName(texts->logViewer());
    m_container->prompt()->setAccessibleName(texts->scrollToTop());
    m_container->verticalScrollBar()->setAccessibleName(
        qvAccessibleText(QVAccessibleText::verticalScrollBar, locale()));
}

void QVLogViewer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LocaleChange) {
        updateAccessibleTexts();
    }
    QWidget::changeEvent(event);
}

void QVLogViewer::keyPressEvent(QKeyEvent *event)
{
    QScrollBar *bar = m_container->verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Up:
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    case Qt::Key_Down:
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    case Qt::Key_PageUp:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    case Qt::Key_PageDown:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case Qt::Key_Home:
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        break;
    case Qt::Key_End:
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void QVLogViewer::setLimit(double limit)
{
    if (limit != m_options.limit) {
        m_options.limit = limit;
        requestRebuild();
    }
}

int QVLogViewer::lastPaintedRows() const
{
    return m_content->lastPainted;
}

void QVLogViewer::onAddItem()
{
    QVTracerMixin::trace(logger());
    requestRebuild();
    if (std::isfinite(m_options.limit)) {
        std::weak_ptr<bool> alive = m_alive;
        QVDebounce::debounce(
            { this, QStringLiteral("_scrollToBottom") }, kFollowDelayMs, [this, alive] {
                if (alive.lock()) {
                    scrollToBottom();
                }
            });
    }
}

void QVLogViewer::onClear()
{
    QVTracerMixin::trace(logger());
    requestRebuild();
}

void QVLogViewer::requestRebuild()
{
    if (m_rebuildPending) {
        return;
    }
    m_rebuildPending = true;
    std::weak_ptr<bool> alive = m_alive;
    MicrotaskQueue::schedule([this, alive] {
        if (alive.lock()) {
            m_rebuildPending = false;
            rebuild();
        }
    });
}

void QVLogViewer::rebuild()
{
    const QString lastIdBefore = m_rows->lastId();
    const QList<QVLogInfo> &items = m_store.items();
    if (m_options.limit < double(items.size())) {
        // The newest entries: a list of our own, as long as the limit.
        m_rows->setRows(m_store.fetchAll(m_options.limit));
    } else {
        // All entries (no limit, or one the log is within): read in place from the store's
        // live list, which is then never shared, so that the store's next add does not copy
        // it whole (half a million entries at the end of a long run).
        m_rows->showInPlace(items);
    }
    m_container->contentChanged();
    // Only once something has asked for the log's accessible: the rows cost nothing otherwise.
    if (QAccessible::isActive() || m_accessibleAsked) {
        announceNewRows(lastIdBefore);
    }
}

void QVLogViewer::scheduleMeasuring(int delayMs)
{
    if (m_measuringPending || m_rows->fullyMeasured()) {
        return;
    }
    m_measuringPending = true;
    // A turn of the event loop of its own for each slice, behind whatever else waits.
    QTimer::singleShot(delayMs, this, [this] {
        m_measuringPending = false;
        measureNextSlice();
    });
}

void QVLogViewer::measureNextSlice()
{
    // The row at the top of the view stays where it is while the rows above it are measured.
    QScrollBar *bar = m_container->verticalScrollBar();
    const int offset = bar->value();
    const int anchor = m_rows->rowAt(offset);
    const bool anchored = anchor < m_rows->rows().size();
    const int within = anchored ? offset - m_rows->rowTop(anchor) : 0;
    m_rows->measureSlice();
    // What is on screen is measured already (painting measures it) and stays in place: only
    // the range changes, and the view repaints if the anchor moves it.
    m_container->rangeChanged();
    if (anchored) {
        bar->setValue(m_rows->rowTop(anchor) + within);
    }
    scheduleMeasuring(0);
}

void QVLogViewer::scrollToEntry(const QString &id)
{
    const QVLogRows::Shown rows = m_rows->rows();
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        if (rows.at(i).id() == id) {
            m_rows->contentHeight(m_container->viewport()->width());
            m_container->verticalScrollBar()->setValue(
                m_rows->rowTop(int(i)) - QVLogRows::kPadding);
            return;
        }
    }
}

QList<int> QVLogViewer::accessibleRows()
{
    QList<int> out;
    const int count = int(m_rows->rows().size());
    if (count == 0) {
        return out;
    }
    QWidget *viewport = m_container->viewport();
    if (isVisible() && viewport->width() > 0) {
        m_rows->contentHeight(viewport->width());
        const int top = m_container->offset();
        const int first = std::min(m_rows->rowAt(top), count - 1);
        for (int i = first; i < count && m_rows->rowTop(i) < top + viewport->height(); ++i) {
            out.append(i);
        }
    }
    if (out.isEmpty() || out.last() != count - 1) {
        out.append(count - 1);
    }
    return out;
}

namespace {

QVLogViewer::AccessibleAnnouncer &announcer()
{
    static QVLogViewer::AccessibleAnnouncer current = nullptr;
    return current;
}

} // namespace

void QVLogViewer::setAccessibleAnnouncer(AccessibleAnnouncer recorder)
{
    announcer() = recorder;
}

void QVLogViewer::announceNewRows(const QString &lastIdBefore)
{
    auto *iface = dynamic_cast<LogViewerAccessible *>(QAccessible::queryAccessibleInterface(this));
    if (!iface) {
        return;
    }
    iface->prune();
    // The rows after the last one announced, newest last; a burst is told by its last rows.
    constexpr int kMostAnnounced = 20;
    const QVLogRows::Shown rows = m_rows->rows();
    int from = int(rows.size());
    while (from > 0 && rows.at(from - 1).id() != lastIdBefore
        && int(rows.size()) - from < kMostAnnounced) {
        --from;
    }
    for (int i = from; i < rows.size(); ++i) {
        QAccessibleEvent event(iface->rowInterface(rows.at(i)), QAccessible::ObjectCreated);
        if (announcer()) {
            announcer()(&event);
        } else {
            QAccessible::updateAccessibility(&event);
        }
    }
}

void QVLogViewer::scrollToBottom()
{
    if (m_container) {
        m_container->doScrollToBottom();
    }
}

} // namespace qv
