#pragma once

#include <QFuture>

#include <functional>

class QThreadPool;

namespace kivelo {

// The threads the client's own background work runs on: long notes' documents built and their
// pictures scaled, large lists sorted, records let go (the image cache decodes on threads of its own). Not Qt's global pool: the raster paint
// engine splits a large fill across the global pool's threads and waits for them on the window's
// thread, so every fill of a paint queued behind our work there (twenty pictures decoding held one
// paint of the note editor for 200-400 ms).
QThreadPool *workerThreads();

// Runs `work` once on each thread `pool` may use (starting the ones not running yet), handed in
// from a thread of another pool, not the calling thread: each task holds its thread until every one
// has started, so that none is reused and each gets a thread of its own (none waits more than a
// second if the pool is busy with other work). The future finishes once every `work` has run.
QFuture<void> onEachThreadOf(QThreadPool *pool, std::function<void()> work);

} // namespace kivelo
