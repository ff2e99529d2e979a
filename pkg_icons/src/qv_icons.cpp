/*
 * Converts icons to and from their names and lists them all. Everything rests on one rule: the
 * enumerators run from 0 to kQVIconsCount - 1 without gaps, and the name array follows the same
 * order. An icon's value is thus its index in the array. The way back is a hash, built on first
 * use by asking for the name of each icon in turn, so the array is the single source for both
 * directions.
 */
#include <pkg_icons/qv_icons.h>

#include <QHash>

namespace qv {

namespace {

// Add, remove or move a name only together with its enumerator: a shift by one gives the icons
// after it their neighbour's name, and the compiler doesn't notice. Too many names fail to
// compile, but too few leave null pointers at the end. Index 2, for example, is "add". A name may
// differ from its enumerator: export_ is "export" here, a word that C++ reserves.
constexpr const char16_t *kNames[kQVIconsCount] = { u"compose", u"abc", u"add",
    u"anchorCenterBottom", u"anchorCenterCenter", u"anchorCenterTop", u"anchorHCenter",
    u"anchorHLeft", u"anchorHRight", u"anchorLeftBottom", u"anchorLeftCenter", u"anchorLeftTop",
    u"anchorRightBottom", u"anchorRightCenter", u"anchorRightTop", u"anchorVBottom",
    u"anchorVCenter", u"anchorVTop", u"application", u"applications", u"arrangeAllDown",
    u"arrangeAllUp", u"arrangeBottom", u"arrangeDownward", u"arrangeTop", u"arrangeUpward",
    u"arrowLeft", u"arrowRight", u"aspectRatio", u"bleed", u"blocked", u"bugReport", u"campaign",
    u"chart", u"chat", u"chatMessage", u"check", u"checkboxChecked", u"checkboxUnchecked",
    u"circleCheck", u"circleCheckBig", u"chevronsLeft", u"chevronsRight", u"chevronsUp",
    u"chevronsDown", u"children", u"clear", u"close", u"clock", u"cloudUpload", u"collapseAll",
    u"confirm", u"book", u"bookmark", u"contract", u"circle", u"copy", u"create", u"cropmarksOff",
    u"cropmarksOn", u"customer", u"darkMode", u"dashboard", u"dataArray", u"dataObject",
    u"decrement", u"devices", u"diskFull", u"distribution", u"distributionBlack",
    u"distributionBlackColumns", u"distributionBlackRows", u"distributionColumns",
    u"distributionRows", u"rvt", u"down", u"dropDown", u"duplicate", u"edit", u"error", u"expand",
    u"expandAll", u"export", u"eyeOff", u"eyeOn", u"facingHeadToFoot", u"facingHeadToHead",
    u"facingSideBySide", u"facingWideHeadToFoot", u"facingWideHeadToHead", u"facingWideSideBySide",
    u"fastForward", u"fastRewind", u"fieldSelect", u"file", u"fileContent", u"fileDownload",
    u"filePdf", u"fileSystem", u"fileUpload", u"firstPage", u"flowdirectionHorizontal",
    u"flowdirectionVertical", u"flowstartBottomLeft", u"flowstartBottomRight",
    u"flowstartGridBottomLeft", u"flowstartGridBottomRight", u"flowstartGridTopLeft",
    u"flowstartGridTopRight", u"flowstartTopLeft", u"flowstartTopRight", u"focus", u"folder",
    u"folderCheck", u"folderDownload", u"folderLock", u"folderPen", u"folderSync",
    u"formatAlignCenter", u"formatAlignJustify", u"formatAlignLeft", u"formatAlignRight",
    u"formatBold", u"formatColorBackground", u"formatColorForeground", u"formatItalic",
    u"formatOverline", u"formatStrikethrough", u"formatUnderline", u"fullscreen", u"gear",
    u"harddisk", u"help", u"history", u"hourglass", u"image", u"imageFailed", u"imagebank",
    u"import", u"importExport", u"impositionBottom", u"impositionCenter", u"impositionCenterBottom",
    u"impositionCenterCenter", u"impositionCenterTop", u"impositionLeft", u"impositionLeftBottom",
    u"impositionLeftCenter", u"impositionLeftTop", u"impositionRight", u"impositionRightBottom",
    u"impositionRightCenter", u"impositionRightTop", u"impositionTop", u"increment", u"info",
    u"interspace", u"interspaceHorizontal", u"interspaceVertical", u"key", u"keyComma", u"keyEnter",
    u"keySpace", u"knowledgeBase", u"lastPage", u"layers", u"lightMode", u"lineEast", u"lineNorth",
    u"lineNorthEast", u"lineSouthEast", u"list", u"listFilter", u"listFilterActive",
    u"locationBigLeftRight", u"locationBigTopBottom", u"locationLeftRight",
    u"locationLightLeftRight", u"locationLightNone", u"locationLightTopBottom", u"locationNone",
    u"locationTopBottom", u"lockClose", u"lockOpen", u"login", u"logout", u"mail", u"menu",
    u"messages", u"metadata", u"minus", u"more", u"moveCopy", u"moveOneRight", u"next", u"notOk",
    u"offsetLeft", u"offsetTop", u"ok", u"onetwothree", u"openExternal", u"orientateEast",
    u"orientateNorth", u"orientateSouth", u"orientateWest", u"overline", u"overwrite", u"pageboxes",
    u"pageboxesNo", u"palette", u"paste", u"partyPopper", u"pause", u"play", u"plus",
    u"positionLandscape", u"positionPortrait", u"previous", u"packageServer", u"publish",
    u"questionAnswer", u"queue", u"radioButtonChecked", u"radioButtonUnchecked", u"redo",
    u"reformat", u"refresh", u"remove", u"rename", u"restart", u"restore", u"rotateLeft",
    u"rotateRight", u"save", u"savePdf", u"scanner", u"search", u"send", u"server",
    u"serverOffline", u"services", u"settings", u"shapeBlank", u"shapeCircle", u"shapeContainer",
    u"shapeEllipse", u"shapeGrid", u"shapeGroup", u"shapeImage", u"shapeLine", u"shapeNone",
    u"shapePage", u"shapePlaceholder", u"shapeRectangle", u"shapeText", u"shapeTriangle",
    u"shoppingBasket", u"shoppingCart", u"shoppingCartAdd", u"skip", u"straighten", u"subscript",
    u"superscript", u"swap", u"toggle", u"tool", u"touchUp", u"transform", u"truck", u"trash",
    u"typeDoubleSided", u"typeSingleSided", u"undo", u"ungroup", u"up", u"updateScripts", u"user",
    u"userGroup", u"userSettings", u"users", u"validate", u"valueAdd", u"valueAddDiap",
    u"valueSubtract", u"valueSubtractDiap", u"yesDiap", u"noDiap", u"verticalAlignBottom",
    u"verticalAlignCenter", u"verticalAlignTop", u"vertx", u"viewList", u"viewPreview",
    u"viewTable", u"viewTile", u"viewUnhandled", u"warning", u"warningDiap", u"webServer",
    u"zoomIn", u"zoomOut", u"zoomToggle" };

} // namespace

const std::array<QVIcons, kQVIconsCount> &allIcons()
{
    // Filled once and then shared, so callers may keep the reference and loop over it without a
    // copy.
    static const std::array<QVIcons, kQVIconsCount> icons = [] {
        std::array<QVIcons, kQVIconsCount> result {};
        for (int i = 0; i < kQVIconsCount; ++i) {
            // The cast is right only while the enumerators have no gaps; a gap would put a value
            // into the list that stands for no icon.
            result[i] = static_cast<QVIcons>(i);
        }
        return result;
    }();
    return icons;
}

QString iconName(QVIcons icon)
{
    const int index = static_cast<int>(icon);
    // An integer cast to QVIcons can lie outside the array, such as -1 or kQVIconsCount. It gives
    // a null string here instead of a read past the ends.
    if (index < 0 || index >= kQVIconsCount) {
        return QString();
    }
    return QString::fromUtf16(kNames[index]);
}

QString toString(QVIcons icon)
{
    // An icon out of range leaves just the prefix. The result can't be fed back to iconFromName,
    // which knows the bare names: it finds "add" but not "QVIcons.add".
    return QStringLiteral("QVIcons.") + iconName(icon);
}

std::optional<QVIcons> iconFromName(const QString &name)
{
    static const QHash<QString, QVIcons> byName = [] {
        QHash<QString, QVIcons> result;
        for (QVIcons icon : allIcons()) {
            // insert replaces an earlier entry, so if two icons had the same name, the later one
            // would be found for both. Names have to stay unique for the round trip to hold.
            result.insert(iconName(icon), icon);
        }
        return result;
    }();
    // The match is exact and case-sensitive: "bugReport" is found, "bugreport" and "bug-report"
    // are not.
    auto it = byName.constFind(name);
    if (it == byName.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

} // namespace qv
