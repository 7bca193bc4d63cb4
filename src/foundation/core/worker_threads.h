#pragma once

class QThreadPool;

namespace kivelo {

// The threads the client's own background work runs on: long notes' documents built and their
// pictures scaled, large lists sorted, records let go (the image cache decodes on threads of its own). Not Qt's global pool: the raster paint
// engine splits a large fill across the global pool's threads and waits for them on the window's
// thread, so every fill of a paint queued behind our work there (twenty pictures decoding held one
// paint of the note editor for 200-400 ms).
QThreadPool *workerThreads();

} // namespace kivelo
