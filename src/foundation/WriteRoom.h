#pragma once
// Whether a disk that refused a write has room again. Whoever holds something back for want of
// room (the history's entries and recordings of a full disk) asks to hear of the next write that
// reaches a disk whole, wherever it is made (a state file, a recording), so that room coming back
// is noticed at once rather than at its own next try.

#include <functional>

namespace zv::WriteRoom {

// `told` runs once, on the main queue, after the next write noted; a later watch replaces it.
void watch(std::function<void()> told);

// A write reached the disk whole (any thread). Costs nothing while nobody watches.
void noteWritten();

} // namespace zv::WriteRoom
