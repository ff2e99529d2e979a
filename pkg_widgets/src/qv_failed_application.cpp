/*
 * Shows a page that reports a failure: a title bar above a centred box with the message, whose web
 * and e-mail addresses can be clicked. The message is turned into HTML piece by piece, with plain
 * text escaped and only the found addresses wrapped in links. The page stands in a theme scope of
 * its own, from which the bar takes its colours and rebuilds its title when the theme changes.
 * Activated links go to QVUrlOpener.
 */
#include <pkg_themes/qv_readable_colors.h>
#include <pkg_themes/qv_theme_model.h>
#include <pkg_themes/qv_theme_scope.h>
#include <pkg_widgets/qv_failed_application.h>
#include <pkg_widgets/qv_text.h>
#include <pkg_widgets/qv_url_opener.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace qv {

namespace {

constexpr int kBoxWidth = 720;

// Web addresses, then e-mail addresses. An address ends before a blank, a quote or an angle
// bracket; trailing punctuation is left out below.
const QRegularExpression &addressPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(
            R"((?:https?://|www\.)[^\s<>"']+|[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,})"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QString escaped(const QString &text)
{
    // Escaping comes first; the other way round, the inserted line breaks would be escaped and
    // show as text.
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

// An app bar: the title, not centred, on the theme's bar colour.
class FailedAppBar : public QWidget
{
public:
    FailedAppBar(const QString &title, QWidget *parent)
        : QWidget(parent)
        , m_text(title)
    {
        setFixedHeight(56);
        m_layout = new QHBoxLayout(this);
        m_layout->setContentsMargins(16, 0, 16, 0);
        m_layout->addStretch(1);
        refresh();
    }

protected:
    bool event(QEvent *event) override
    {
        // Also once placed: it may have been built before it stood in its theme scope.
        if (event->type() == QVThemeScope::themeChangeEventType()
            || event->type() == QEvent::Polish) {
            refresh();
        }
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        const auto theme = QVThemeScope::of(this);
        QPainter painter(this);
        painter.fillRect(
            rect(), theme->appBarTheme.backgroundColor.value_or(theme->colorScheme.primary));
    }

private:
    // The title takes the bar's foreground colour, which changes with the theme.
    void refresh()
    {
        const auto theme = QVThemeScope::of(this);
        QVText::Options options;
        options.style.fontSize = 20;
        options.style.color =
            theme->appBarTheme.foregroundColor.value_or(theme->colorScheme.onPrimary);
        options.softWrap = false;
        // The first call, from the constructor, finds no title yet. Later calls come from within
        // event(), so the old title is deleted once control is back in the event loop, and hidden
        // until then so that the two do not overlap.
        if (m_title) {
            m_layout->removeWidget(m_title);
            m_title->hide();
            m_title->deleteLater();
        }
        m_title = new QVText(m_text, options, this);
        // Index 0 keeps the new title in front of the stretch, which holds it at the left.
        m_layout->insertWidget(0, m_title, 0, Qt::AlignLeft | Qt::AlignVCenter);
        update();
    }

    QString m_text;
    QHBoxLayout *m_layout = nullptr;
    QPointer<QVText> m_title;
};

} // namespace

QString linkifiedHtml(const QString &message, const QString &linkColor)
{
    QString html;
    // Everything before this index is already in html.
    qsizetype done = 0;
    auto it = addressPattern().globalMatch(message);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QString address = match.captured();
        qsizetype end = match.capturedEnd();
        // The end moves back with each character cut, so the punctuation stays in the message as
        // plain text. A match from 4 to 14 that ends in a full stop gives 13, and the next piece
        // starts with that stop.
        while (!address.isEmpty() && QStringLiteral(".,;:!?)]}").contains(address.back())) {
            address.chop(1);
            --end;
        }
        html += escaped(message.mid(done, match.capturedStart() - done));
        QString target = address;
        // The pattern also takes addresses without a scheme, and a link needs one. The www test
        // comes first, since such an address has no "://" either and would otherwise become a mail
        // link.
        if (address.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) {
            target = QStringLiteral("http://") + address;
        } else if (!address.contains(QLatin1String("://"))) {
            target = QStringLiteral("mailto:") + address;
        }
        // One arg() call with all three values fills the markers in a single pass. Chained calls
        // could take a percent escape in the encoded address, such as %20, for another marker.
        html += QStringLiteral("<a href=\"%1\" style=\"color:%2\">%3</a>")
                    .arg(QString::fromLatin1(QUrl(target).toEncoded()).toHtmlEscaped(), linkColor,
                        escaped(address));
        done = end;
    }
    html += escaped(message.mid(done));
    return html;
}

QVFailedApplication::QVFailedApplication(
    const QString &title, const QString &message, QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(title);
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const QVThemeModel themes;
    auto *scope = new QVThemeScope(themes.light(), themes.dark(), QVThemeMode::system, this);
    outer->addWidget(scope);

    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new FailedAppBar(title, page));

    auto *box = new QWidget(page);
    // A plain child widget does not paint its palette's Window colour unless this is set.
    box->setAutoFillBackground(true);
    QPalette boxPalette = box->palette();
    boxPalette.setColor(QPalette::Window, QVReadableColors::failedBox());
    boxPalette.setColor(QPalette::WindowText, QVReadableColors::failedText());
    boxPalette.setColor(QPalette::Text, QVReadableColors::failedText());
    // Yellow links cannot be read on the red box: a dark yellow that can.
    boxPalette.setColor(QPalette::Link, QVReadableColors::failedLink());
    box->setPalette(boxPalette);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(16, 16, 16, 16);
    m_message = new QLabel(box);
    // Rich text on purpose: the message was escaped and only its addresses are markup.
    m_message->setTextFormat(Qt::RichText);
    m_message->setText(linkifiedHtml(message, QVReadableColors::failedLink().name()));
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
        | Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With true, QLabel would open links itself and not emit linkActivated, and the connection
    // below would not run.
    m_message->setOpenExternalLinks(false);
    // The plain message, so that assistive tools do not get the markup.
    m_message->setAccessibleName(message);
    QObject::connect(m_message, &QLabel::linkActivated,
        [](const QString &link) { QVUrlOpener::open(QUrl(link)); });
    boxLayout->addWidget(m_message);

    // A fixed width lets the wrapped message take the height it needs.
    box->setFixedWidth(kBoxWidth);
    auto *across = new QHBoxLayout;
    across->addStretch(1);
    across->addWidget(box);
    across->addStretch(1);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(24, 24, 24, 24);
    // The stretches above, below and on both sides centre the box. In a window 1280 wide, the
    // margins leave 1232, so the box of 720 has about 256 free on each side.
    body->addStretch(1);
    body->addLayout(across);
    body->addStretch(1);
    column->addLayout(body, 1);
    // The page was made without a parent and is handed to the scope here, once it is complete.
    scope->setChild(page);
    resize(1280, 720);
}

} // namespace qv
