/*
 * Shows the note form of the feedback overlay inside a sheet that can be dragged. StringFeedback
 * holds the prompt, the note field and the submit button, and passes the note to its send
 * function. FeedbackBottomSheet wraps it, hands texts and theme down to it, and draws the card and
 * handle behind it. The sheet does not move itself: it reports drag steps and the release to its
 * handlers, and is told its expansion through setExpansion(). Texts and theme have to be set after
 * construction, since the constructors leave both out.
 */
#include <tp_feedback/back_action_interceptor.h>
#include <tp_feedback/feedback_bottom_sheet.h>
#include <tp_feedback/feedback_localizations.h>

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

StringFeedback::StringFeedback(FeedbackSendFunction onSend, bool inDraggableSheet, QWidget *parent)
    : QWidget(parent)
    , m_onSend(std::move(onSend))
    , m_description(new QLabel(this))
    , m_field(new QPlainTextEdit(this))
    , m_submit(new QPushButton(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    auto *list = new QVBoxLayout;
    // In the draggable sheet the top margin of 20 keeps the prompt clear of the strip that holds
    // the drag handle.
    list->setContentsMargins(16, inDraggableSheet ? 20 : 16, 16, 0);
    list->setSpacing(4);
    m_description->setWordWrap(true);
    list->addWidget(m_description);
    m_field->setObjectName(QStringLiteral("text_input_field"));
    m_field->setFrameShape(QFrame::NoFrame);
    // Tab moves on to the submit button instead of putting a tab character into the note.
    m_field->setTabChangesFocus(true);
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->addWidget(m_field);
    list->addStretch(1);
    column->addLayout(list, 1);
    m_submit->setObjectName(QStringLiteral("submit_feedback_button"));
    m_submit->setFlat(true);
    m_submit->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_submit, 0, Qt::AlignHCenter);
    // Each press hands the note over as it stands; a second press while the first is still
    // being handled starts a submission of its own.
    connect(m_submit, &QPushButton::clicked, this, [this] { m_onSend(m_field->toPlainText()); });
}

void StringFeedback::setTexts(const FeedbackLocalizations &texts)
{
    m_description->setText(texts.feedbackDescriptionText());
    m_submit->setText(texts.submitButtonText());
    m_field->setAccessibleName(texts.feedbackDescriptionText());
}

// The heights below are worked out from the fonts in force at this call, so a later font change
// needs another call.
void StringFeedback::setTheme(const FeedbackThemeData &theme)
{
    m_theme = theme;
    setPalette(theme.palette());
    // The prompt shows at most two lines; the note field is exactly two lines high and longer
    // notes scroll inside it.
    const QFontMetrics metrics(m_description->font());
    m_description->setMaximumHeight(metrics.lineSpacing() * 2);
    const QFontMetrics fieldMetrics(m_field->font());
    const int margins = qRound(m_field->document()->documentMargin() * 2);
    // With a line spacing of 17 and a document margin of 4 this gives 34 + 8 + 2 = 44.
    m_field->setFixedHeight(fieldMetrics.lineSpacing() * 2 + margins + 2);
    update();
}

void StringFeedback::paintEvent(QPaintEvent *)
{
    // The note field's underline: thin in the text colour, thicker in the primary colour while
    // the field has the focus.
    QPainter p(this);
    const QRect field = m_field->geometry();
    const bool focused = m_field->hasFocus();
    QColor line = focused ? m_theme.colorScheme.primary : m_theme.textInputColor;
    if (!focused) {
        line.setAlphaF(0.42);
    }
    const int thickness = focused ? 2 : 1;
    // QRect::bottom() is the field's last row, so the line starts one row below it, where the
    // field does not paint over it.
    p.fillRect(QRect(field.left(), field.bottom() + 1, field.width(), thickness), line);
}

FeedbackBottomSheet::FeedbackBottomSheet(Handlers handlers, QWidget *parent)
    : QWidget(parent)
    , m_handlers(std::move(handlers))
{
    setObjectName(QStringLiteral("feedback_bottom_sheet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The form gets its own copy of onSend. It is taken from m_handlers because the parameter has
    // already been moved from.
    m_content = new StringFeedback(m_handlers.onSend, true, this);
    layout->addWidget(m_content);
    // An expanded sheet collapses before the overlay's own back action.
    BackActionInterceptor::add(
        this, [this] { return m_handlers.onBackButton && m_handlers.onBackButton(); }, 0);
}

FeedbackBottomSheet::~FeedbackBottomSheet()
{
    // The registered callback captures this sheet, so it must not outlive it.
    BackActionInterceptor::remove(this);
}

void FeedbackBottomSheet::setTexts(const FeedbackLocalizations &texts)
{
    m_content->setTexts(texts);
    setLayoutDirection(texts.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
}

void FeedbackBottomSheet::setTheme(const FeedbackThemeData &theme)
{
    m_theme = theme;
    setPalette(theme.palette());
    m_content->setTheme(theme);
    update();
}

// Expects 0 (collapsed) to 1 (expanded); the value is not clamped, and above 1 the corner radius
// would turn negative.
void FeedbackBottomSheet::setExpansion(double expansion)
{
    if (expansion != m_expansion) {
        m_expansion = expansion;
        update();
    }
}

void FeedbackBottomSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The corners flatten as the sheet opens: radius 20 at expansion 0, 10 at 0.5 and 0 at 1.
    const double radius = (1 - m_expansion) * 20;
    QPainterPath path;
    const QRectF r = rect();
    path.moveTo(r.left(), r.bottom() + 1);
    path.lineTo(r.left(), r.top() + radius);
    // Angle 180 is the left end of the circle, and a sweep of -90 runs clockwise to its top.
    path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(r.right() + 1 - radius, r.top());
    path.arcTo(QRectF(r.right() + 1 - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(r.right() + 1, r.bottom() + 1);
    path.closeSubpath();
    p.fillPath(path, m_theme.feedbackSheetColor);
    // The drag handle: a bar 30 x 5 centred in a strip 20 high at the top.
    p.setPen(Qt::NoPen);
    p.setBrush(m_theme.dragHandleColor);
    p.drawRoundedRect(QRectF(width() / 2.0 - 15, 7.5, 30, 5), 2.5, 2.5);
}

void FeedbackBottomSheet::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    // Screen coordinates are used because the sheet's own would shift under the pointer if the
    // sheet moved during the drag.
    m_lastY = event->globalPosition().y();
    event->accept();
}

void FeedbackBottomSheet::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const double y = event->globalPosition().y();
    if (m_handlers.onDrag) {
        // Each call carries the step since the last event, positive downwards: from 500 to 480 it
        // reports -20.
        m_handlers.onDrag(y - m_lastY);
    }
    m_lastY = y;
}

void FeedbackBottomSheet::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // A press without a move also ends here, so onRelease can come without any onDrag before it.
    m_dragging = false;
    if (m_handlers.onRelease) {
        m_handlers.onRelease();
    }
}

} // namespace qv
