#pragma once

#include <pkg_icons/qv_icons.h>

#include <QByteArray>
#include <QString>

namespace qv {

// One line drawing of the Lucide set: its name there and its SVG text (24 x 24, no fill, a
// black stroke 2 wide with round caps and joins).
struct QVLucideIconsSvg
{
    QString name;
    QByteArray svg;
};

// The line drawing of an icon, or nullptr for an icon that is drawn from a font. The entries
// live for the life of the process; several icons share one.
const QVLucideIconsSvg *lucideSvgFor(QVIcons icon);

// The drawing of that Lucide name, or nullptr when the kit does not carry it.
const QVLucideIconsSvg *lucideSvgNamed(const QString &name);

} // namespace qv
