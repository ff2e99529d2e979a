/*
 * Builds gallery pages that show the footer, the about dialog, the licence page, the file selector
 * and the failure screen in fixed states. Each builder makes a widget tree below the given parent
 * and returns its root, which registerFooterPages ties to a page name and size. Values that
 * widgets look up from above, the build version and the application, come from providers that must
 * be in place before those widgets are made. Update check outcomes are set by hand on the finished
 * version line, so a page looks the same on each run.
 */
#include <kit_gallery/qv_gallery.h>
#include <pkg_core_ui/qv_application.h>
#include <pkg_rate_limit/qv_timer_source.h>
#include <pkg_state_management/qv_provider.h>
#include <pkg_widgets/qv_about.h>
#include <pkg_widgets/qv_failed_application.h>
#include <pkg_widgets/qv_package_server_version.h>
#include <pkg_widgets/qv_single_file_selector.h>
#include <pkg_widgets/qv_tooltip.h>

#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("KORV - briefing omzetten naar VYR briefing");

// Never fires: the gallery shows the update check's outcomes without asking a server.
qv::QVManualTimerSource &stillTime()
{
    // Static because the footers receive its address through their options: it has to outlive
    // them, and one source serves them all.
    static qv::QVManualTimerSource source;
    return source;
}

// Keeps cookies in a hash for as long as the object lives, so the selectors can store and read
// back values without leaving anything on disk. A key that was never set reads as a null string.
class MemoryApplication : public qv::IApplication
{
public:
    QString getCookie(const QString &key) override { return m_cookies.value(key); }

    void setCookie(const QString &key, const QString &value) override { m_cookies[key] = value; }

private:
    QHash<QString, QString> m_cookies;
};

// The longest version a release may have: 256 characters.
QString longestVersion(QChar filler)
{
    // The prefix "0.0.16-" has 7 characters, and 7 + 249 = 256. A prefix of another length needs
    // another count here.
    return QStringLiteral("0.0.16-") + QString(249, filler);
}

// A provider of the build version of 29 September 2026 (of `version`) above a column of
// `parent`.
QWidget *withBuildVersion(
    QWidget *parent, QWidget **inner, const QString &version = QStringLiteral("0.0.15"))
{
    // The version is captured by value, so the lambda does not depend on this function's arguments
    // still being alive when the provider calls it.
    auto *provider = new qv::QVProvider<qv::QVBuildVersion>(
        { .create =
                [version](QWidget *) {
                    return std::make_shared<qv::QVBuildVersion>(
                        QStringLiteral("korv_briefing_to_vyr_briefing"),
                        QStringLiteral("Build 2026-09-29 - 04:21:08"),
                        QStringLiteral("Revision 49193"), QStringLiteral("Version ") + version);
                },
            .disposeValue = false },
        parent);
    // Callers need both widgets: they resize and return the provider, but put their content in the
    // box, as a lookup of the build version has to start below the provider.
    auto *box = new QWidget;
    provider->setChild(box);
    *inner = box;
    return provider;
}

// The footer as the runner lays it out: about, package link at the left, version line at the
// right, with the update check in the given outcome (3: the longest version runs and the
// longest is offered, both cut).
QWidget *footer(QWidget *parent, int outcome)
{
    QWidget *inner = nullptr;
    // Only outcome 3 replaces the running version. The others keep 0.0.15, which is older than the
    // 0.0.16 offered in outcome 1.
    QWidget *root = outcome == 3
        ? withBuildVersion(parent, &inner, longestVersion(QLatin1Char('a')))
        : withBuildVersion(parent, &inner);
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(new qv::QVAbout(kTitle, inner));
    row->addWidget(new qv::QVPackageServerPage(inner));
    // The stretch takes the spare width, which pushes the version line added after it to the right
    // edge.
    row->addStretch(1);
    qv::QVPackageServerVersion::Options options;
    // Set before the version line is constructed, since the options are handed over in its
    // constructor.
    options.timerSource = &stillTime();
    auto *line = new qv::QVBuildVersionText(options, inner);
    // Outcome 0 matches no branch: the line stays as constructed, which is what the
    // "footer-checking" page shows.
    if (outcome == 1) {
        line->updateCheck()->showOutcome(
            QStringLiteral("https://packages.example/packages/korv_briefing_to_vyr_briefing"),
            QStringLiteral("Download 0.0.16"), false);
    } else if (outcome == 2) {
        line->updateCheck()->showOutcome(QString(), QString(), true);
    } else if (outcome == 3) {
        line->updateCheck()->showOutcome(
            QStringLiteral("https://packages.example/packages/korv_briefing_to_vyr_briefing"),
            QStringLiteral("Download ") + longestVersion(QLatin1Char('b')), false);
    }
    row->addWidget(line);
    root->resize(900, 44);
    return root;
}

// The tooltip of the cut version line: the whole line, wrapped.
QWidget *longVersionTip(QWidget *parent)
{
    auto *box = new QWidget(parent);
    // The same version string as the running one in footer outcome 3, so this tip shows in full
    // the line that is cut there.
    const QString line = qv::QVBuildVersionText::text(
        qv::QVBuildVersion(QStringLiteral("korv_briefing_to_vyr_briefing"),
            QStringLiteral("Build 2026-09-29 - 04:21:08"), QStringLiteral("Revision 49193"),
            QStringLiteral("Version ") + longestVersion(QLatin1Char('a'))));
    qv::QVTooltip::tipBox(line, parent, box)->move(10, 10);
    return box;
}

// With `provided` the dialog gets the version looked up from a provider, and the provider is
// returned as the root. Without it there is no provider: `inner` stays the parent, the dialog
// shows the fallback version and is itself the root.
QWidget *aboutDialog(QWidget *parent, bool provided)
{
    QWidget *inner = parent;
    QWidget *root = provided ? withBuildVersion(parent, &inner) : nullptr;
    auto *dialog = new qv::QVAboutDialog(kTitle,
        provided ? *qv::QVProvider<qv::QVBuildVersion>::of(inner) : qv::QVBuildVersion::fallback(),
        inner);
    // A dialog is a window of its own even when it has a parent. The Widget flag turns it into an
    // ordinary child that is drawn inside the page, and as a child it would let the parent's
    // background show through, hence the fill.
    dialog->setWindowFlags(Qt::Widget);
    dialog->setAutoFillBackground(true);
    if (root) {
        auto *layout = new QVBoxLayout(inner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(dialog);
        // The page is registered without a size, so the root takes the dialog's preferred one.
        // With the layout's margins at zero the dialog fills it exactly.
        root->resize(dialog->sizeHint());
        return root;
    }
    return dialog;
}

// The licence page, with the entry of `package` chosen when one is given.
QWidget *licensePage(QWidget *parent, const QString &package = QString())
{
    auto *page = new qv::QVLicensePage(kTitle, parent);
    page->setWindowFlags(Qt::Widget);
    page->setAutoFillBackground(true);
    if (!package.isEmpty()) {
        auto *packages = page->findChild<QListWidget *>();
        // The match is on the whole, case-sensitive text of an entry. When nothing matches, the
        // page keeps the selection it opened with.
        const QList<QListWidgetItem *> found = packages->findItems(package, Qt::MatchExactly);
        if (!found.isEmpty()) {
            packages->setCurrentItem(found.first());
        }
    }
    return page;
}

// Shows the selector three times: without a file, with one, and with one while disabled. Each call
// makes its own MemoryApplication, so pages share no cookies.
QWidget *selectors(QWidget *parent, const qv::gallery::Context &context)
{
    auto *root = new qv::QVProvider<qv::IApplication>(
        { .create = [](QWidget *) { return std::make_shared<MemoryApplication>(); } }, parent);
    auto *box = new QWidget;
    root->setChild(box);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(16, 8, 16, 16);
    const QString title = context.isDutch() ? QStringLiteral("Selecteer een briefing")
                                            : QStringLiteral("Select korv briefing file");
    // `title` is captured by reference, which holds because the lambda is only called within this
    // function. The file comes in by value, so moving it leaves the caller's string intact for the
    // next selector.
    const auto options = [&title](std::optional<QString> file, bool disabled) {
        qv::QVSingleFileSelector::Options o;
        o.key = QStringLiteral("form");
        o.label = QStringLiteral("korv briefing");
        o.title = title;
        o.file = std::move(file);
        o.disabled = disabled;
        return o;
    };
    // The spaces and "<final>" show whether the name appears literally: read as rich text, the
    // part in angle brackets would be taken for a tag.
    const QString file = QStringLiteral("/home/anna/Documents/briefing week 12 <final>.xlsx");
    column->addWidget(new qv::QVSingleFileSelector(options(std::nullopt, false), box));
    column->addWidget(new qv::QVSingleFileSelector(options(file, false), box));
    column->addWidget(new qv::QVSingleFileSelector(options(file, true), box));
    root->resize(640, 230);
    return root;
}

QWidget *failed(QWidget *parent)
{
    // The message mixes a line break, addresses, tags and an ampersand, to show how the screen
    // renders each of them. The tags should be readable as typed.
    auto *app = new qv::QVFailedApplication(kTitle,
        QStringLiteral("LibreOffice (soffice) is not installed: run brew install --cask "
                       "libreoffice, see https://www.libreoffice.org/download/ and "
                       "https://brew.sh/ for the package manager.\nQuestions: "
                       "support@quarnvelmstad.example <b>not bold</b> & <i>not italic</i>."),
        parent);
    app->setWindowFlags(Qt::Widget);
    app->resize(1000, 420);
    return app;
}

// Where a builder resizes its root itself, as the footer (900 x 44), the selectors (640 x 230) and
// the failure screen (1000 x 420) do, the size given here repeats that one: change both together.
void registerFooterPages()
{
    using qv::gallery::Context;
    qv::gallery::addPage({ QStringLiteral("footer-checking"), QSize(900, 44),
        [](QWidget *parent, const Context &) { return footer(parent, 0); } });
    qv::gallery::addPage({ QStringLiteral("footer-download_link"), QSize(900, 44),
        [](QWidget *parent, const Context &) { return footer(parent, 1); } });
    qv::gallery::addPage({ QStringLiteral("footer-check_failed"), QSize(900, 44),
        [](QWidget *parent, const Context &) { return footer(parent, 2); } });
    qv::gallery::addPage({ QStringLiteral("footer-longest_version"), QSize(900, 44),
        [](QWidget *parent, const Context &) { return footer(parent, 3); } });
    qv::gallery::addPage({ QStringLiteral("footer-longest_version_tooltip"), QSize(520, 150),
        [](QWidget *parent, const Context &) { return longVersionTip(parent); } });
    qv::gallery::addPage({ QStringLiteral("about-dialog"), QSize(),
        [](QWidget *parent, const Context &) { return aboutDialog(parent, true); } });
    qv::gallery::addPage({ QStringLiteral("about-dialog_fallback"), QSize(),
        [](QWidget *parent, const Context &) { return aboutDialog(parent, false); } });
    qv::gallery::addPage({ QStringLiteral("about-licenses"), QSize(760, 520),
        [](QWidget *parent, const Context &) { return licensePage(parent); } });
    qv::gallery::addPage({ QStringLiteral("about-licenses_qt"), QSize(760, 520),
        [](QWidget *parent, const Context &) {
            return licensePage(parent, QStringLiteral("Qt 6"));
        } });
    qv::gallery::addPage({ QStringLiteral("single_file_selector"), QSize(640, 230),
        [](QWidget *parent, const Context &context) { return selectors(parent, context); } });
    qv::gallery::addPage({ QStringLiteral("failed_application"), QSize(1000, 420),
        [](QWidget *parent, const Context &) { return failed(parent); } });
}

QV_GALLERY_PAGES(registerFooterPages);

} // namespace
