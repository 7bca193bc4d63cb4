#pragma once

#include <mutex>

namespace kivelo::Allocator {

// Hands memory the allocator holds free back to the system. Walks every arena holding its lock
// (tens of ms with thousands of pictures' worth of free blocks), so never on the window's thread,
// and not often.
void releaseFreed();
// How many releases have started and finished in this process (a benchmark tells by these whether one
// ran during a step it times).
int releasesStarted();
int releasesFinished();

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
