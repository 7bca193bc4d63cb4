#include "foundation/core/allocator.h"

#include <atomic>
#include <cstdio>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#if __has_include(<unistd.h>)
#include <unistd.h>
#endif

namespace kivelo::Allocator {

namespace {
std::atomic<int> started = 0;
std::atomic<int> finished = 0;
} // namespace

void fixReturnThresholds() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
#endif
}

void releaseFreed() {
    ++started;
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    ++finished;
}

int releasesStarted() { return started; }
int releasesFinished() { return finished; }

long residentKb() {
#if defined(__linux__)
    // statm: total and resident size in pages; one short read, unlike the whole of status.
    std::FILE *file = std::fopen("/proc/self/statm", "r");
    if (!file) return -1;
    long total = 0;
    long resident = -1;
    const int read = std::fscanf(file, "%ld %ld", &total, &resident);
    std::fclose(file);
    if (read != 2 || resident < 0) return -1;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
#else
    return -1;
#endif
}

bool GrowthRelease::claim(long residentKb) {
    const std::lock_guard lock(_mutex);
    if (_running || residentKb < 0) return false;
    if (_baseKb < 0 || residentKb < _baseKb) {
        // The first look, or memory went back by itself: growth counts from here.
        _baseKb = residentKb;
        return false;
    }
    if (residentKb - _baseKb < _growthKb) return false;
    _running = true;
    return true;
}

void GrowthRelease::released(long residentKb) {
    const std::lock_guard lock(_mutex);
    _running = false;
    _baseKb = residentKb;
}

} // namespace kivelo::Allocator
