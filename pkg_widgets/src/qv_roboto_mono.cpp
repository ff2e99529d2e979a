/*
 * Loads the bundled monospaced font on first use and builds QFont objects from it, with the
 * system's fixed font as the fallback.
 */
#include <pkg_widgets/qv_roboto_mono.h>

#include <QFontDatabase>
#include <QStringList>

// Resources of a static library are registered by hand; this must sit outside any namespace.
static void initFontResources()
{
    Q_INIT_RESOURCE(pkg_widgets_roboto_mono);
}

namespace qv {

QString QVRobotoMono::family()
{
    // Runs once per process and keeps the result, a fallback included. It needs a running GUI
    // application, as QFontDatabase does.
    static const QString loaded = [] {
        initFontResources();
        QString name;
        for (const char *file : { ":/pkg_widgets/fonts/RobotoMono-Regular.ttf",
                 ":/pkg_widgets/fonts/RobotoMono-Bold.ttf" }) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            // A file that fails to load gives -1 and is skipped, so one good file is enough.
            if (id >= 0 && !families.isEmpty()) {
                name = families.first();
            }
        }
        return name.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::FixedFont).family() : name;
    }();
    return loaded;
}

QFont QVRobotoMono::font(int pixelSize, bool bold)
{
    QFont font(family());
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

} // namespace qv
