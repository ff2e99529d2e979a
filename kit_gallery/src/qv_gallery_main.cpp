// The kit's gallery: every registered page, in light and dark, English and Dutch, captured off
// screen at twice the size into <folder>/<page>-<light|dark>-<en|nl>.png.
//
//   qv_gallery <folder> [--only <part of a page name>]
//
// Fails (exit code 1, one line per fault on standard error) when a page cannot be built, when
// its capture is empty or of one colour only, or when a file cannot be written.

#include <kit_gallery/qv_gallery.h>
#include <pkg_application_scaffold/qv_scaffold_model.h>
#include <pkg_core/qv_exceptions.h>
#include <pkg_core/qv_microtask_application.h>
#include <pkg_core_ui/qv_preferences.h>
#include <pkg_dark_mode/qv_dark_mode_model.h>
#include <pkg_state_management/qv_provider.h>
#include <pkg_themes/qv_theme_model.h>
#include <pkg_themes/qv_theme_scope.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVBoxLayout>

#include <memory>

using namespace qv;

namespace {

void settle()
{
    auto &queue = MicrotaskQueue::current();
    for (int round = 0; round < 10; ++round) {
        queue.drain();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    queue.drain();
}

bool hasContent(const QImage &image)
{
    if (image.isNull() || image.width() == 0 || image.height() == 0) {
        return false;
    }
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first) {
                return true;
            }
        }
    }
    return false;
}

// Renders one page for one context; returns the fault, or an empty text.
QString render(const gallery::Page &page, const gallery::Context &context,
    const std::shared_ptr<QVThemeModel> &themes, const QString &folder)
{
    QLocale::setDefault(context.locale());
    auto darkMode = std::make_shared<QVDarkModeModel>();
    if (context.isDark()) {
        darkMode->toggleMode();
    }
    auto *root = new QVProvider<QVThemeModel>(
        { .create = [themes](QWidget *) { return themes; }, .disposeValue = false });
    auto *darkProvider = new QVProvider<QVDarkModeModel>(
        { .create = [darkMode](QWidget *) { return darkMode; }, .disposeValue = false }, root);
    root->setChild(darkProvider);
    auto *scaffoldProvider = new QVProvider<QVScaffoldModel>(
        { .create = [](QWidget *) { return std::make_shared<QVScaffoldModel>(); } }, darkProvider);
    darkProvider->setChild(scaffoldProvider);
    auto *scope =
        new QVThemeScope(themes->light(), themes->dark(), darkMode->themeMode(), scaffoldProvider);
    scaffoldProvider->setChild(scope);
    auto *host = new QWidget(scope);
    host->setAutoFillBackground(true);
    host->setLocale(context.locale());
    scope->setChild(host);
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QString fault;
    try {
        QWidget *widget = page.build(host, context);
        if (!widget) {
            throw Exception(QStringLiteral("the page built no widget"));
        }
        layout->addWidget(widget);
        settle();
        const QSize size = page.size.isEmpty() ? widget->sizeHint() : page.size;
        root->resize(size);
        root->show();
        settle();
        const QImage image = host->grab().toImage();
        const QString file = QDir(folder).filePath(
            QStringLiteral("%1-%2-%3.png")
                .arg(page.name, context.brightnessName(), context.languageName()));
        if (!hasContent(image)) {
            fault = QStringLiteral("%1: the capture shows nothing").arg(file);
        } else if (!image.save(file)) {
            fault = QStringLiteral("%1: cannot be written").arg(file);
        }
    } catch (...) {
        fault = QStringLiteral("%1 (%2, %3): %4")
                    .arg(page.name, context.brightnessName(), context.languageName(),
                        exceptionText(std::current_exception()));
    }
    delete root;
    settle();
    return fault;
}

// The offscreen platform's notes on what it cannot do are not faults of a page.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg
        || message.contains(QLatin1String("propagateSizeHints"))
        || message.startsWith(QLatin1String("QStandardPaths:"))) {
        return;
    }
    QTextStream(stderr) << message << '\n';
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietMessages);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Captures at twice the size, as on a high-density screen.
    qputenv("QT_SCALE_FACTOR", "2");
    QVMicrotaskApplication<QApplication> app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));

    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        err << "usage: qv_gallery <folder> [--only <part of a page name>]\n";
        return 2;
    }
    const QString folder = args.at(1);
    QString only;
    if (const qsizetype at = args.indexOf(QStringLiteral("--only"));
        at > 0 && at + 1 < args.size()) {
        only = args.at(at + 1);
    }
    if (!QDir().mkpath(folder)) {
        err << folder << ": cannot be made\n";
        return 1;
    }
    // The dark pages toggle a dark-mode model, which remembers its mode: never in the user's
    // own preferences.
    QTemporaryDir preferences;
    QVPreferences::setLocation(preferences.filePath(QStringLiteral("gallery.ini")));

    const auto themes = std::make_shared<QVThemeModel>();
    int faults = 0;
    int images = 0;
    for (const gallery::Page &page : gallery::pages()) {
        if (!only.isEmpty() && !page.name.contains(only)) {
            continue;
        }
        for (QVBrightness brightness : { QVBrightness::light, QVBrightness::dark }) {
            for (gallery::Language language : { gallery::Language::en, gallery::Language::nl }) {
                const QString fault = render(page, { brightness, language }, themes, folder);
                if (!fault.isEmpty()) {
                    err << fault << '\n';
                    ++faults;
                } else {
                    ++images;
                }
            }
        }
    }
    if (images == 0 && faults == 0) {
        err << "no gallery page matches\n";
        return 1;
    }
    return faults == 0 ? 0 : 1;
}
