/*
 * Builds the strip of feedback buttons and keeps it in step with the overlay's state. The
 * constructor creates the fixed buttons and links them to the handlers; setState() must follow,
 * since it supplies the labels, accessible names, pen buttons and enabled states. A click changes
 * nothing here: it only calls a handler, and a new look arrives with the next setState(). The
 * buttons hold no theme of their own but look it up from the column while painting, so setState()
 * stores the theme and then repaints them.
 */
#include <pkg_icons/qv_icon.h>
#include <pkg_themes/qv_keyboard_access.h>
#include <pkg_themes/qv_theme_scope.h>
#include <tp_feedback/controls_column.h>
#include <tp_feedback/feedback_localizations.h>

#include <QPainter>
#include <QVBoxLayout>

namespace qv {

namespace {

const FeedbackThemeData &themeOf(const QWidget *w);

// The look every button of the column shares: its theme comes from the column.
class ColumnButton : public QAbstractButton
{
public:
    explicit ColumnButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        // Tab reaches the button but a click does not give it the focus, so the highlight drawn
        // for a focused button does not stay behind after a click.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    const FeedbackThemeData &theme() const { return themeOf(this); }

    // The label and icon colours come from the kit's theme value in force.
    QColor enabledColor() const
    {
        const auto kit = QVThemeScope::of(this);
        return kit->iconTheme.color.value_or(kit->colorScheme.onSurface);
    }

    QColor foreground() const
    {
        return isEnabled() ? enabledColor() : QVThemeScope::of(this)->disabledColor;
    }

    void paintHover(QPainter &p) const
    {
        if (isEnabled() && (underMouse() || isDown() || hasFocus())) {
            QColor c = enabledColor();
            // The alpha is out of 255: 0x30 is 48, about 19 %, while pressed, and 0x14 is 20,
            // about 8 %, for hover or focus.
            c.setAlpha(isDown() ? 0x30 : 0x14);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(QRectF(rect()).adjusted(4, 4, -4, -4));
        }
    }
};

// An icon button 48 x 48 whose icon is drawn as a path in the foreground colour.
class IconButton : public ColumnButton
{
public:
    IconButton(QVIcons icon, QWidget *parent)
        : ColumnButton(parent)
        , m_icon(icon)
    { }

    QSize sizeHint() const override { return { 48, 48 }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintHover(p);
        const QRectF iconRect(width() / 2.0 - 12, height() / 2.0 - 12, 24, 24);
        QVIcon::paint(&p, iconRect, m_icon, foreground());
    }

private:
    QVIcons m_icon;
};

// A flat text button turned a quarter clockwise. Its label is the active-mode colour while it
// is disabled: the disabled button names the mode in force.
class RotatedTextButton : public ColumnButton
{
public:
    RotatedTextButton(int minimumLength, QWidget *parent)
        : ColumnButton(parent)
        , m_minimumLength(minimumLength)
    { }

    QSize sizeHint() const override
    {
        // The text runs along the height, so its advance plus 16 becomes the height: an advance of
        // 60 gives 76, one of 30 gives 46, which a minimum of 64 raises to 64.
        const int length = fontMetrics().horizontalAdvance(text()) + 16;
        return { 36, std::max(m_minimumLength, length) };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isEnabled() && (underMouse() || isDown() || hasFocus())) {
            QColor c = enabledColor();
            c.setAlpha(isDown() ? 0x30 : 0x14);
            p.fillRect(rect().adjusted(2, 0, -2, 0), c);
        }
        // The origin moves to the top right corner before the turn, so that local x runs down and
        // local y runs left. In a 36 x 64 button the local rectangle 64 x 36 then ends at (0, 64)
        // and covers the widget; without the move the text would fall outside it on the left.
        p.translate(width(), 0);
        p.rotate(90);
        p.setPen(isEnabled() ? enabledColor() : theme().activeModeColor);
        p.drawText(QRect(0, 0, height(), width()), Qt::AlignCenter, text());
    }

private:
    int m_minimumLength;
};

// One pen colour: a filled circle when selected, else a ring, in the colour itself.
class ColorSelectionIconButton : public ColumnButton
{
public:
    ColorSelectionIconButton(const QColor &swatch, QWidget *parent)
        : ColumnButton(parent)
        , m_swatch(swatch)
    { }

    // Selection is a flag of this class and not Qt's checked state, so it is also put into words
    // for a screen reader.
    void setSelected(bool selected)
    {
        m_selected = selected;
        setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
        update();
    }

    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override { return { 48, 48 }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintHover(p);
        const QRectF circle(width() / 2.0 - 10, height() / 2.0 - 10, 20, 20);
        // A disabled swatch is drawn in the disabled colour; filled or ring still tells which
        // colour is chosen.
        const QColor color = isEnabled() ? m_swatch : QVThemeScope::of(this)->disabledColor;
        if (m_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(circle);
        } else {
            p.setPen(QPen(color, 2));
            p.setBrush(Qt::NoBrush);
            // The pen is 2 wide and centred on the path, so the path is inset by 1: 18 across plus
            // 1 on each side gives the same 20 as the filled circle.
            p.drawEllipse(circle.adjusted(1, 1, -1, -1));
        }
    }

private:
    QColor m_swatch;
    bool m_selected = false;
};

class ColumnDivider : public QWidget
{
public:
    explicit ColumnDivider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(35, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QVThemeScope::of(this)->effectiveDividerColor());
    }
};

// Climbs from the widget itself through its parents to the nearest column. Without one it returns
// a static default, so that reference stays valid after the call.
const FeedbackThemeData &themeOf(const QWidget *w)
{
    static const FeedbackThemeData fallback;
    for (; w; w = w->parentWidget()) {
        if (auto *column = dynamic_cast<const ControlsColumn *>(w)) {
            return column->theme();
        }
    }
    return fallback;
}

} // namespace

// The handlers are called without a check on a click, so those used here must be callable.
ControlsColumn::ControlsColumn(ControlsColumnHandlers handlers, QWidget *parent)
    : QWidget(parent)
    , m_handlers(std::move(handlers))
    , m_layout(new QVBoxLayout(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // sizeHint() counts only the widgets, so a margin or spacing set here would have to be counted
    // there too.
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    auto add = [this](QWidget *w, const QString &key) {
        w->setObjectName(key);
        m_layout->addWidget(w, 0, Qt::AlignHCenter);
    };
    auto *close = new IconButton(QVIcons::close, this);
    connect(close, &QAbstractButton::clicked, this, [this] { m_handlers.onClose(); });
    add(close, QStringLiteral("close_controls_column"));
    add(new ColumnDivider(this), {});
    auto *navigate = new RotatedTextButton(64, this);
    connect(navigate, &QAbstractButton::clicked, this,
        [this] { m_handlers.onModeChange(FeedbackMode::navigate); });
    add(navigate, QStringLiteral("navigate_button"));
    add(new ColumnDivider(this), {});
    auto *draw = new RotatedTextButton(20, this);
    connect(draw, &QAbstractButton::clicked, this,
        [this] { m_handlers.onModeChange(FeedbackMode::draw); });
    add(draw, QStringLiteral("draw_button"));
    auto *undo = new IconButton(QVIcons::undo, this);
    connect(undo, &QAbstractButton::clicked, this, [this] { m_handlers.onUndoStroke(); });
    add(undo, QStringLiteral("undo_button"));
    auto *clear = new IconButton(QVIcons::trash, this);
    connect(clear, &QAbstractButton::clicked, this, [this] { m_handlers.onClearAll(); });
    add(clear, QStringLiteral("clear_button"));
}

// Gives null for an unknown key. setState() uses the result unchecked, so its keys must match
// those the constructor hands to add().
QAbstractButton *ControlsColumn::button(const QString &key) const
{
    return findChild<QAbstractButton *>(key, Qt::FindDirectChildrenOnly);
}

void ControlsColumn::setState(FeedbackMode mode, const QColor &currentPenColor,
    const QList<QColor> &penColors, const FeedbackLocalizations &texts,
    const FeedbackThemeData &theme)
{
    m_theme = theme;
    // The pen buttons are rebuilt only when the list differs; otherwise the same widgets stay and
    // keep their focus.
    if (penColors != m_penColors) {
        qDeleteAll(m_colorButtons);
        m_colorButtons.clear();
        m_penColors = penColors;
        for (const QColor &color : penColors) {
            auto *b = new ColorSelectionIconButton(color, this);
            // QColor::name() gives #rrggbb without the alpha. The name is later turned back into a
            // colour for the spoken name and compared with the current pen's name, so colours are
            // matched by RGB alone.
            b->setObjectName(color.name());
            connect(b, &QAbstractButton::clicked, this,
                [this, color] { m_handlers.onPenColor(color); });
            m_layout->addWidget(b, 0, Qt::AlignHCenter);
            m_colorButtons.append(b);
        }
    }
    // The names a screen reader announces, in the overlay's language.
    const QLocale language(texts.languageCode());
    button(QStringLiteral("close_controls_column"))
        ->setAccessibleName(qvAccessibleText(QVAccessibleText::closeFeedback, language));
    button(QStringLiteral("undo_button"))
        ->setAccessibleName(qvAccessibleText(QVAccessibleText::undoStroke, language));
    button(QStringLiteral("clear_button"))
        ->setAccessibleName(qvAccessibleText(QVAccessibleText::clearDrawing, language));
    for (QAbstractButton *b : std::as_const(m_colorButtons)) {
        b->setAccessibleName(qvPenColorName(QColor(b->objectName()), language));
    }
    // The button of the mode in force is disabled and the other one enabled; undo, clear and the
    // pens work only outside navigate.
    const bool navigating = mode == FeedbackMode::navigate;
    button(QStringLiteral("navigate_button"))->setText(texts.navigate());
    button(QStringLiteral("navigate_button"))->setEnabled(!navigating);
    button(QStringLiteral("draw_button"))->setText(texts.draw());
    button(QStringLiteral("draw_button"))->setEnabled(navigating);
    button(QStringLiteral("undo_button"))->setEnabled(!navigating);
    button(QStringLiteral("clear_button"))->setEnabled(!navigating);
    for (QAbstractButton *b : std::as_const(m_colorButtons)) {
        // The cast holds because the loop above fills the list with this type only.
        auto *swatch = static_cast<ColorSelectionIconButton *>(b);
        swatch->setSelected(b->objectName() == currentPenColor.name());
        swatch->setEnabled(!navigating);
    }
    // A new theme is stored in the column alone, so the children have to be told to measure and
    // draw themselves again.
    for (QWidget *w : findChildren<QWidget *>()) {
        w->updateGeometry();
        w->update();
    }
    adjustSize();
    update();
}

QSize ControlsColumn::sizeHint() const
{
    QSize size;
    for (int i = 0; i < m_layout->count(); ++i) {
        if (QWidget *w = m_layout->itemAt(i)->widget()) {
            // A divider gives no size hint (a bare QWidget answers -1 x -1), so its fixed minimum
            // of 35 x 1 is what counts.
            const QSize hint = w->sizeHint().expandedTo(w->minimumSize());
            size.setWidth(std::max(size.width(), hint.width()));
            size.setHeight(size.height() + hint.height());
        }
    }
    return size;
}

void ControlsColumn::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of half a pixel puts the 1 wide pen on pixel centres and keeps its whole width
    // inside the widget.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The card's edge stands in for its elevation: a thin shadow line below a filled card.
    const auto kit = QVThemeScope::of(this);
    QColor edge = kit->shadowColor.isValid() ? kit->shadowColor : QColor(Qt::black);
    edge.setAlpha(0x30);
    p.setPen(QPen(edge, 1));
    p.setBrush(kit->cardColor);
    p.drawRoundedRect(card, 24, 24);
}

} // namespace qv
