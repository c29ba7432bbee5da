// The software renderer's raster threads, one to a core. Its threads wake
// together at every frame's flush; the scheduler often stacks them on the core
// they last ran on while the others idle (seen here: the whole frame rasterised
// on one of two cores for tens of frames at a time, twice the frame time).
#pragma once

namespace rt {

// Pins every thread of this process named `prefix` followed by an index (i) to
// the i-th core the calling thread may run on. Does nothing when there are more
// such threads than cores, when an index repeats, or off Linux. Returns how many
// threads it placed.
int spreadRasterThreads(const char* prefix);

} // namespace rt
