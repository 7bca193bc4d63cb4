#pragma once

#include <mutex>

namespace kivelo::Allocator {

// Fixes when the allocator gives memory back, so that what a process holds free does not depend on
// its history. A release (below) gives back the free pages inside every thread's heap but never a
// thread heap's free end; that end goes back only when a free leaves it over the trim threshold,
// which the allocator raises to twice the largest block it had mapped apart (up to 64 MiB). After
// the same long album scroll one answer reader's heap kept 42 MiB free at its end in some runs and
// nothing in others (202 to 251 MiB resident). Both thresholds are fixed at 32 MiB: blocks below it
// come from the heaps, as they do once the allocator has raised its threshold anyway (lower, a busy
// calendar month's layout faulted fresh memory in on every step), and a heap's free end past it goes
// back at once.
// Call first thing in main(), before threads start.
void fixReturnThresholds();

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
