#include "embedded_accessibility_p.h"

#include <pkg_core/qv_exceptions.h>
#include <pkg_rate_limit/qv_timer_source.h>
#include <pkg_state_management/qv_logical_parent.h>
#include <pkg_state_management/qv_provider.h>
#include <pkg_themes/qv_keyboard_access.h>
#include <pkg_themes/qv_theme_scope.h>
#include <tp_feedback/back_action_interceptor.h>
#include <tp_feedback/controls_column.h>
#include <tp_feedback/feedback_bottom_sheet.h>
#include <tp_feedback/feedback_localizations.h>
#include <tp_feedback/feedback_overlay.h>
#include <tp_feedback/screenshot_controller.h>

#include <QApplication>
#include <QEasingCurve>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

namespace qv {

bool wantsDarkFeedbackTheme(FeedbackThemeMode mode, bool platformIsDark)
{
    return mode == FeedbackThemeMode::dark || (mode == FeedbackThemeMode::system && platformIsDark);
}

FeedbackThemeData chooseFeedbackTheme(FeedbackThemeMode mode, bool platformIsDark,
    const FeedbackThemeData &light, const std::optional<FeedbackThemeData> &dark)
{
    return wantsDarkFeedbackTheme(mode, platformIsDark) && dark ? *dark : light;
}

// ---- FeedbackOverlay ----

FeedbackOverlay::FeedbackOverlay(FeedbackOverlayOptions options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_controller(std::make_shared<FeedbackController>())
{
    static const GlobalFeedbackLocalizationsDelegate delegate;
    const QString locale = m_options.locale.value_or(QLocale::system().name());
    delegate.isSupported(locale);
    m_texts = &delegate.load(locale);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The scope through which every widget below, the application included, finds the
    // controller. The overlay keeps the controller for its whole life.
    auto *scope = new QVProvider<FeedbackController>(
        { .create = [this](QWidget *) { return m_controller; }, .disposeValue = false }, this);
    layout->addWidget(scope);
    m_widget = new FeedbackWidget(this, m_options.child, scope);
    scope->setChild(m_widget);
    m_listener = m_controller->addListener([this] { rebuild(); });
}

FeedbackOverlay::~FeedbackOverlay()
{
    m_controller->removeListener(m_listener);
}

FeedbackController &FeedbackOverlay::of(const QWidget *context)
{
    return *QVProvider<FeedbackController>::of(context);
}

const FeedbackThemeData &FeedbackOverlay::themeData() const
{
    const bool dark = wantsDarkFeedbackTheme(m_options.feedbackThemeMode, false);
    return dark && m_options.darkFeedbackTheme ? *m_options.darkFeedbackTheme
                                               : m_options.lightFeedbackTheme;
}

void FeedbackOverlay::setFeedbackThemeMode(FeedbackThemeMode mode)
{
    m_options.feedbackThemeMode = mode;
    rebuild();
}

void FeedbackOverlay::setFeedbackThemes(
    const FeedbackThemeData &light, const std::optional<FeedbackThemeData> &dark)
{
    m_options.lightFeedbackTheme = light;
    m_options.darkFeedbackTheme = dark;
    rebuild();
}

void FeedbackOverlay::rebuild()
{
    m_widget->updateFromOverlay();
}

// ---- the scene's items ----

// Clips the application to its own rectangle with rounded corners; the application and the
// stroke layer are its children, in the application's coordinates.
class FeedbackWidget::ClipItem : public QGraphicsItem
{
public:
    ClipItem() { setFlag(ItemClipsChildrenToShape); }

    void setGeometry(const QSizeF &size, double radius)
    {
        if (size != m_size || radius != m_radius) {
            prepareGeometryChange();
            m_size = size;
            m_radius = radius;
        }
    }

    QRectF boundingRect() const override { return QRectF(QPointF(), m_size); }

    QPainterPath shape() const override
    {
        QPainterPath path;
        path.addRoundedRect(boundingRect(), m_radius, m_radius);
        return path;
    }

    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override { }

private:
    QSizeF m_size;
    double m_radius = 0;
};

// The drawing layer over the application: drags become strokes in the application's own
// coordinates, so the capture paints them where they were drawn.
class FeedbackWidget::StrokeLayer : public QGraphicsObject
{
public:
    explicit StrokeLayer(PainterController &controller)
        : m_controller(controller)
    {
        setAcceptedMouseButtons(Qt::LeftButton);
        setCursor(Qt::CrossCursor);
    }

    void setSize(const QSizeF &size)
    {
        if (size != m_size) {
            prepareGeometryChange();
            m_size = size;
        }
    }

    QRectF boundingRect() const override { return QRectF(QPointF(), m_size); }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        m_controller.pathHistory().draw(*painter);
    }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        m_controller.pathHistory().add(event->pos());
        m_controller.notifyListeners();
    }

    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override
    {
        PathHistory &history = m_controller.pathHistory();
        if (history.dragging() && !history.strokes().empty()) {
            // Only the new segment is repainted: the application under it is rendered through
            // the scene, and repainting all of it on every move costs milliseconds.
            const FeedbackStroke &stroke = history.strokes().back();
            const QPointF from = stroke.path.back();
            const double margin = stroke.paint.widthF() / 2 + 2;
            update(
                QRectF(from, event->pos()).normalized().adjusted(-margin, -margin, margin, margin));
        }
        history.updateCurrent(event->pos());
        m_controller.notifyListeners();
    }

    void mouseReleaseEvent(QGraphicsSceneMouseEvent *) override
    {
        m_controller.pathHistory().endCurrent();
        m_controller.notifyListeners();
    }

private:
    PainterController &m_controller;
    QSizeF m_size;
};

// ---- FeedbackWidget ----

FeedbackWidget::FeedbackWidget(FeedbackOverlay *overlay, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_overlay(overlay)
    , m_child(child)
    , m_mode(overlay->options().startMode)
    , m_painter(PainterController::create(overlay->themeData().penColors.value(0, Qt::red)))
    , m_capture(std::make_unique<ScreenshotController>(this, overlay->options().capturePixelRatio))
    , m_animation(new QVariantAnimation(this))
    , m_snap(new QVariantAnimation(this))
    , m_view(new QGraphicsView(this))
    , m_scene(new QGraphicsScene(this))
{
    m_view->setScene(m_scene);
    forwardPaletteAndFont();
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_view->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Only what changed is repainted: a blinking cursor or a new log line in the application
    // must not render the whole application again.
    m_view->setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);

    m_clip = new ClipItem;
    m_scene->addItem(m_clip);
    if (!m_child) {
        m_child = new QWidget;
    }
    // Windows opened from inside the application (dialogs, menus, tooltips) become windows of
    // their own at their normal size instead of items of the scaled scene.
    m_child->setWindowFlag(Qt::BypassGraphicsProxyWidget, true);
    // Registered before embedding: embedding may already ask for the widget's accessibility.
    registerEmbeddedAccessible(m_child, m_view);
    m_appProxy = new QGraphicsProxyWidget(m_clip);
    m_appProxy->setWidget(m_child);
    // Look-ups from inside the application go on from its root to the overlay and the window.
    setLogicalParent(m_child, this);
    m_strokes = new StrokeLayer(*m_painter);
    m_strokes->setParentItem(m_clip);
    m_strokes->setZValue(1);
    // The capture shows what the user sees: the strokes are there while the drawing layer is.
    m_capture->setBoundary(m_child, [this](QPainter &p) {
        if (isPainting()) {
            m_painter->pathHistory().draw(p);
        }
    });
    // A drag repaints its own new segments; a stroke that begins or goes (undo, clear) and a
    // change of colour repaint the layer and the controls.
    m_painter->addListener([this] {
        const int strokes = m_painter->strokeCount();
        if (strokes != m_shownStrokes || m_painter->drawColor() != m_shownColor) {
            m_shownStrokes = strokes;
            m_shownColor = m_painter->drawColor();
            m_strokes->update();
            updateControls();
        }
    });

    m_controls = new ControlsColumn({ .onPenColor = [this](const QColor &c) { onPenColor(c); },
        .onUndoStroke = [this] { onUndoStroke(); },
        .onModeChange = [this](FeedbackMode mode) { onModeChange(mode); },
        .onClose = [this] { onClose(); },
        .onClearAll = [this] { onClearAll(); } });
    m_controlsScope = new QVThemeScope(std::make_shared<const QVThemeData>());
    m_controlsScope->setAttribute(Qt::WA_TranslucentBackground);
    m_controlsScope->setChild(m_controls);
    registerEmbeddedAccessible(m_controlsScope, m_view);
    m_controlsProxy = m_scene->addWidget(m_controlsScope);
    m_controlsProxy->setZValue(2);

    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(std::max(1, overlay->options().animationMilliseconds));
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_animationValue = value.toDouble();
        relayout();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] { relayout(); });

    m_snap->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_snap, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { setSheetExpansion(value.toDouble()); });

    BackActionInterceptor::add(this, [this] { return backButtonIntercept(); });
    applyTheme();
    updateFromOverlay();
    m_appProxy->setFocus();
    m_controlsScope->setAccessibleName(qvAccessibleText(
        QVAccessibleText::feedbackControls, QLocale(overlay->texts().languageCode())));
    // Tab, Shift+Tab and Escape are taken before the graphics view, whose scene would keep the
    // focus going round its own items.
    qApp->installEventFilter(this);
}

FeedbackWidget::~FeedbackWidget()
{
    // A submission still waiting has nothing left to capture; its note went to the press
    // callback already.
    for (const auto &timer : m_submitTimers) {
        timer->cancel();
    }
    qApp->removeEventFilter(this);
    if (m_child) {
        setLogicalParent(m_child, nullptr);
    }
    BackActionInterceptor::remove(this);
    m_animation->stop();
    m_snap->stop();
    delete m_sheetScope;
    m_sheetScope = nullptr;
    m_sheet = nullptr;
}

double FeedbackWidget::progress() const
{
    return QEasingCurve(QEasingCurve::InSine).valueForProgress(m_animationValue);
}

bool FeedbackWidget::showParts() const
{
    return m_animationValue > 0 || m_animation->state() == QAbstractAnimation::Running;
}

bool FeedbackWidget::isPainting() const
{
    return m_mode == FeedbackMode::draw && m_visible;
}

void FeedbackWidget::updateFromOverlay()
{
    m_mode = m_overlay->options().startMode;
    const bool visible = m_overlay->controller().visible();
    if (visible != m_visible) {
        m_visible = visible;
        if (visible) {
            m_openedFrom = qvEffectiveFocusWidget();
        } else if (m_openedFrom && ownsStop(m_openedFrom) && m_openedFrom->isVisible()) {
            // Closed: the focus goes back to the control that opened the overlay.
            focusStop(m_openedFrom, Qt::OtherFocusReason);
        }
        if (!visible) {
            m_snap->stop();
            m_sheetExpansion = 0;
        }
        animateTo(visible);
    }
    applyTheme();
    relayout();
}

void FeedbackWidget::animateTo(bool open)
{
    if (m_overlay->options().animationMilliseconds <= 0) {
        m_animationValue = open ? 1 : 0;
        return;
    }
    const auto direction = open ? QAbstractAnimation::Forward : QAbstractAnimation::Backward;
    if (m_animation->state() == QAbstractAnimation::Running) {
        m_animation->setDirection(direction);
        return;
    }
    m_animation->setDirection(direction);
    m_animation->start();
}

void FeedbackWidget::snapSheet()
{
    // A released sheet settles at its collapsed or its full size, whichever is nearer.
    const double target = m_sheetExpansion >= 0.5 ? 1 : 0;
    const int duration = m_overlay->options().animationMilliseconds > 0 ? 200 : 0;
    if (duration == 0 || target == m_sheetExpansion) {
        setSheetExpansion(target);
        return;
    }
    m_snap->stop();
    m_snap->setDuration(duration);
    m_snap->setStartValue(m_sheetExpansion);
    m_snap->setEndValue(target);
    m_snap->start();
}

void FeedbackWidget::setMode(FeedbackMode mode)
{
    m_mode = mode;
    relayout();
}

void FeedbackWidget::setSheetExpansion(double expansion)
{
    m_sheetExpansion = std::clamp(expansion, 0.0, 1.0);
    relayout();
}

FeedbackLayout FeedbackWidget::currentLayout() const
{
    FeedbackLayoutInput in;
    in.size = size();
    in.mediaSize = size();
    in.progress = progress();
    in.showParts = showParts();
    in.controlsSize = m_controls->sizeHint() + QSize(8, 0);
    in.sheetExpansion = m_sheetExpansion;
    in.sheetHeightFraction = m_overlay->themeData().sheetHeightFraction;
    return computeFeedbackLayout(in);
}

void FeedbackWidget::applyTheme()
{
    const FeedbackThemeData &theme = m_overlay->themeData();
    m_view->setBackgroundBrush(theme.background);
    auto kitTheme = std::make_shared<const QVThemeData>(theme.toThemeData());
    if (!m_controlsScope->theme() || *m_controlsScope->theme() != *kitTheme) {
        m_controlsScope->setTheme(kitTheme);
    }
    if (m_sheet) {
        m_sheetScope->setTheme(kitTheme);
        m_sheet->setTheme(theme);
    }
    updateControls();
}

void FeedbackWidget::updateControls()
{
    const FeedbackThemeData &theme = m_overlay->themeData();
    m_controls->setState(
        m_mode, m_painter->drawColor(), theme.penColors, m_overlay->texts(), theme);
    m_controls->setLayoutDirection(
        m_overlay->texts().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
}

void FeedbackWidget::ensureSheet(bool present)
{
    if (present && !m_sheet) {
        m_sheetScope = new QVThemeScope(
            std::make_shared<const QVThemeData>(m_overlay->themeData().toThemeData()), this);
        m_sheet = new FeedbackBottomSheet(
            { .onSend = [this](const QString &text) { return submit(text); },
                .onDrag =
                    [this](double dy) {
                        m_snap->stop();
                        const FeedbackLayout l = currentLayout();
                        const double c = l.sheetCollapsedSize;
                        const double area = l.sheet.height();
                        if (area <= 0 || c >= 1) {
                            return;
                        }
                        const double extent =
                            std::clamp(c + m_sheetExpansion * (1 - c) - dy / area, c, 1.0);
                        setSheetExpansion((extent - c) / (1 - c));
                    },
                .onRelease = [this] { snapSheet(); },
                .onBackButton =
                    [this] {
                        m_snap->stop();
                        if (m_sheetExpansion == 0) {
                            return false;
                        }
                        setSheetExpansion(0);
                        return true;
                    } },
            m_sheetScope);
        m_sheetScope->setChild(m_sheet);
        m_sheet->setTexts(m_overlay->texts());
        m_sheet->setTheme(m_overlay->themeData());
        // The note outlives the sheet: closing (Escape, the close button, the back action)
        // must not cost what the user wrote, so a new sheet shows the note as it was left.
        QPlainTextEdit *field = m_sheet->content()->noteField();
        field->setPlainText(m_note);
        field->moveCursor(QTextCursor::End);
        connect(field, &QPlainTextEdit::textChanged, this,
            [this, field] { m_note = field->toPlainText(); });
        m_sheetScope->show();
    } else if (!present && m_sheet) {
        // The field is not asked again while it is taken apart.
        QObject::disconnect(m_sheet->content()->noteField(), nullptr, this, nullptr);
        delete m_sheetScope;
        m_sheetScope = nullptr;
        m_sheet = nullptr;
    }
}

void FeedbackWidget::relayout()
{
    // The controls first: their texts and buttons decide the column's size.
    updateControls();
    const FeedbackLayout l = currentLayout();
    const QSizeF media = size();
    if (m_child && m_child->size() != size()) {
        m_appProxy->resize(media);
    }
    m_scene->setSceneRect(QRectF(QPointF(), media));
    m_clip->setGeometry(media, l.cornerRadius);
    m_clip->setTransform(l.appTransform);
    // Scaled, the application is drawn from an image of itself at its own size: Qt renders a
    // widget's graphics effect (a dimmed control's opacity) wrongly under a scaled painter,
    // at full size and cut off.
    // Set only on a change: setting it again throws the picture away, and this runs on every
    // frame of the opening and closing and every move of the sheet.
    const auto cache =
        l.appTransform.isScaling() ? QGraphicsItem::ItemCoordinateCache : QGraphicsItem::NoCache;
    if (m_appProxy->cacheMode() != cache) {
        m_appProxy->setCacheMode(cache);
    }
    m_clip->setOpacity(l.appOpacity);
    m_strokes->setSize(media);
    m_strokes->setVisible(isPainting());

    const bool parts = showParts();
    m_controlsProxy->setVisible(parts);
    if (parts) {
        const QRectF column = l.controlsColumn();
        m_controlsProxy->setGeometry(QRectF(QPointF(), column.size()));
        const QPointF centre = column.center();
        const double s = l.controlsScale;
        m_controlsProxy->setTransform(
            QTransform::fromTranslate(-column.width() / 2, -column.height() / 2)
            * QTransform::fromScale(s, s) * QTransform::fromTranslate(centre.x(), centre.y()));
        m_controlsProxy->setOpacity(l.controlsOpacity);
    }
    ensureSheet(parts);
    if (m_sheet) {
        m_sheetScope->setGeometry(l.sheetVisible.toAlignedRect());
        m_sheet->setExpansion(m_sheetExpansion);
        m_sheetScope->raise();
    }
}

void FeedbackWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_view->setGeometry(rect());
    relayout();
}

void FeedbackWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Widgets in a graphics scene take their palette and font from the scene, not from the
    // window: hand the window's on, so the application keeps its theme inside the overlay.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        forwardPaletteAndFont();
    }
}

bool FeedbackWidget::event(QEvent *event)
{
    // A theme scope above tells the widgets it governs that its theme changed; the application
    // in the scene is not among its children, so the news is handed on to it here.
    if (event->type() == QVThemeScope::themeChangeEventType() && m_child) {
        const QVThemeScope *governing = QVThemeScope::nearest(this);
        // Guarded: a widget that rebuilds on the news may delete others of the list.
        QList<QPointer<QWidget>> inside { m_child.data() };
        for (QWidget *widget : m_child->findChildren<QWidget *>()) {
            inside.append(widget);
        }
        for (const QPointer<QWidget> &widget : std::as_const(inside)) {
            if (widget && QVThemeScope::nearest(widget) == governing) {
                QEvent change(QVThemeScope::themeChangeEventType());
                QCoreApplication::sendEvent(widget, &change);
                if (widget) {
                    widget->update();
                }
            }
        }
    }
    return QWidget::event(event);
}

void FeedbackWidget::forwardPaletteAndFont()
{
    // Every role counts as set: the scene hands on only the roles its palette sets itself.
    QPalette p = palette();
    p.setResolveMask(~QPalette::ResolveMask(0));
    m_scene->setPalette(p);
    m_scene->setFont(font());
}

void FeedbackWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A dialog opened from inside the application is a window of its own whose parent window is
    // the application's hidden one; tying that to the real window makes a window-modal dialog
    // block the real window too.
    QWidget *host = window();
    if (m_child && host && host->windowHandle()) {
        m_child->winId();
        if (QWindow *inner = m_child->windowHandle()) {
            inner->setTransientParent(host->windowHandle());
        }
    }
}

QList<QWidget *> FeedbackWidget::tabStops() const
{
    QList<QWidget *> stops;
    if (showParts() && m_visible) {
        stops += qvTabStops(m_controlsScope);
        if (m_sheetScope) {
            stops += qvTabStops(m_sheetScope);
        }
        if (m_mode == FeedbackMode::navigate && m_child) {
            stops += qvTabStops(m_child);
        }
    } else if (m_child) {
        stops += qvTabStops(m_child);
    }
    return stops;
}

bool FeedbackWidget::ownsStop(const QWidget *widget) const
{
    if (!widget) {
        return false;
    }
    return (m_child && (widget == m_child || m_child->isAncestorOf(widget)))
        || m_controlsScope->isAncestorOf(widget)
        || (m_sheetScope && m_sheetScope->isAncestorOf(widget));
}

void FeedbackWidget::focusStop(QWidget *stop, Qt::FocusReason reason)
{
    // A widget in the scene has the focus only while the view has it.
    if (stop->window()->graphicsProxyWidget() && !m_view->hasFocus()) {
        m_view->setFocus(reason);
    }
    stop->setFocus(reason);
    noteFocus(stop, reason);
}

namespace {

QString focusKey(const QWidget *widget)
{
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('/')
        + widget->accessibleName();
}

} // namespace

void FeedbackWidget::noteFocus(QWidget *stop, Qt::FocusReason reason)
{
    if (reason != Qt::ActiveWindowFocusReason) {
        m_lastFocusByKeyboard = reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason;
    }
    if (m_lastFocus == stop) {
        return;
    }
    QObject::disconnect(m_lastFocusGone);
    m_lastFocus = stop;
    m_lastFocusKey = focusKey(stop);
    m_lastFocusGone = connect(stop, &QObject::destroyed, this,
        [this] { QTimer::singleShot(0, this, [this] { refocusReplaced(); }); });
}

void FeedbackWidget::refocusReplaced()
{
    if (m_lastFocus || !m_view->hasFocus()) {
        return;
    }
    QWidget *now = qvEffectiveFocusWidget();
    if (now && ownsStop(now) && now->isVisible()) {
        // The successor took the focus while the window was away: it carries on the ring.
        if (m_lastFocusByKeyboard && focusKey(now) == m_lastFocusKey) {
            qvMarkKeyboardFocus(now);
            noteFocus(now, Qt::OtherFocusReason);
        }
        return;
    }
    for (QWidget *stop : tabStops()) {
        if (focusKey(stop) == m_lastFocusKey) {
            focusStop(stop, Qt::OtherFocusReason);
            return;
        }
    }
}

bool FeedbackWidget::moveFocus(bool next)
{
    const QList<QWidget *> stops = tabStops();
    if (stops.isEmpty()) {
        return false;
    }
    qsizetype at = stops.indexOf(qvEffectiveFocusWidget());
    if (at < 0 && m_lastFocus) {
        at = stops.indexOf(m_lastFocus.data());
    }
    qsizetype to = 0;
    if (at < 0) {
        to = next ? 0 : stops.size() - 1;
    } else {
        to = (at + (next ? 1 : stops.size() - 1)) % stops.size();
    }
    focusStop(stops.at(to), next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool FeedbackWidget::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::FocusIn) {
        return QWidget::eventFilter(watched, event);
    }
    if (!watched->isWidgetType()) {
        return QWidget::eventFilter(watched, event);
    }
    auto *widget = static_cast<QWidget *>(watched);
    if (type == QEvent::FocusIn) {
        if (widget == m_view) {
            // The view passes the focus on to the application: to the control that had it, or
            // to the one a rebuild put in its place while the window was away (a dialog).
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason
                && reason != Qt::MouseFocusReason) {
                QTimer::singleShot(0, this, [this] {
                    if (!m_view->hasFocus()) {
                        return;
                    }
                    QWidget *last = m_lastFocus;
                    if (last && last->isVisible() && last->isEnabled() && ownsStop(last)) {
                        if (qvEffectiveFocusWidget() != last) {
                            focusStop(last, Qt::OtherFocusReason);
                        } else if (m_lastFocusByKeyboard) {
                            qvMarkKeyboardFocus(last);
                        }
                        return;
                    }
                    refocusReplaced();
                });
            }
        } else if (ownsStop(widget) && (widget->focusPolicy() & Qt::TabFocus)) {
            noteFocus(widget, static_cast<QFocusEvent *>(event)->reason());
        }
        return QWidget::eventFilter(watched, event);
    }
    if (widget != m_view && !isAncestorOf(widget)) {
        return QWidget::eventFilter(watched, event);
    }
    auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        const bool next = key->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier);
        return moveFocus(next) || QWidget::eventFilter(watched, event);
    }
    if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier && m_visible
        && m_mode == FeedbackMode::navigate && event->spontaneous()) {
        // In draw mode Escape is the back action (undo a line, or close); in navigate mode it
        // closes the overlay.
        onClose();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FeedbackWidget::hideKeyboard()
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && m_sheet && m_sheet->isAncestorOf(focus)) {
        focus->clearFocus();
    }
}

void FeedbackWidget::onClose()
{
    hideKeyboard();
    m_overlay->controller().hide();
}

void FeedbackWidget::onModeChange(FeedbackMode mode)
{
    hideKeyboard();
    setMode(mode);
}

void FeedbackWidget::onPenColor(const QColor &color)
{
    m_painter->setDrawColor(color);
    hideKeyboard();
}

void FeedbackWidget::onUndoStroke()
{
    m_painter->undo();
    hideKeyboard();
}

void FeedbackWidget::onClearAll()
{
    m_painter->clear();
    hideKeyboard();
}

bool FeedbackWidget::backButtonIntercept()
{
    if (m_mode != FeedbackMode::draw || !m_visible) {
        return false;
    }
    if (m_painter->strokeCount() > 0) {
        m_painter->undo();
    } else {
        m_overlay->controller().hide();
    }
    return true;
}

void FeedbackWidget::forgetNote(const QString &sent)
{
    if (m_note != sent) {
        return;
    }
    m_note.clear();
    if (m_sheet) {
        m_sheet->content()->noteField()->clear();
    }
}

QVCompletion FeedbackWidget::submit(const QString &text)
{
    const FeedbackController::SubmitCallback callback = m_overlay->controller().submitCallback();
    if (!callback) {
        return QVCompletion::failed(
            std::make_exception_ptr(Exception(QStringLiteral("No feedback receiver is set."))));
    }
    // The note is handed over at the press: the window may close before the wait and the
    // capture are over, and what the user wrote must survive that.
    const FeedbackController::PressCallback &press = m_overlay->controller().pressCallback();
    const QVariant receipt = press ? press(text) : QVariant();
    hideKeyboard();
    QPointer<FeedbackWidget> self(this);
    QVCompleter done;
    QVTimerSource &timers = m_overlay->options().timerSource ? *m_overlay->options().timerSource
                                                             : QVTimerSource::system();
    auto captureAndHandOver = [self, done, callback, text, receipt]() mutable {
        if (!self) {
            done.fail(
                std::make_exception_ptr(Exception(QStringLiteral("Could not take screenshot"))));
            return;
        }
        auto png = std::make_shared<QByteArray>();
        auto handOver = [callback, text, png, receipt]() -> QVCompletion {
            std::optional<QVCompletion> pending = callback(UserFeedback { text, *png, receipt });
            return pending ? *pending : QVCompletion();
        };
        QVCompletion handedOver = self->m_capture->capture(png).then(std::move(handOver));
        done.completeWith(handedOver.then([self, text] {
            if (self) {
                // Sent: the next opening starts empty, unless the user has changed the note
                // since the press (that text was not sent).
                self->forgetNote(text);
                self->m_overlay->controller().hide();
                self->m_painter->clear();
            }
        }));
    };
    std::erase_if(m_submitTimers, [](const auto &timer) { return !timer->isActive(); });
    m_submitTimers.push_back(timers.start(200, std::move(captureAndHandOver)));
    return done.completion();
}

} // namespace qv
