#pragma once

#include <QString>

namespace qv {

// One item of the crumb row: a text label with the shell's plain look (no padding, no margin,
// transparent normal, disabled and splash colours, no rounding, no border, no tap action).
// A value: it travels on the run's port like any other message.
struct BreadCrumbItem
{
    QString content;
    // The "..." item that stands in front of the newest crumbs when the row overflows.
    bool isEllipsis = false;

    static BreadCrumbItem plain(const QString &text) { return BreadCrumbItem { text, false }; }

    static BreadCrumbItem ellipsis() { return BreadCrumbItem { QStringLiteral("..."), true }; }

    bool operator==(const BreadCrumbItem &) const = default;
};

} // namespace qv
