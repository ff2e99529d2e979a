#include <pkg_colors/qv_color_extension.h>
#include <pkg_core/qv_microtask_queue.h>
#include <pkg_simple_runner/worker_runner_view.h>
#include <pkg_themes/qv_keyboard_access.h>
#include <pkg_themes/qv_readable_colors.h>
#include <pkg_themes/qv_theme_scope.h>
#include <pkg_widgets/qv_filled_button.h>
#include <pkg_widgets/qv_log_viewer.h>
#include <pkg_widgets/qv_modal.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace qv {

namespace {

const QColor kAbortColor(0xED, 0x2E, 0x1C);
const QColor kStartColor(0x19, 0x87, 0x54);
const QColor kAmber(0xFF, 0xC1, 0x07);
constexpr int kBarPadding = 10;
constexpr int kBarSpacing = 20;
constexpr int kPanelMargin = 20;

using ColorExtension::withOpacity;

// Whether the keyboard can stand on `widget` now.
bool takesKeyboard(const QWidget *widget)
{
    return widget && widget->isVisible() && widget->isEnabled()
        && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

} // namespace

const QString WorkerRunnerView::kQueueListTag = QStringLiteral("anchoredQueueListTag");
const QString WorkerRunnerView::kQueueButtonTag = QStringLiteral("anchoredQueueListButton");

WorkerRunnerView::WorkerRunnerView(
    WorkerRunnerController &controller, Models models, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_models(std::move(models))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, kPanelMargin + 1, 1, kPanelMargin + 1);
    outer->setSpacing(1); // the line between log and bar
    m_logArea = new QWidget(this);
    auto *logLayout = new QVBoxLayout(m_logArea);
    logLayout->setContentsMargins(10, 10, 10, 10);
    m_log = new QVLogViewer(WorkerRunnerModel::store(), QVLogViewerOptions {}, m_logArea);
    logLayout->addWidget(m_log);
    outer->addWidget(m_logArea, 1);

    m_bar = new QWidget(this);
    m_barLayout = new QHBoxLayout(m_bar);
    m_barLayout->setContentsMargins(kBarPadding, kBarPadding, kBarPadding, kBarPadding);
    m_barLayout->setSpacing(kBarSpacing);
    m_crumbs = new QLabel(m_bar);
    m_crumbs->setWordWrap(true);
    m_crumbs->setTextFormat(Qt::PlainText);
    m_crumbs->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The crumb row takes the free width, so that what follows stands at the right.
    m_barLayout->addWidget(m_crumbs, 1);
    m_counter = new QLabel(m_bar);
    m_barLayout->addWidget(m_counter);
    const auto text = [this] { return m_controller.text(); };
    m_abort = makeButton([text] { return text()->abortProcessing(); }, kAbortColor,
        [this] { m_controller.abort(*m_models.queue); }, false);
    m_barLayout->addWidget(m_abort);
    m_start = makeButton([text] { return text()->startProcessing(); }, kStartColor,
        [this] { m_controller.queueProcess(*m_models.form, *m_models.queue); }, false);
    m_barLayout->addWidget(m_start);
    m_queueButton = makeButton(
        [this, text] { return text()->tasks() + QString::number(m_models.queue->items().size()); },
        kAmber, [this] { openQueueList(); }, false);
    m_queueAnchor = new ModalAnchor(kQueueButtonTag, m_queueButton, m_bar);
    m_barLayout->addWidget(m_queueAnchor);
    m_add = makeButton([text] { return text()->addToQueue(); }, kAmber,
        [this] { m_controller.queueAdd(*m_models.form, *m_models.queue); },
        !m_models.valid->isValid());
    m_barLayout->addWidget(m_add);
    outer->addWidget(m_bar, 0);

    const auto listen = [this](QVChangeNotifier &notifier) {
        m_listeners.emplace_back(&notifier, notifier.addListener([this] { scheduleRefresh(); }));
    };
    listen(*m_models.form);
    listen(*m_models.queue);
    listen(*m_models.busy);
    listen(*m_models.valid);
    listen(m_controller.model());
    listen(m_controller.passChanges());
    if (m_models.language) {
        listen(*m_models.language);
    }
    refresh();
}

WorkerRunnerView::~WorkerRunnerView()
{
    *m_alive = false;
    for (const auto &[notifier, id] : m_listeners) {
        notifier->removeListener(id);
    }
}

QVFilledButton *WorkerRunnerView::makeButton(
    std::function<QString()> label, QColor color, std::function<void()> onPressed, bool disabled)
{
    QVFilledButton::Options options;
    options.onPressed = std::move(onPressed);
    options.label = std::move(label);
    options.color = color;
    options.disabled = disabled;
    return new QVFilledButton(std::move(options), m_bar);
}

void WorkerRunnerView::replaceButton(QPointer<QVFilledButton> &slot, int index, bool disabled,
    std::function<QString()> label, QColor color, std::function<void()> onPressed)
{
    if (slot && slot->options().disabled == disabled) {
        return;
    }
    const bool visible = slot && !slot->isHidden();
    delete slot.data();
    slot = makeButton(std::move(label), color, std::move(onPressed), disabled);
    m_barLayout->insertWidget(index, slot);
    slot->setVisible(visible);
}

void WorkerRunnerView::scheduleRefresh()
{
    if (m_refreshQueued) {
        return;
    }
    m_refreshQueued = true;
    std::weak_ptr<bool> alive = m_alive;
    MicrotaskQueue::schedule([this, alive] {
        if (alive.lock()) {
            m_refreshQueued = false;
            refresh();
        }
    });
}

void WorkerRunnerView::refresh()
{
    // Taken before the bar changes: a control that goes from it must hand the keyboard on.
    // The window's own focus: it counts also while another window has the keyboard.
    const QPointer<QWidget> hadFocus = window()->focusWidget();
    const bool hadInBar = hadFocus && m_bar->isAncestorOf(hadFocus);
    const bool ringed = hadFocus && qvFocusRingWidget() == hadFocus;
    if (m_focusParked && hadFocus != m_focusParked) {
        // The user has taken the keyboard elsewhere: from now on it stays where they put it.
        m_focusParked = nullptr;
        m_focusReturn = nullptr;
    }
    // Still where this panel put it (the control may go with this very refresh).
    const bool parked = m_focusParked;

    const bool busy = m_models.busy->isBusy();
    const auto &queue = *m_models.queue;
    const auto &model = m_controller.model();
    const auto theme = QVThemeScope::of(this);
    const bool dark = theme->colorScheme.brightness == QVBrightness::dark;

    QStringList crumbs;
    for (const auto &crumb : WorkerRunnerModel::crumbs()) {
        crumbs << crumb.content;
    }
    m_crumbs->setAccessibleName(m_controller.text()->progressSteps());
    // Hidden, it still holds the free width.
    m_crumbs->setText(crumbs.join(QStringLiteral("  \u203A  ")));
    QPalette crumbPalette = m_crumbs->palette();
    crumbPalette.setColor(QPalette::WindowText, QVReadableColors::crumbText(*theme));
    m_crumbs->setPalette(crumbPalette);

    m_counter->setVisible(queue.isNotEmpty() && busy);
    m_counter->setText(m_controller.text()->tasks() + QString::number(queue.processed())
        + QLatin1Char('/') + QString::number(queue.items().size()));
    QPalette counterPalette = m_counter->palette();
    counterPalette.setColor(
        QPalette::WindowText, dark ? withOpacity(Qt::white, 0.70) : withOpacity(Qt::black, 0.87));
    m_counter->setPalette(counterPalette);

    const auto text = [this] { return m_controller.text(); };
    const int abortIndex = m_barLayout->indexOf(m_abort);
    replaceButton(
        m_abort, abortIndex, !(busy && !model.aborting()),
        [text] { return text()->abortProcessing(); }, kAbortColor,
        [this] { m_controller.abort(*m_models.queue); });
    m_abort->setVisible(model.abortPort().has_value());

    m_start->setVisible(queue.isNotEmpty() && !busy);
    m_queueAnchor->setVisible(queue.isNotEmpty() && !busy);

    const int addIndex = m_barLayout->indexOf(m_add);
    replaceButton(
        m_add, addIndex, !m_models.valid->isValid(), [text] { return text()->addToQueue(); },
        kAmber, [this] { m_controller.queueAdd(*m_models.form, *m_models.queue); });
    m_add->setVisible(!busy);

    // Labels follow the queue and the language: the buttons build their row anew.
    // Guarded: a button's rebuild may replace another.
    for (const QPointer<QVFilledButton> &button : { m_abort, m_start, m_queueButton, m_add }) {
        if (button) {
            QEvent rebuild(QVThemeScope::themeChangeEventType());
            QCoreApplication::sendEvent(button, &rebuild);
        }
    }

    m_log->setLimit(busy ? 100 : std::numeric_limits<double>::infinity());
    settleFocus(hadFocus, hadInBar, ringed, parked);
    update();
}

void WorkerRunnerView::settleFocus(QWidget *had, bool hadInBar, bool ringed, bool parked)
{
    const bool running = m_models.busy->isBusy() || m_controller.isPassActive();
    if (hadInBar && !takesKeyboard(had)) {
        // Start goes with its own press, Abort once pressed (it may be gone altogether): no
        // control would be left with the keyboard, and the next Tab would start from nowhere
        // the user can see.
        if (!parked) {
            m_focusReturn = had;
        }
        moveFocus(running ? focusWhileRunning() : focusAfterPass(), ringed);
        if (!running) {
            m_focusParked = nullptr;
            m_focusReturn = nullptr;
        }
        return;
    }
    if (!parked) {
        return;
    }
    // Put here by this panel and not moved since: it follows the run, and goes back at its end.
    QWidget *target = running ? focusWhileRunning() : focusAfterPass();
    if (target != had) {
        moveFocus(target, ringed);
    }
    if (!running) {
        m_focusParked = nullptr;
        m_focusReturn = nullptr;
    }
}

QWidget *WorkerRunnerView::focusWhileRunning() const
{
    return takesKeyboard(m_abort) ? static_cast<QWidget *>(m_abort) : m_log;
}

QWidget *WorkerRunnerView::focusAfterPass() const
{
    for (QWidget *candidate :
        { m_focusReturn.data(), static_cast<QWidget *>(m_start), static_cast<QWidget *>(m_add) }) {
        if (takesKeyboard(candidate)) {
            return candidate;
        }
    }
    return m_log;
}

void WorkerRunnerView::moveFocus(QWidget *target, bool ringed)
{
    if (!target) {
        return;
    }
    target->setFocus(Qt::OtherFocusReason);
    // The ring goes along (also into a window that is not active now); a mouse user's focus
    // moves unmarked, as the click left it.
    if (ringed) {
        qvMarkKeyboardFocus(target);
    } else if (qvFocusRingWidget() == target) {
        qvMarkKeyboardFocus(nullptr);
    }
    m_focusParked = target;
}

void WorkerRunnerView::openQueueList()
{
    auto queue = m_models.queue;
    auto form = m_models.form;
    const int rows = std::min(int(queue->items().size()), QueueListView::kMaxRows);
    m_queueList = new QueueListView(queue,
        { [form](FormParametersProvider &parameters) {
             QJsonObject json = parameters.toJson();
             form->fromJson(json);
             form->notifyListeners();
         },
            [queue, view = QPointer<WorkerRunnerView>(this)](FormParametersProvider &) {
                if (!queue->isEmpty()) {
                    return;
                }
                // The queue button that opened the list goes with the last task: the keyboard
                // goes on from the bar, not from the list that is closing.
                QWidget *had = qvEffectiveFocusWidget();
                const bool inList = view && view->m_queueList && had
                    && (had == view->m_queueList || view->m_queueList->isAncestorOf(had));
                const bool ringed = inList && qvFocusRingWidget() == had;
                pkg_widgets::removeAllModals();
                if (inList) {
                    view->moveFocus(takesKeyboard(view->m_add) ? static_cast<QWidget *>(view->m_add)
                                                               : view->m_log,
                        ringed);
                    view->m_focusParked = nullptr;
                }
            },
            [view = QPointer<WorkerRunnerView>(this)]() -> std::shared_ptr<const SimpleRunnerText> {
                return view ? view->m_controller.text() : nullptr;
            } });
    QWidget *box = QueueListView::inBox(m_queueList, rows);
    ModalEntry entry;
    entry.context = this;
    entry.tag = kQueueListTag;
    entry.child = box;
    // The list's own corner, inside the shadow's margin, lies 20 pixels above the button's.
    entry.offset = QPointF(QueueListView::kShadowMargin, -20 + QueueListView::kShadowMargin);
    entry.anchorTag = kQueueButtonTag;
    entry.targetAnchor = Qt::AlignTop | Qt::AlignRight;
    entry.followerAnchor = Qt::AlignBottom | Qt::AlignRight;
    pkg_widgets::showModal(std::move(entry));
    // The list takes the keyboard at once.
    m_queueList->setFocus(Qt::OtherFocusReason);
}

bool WorkerRunnerView::event(QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto theme = QVThemeScope::of(this);
        const QColor primary = theme->colorScheme.primary;
        const QRectF frame =
            QRectF(rect()).adjusted(0.5, kPanelMargin + 0.5, -0.5, -kPanelMargin - 0.5);
        QPainterPath outline;
        outline.addRoundedRect(frame, 5, 5);
        painter.fillPath(outline, QVReadableColors::logBackground(*theme));
        painter.save();
        painter.setClipPath(outline);
        painter.fillRect(QRectF(m_bar->geometry()), QVReadableColors::taskBarBackground(*theme));
        painter.fillRect(
            QRectF(frame.left(), m_bar->geometry().top() - 1, frame.width(), 1), primary);
        painter.restore();
        painter.setPen(QPen(primary, 1));
        painter.drawPath(outline);
        return true;
    }
    // Also once placed: colours taken before it stood in its theme scope were the fallback's.
    if (event->type() == QVThemeScope::themeChangeEventType() || event->type() == QEvent::Polish) {
        scheduleRefresh();
    }
    return QWidget::event(event);
}

} // namespace qv
