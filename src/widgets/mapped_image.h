#pragma once

#include <QImage>

namespace kivelo {

// A copy of `image` whose pixels live in memory mapped for them alone, outside the allocator's
// arenas: when its last copy goes, the memory goes straight back to the system, on whichever thread
// drops it, without touching (or waiting for) an arena another thread uses. For the decoded pictures
// a cache keeps a while and then drops: made on one thread and dropped on another, in the arenas they
// leave holes in the decoding threads' heaps that only a release walking every arena (holding its
// lock) gives back. The memory is unmapped on a thread of its own, shortly after the last copy
// goes. Small pictures and ones that cannot be mapped are answered as they are.
QImage imageInOwnMapping(const QImage &image);

// Pictures below this many bytes stay in the allocator's arenas: a mapping is whole pages and a
// system call each way.
constexpr qsizetype kOwnMappingMinBytes = 64 * 1024;

} // namespace kivelo
