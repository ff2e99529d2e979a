#pragma once

#include <QUrl>

#include <functional>

namespace qv {

// Opens addresses in the user's default browser or mail program, behind a replaceable function
// so that tests see what would have been opened.
class QVUrlOpener
{
public:
    using Opener = std::function<bool(const QUrl &)>;

    // Hands `url` to the opener in use (QDesktopServices::openUrl by default); gives what the
    // opener reports. Never throws.
    static bool open(const QUrl &url);

    // Replaces the opener (tests); an empty function restores the desktop one.
    static void setOpener(Opener opener);

    // Whether `url` is an absolute http or https address with a host: the only kind the kit's
    // web links open.
    static bool isWebAddress(const QUrl &url);
};

} // namespace qv
