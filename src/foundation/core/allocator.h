#pragma once

#include <mutex>

namespace kivelo::Allocator {

// Has the process's threads share a few allocator arenas rather than make one each (glibc makes up
// to eight per core). What an arena holds free is reused only by the threads on that arena, and a
// trim hands back only whole free pages: with an arena per worker, decoding and network thread, a
// scroll through tens of thousands of pictures left tens of MiB of partly used pages in each, more
// or less from one run to the next depending on which thread happened to handle what (230-290 MiB
// after 48,000 pictures, against 205-210 MiB with four arenas). Call first thing in main(), before
// threads start; arenas made before the call stay.
void shareArenas();

// Hands memory the allocator holds free back to the system. Walks every arena holding its lock
// (tens of ms with thousands of pictures' worth of free blocks), so never on the window's thread,
// and not often.
void releaseFreed();

// The process's resident size in KiB, or -1 where it cannot be read.
long residentKb();

// When to release: once the resident size has grown by `growthKb` since the last release (or the
// first look), not every so many pictures. Most of what a long scroll adds stays in use (its
// rows), so a release is due a few times per tens of thousands of pictures rather than every
// thousand, and each one can hold up the window's allocations while it runs. Safe to share
// between threads.
class GrowthRelease {
public:
    explicit GrowthRelease(long growthKb) : _growthKb(growthKb) {}

    // Whether a release is due at `residentKb`; a due release is the caller's to run and to report
    // with `released` (no other caller is told it is due meanwhile).
    bool claim(long residentKb);
    // The resident size once the claimed release is done: the level the next growth counts from.
    void released(long residentKb);

private:
    std::mutex _mutex;
    long _growthKb;
    long _baseKb = -1;
    bool _running = false;
};

} // namespace kivelo::Allocator
