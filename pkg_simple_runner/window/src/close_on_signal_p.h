#pragma once

class QWidget;

namespace qv::detail {

// Makes the terminate, interrupt and hang-up signals (a `kill`, Ctrl+C, a session's logout or the
// system's shutdown) close the shell's window as its close button would: the run under way is
// aborted and the exit ends the programs it waits for and removes what they left. Without a
// window (`window` null, or gone) the application's event loop quits; where none runs, the signal
// ends the process as it would without this. Call on the window thread, with the application
// object made; calling it again names another window.
void closeOnSignal(QWidget *window);

} // namespace qv::detail
