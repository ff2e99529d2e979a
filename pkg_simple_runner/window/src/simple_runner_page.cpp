/*
 * Builds the runner's page: it looks up the shared providers, creates the controller that runs the
 * tasks, and lays out app bar, form, run panel, progress box and footer in one scaffold. BusyEvent
 * and ReadyEvent from the bus switch the busy provider, whose listener shows or hides the progress
 * box and replaces the language picker. Construction goes from providers to controller to views,
 * because the views take the controller by reference. The destructor deletes the views first and
 * disposes the page model last.
 */
#include <pkg_application_scaffold/qv_app_bar.h>
#include <pkg_application_scaffold/qv_app_bar_actions_divider.h>
#include <pkg_application_scaffold/qv_scaffold.h>
#include <pkg_colors/qv_color_extension.h>
#include <pkg_core/qv_build_version.h>
#include <pkg_core/qv_microtask_queue.h>
#include <pkg_dark_mode/qv_dark_mode_toggle_button.h>
#include <pkg_icons/qv_icon.h>
#include <pkg_locale/qv_locale_model.h>
#include <pkg_locale/qv_locale_picker.h>
#include <pkg_simple_runner/feedback_data.h>
#include <pkg_simple_runner/footer_provider.h>
#include <pkg_simple_runner/header_provider.h>
#include <pkg_simple_runner/my_form_is_valid_provider.h>
#include <pkg_simple_runner/queue_provider.h>
#include <pkg_simple_runner/runner_events.h>
#include <pkg_simple_runner/shell_overlays.h>
#include <pkg_simple_runner/simple_runner_page.h>
#include <pkg_simple_runner/worker.h>
#include <pkg_simple_runner/worker_progress.h>
#include <pkg_simple_runner/worker_runner_view.h>
#include <pkg_state_management/qv_logical_parent.h>
#include <pkg_state_management/qv_provider.h>
#include <pkg_widgets/qv_about.h>
#include <pkg_widgets/qv_filled_button.h>
#include <pkg_widgets/qv_tooltip.h>
#include <tp_feedback/feedback_overlay.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace qv {

namespace {

// Keeps the footer's version line to the room beside the footer's buttons, so that a long
// version (256 characters are allowed) is cut rather than widening the page or lying over the
// buttons.
class FooterRoomKeeper : public QObject
{
public:
    // Pixels kept free between the button row and the version text.
    static constexpr int kGap = 16;

    // The body owns the keeper as its parent, so the caller need not hold a pointer. The two
    // footer widgets are only borrowed.
    FooterRoomKeeper(QWidget *body, QWidget *left, QWidget *right, int margins)
        : QObject(body)
        , m_body(body)
        , m_left(left)
        , m_right(right)
        , m_margins(margins)
    {
        // The room depends on the body's width and on the left row's size hint, so both widgets
        // are watched; a layout request from the row means that its hint may have changed.
        body->installEventFilter(this);
        left->installEventFilter(this);
        fit();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) {
            fit();
        }
        // False lets the event go on to its widget; true would swallow the resize.
        return false;
    }

private:
    void fit()
    {
        // With a body of 800, margins of 40 and a button row of 300, the room is 800 - 40 - 300 -
        // 16 = 444. In a very narrow window the result is negative and is raised to 0, as a
        // maximum width must not be below that. An unchanged limit is left alone, so that
        // answering a layout request does not raise another.
        const int room = m_body->width() - m_margins - m_left->sizeHint().width() - kGap;
        if (m_right->maximumWidth() != std::max(0, room)) {
            m_right->setMaximumWidth(std::max(0, room));
        }
    }

    QWidget *m_body;
    QWidget *m_left;
    QWidget *m_right;
    // Sum of the left and right margins, not the margin of one side.
    int m_margins;
};

} // namespace

HeaderIcon::HeaderIcon(QString title, QWidget *parent)
    : QWidget(parent)
    , m_title(std::move(title))
{
    setFixedSize(32, 32);
    setAccessibleName(firstPart(m_title));
}

// The dash with blanks wins over a single blank: "My Tool - Import" gives "My Tool", "My Tool"
// gives "My", and a title without blanks is returned whole.
QString HeaderIcon::firstPart(const QString &title)
{
    const qsizetype dash = title.indexOf(QStringLiteral(" - "));
    if (dash >= 0) {
        return title.left(dash);
    }
    const qsizetype blank = title.indexOf(QLatin1Char(' '));
    return blank >= 0 ? title.left(blank) : title;
}

QColor HeaderIcon::colorOf(const QString &title)
{
    // Only the first part counts, so "Tool - A" and "Tool - B" ask for the same colour.
    return ColorExtension::fromText(firstPart(title));
}

void HeaderIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = colorOf(m_title);
    // The pen is 1.5 wide and reaches 0.75 beyond the ellipse; the inset of 1 keeps it from being
    // cut at the widget's edge.
    const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(color);
    painter.drawEllipse(outer);
    // The circle is 30 wide, which leaves 30 - 14 = 16 for the icon.
    const QRectF icon = outer.adjusted(7, 7, -7, -7);
    QVIcon::paint(
        &painter, icon, QVIcons::application, ColorExtension::mostContrastingBlackOrWhite(color));
}

FeedbackButton::FeedbackButton(std::shared_ptr<ShellMail> mail, QWidget *parent)
    : QWidget(parent)
    , m_mail(std::move(mail))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *button = new QVIconButton([this] { open(); }, QVIcons::bugReport);
    button->setAccessibleName(QStringLiteral("Feedback"));
    layout->addWidget(QVTooltip::wrap([] { return QStringLiteral("Feedback"); }, button));
}

// Hands the overlay two callbacks, one for the finished feedback and one for the note alone.
// Either may run after this method has returned, so they hold shared copies of what they need and
// only a guarded pointer to the button.
void FeedbackButton::open()
{
    const auto settings = QVProvider<FeedbackData>::of(this);
    QPointer<QWidget> self = this;
    auto mail = m_mail;
    FeedbackOverlay::of(this).show(
        [self, settings, mail](const UserFeedback &feedback) -> std::optional<QVCompletion> {
            // The notice area is taken now: the page stays, the overlay closes.
            QPointer<NoticeArea> notices = self ? NoticeArea::of(self) : nullptr;
            // Mail may be null: the button still opens the overlay, but nothing is sent and no
            // notice appears.
            if (mail) {
                mail->sendFeedback(
                    *settings, feedback.text, feedback.screenshot,
                    [notices](const QString &text, int seconds) {
                        // The answer may come when the notice area has gone; the guarded pointer
                        // is null then. Clearing first lets the answer replace earlier notices
                        // instead of joining them.
                        if (notices) {
                            notices->clear();
                            notices->show(text, seconds);
                        }
                    },
                    feedback.receipt.toString());
            }
            return std::nullopt;
        },
        // The note is on disk from the press on: a window closed before the screenshot is
        // taken loses nothing, and the next start mails it.
        [mail](const QString &note) -> QVariant {
            return mail ? QVariant(mail->keepFeedback(note)) : QVariant();
        });
}

SimpleRunnerPage::SimpleRunnerPage(const QString &title, QWidget *form,
    std::shared_ptr<FormParametersProvider> formParameters, std::shared_ptr<ShellMail> mail,
    QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(title);
    // Providers are looked up from the page itself, so it must be created with a parent that leads
    // to them. Bus, worker and build version are dereferenced below without a check.
    const auto bus = QVProvider<EventBus>::of(this);
    const auto worker = QVProvider<Worker>::of(this);
    const auto buildVersion = QVProvider<QVBuildVersion>::of(this);
    const auto queue = QVProvider<QueueProvider>::of(this);
    const auto valid = QVProvider<MyFormIsValidProvider>::of(this);
    const auto localeModel = QVProvider<QVLocaleModel>::of(this);
    QVProvider<HeaderProvider>::of(this);
    QVProvider<FooterProvider>::of(this);
    m_busy = QVProvider<BusyProvider>::of(this);
    m_pageModel = std::make_shared<SimpleRunnerPageModel>();

    // The controller lives as long as the page, whatever its views rebuild.
    WorkerRunnerController::Setup setup;
    // The controller gets a bare pointer, so the bus must stay alive at least as long as the
    // controller.
    setup.bus = bus.get();
    setup.worker = *worker;
    setup.buildVersion = *buildVersion;
    setup.context = this;
    // A weak pointer keeps the controller from prolonging the locale model's life. The text is
    // looked up at each call, so a change of language is followed; with a null result the
    // controller falls back to English.
    std::weak_ptr<QVLocaleModel> weakLocale = localeModel;
    setup.text = [weakLocale]() -> std::shared_ptr<const SimpleRunnerText> {
        const auto locale = weakLocale.lock();
        return locale ? lookupSimpleRunnerText(locale->localeObject()) : nullptr;
    };
    m_controller = std::make_unique<WorkerRunnerController>(std::move(setup));
    QPointer<SimpleRunnerPage> self = this;
    m_controller->setToastHandler([self](const QString &message) {
        if (self) {
            if (auto *toasts = ToastArea::of(self)) {
                toasts->showFailure(message);
            }
        }
    });
    // These handlers capture the page, so their subscriptions are kept and cancelled in the
    // destructor.
    m_subscriptions.push_back(bus->on<BusyEvent>([this](const BusyEvent &) { onBusy(); }));
    m_subscriptions.push_back(bus->on<ReadyEvent>([this](const ReadyEvent &) { onReady(); }));
    m_subscriptions.push_back(bus->on<ProgressEvent>([](const ProgressEvent &) {}));
    m_subscriptions.push_back(bus->on<ProgressImageEvent>([](const ProgressImageEvent &) {}));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The provider only passes on the model that the page already holds. It must not dispose it,
    // as the destructor does that once the views are gone. The child stays empty until the
    // scaffold exists.
    auto *pageProvider = new QVProvider<SimpleRunnerPageModel>(
        { .child = nullptr,
            .create = [model = m_pageModel](QWidget *) { return model; },
            .onCreated = {},
            .disposeValue = false },
        this);
    layout->addWidget(pageProvider);

    // App bar: icon and title; the application's action and the language picker, a divider,
    // the dark-mode switch.
    auto *titleRow = new QWidget;
    auto *titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(12);
    titleLayout->addWidget(new HeaderIcon(title));
    auto *titleLabel = new QLabel(title);
    titleLabel->setAccessibleName(title);
    titleLayout->addWidget(titleLabel, 1);
    auto *actionRow = new QWidget;
    auto *actionLayout = new QHBoxLayout(actionRow);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    // The header builder is optional, and it may also return null to add nothing.
    if (const auto header = QVProvider<HeaderWidgetsBuilder>::maybeOf(this);
        header && header->builder) {
        if (QWidget *extra = header->builder(this)) {
            actionLayout->addWidget(extra);
        }
    }
    // The slot holds the picker's place in the row while the picker itself is deleted and made
    // anew.
    m_pickerSlot = new QWidget;
    auto *pickerLayout = new QHBoxLayout(m_pickerSlot);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    actionLayout->addWidget(m_pickerSlot);
    auto *appBar = new QVAppBar(
        titleRow, { actionRow, new QVAppBarActionsDivider, new QVDarkModeToggleButton });

    // Body: the form and the run panel, the progress box over them, the footer at the foot.
    auto *body = new QWidget;
    // Its controls look providers up as they are made, before the scaffold takes the body in.
    setLogicalParent(body, pageProvider);
    // Column, progress box and both footer parts share cell 0,0 and so overlap. The column has no
    // alignment and fills the cell; the others keep to their aligned place.
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(20, 0, 20, 0);
    auto *column = new QWidget(body);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 10, 0, 24);
    columnLayout->setSpacing(0);
    if (form) {
        columnLayout->addWidget(form);
    }
    m_runPanel = new WorkerRunnerView(*m_controller,
        WorkerRunnerView::Models { formParameters, queue, m_busy, valid, localeModel }, column);
    columnLayout->addWidget(m_runPanel, 1);
    grid->addWidget(column, 0, 0);
    m_progress = new WorkerProgress(m_pageModel, body, [this] { return m_controller->text(); });
    // The listener added below hears only later changes, so the state at the start is applied
    // here.
    m_progress->setVisible(m_busy->isBusy());
    grid->addWidget(m_progress, 0, 0, Qt::AlignCenter);

    auto *footerLeft = new QWidget(body);
    auto *leftLayout = new QHBoxLayout(footerLeft);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QVAbout(title));
    leftLayout->addWidget(new QVPackageServerPage);
    leftLayout->addWidget(new FeedbackButton(std::move(mail)));
    if (const auto footer = QVProvider<FooterWidgetsBuilder>::maybeOf(this);
        footer && footer->builder) {
        if (QWidget *extra = footer->builder(this)) {
            leftLayout->addWidget(extra);
        }
    }
    grid->addWidget(footerLeft, 0, 0, Qt::AlignLeft | Qt::AlignBottom);
    auto *footerRight = new QVBuildVersionText(body);
    grid->addWidget(footerRight, 0, 0, Qt::AlignRight | Qt::AlignBottom);
    new FooterRoomKeeper(body, footerLeft, footerRight,
        grid->contentsMargins().left() + grid->contentsMargins().right());

    auto *scaffold = new QVScaffold(appBar, body);
    // The scaffold goes in last, when the body's controls have already found their providers
    // through the logical parent.
    pageProvider->setChild(scaffold);

    rebuildLocalePicker();
    m_busyListener = m_busy->addListener([this] {
        m_progress->setVisible(m_busy->isBusy());
        if (m_progress->isVisible()) {
            // The footer widgets were created after the box and would lie above it; raising puts
            // it on top.
            m_progress->raise();
        }
        rebuildLocalePicker();
    });
}

SimpleRunnerPage::~SimpleRunnerPage()
{
    *m_alive = false;
    // The views listen to the controller's model: they go before the controller does.
    // One at a time from the top: a view's destructor may delete a sibling.
    while (QWidget *child = findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        delete child;
    }
    // The busy provider may outlive the page, and this listener captures the page.
    m_busy->removeListener(m_busyListener);
    for (auto &subscription : m_subscriptions) {
        subscription.cancel();
    }
    // Comes after the views, since the progress box still removes its listener from this model in
    // its own destructor.
    m_pageModel->dispose();
}

// The disabled state is given to the picker when it is made, so a change of state means a new
// picker. On the first call there is none yet and the method goes straight to creating one.
void SimpleRunnerPage::rebuildLocalePicker()
{
    const bool disabled = m_busy->isBusy();
    auto *picker = qobject_cast<QVLocalePicker *>(m_localePicker.data());
    // Notifications that leave the state as it was keep the present picker.
    if (picker && picker->isDisabled() == disabled) {
        return;
    }
    // Deleted at once rather than later, so that the slot's layout does not hold two pickers.
    delete m_localePicker.data();
    m_localePicker = new QVLocalePicker(disabled, QStringLiteral("userlocale"), m_pickerSlot);
    m_pickerSlot->layout()->addWidget(m_localePicker);
}

// Setting the flag brings up the progress box through the listener; notices left from an earlier
// run are then removed.
void SimpleRunnerPage::onBusy()
{
    m_busy->setBusy(true);
    if (auto *notices = NoticeArea::of(this)) {
        notices->clear();
    }
}

// A failed run fires ReadyEvent too, so the busy state ends here after success and failure alike.
void SimpleRunnerPage::onReady()
{
    m_busy->setBusy(false);
    // The page may be gone when the microtask runs. The weak pointer can be locked only while the
    // flag exists, and it is tested before anything of the page is touched.
    std::weak_ptr<bool> alive = m_alive;
    MicrotaskQueue::schedule([this, alive] {
        if (!alive.lock()) {
            return;
        }
        if (auto *notices = NoticeArea::of(this)) {
            notices->clear();
            // The text is read when the notice is shown, in the language of that moment, and stays
            // for 15 seconds.
            notices->show(m_controller->text()->ready() + QStringLiteral("..."), 15);
        }
    });
}

} // namespace qv
