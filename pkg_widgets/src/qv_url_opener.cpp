/*
 * Opens addresses through a replaceable function or, while none is set, through the desktop, and
 * tells web addresses from others.
 */
#include <pkg_widgets/qv_url_opener.h>

#include <QDesktopServices>

#include <exception>

namespace qv {

namespace {

QVUrlOpener::Opener &opener()
{
    static QVUrlOpener::Opener instance;
    return instance;
}

} // namespace

bool QVUrlOpener::open(const QUrl &url)
{
    try {
        if (opener()) {
            return opener()(url);
        }
        return QDesktopServices::openUrl(url);
    } catch (const std::exception &) {
        // An opener that throws a standard exception counts as one that could not open the
        // address.
        return false;
    }
}

void QVUrlOpener::setOpener(Opener replacement)
{
    opener() = std::move(replacement);
}

// The host is required too, so "https:" alone does not count.
bool QVUrlOpener::isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.isRelative() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace qv
