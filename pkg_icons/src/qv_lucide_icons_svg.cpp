/*
 * Finds the Lucide line drawing for an icon, or for a drawing's own name. An icon takes two steps:
 * a fixed table turns it into a drawing name, and a hash turns that name into the SVG data. The
 * hash is filled by the first lookup that reaches it, with the drawings the table names, and
 * doesn't change afterwards; this is what lets both lookups hand out plain pointers into it. Null
 * is the answer for an icon without a drawing and for a drawing that couldn't be read.
 */
#include "qv_icon_fonts_p.h"

#include <pkg_icons/qv_lucide_icons_svg.h>

#include <QFile>
#include <QHash>

#include <map>

namespace qv {

namespace {

// Which Lucide drawing each icon shows; several icons share one. The drawings themselves are
// the package's resources (":/pkg_icons/lucide/<name>.svg"), refreshed by
// scripts/refresh-vendored.sh, which reads the names from this table.
const std::map<QVIcons, const char *> &svgTable()
{
    // The right side names a drawing, not an icon, and the two can clash: application shows
    // "settings", while the icon settings shows "wrench". Icons share a drawing by having equal
    // text, as clear and close do with "x". The text must match the resource's file name letter
    // for letter, without ".svg"; a misspelt one compiles and shows up only as a null result at
    // run time. An icon may be left out and then counts as having no drawing.
    static const std::map<QVIcons, const char *> table {
        { QVIcons::compose, "puzzle" },
        { QVIcons::add, "square-plus" },
        { QVIcons::application, "settings" },
        { QVIcons::applications, "grip" },
        { QVIcons::arrangeAllDown, "arrow-down-to-line" },
        { QVIcons::arrangeAllUp, "arrow-up-to-line" },
        { QVIcons::arrangeBottom, "send-to-back" },
        { QVIcons::arrangeDownward, "square-arrow-down" },
        { QVIcons::arrangeTop, "bring-to-front" },
        { QVIcons::arrangeUpward, "square-arrow-up" },
        { QVIcons::arrowLeft, "arrow-left" },
        { QVIcons::arrowRight, "arrow-right" },
        { QVIcons::aspectRatio, "ratio" },
        { QVIcons::blocked, "shield-ban" },
        { QVIcons::bugReport, "bug" },
        { QVIcons::campaign, "package" },
        { QVIcons::chart, "chart-area" },
        { QVIcons::chat, "message-square" },
        { QVIcons::chatMessage, "messages-square" },
        { QVIcons::check, "check" },
        { QVIcons::checkboxChecked, "square-check" },
        { QVIcons::checkboxUnchecked, "square" },
        { QVIcons::circleCheck, "circle-check" },
        { QVIcons::circleCheckBig, "circle-check-big" },
        { QVIcons::chevronsLeft, "chevrons-left" },
        { QVIcons::chevronsRight, "chevrons-right" },
        { QVIcons::chevronsUp, "chevrons-up" },
        { QVIcons::chevronsDown, "chevrons-down" },
        { QVIcons::children, "ellipsis" },
        { QVIcons::clear, "x" },
        { QVIcons::close, "x" },
        { QVIcons::clock, "clock" },
        { QVIcons::cloudUpload, "cloud-upload" },
        { QVIcons::collapseAll, "chevrons-down-up" },
        { QVIcons::confirm, "shield-check" },
        { QVIcons::book, "book" },
        { QVIcons::bookmark, "bookmark" },
        { QVIcons::contract, "arrow-right-from-line" },
        { QVIcons::copy, "clipboard-copy" },
        { QVIcons::create, "pencil" },
        { QVIcons::customer, "badge-dollar-sign" },
        { QVIcons::darkMode, "moon" },
        { QVIcons::dashboard, "layout-dashboard" },
        { QVIcons::dataArray, "brackets" },
        { QVIcons::dataObject, "braces" },
        { QVIcons::decrement, "circle-minus" },
        { QVIcons::devices, "tablet-smartphone" },
        { QVIcons::diskFull, "database-zap" },
        { QVIcons::rvt, "landmark" },
        { QVIcons::down, "chevron-down" },
        { QVIcons::duplicate, "copy-plus" },
        { QVIcons::edit, "pencil" },
        { QVIcons::error, "server-crash" },
        { QVIcons::expand, "arrow-left-from-line" },
        { QVIcons::expandAll, "chevrons-up-down" },
        { QVIcons::export_, "folder-output" },
        { QVIcons::eyeOff, "eye-off" },
        { QVIcons::eyeOn, "eye" },
        { QVIcons::fastForward, "fast-forward" },
        { QVIcons::fastRewind, "rewind" },
        { QVIcons::fieldSelect, "grip-horizontal" },
        { QVIcons::file, "file" },
        { QVIcons::fileContent, "file-search" },
        { QVIcons::fileDownload, "download" },
        { QVIcons::fileSystem, "database" },
        { QVIcons::fileUpload, "upload" },
        { QVIcons::firstPage, "chevron-first" },
        { QVIcons::focus, "focus" },
        { QVIcons::folder, "folder" },
        { QVIcons::folderCheck, "folder-check" },
        { QVIcons::folderDownload, "folder-closed" },
        { QVIcons::folderLock, "folder-lock" },
        { QVIcons::folderPen, "folder-pen" },
        { QVIcons::folderSync, "folder-sync" },
        { QVIcons::formatAlignCenter, "text-align-center" },
        { QVIcons::formatAlignJustify, "text-align-justify" },
        { QVIcons::formatAlignLeft, "text-align-start" },
        { QVIcons::formatAlignRight, "text-align-end" },
        { QVIcons::formatBold, "bold" },
        { QVIcons::formatColorBackground, "paint-bucket" },
        { QVIcons::formatColorForeground, "baseline" },
        { QVIcons::formatItalic, "italic" },
        { QVIcons::formatStrikethrough, "strikethrough" },
        { QVIcons::formatUnderline, "underline" },
        { QVIcons::fullscreen, "maximize" },
        { QVIcons::harddisk, "hard-drive" },
        { QVIcons::help, "circle-question-mark" },
        { QVIcons::history, "landmark" },
        { QVIcons::hourglass, "hourglass" },
        { QVIcons::image, "camera" },
        { QVIcons::imageFailed, "camera-off" },
        { QVIcons::imagebank, "camera" },
        { QVIcons::import, "folder-input" },
        { QVIcons::importExport, "arrow-left-right" },
        { QVIcons::increment, "circle-plus" },
        { QVIcons::info, "info" },
        { QVIcons::key, "key-round" },
        { QVIcons::knowledgeBase, "book-open-check" },
        { QVIcons::lastPage, "chevron-last" },
        { QVIcons::layers, "layers" },
        { QVIcons::lightMode, "sun" },
        { QVIcons::lineEast, "arrow-right" },
        { QVIcons::lineNorth, "arrow-up" },
        { QVIcons::lineNorthEast, "arrow-up-right" },
        { QVIcons::lineSouthEast, "arrow-down-right" },
        { QVIcons::list, "table-properties" },
        { QVIcons::listFilter, "funnel" },
        { QVIcons::listFilterActive, "funnel-plus" },
        { QVIcons::lockClose, "lock" },
        { QVIcons::lockOpen, "lock-open" },
        { QVIcons::login, "log-in" },
        { QVIcons::logout, "log-out" },
        { QVIcons::mail, "mail" },
        { QVIcons::menu, "menu" },
        { QVIcons::messages, "messages-square" },
        { QVIcons::metadata, "tag" },
        { QVIcons::minus, "minus" },
        { QVIcons::more, "ellipsis-vertical" },
        { QVIcons::moveCopy, "folder-symlink" },
        { QVIcons::moveOneRight, "move-right" },
        { QVIcons::next, "chevron-right" },
        { QVIcons::notOk, "thumbs-down" },
        { QVIcons::offsetLeft, "arrow-right-from-line" },
        { QVIcons::offsetTop, "arrow-down-from-line" },
        { QVIcons::ok, "thumbs-up" },
        { QVIcons::openExternal, "external-link" },
        { QVIcons::overwrite, "replace" },
        { QVIcons::paste, "clipboard-paste" },
        { QVIcons::partyPopper, "party-popper" },
        { QVIcons::pause, "pause" },
        { QVIcons::play, "play" },
        { QVIcons::plus, "plus" },
        { QVIcons::previous, "chevron-left" },
        { QVIcons::packageServer, "globe" },
        { QVIcons::publish, "rss" },
        { QVIcons::questionAnswer, "shield-question-mark" },
        { QVIcons::queue, "cloud-cog" },
        { QVIcons::radioButtonChecked, "circle-dot" },
        { QVIcons::radioButtonUnchecked, "circle" },
        { QVIcons::redo, "redo-2" },
        { QVIcons::reformat, "refresh-ccw-dot" },
        { QVIcons::refresh, "refresh-ccw" },
        { QVIcons::remove, "square-minus" },
        { QVIcons::rename, "file-pen-line" },
        { QVIcons::restart, "circle-power" },
        { QVIcons::restore, "archive-restore" },
        { QVIcons::save, "save" },
        { QVIcons::search, "search" },
        { QVIcons::send, "send" },
        { QVIcons::server, "server" },
        { QVIcons::serverOffline, "server-off" },
        { QVIcons::services, "server-cog" },
        { QVIcons::settings, "wrench" },
        { QVIcons::shapeBlank, "circle-dot" },
        { QVIcons::shapeCircle, "circle" },
        { QVIcons::shapeContainer, "square-dot" },
        { QVIcons::shapeEllipse, "circle-dashed" },
        { QVIcons::shapeGrid, "ruler" },
        { QVIcons::shapeGroup, "group" },
        { QVIcons::shapeImage, "image" },
        { QVIcons::shapeNone, "dot" },
        { QVIcons::shapePage, "file" },
        { QVIcons::shapePlaceholder, "square-dot" },
        { QVIcons::shapeRectangle, "rectangle-horizontal" },
        { QVIcons::shapeText, "square-dashed-text" },
        { QVIcons::shapeTriangle, "triangle" },
        { QVIcons::shoppingBasket, "shopping-basket" },
        { QVIcons::shoppingCart, "shopping-cart" },
        { QVIcons::shoppingCartAdd, "shopping-cart" },
        { QVIcons::skip, "skip-forward" },
        { QVIcons::subscript, "subscript" },
        { QVIcons::superscript, "superscript" },
        { QVIcons::swap, "arrow-left-right" },
        { QVIcons::toggle, "arrow-right-left" },
        { QVIcons::tool, "wrench" },
        { QVIcons::touchUp, "square-mouse-pointer" },
        { QVIcons::transform, "rotate-3d" },
        { QVIcons::truck, "truck" },
        { QVIcons::trash, "trash" },
        { QVIcons::undo, "undo-2" },
        { QVIcons::ungroup, "ungroup" },
        { QVIcons::up, "chevron-up" },
        { QVIcons::updateScripts, "refresh-ccw-dot" },
        { QVIcons::user, "user" },
        { QVIcons::userGroup, "users-round" },
        { QVIcons::userSettings, "wrench" },
        { QVIcons::users, "users" },
        { QVIcons::validate, "thumbs-up" },
        { QVIcons::valueAdd, "circle-plus" },
        { QVIcons::valueSubtract, "circle-minus" },
        { QVIcons::verticalAlignBottom, "align-end-horizontal" },
        { QVIcons::verticalAlignCenter, "align-center-horizontal" },
        { QVIcons::verticalAlignTop, "align-start-horizontal" },
        { QVIcons::vertx, "refresh-cw" },
        { QVIcons::viewList, "list" },
        { QVIcons::viewPreview, "image" },
        { QVIcons::viewTable, "table" },
        { QVIcons::viewTile, "grid-2x2" },
        { QVIcons::viewUnhandled, "monitor-dot" },
        { QVIcons::warning, "file-exclamation-point" },
        { QVIcons::warningDiap, "battery-warning" },
        { QVIcons::webServer, "server" },
        { QVIcons::zoomIn, "zoom-in" },
        { QVIcons::zoomOut, "zoom-out" },
        { QVIcons::zoomToggle, "shrink" },
    };
    return table;
}

// Holds the loaded drawings, one entry for each drawing and not for each icon. Because the
// constructor does the filling, the instance in drawings() can be const, and there is no separate
// loading step that a caller could forget.
struct Drawings
{
    QHash<QString, QVLucideIconsSvg> byName;

    Drawings()
    {
        // Has to come before the first QFile: the ":/pkg_icons" paths open only once the resources
        // are registered. The constructor runs a single time, so a hash left empty here would stay
        // empty for the rest of the run.
        ensureIconResources();
        for (const auto &[icon, name] : svgTable()) {
            const QString key = QString::fromLatin1(name);
            // Reads a shared drawing once: "wrench" serves settings, tool and userSettings, so one
            // of them loads it and the other two skip it. A drawing that failed to open isn't in
            // the hash and is tried again for the next icon that names it.
            if (byName.contains(key)) {
                continue;
            }
            QFile file(QStringLiteral(":/pkg_icons/lucide/%1.svg").arg(key));
            // A drawing that can't be opened is left out without a message; its lookup then gives
            // null, just as for an unknown name.
            if (file.open(QIODevice::ReadOnly)) {
                // The bytes are kept unparsed, next to the name they were found under. The QFile
                // closes itself at the end of each round.
                byName.insert(key, QVLucideIconsSvg { key, file.readAll() });
            }
        }
    }
};

const Drawings &drawings()
{
    // Made on first use, not at program start, so a program that asks for no drawing doesn't load
    // any; the first lookup pays for all of them at once. Threads that arrive meanwhile wait until
    // it is complete.
    static const Drawings instance;
    return instance;
}

} // namespace

// Null has two causes that the caller can't tell apart: the icon has no row, or its row names a
// drawing that wasn't loaded. For add, the table gives "square-plus" and the hash gives the entry
// under that name. Icons that share a drawing get the same pointer, so equal pointers don't mean
// equal icons.
const QVLucideIconsSvg *lucideSvgFor(QVIcons icon)
{
    auto it = svgTable().find(icon);
    // Returns before drawings() is touched, so asking about an icon without a row loads nothing.
    if (it == svgTable().end()) {
        return nullptr;
    }
    return lucideSvgNamed(QString::fromLatin1(it->second));
}

// Expects the drawing's name, not the icon's: "settings" gives the drawing that application shows,
// and "bugReport" gives null because that icon's drawing is called "bug". Only names used in the
// table are loaded, so another Lucide name gives null even if its file is among the resources. The
// entry belongs to the hash: callers must not delete it, and it stays valid until static objects
// are destroyed at program end.
const QVLucideIconsSvg *lucideSvgNamed(const QString &name)
{
    const auto &byName = drawings().byName;
    auto it = byName.constFind(name);
    // Dereferencing a QHash iterator gives the value, so this is the address of the stored entry
    // and not of a copy. It would dangle if the hash grew later, which the const instance rules
    // out.
    return it == byName.constEnd() ? nullptr : &*it;
}

} // namespace qv
