#pragma once

#include <QAbstractAnimation>
#include <QWidget>

#include <functional>

namespace qv {

// Runs `animation` only while `widget` is shown: each show starts it, or resumes it where a
// hide paused it, and each hide pauses it. `mayRun`, when given, is asked on each show: an
// animation that has ended for good (a blink that has done its count) stays stopped. Lives as
// long as `widget`.
void runOnlyWhileShown(
    QWidget *widget, QAbstractAnimation *animation, std::function<bool()> mayRun = {});

} // namespace qv
