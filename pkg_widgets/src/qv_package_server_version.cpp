/*
 * Shows what a delayed package server check found: a blinking download link, an error icon or
 * nothing at all. The constructor starts a timer, its callback runs runCheck, and showOutcome
 * stores the result and calls rebuild. The stored address, text and failure flag are the only
 * input of rebuild for choosing what to show, so a locale change can redraw the row without a new
 * check. The link sits in a small button of its own that adds keyboard focus and a highlight.
 */
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_logger.h>
#include <pkg_icons/qv_icon.h>
#include <pkg_rate_limit/qv_timer_source.h>
#include <pkg_state_management/qv_provider.h>
#include <pkg_themes/qv_readable_colors.h>
#include <pkg_themes/qv_theme_scope.h>
#include <pkg_widgets/blink_text.h>
#include <pkg_widgets/pkg_widgets_text.h>
#include <pkg_widgets/qv_package_server_version.h>
#include <pkg_widgets/qv_text.h>
#include <pkg_widgets/qv_tooltip.h>
#include <pkg_widgets/qv_url_opener.h>

#include <QHBoxLayout>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace qv {

namespace {

const QColor kGrey(0x9E, 0x9E, 0x9E);
const QColor kBlinkRed(0xED, 0x2E, 0x1C);
const QColor kErrorRed(0xDC, 0x35, 0x45);
constexpr double kFontSize = 12;
constexpr int kErrorIconSize = 18;

} // namespace

QVInkWell::QVInkWell(QWidget *child, QWidget *parent)
    : QAbstractButton(parent)
    , m_child(child)
{
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the link, but a mouse click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    // The child would otherwise take the mouse events itself, and the button around it would never
    // be clicked.
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize QVInkWell::sizeHint() const
{
    return m_child->sizeHint();
}

void QVInkWell::paintEvent(QPaintEvent *)
{
    // The child paints itself on top afterwards, so an idle well needs no drawing of its own.
    if (!underMouse() && !hasFocus()) {
        return;
    }
    // The highlight of the hovered or focused well.
    QPainter painter(this);
    QColor highlight = palette().color(QPalette::Highlight);
    highlight.setAlphaF(isDown() ? 0.2 : 0.08);
    painter.fillRect(rect(), highlight);
}

QVPackageServerVersion::QVPackageServerVersion(QWidget *parent)
    : QVPackageServerVersion(Options {}, parent)
{ }

QVPackageServerVersion::QVPackageServerVersion(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_buildVersion(QVBuildVersion::fallback())
{
    // Looked up after QWidget got its parent, so the ancestors can be reached. The fallback set
    // above stays when no version is provided.
    if (auto provided = QVProvider<QVBuildVersion>::maybeOf(this)) {
        m_buildVersion = *provided;
    }
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    QVTimerSource &timers =
        m_options.timerSource ? *m_options.timerSource : QVTimerSource::system();
    // The timer source may outlive this widget, so the callback holds it weakly.
    QPointer<QVPackageServerVersion> self(this);
    m_timer = timers.start(kDelayMs, [self] {
        if (self) {
            self->runCheck();
        }
    });
}

QVPackageServerVersion::~QVPackageServerVersion()
{
    m_timer->cancel();
}

void QVPackageServerVersion::runCheck()
{
    QVPackageServerCheck::Options checkOptions;
    try {
        checkOptions = m_options.checkOptions
            ? m_options.checkOptions(m_buildVersion)
            : QVPackageServerCheck::processOptions(m_buildVersion);
    } catch (...) {
        // Without a server address (a missing home folder, say) there is nothing to ask.
        debugPrint(exceptionText(std::current_exception()));
        showOutcome(QString(), QString(), true);
        Q_EMIT checked();
        return;
    }
    // Owned by this widget, and connected before start so that a check that finishes at once is
    // still heard. The signal checked follows showOutcome, so listeners find the row already
    // rebuilt.
    m_check = new QVPackageServerCheck(std::move(checkOptions), this);
    connect(m_check, &QVPackageServerCheck::finished, this, [this] {
        showOutcome(m_check->downloadUrl(), m_check->downloadText(), m_check->failed());
        Q_EMIT checked();
    });
    m_check->start();
}

void QVPackageServerVersion::showOutcome(
    const QString &downloadUrl, const QString &downloadText, bool failed)
{
    m_downloadUrl = downloadUrl;
    m_downloadText = downloadText;
    m_failed = failed;
    rebuild();
}

// Both parts are needed: an address without text, or text without an address, shows no link.
bool QVPackageServerVersion::showsLink() const
{
    return !m_downloadUrl.isEmpty() && !m_downloadText.isEmpty();
}

// A link wins over a failure: a check that failed but still delivered both parts shows the link.
bool QVPackageServerVersion::showsError() const
{
    return !showsLink() && m_failed;
}

void QVPackageServerVersion::openDownload() const
{
    const QUrl url(m_downloadUrl);
    // The address comes from the check's result, so anything that is not a web address is ignored
    // here without a message.
    if (QVUrlOpener::isWebAddress(url)) {
        QVUrlOpener::open(url);
    }
}

bool QVPackageServerVersion::event(QEvent *event)
{
    if (event->type() == QEvent::LocaleChange) {
        rebuild();
    }
    return QWidget::event(event);
}

void QVPackageServerVersion::rebuild()
{
    // Deletion waits for the event loop, so the old content is taken out of the layout and hidden
    // first; otherwise old and new would stand side by side for a moment.
    if (m_content) {
        m_row->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    if (!showsLink() && !showsError()) {
        return;
    }
    // Has no parent yet; adding it to m_row at the end hands it to this widget.
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (showsLink()) {
        QVText::Options separator;
        separator.themeColor = [](const QVThemeData &theme) {
            return QVReadableColors::footerText(theme);
        };
        separator.style.fontSize = kFontSize;
        separator.softWrap = false;
        row->addWidget(new QVText(QStringLiteral(" • "), separator));
        BlinkText::Options blink;
        blink.style.fontSize = kFontSize;
        blink.beginColor = kGrey;
        blink.endColor = kBlinkRed;
        auto *well = new QVInkWell(new BlinkText(m_downloadText, blink));
        // A link to a long version may be cut ("…", the whole text in its tooltip).
        well->setSizePolicy(QSizePolicy::Preferred, well->sizePolicy().verticalPolicy());
        well->setAccessibleName(m_downloadText);
        well->setAccessibleDescription(m_downloadUrl);
        connect(well, &QAbstractButton::clicked, this, &QVPackageServerVersion::openDownload);
        row->addWidget(well);
    } else {
        row->addSpacing(10);
        auto *icon = new QVIcon(QVIcons::error, kErrorRed, kErrorIconSize);
        std::shared_ptr<const PkgWidgetsText> texts;
        // The error must stay readable even when no texts can be found for this widget, so a
        // failed lookup falls back to the "nl" texts.
        try {
            texts = PkgWidgetsText::of(this);
        } catch (...) {
            texts = pkg_widgets_text::lookupPkgWidgetsText(QStringLiteral("nl"));
        }
        const QString message = texts->versionInfoFailed();
        icon->setAccessibleName(message);
        // The message is captured as it is now; a change of language reaches it through the
        // rebuild in event.
        row->addWidget(QVTooltip::wrap([message] { return message; }, icon));
    }
    m_content = content;
    m_row->addWidget(content);
}

} // namespace qv
