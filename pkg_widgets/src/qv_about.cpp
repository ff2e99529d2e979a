/*
 * Builds the about box, its licence page, and the footer's logo, version line and package link. A
 * click on the footer logo opens QVAboutDialog, whose licence button opens QVLicensePage over the
 * entries of QVLicenseRegistry. The build version comes from a provider above the widget, or else
 * from a fallback, and is looked up where it is needed. Footer widgets with translated names
 * replace their content on a locale change, because names and tooltips are fixed strings once
 * built. Both dialogs are window-modal and delete themselves on closing.
 */
#include <pkg_core/qv_environment.h>
#include <pkg_core/qv_logger.h>
#include <pkg_core/qv_tracer_mixin.h>
#include <pkg_icons/qv_icon.h>
#include <pkg_state_management/qv_provider.h>
#include <pkg_themes/qv_readable_colors.h>
#include <pkg_themes/qv_theme_data_extension.h>
#include <pkg_themes/qv_theme_palette.h>
#include <pkg_themes/qv_theme_scope.h>
#include <pkg_widgets/pkg_widgets_text.h>
#include <pkg_widgets/qv_about.h>
#include <pkg_widgets/qv_package_server_check.h>
#include <pkg_widgets/qv_text.h>
#include <pkg_widgets/qv_tooltip.h>
#include <pkg_widgets/qv_url_opener.h>
#include <pkg_widgets/qv_widgets_text.h>

#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStringList>
#include <QVBoxLayout>

// Resources of a static library are registered by hand; this must sit outside any namespace.
static void initLicenseResources()
{
    Q_INIT_RESOURCE(pkg_widgets_licenses);
}

namespace qv {

namespace {

// A dialog is a window of its own, outside every theme scope, and a palette copied from the
// widget that opens it keeps only the colours set on that very widget (none, as a rule): the
// dialog would stand on the system's light grey whatever the mode, under the theme's texts.
// It wears the theme of the widget that opens it, page background and all.
void wearTheme(QDialog *dialog, const QWidget *opener)
{
    dialog->setPalette(themePalette(*QVThemeScope::of(opener)));
    dialog->setAutoFillBackground(true);
}

constexpr int kFooterLogoWidth = 22;
constexpr int kDialogLogoWidth = 95;
// Room on one side of a button's label; the about box adds it twice, 32 pixels in all.
constexpr int kButtonPadding = 16;

const QVLogger &aboutLogger()
{
    return QVLogger::get(QStringLiteral("QVAbout"));
}

// The lookup is repeated at each call, so a dialog opened later shows the version provided at that
// moment. The result is a copy and does not depend on the provider staying alive.
QVBuildVersion providedBuildVersion(const QWidget *context)
{
    if (auto provided = QVProvider<QVBuildVersion>::maybeOf(context)) {
        return *provided;
    }
    return QVBuildVersion::fallback();
}

// The kit's texts for the widget's locale; Dutch, the application's fallback, for a locale the
// kit has no texts for.
std::shared_ptr<const PkgWidgetsText> kitTexts(const QWidget *context)
{
    // Only exceptions lead to the Dutch texts. A null `context` is not caught here, since
    // PkgWidgetsText::of() dereferences it.
    try {
        return PkgWidgetsText::of(context);
    } catch (...) {
        return pkg_widgets_text::lookupPkgWidgetsText(QStringLiteral("nl"));
    }
}

// The list is created on first use, so add() works even when called while other static objects are
// still being initialised. add() appends through this reference and entries() reads through it.
QList<QVLicenseRegistry::Entry> &registered()
{
    static QList<QVLicenseRegistry::Entry> list;
    return list;
}

// The licences of what the kit ships and of the libraries the program links, read from its
// resources. A library's entry is its package's copyright file, followed, for Qt, by the texts
// of the GNU licences under which it is used, which the copyright file only points at.
const QList<QVLicenseRegistry::Entry> &kitLicenses()
{
    // The files are read once, at the first call, and the texts stay in memory for the rest of the
    // program. Later calls return the same list.
    static const QList<QVLicenseRegistry::Entry> list = [] {
        // This must come before the first QFile below: until the resources are registered their
        // paths do not exist, and every package would be left out.
        initLicenseResources();
        const QStringList qtLicences = { QStringLiteral("LGPL-3.txt"),
            QStringLiteral("GPL-3.txt") };
        const struct
        {
            QString package;
            QStringList files;
        } packages[] = {
            { QStringLiteral("Roboto Mono"), { QStringLiteral("LICENSE-RobotoMono.txt") } },
            { QStringLiteral("Material Icons"),
                { QStringLiteral("MaterialIcons-Apache-2.0.txt") } },
            { QStringLiteral("Material Design Icons"),
                { QStringLiteral("MaterialCommunityIcons-LICENSE.txt") } },
            { QStringLiteral("Font Awesome"),
                { QStringLiteral("FontAwesome-README-OFL-1.1-MIT.md") } },
            { QStringLiteral("Foundation Icons"),
                { QStringLiteral("Foundation-package-MIT.json") } },
            { QStringLiteral("Evil Icons"), { QStringLiteral("EvilIcons-MIT.txt") } },
            { QStringLiteral("Lucide"), { QStringLiteral("lucide-ISC.txt") } },
            { QStringLiteral("react-native-vector-icons"),
                { QStringLiteral("react-native-vector-icons-MIT.txt") } },
            { QStringLiteral("Flags"), { QStringLiteral("COPYING.flags") } },
            { QStringLiteral("Qt 6"),
                QStringList { QStringLiteral("Qt6-Base-copyright.txt") } + qtLicences },
            { QStringLiteral("Qt 6 SVG"),
                QStringList { QStringLiteral("Qt6-Svg-copyright.txt") } + qtLicences },
            { QStringLiteral("curl"), { QStringLiteral("curl-copyright.txt") } },
            { QStringLiteral("libzip"), { QStringLiteral("libzip-copyright.txt") } },
            { QStringLiteral("pugixml"), { QStringLiteral("pugixml-copyright.txt") } },
            { QStringLiteral("zlib"), { QStringLiteral("zlib-copyright.txt") } },
            { QStringLiteral("yaml-cpp"), { QStringLiteral("yaml-cpp-copyright.txt") } },
        };
        QList<QVLicenseRegistry::Entry> entries;
        for (const auto &p : packages) {
            QStringList texts;
            for (const QString &name : p.files) {
                QFile file(QStringLiteral(":/pkg_widgets/licenses/") + name);
                if (file.open(QIODevice::ReadOnly)) {
                    texts << QString::fromUtf8(file.readAll());
                }
            }
            // A package is listed only when each of its files could be opened. If one of the three
            // files of "Qt 6" fails, texts holds 2 against 3 and the entry is dropped without a
            // message, rather than shown with part of its licence. A new row in the table
            // therefore needs its files in the resources under exactly these names.
            if (texts.size() == p.files.size()) {
                entries.append({ p.package, texts.join(QStringLiteral("\n\n")) });
            }
        }
        return entries;
    }();
    return list;
}

} // namespace

std::shared_ptr<const QVWidgetsText> QVWidgetsText::of(const QWidget *context)
{
    // The text classes hold no state, so one shared object per language serves all callers.
    static const auto en = std::make_shared<const QVWidgetsTextEn>();
    static const auto nl = std::make_shared<const QVWidgetsTextNl>();
    // Without a widget the application's default locale decides. Only the language counts: en_GB
    // and en_US both give English, and de_DE gives Dutch.
    const QLocale locale = context ? context->locale() : QLocale();
    if (locale.language() == QLocale::English) {
        return en;
    }
    return nl;
}

// The mark is a fixed square. `asIcon` only changes the colour of its background, which then
// follows the icon theme.
QVLogoMark::QVLogoMark(int width, QWidget *parent, bool asIcon)
    : QWidget(parent)
    , m_width(width)
    , m_asIcon(asIcon)
{
    setFixedSize(width, width);
}

void QVLogoMark::paintEvent(QPaintEvent *)
{
    const auto theme = QVThemeScope::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Every measure below is a fraction of the width, so the mark keeps its proportions. At 95
    // pixels the corner radius is 20.9 and the stroke 9.5; at 22 pixels they are 4.84 and 2.2.
    const qreal w = m_width;
    painter.setPen(Qt::NoPen);
    // As an icon the mark takes the icon theme's colour, and the primary colour when that theme
    // sets none.
    painter.setBrush(m_asIcon ? theme->iconTheme.color.value_or(theme->colorScheme.primary)
                              : theme->colorScheme.primary);
    painter.drawRoundedRect(QRectF(0, 0, w, w), w * 0.22, w * 0.22);
    QPen pen(theme->colorScheme.onPrimary, w * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A "Q": a ring with a tail that runs out to the lower right.
    painter.drawEllipse(QPointF(w * 0.46, w * 0.46), w * 0.24, w * 0.24);
    painter.drawLine(QPointF(w * 0.58, w * 0.6), QPointF(w * 0.76, w * 0.78));
}

// Entries are appended without a check for duplicates: adding a package twice lists it twice. A
// licence page that is already open does not show the addition, as it works on a copy of the list.
void QVLicenseRegistry::add(const QString &package, const QString &text)
{
    registered().append({ package, text });
}

QList<QVLicenseRegistry::Entry> QVLicenseRegistry::entries()
{
    return kitLicenses() + registered();
}

// Takes the second word up to its first hyphen: "x 2024-05-01" gives "2024". With fewer than two
// words the result is empty. Empty parts count as words, so two spaces after the first word also
// give an empty year; a second word without a hyphen is returned whole.
QString buildYear(const QString &build)
{
    const QStringList words = build.split(QLatin1Char(' '));
    if (words.size() < 2) {
        return QString();
    }
    return words.at(1).split(QLatin1Char('-')).first();
}

QVLicensePage::QVLicensePage(const QString &title, QWidget *parent)
    : QDialog(parent)
{
    const auto text = QVWidgetsText::of(parent);
    setWindowTitle(text->licensesTitle() + QStringLiteral(" – ") + title);
    wearTheme(this, parent);
    auto *layout = new QVBoxLayout(this);
    auto *splitter = new QSplitter(this);
    auto *packages = new QListWidget(splitter);
    packages->setAccessibleName(text->licensesTitle());
    auto *licence = new QPlainTextEdit(splitter);
    licence->setReadOnly(true);
    // Wrapped at the page's width: a licence is read from top to bottom, not sideways.
    licence->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A word longer than the line, such as a web address, is broken too. Without that its end
    // would be out of reach, since the horizontal scroll bar is switched off.
    licence->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    licence->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    licence->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const QList<QVLicenseRegistry::Entry> entries = QVLicenseRegistry::entries();
    for (const auto &entry : entries) {
        packages->addItem(entry.package);
    }
    // The lambda keeps its own copy of the entries, in the order in which the rows were added, so
    // the row number is the index. With no current row (-1) the text is cleared. The text field is
    // the connection's context, so the connection ends with it.
    connect(packages, &QListWidget::currentRowChanged, licence, [licence, entries](int row) {
        licence->setPlainText(row >= 0 && row < entries.size() ? entries.at(row).text : QString());
    });
    // This has to follow the connect: the change from no row to row 0 is what fills in the first
    // licence.
    packages->setCurrentRow(0);
    // Index 1 is the licence text. It takes the extra width when the page grows, while the package
    // list keeps a factor of 0.
    splitter->setStretchFactor(1, 3);
    layout->addWidget(splitter);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(text->close(), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(760, 520);
}

// Gives build and revision only; the footer's line in QVBuildVersionText::text() also carries the
// version.
QString QVAboutDialog::versionText(const QVBuildVersion &buildVersion)
{
    return buildVersion.build() + QStringLiteral(", ") + buildVersion.revision();
}

QVAboutDialog::QVAboutDialog(
    const QString &title, const QVBuildVersion &buildVersion, QWidget *parent)
    : QDialog(parent)
{
    const auto text = QVWidgetsText::of(parent);
    setWindowTitle(title);
    wearTheme(this, parent);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 12);
    auto *head = new QHBoxLayout;
    head->setSpacing(24);
    head->addWidget(new QVLogoMark(kDialogLogoWidth, this), 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(8);
    QVText::Options name;
    name.style.fontSize = 20;
    name.style.fontWeight = 500;
    lines->addWidget(new QVText(title, name, this));
    lines->addWidget(new QVText(versionText(buildVersion), this));
    lines->addSpacing(12);
    QVText::Options small;
    small.style.fontSize = 12;
    // For the build "x 2024-05-01" and the title "App" the English line reads "© 2024 App".
    // Without a date in the build the year is empty and the title still shows.
    lines->addWidget(
        new QVText(text->legalese(buildYear(buildVersion.build()), title), small, this));
    lines->addStretch(1);
    head->addLayout(lines, 1);
    layout->addLayout(head);
    auto *buttons = new QDialogButtonBox(this);
    // The action role only reports the click and leaves the about box open, so the licence page
    // can stand over it. The close button's reject role is what ends the dialog.
    QPushButton *licences = buttons->addButton(text->viewLicenses(), QDialogButtonBox::ActionRole);
    // Room around the label as around the other buttons' (the style leaves a long one hardly any).
    licences->setMinimumWidth(
        licences->fontMetrics().horizontalAdvance(text->viewLicenses()) + 2 * kButtonPadding);
    buttons->addButton(text->close(), QDialogButtonBox::RejectRole);
    connect(licences, &QPushButton::clicked, this, &QVAboutDialog::openLicenses);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(480);
}

// Returns at once, while the page is still open. The page belongs to this dialog and is deleted
// when it closes, so a caller must not keep the pointer beyond that. The page's title is built
// from this dialog's window title.
QVLicensePage *QVAboutDialog::openLicenses()
{
    auto *page = new QVLicensePage(windowTitle(), this);
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->setWindowModality(Qt::WindowModal);
    page->open();
    return page;
}

QVAbout::QVAbout(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    // The layout has to exist before rebuild(), which puts the content into it.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void QVAbout::rebuild()
{
    if (m_content) {
        // Locale events are still being delivered to the old content.
        layout()->removeWidget(m_content);
        // Deletion waits for the event loop, so the old content is hidden now; otherwise it would
        // stay visible beside the new content until then.
        m_content->hide();
        m_content->deleteLater();
    }
    const QString tooltip = kitTexts(this)->aboutTitle(m_title);
    auto *well = new QVInkWell(new QVLogoMark(kFooterLogoWidth, nullptr, true));
    well->setAccessibleName(tooltip);
    connect(well, &QAbstractButton::clicked, this, [this] { open(); });
    // The tooltip holds a copy of the string and so keeps the language of this build until the
    // next rebuild(). For an empty string wrap() gives back the ink well itself, which the layout
    // takes just as well.
    m_content = QVTooltip::wrap([tooltip] { return tooltip; }, well);
    layout()->addWidget(m_content);
}

// Makes a new dialog at each call, with this widget as the parent: that is where the dialog finds
// its theme, its language and, through the provider, the build version. The returned pointer is
// valid only until the dialog closes.
QVAboutDialog *QVAbout::open()
{
    QVTracerMixin::trace(aboutLogger());
    auto *dialog = new QVAboutDialog(m_title, providedBuildVersion(this), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    return dialog;
}

bool QVAbout::event(QEvent *event)
{
    // The accessible name and the tooltip are fixed when the content is built, so another language
    // needs new content.
    if (event->type() == QEvent::LocaleChange) {
        rebuild();
    }
    return QWidget::event(event);
}

// Joins the three parts in the order build, revision, version, as in "b • r • v".
QString QVBuildVersionText::text(const QVBuildVersion &buildVersion)
{
    return buildVersion.build() + QStringLiteral(" • ") + buildVersion.revision()
        + QStringLiteral(" • ") + buildVersion.version();
}

QVBuildVersionText::QVBuildVersionText(QWidget *parent)
    : QVBuildVersionText(QVPackageServerVersion::Options {}, parent)
{ }

QVBuildVersionText::QVBuildVersionText(QVPackageServerVersion::Options check, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QVText::Options style;
    style.themeColor = [](const QVThemeData &theme) { return QVReadableColors::footerText(theme); };
    style.style.fontSize = 12;
    style.softWrap = false;
    // A long version (256 characters are allowed) is cut rather than widening the footer.
    style.elide = true;
    // The version is read once, here, so its provider must already be reachable through `parent`.
    // One placed above the widget later does not change the label.
    auto *label = new QVText(text(providedBuildVersion(this)), style, this);
    row->addWidget(label);
    m_check = new QVPackageServerVersion(std::move(check), this);
    row->addWidget(m_check);
    // The line may shrink below its preferred width, which makes the label elide, but it does not
    // grow beyond it. Spare footer width therefore opens no gap between the version and the update
    // check.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

QVPackageServerPage::QVPackageServerPage(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

// Any exception on the way gives an empty address. openPage() then does nothing, because an empty
// address is not a web address, so a click on the icon raises no error.
QString QVPackageServerPage::pageUrl() const
{
    try {
        return kPackageServerUrl() + QStringLiteral("/packages/")
            + QVPackageServerCheck::pathSegment(providedBuildVersion(this).packageName());
    } catch (...) {
        return QString();
    }
}

void QVPackageServerPage::openPage() const
{
    const QUrl url(pageUrl());
    if (QVUrlOpener::isWebAddress(url)) {
        QVUrlOpener::open(url);
    }
}

// In a light theme the icon takes the primary colour. Otherwise it takes the icon theme's colour,
// or the on-surface colour when none is set.
QColor QVPackageServerPage::iconColor() const
{
    const auto theme = QVThemeScope::of(this);
    return QVThemeDataExtension::isLight(*theme)
        ? theme->colorScheme.primary
        : theme->iconTheme.color.value_or(theme->colorScheme.onSurface);
}

bool QVPackageServerPage::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::Show:
    case QEvent::ParentChange:
        // The page may have been built before it stood in its theme scope (the shell builds it
        // without a parent): its icon takes the colour of the scope it is placed in.
        if (m_icon) {
            m_icon->setColor(iconColor());
        }
        break;
    default:
        break;
    }
    // A change of theme needs only a new colour on the existing icon. A change of locale needs new
    // content, whose icon is coloured by rebuild() itself.
    if (event->type() == QVThemeScope::themeChangeEventType() && m_icon) {
        m_icon->setColor(iconColor());
    } else if (event->type() == QEvent::LocaleChange) {
        rebuild();
    }
    return QWidget::event(event);
}

void QVPackageServerPage::rebuild()
{
    if (m_content) {
        // Locale events are still being delivered to the old content.
        layout()->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    // From here on m_icon refers to the new icon, so later colour changes reach the one on screen
    // and not the one awaiting deletion. The colour is that of the present scope; event() corrects
    // it if the page is placed elsewhere.
    m_icon = new QVIcon(QVIcons::packageServer, iconColor(), 24);
    auto *well = new QVInkWell(m_icon);
    const QString tooltip = QVWidgetsText::of(this)->packageServerPage();
    well->setAccessibleName(tooltip);
    connect(well, &QAbstractButton::clicked, this, [this] { openPage(); });
    m_content = QVTooltip::wrap([tooltip] { return tooltip; }, well);
    layout()->addWidget(m_content);
}

} // namespace qv
