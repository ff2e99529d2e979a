#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QPointer>
#include <QProxyStyle>

#include <memory>

class QVariantAnimation;

namespace qv {

class QVTimer;
class QVTimerSource;

// What a QVScrollContainer shows: content of a height that depends on the width, painted a
// band at a time, so that a long list costs only what is on screen.
class QVScrollContent
{
public:
    virtual ~QVScrollContent() = default;

    // The whole content's height for a viewport `width` wide.
    virtual int contentHeight(int width) = 0;

    // Paints the band from `top` to `bottom` (content coordinates; the painter is translated so
    // that content y = 0 is the content's top, and clipped to the band: a row may be drawn whole
    // where only its top is in the band).
    virtual void paintContent(QPainter &painter, int width, int top, int bottom) = 0;
};

// When the scroll-to-top prompt shows: once the list stands beyond 500 pixels and the user has
// come back more than 200 pixels towards the top; it goes again after more than 200 pixels the
// other way, or once the list stands at 500 pixels or less.
class QVScrollToTopRule
{
public:
    static constexpr int kShowBeyond = 500;
    static constexpr int kTurnDistance = 200;

    // Feeds the new scroll offset; gives whether the prompt shows now.
    bool update(int offset);

    bool isVisible() const { return m_visible; }

private:
    bool m_visible = false;
    int m_peak = 0; // furthest offset since the prompt went (or since the start)
    int m_trough = 0; // nearest offset to the top since the prompt came
};

// The round prompt that scrolls its list back to the top; it grows in and out.
class QVScrollToTopButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kSize = 40;
    static constexpr int kAnimationMs = 500;

    explicit QVScrollToTopButton(QWidget *parent = nullptr);

    // Grows in (true) or out (false) over kAnimationMs.
    void setShown(bool shown);

    bool isShown() const { return m_shown; }

    // Ends a running grow at once (for still captures).
    void settle();

    QSize sizeHint() const override { return { kSize, kSize }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation *m_grow = nullptr;
    qreal m_scale = 0;
    bool m_shown = false;
};

// The scroll bar's look, whatever the application's style: a track and a thumb that are
// always shown and stand out from the log's panel in light and dark (QVReadableColors), without
// arrow buttons. Geometry and input are the wrapped style's own; only the bar's parts differ.
class QVScrollbarStyle : public QProxyStyle
{
    Q_OBJECT

public:
    QVScrollbarStyle();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
        QPainter *painter, const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option,
        SubControl subControl, const QWidget *widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex *option,
        const QPoint &position, const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
        const QWidget *widget = nullptr, QStyleHintReturn *returnData = nullptr) const override;
};

// A vertical scroll view over a QVScrollContent with its scroll bar always shown and a
// scroll-to-top prompt. Scrolling by the bar, the wheel and the keyboard as usual.
class QVScrollContainer : public QAbstractScrollArea
{
    Q_OBJECT

public:
    // `content` must outlive the container. `timers` (the system's when nullptr) drives the
    // wait before a scroll to the bottom.
    explicit QVScrollContainer(
        QVScrollContent *content, QVTimerSource *timers = nullptr, QWidget *parent = nullptr);
    ~QVScrollContainer() override;

    // Asks the content for its height again and repaints; keeps the offset where it can.
    void contentChanged();

    // Asks the content for its height again without repainting: for content whose painted part
    // has not changed.
    void rangeChanged() { updateRange(); }

    // Waits 50 milliseconds (so that new rows have been laid out) and then jumps, without
    // animation, to the end. A container gone by then does nothing.
    void doScrollToBottom();

    // Animates to the top over 500 milliseconds (the prompt's action).
    void scrollToTop();

    int offset() const;

    QVScrollToTopButton *prompt() const { return m_prompt; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateRange();
    void placePrompt();

    QVScrollContent *m_content;
    QVTimerSource *m_timers;
    std::shared_ptr<QVTimer> m_bottomTimer;
    QVScrollToTopButton *m_prompt;
    QVariantAnimation *m_toTop = nullptr;
    QVScrollToTopRule m_rule;
};

} // namespace qv
