#pragma once

namespace qv {

// Marks the calling thread as background work: where the system allows it (Linux), the thread
// is scheduled as a batch thread, which keeps its share of the processors but never takes one
// from the window thread when it wakes. Threads it starts afterwards, and processes it starts,
// inherit the mark. Does nothing where the system offers no such class.
void markBackgroundThread();

} // namespace qv
