#include "widgets/mapped_image.h"

#include <QColorSpace>
#include <QThreadPool>

#include <cstring>

#if defined(Q_OS_UNIX)
#include <sys/mman.h>
#endif

namespace kivelo {

#if defined(Q_OS_UNIX) && defined(MAP_ANONYMOUS)

namespace {

// The mapping's length sits in front of the pixels, in a header that keeps them 64-byte aligned.
constexpr std::size_t kMappingHeader = 64;

void unmapNow(void *mapping) {
    std::size_t length = 0;
    std::memcpy(&length, mapping, sizeof length);
    munmap(mapping, length);
}

// Unmapping flushes the mapping from every processor running one of the process's threads, and the
// thread that unmaps waits for them all: about a millisecond each on a busy virtual machine, for
// every picture a cache drops on the window's thread. One thread of its own does it instead. Never
// destroyed: a picture dropped while the process ends still finds it (its work may then go undone;
// the memory goes with the process).
QThreadPool &unmapper() {
    static QThreadPool *const pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(1);
        threads->setExpiryTimeout(-1);
        threads->setObjectName(QStringLiteral("Mapped pictures unmapper"));
        return threads;
    }();
    return *pool;
}

void unmap(void *mapping) { unmapper().start([mapping] { unmapNow(mapping); }); }

} // namespace

QImage imageInOwnMapping(const QImage &image) {
    const qsizetype bytes = image.sizeInBytes();
    if (image.isNull() || bytes < kOwnMappingMinBytes) return image;
    const std::size_t length = kMappingHeader + std::size_t(bytes);
    void *mapping = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return image;
    std::memcpy(mapping, &length, sizeof length);
    uchar *pixels = static_cast<uchar *>(mapping) + kMappingHeader;
    std::memcpy(pixels, image.constBits(), std::size_t(bytes));
    QImage mapped(pixels, image.width(), image.height(), image.bytesPerLine(), image.format(), &unmap, mapping);
    if (mapped.isNull()) {
        munmap(mapping, length);
        return image;
    }
    mapped.setColorTable(image.colorTable());
    mapped.setColorSpace(image.colorSpace());
    mapped.setDevicePixelRatio(image.devicePixelRatio());
    mapped.setDotsPerMeterX(image.dotsPerMeterX());
    mapped.setDotsPerMeterY(image.dotsPerMeterY());
    mapped.setOffset(image.offset());
    return mapped;
}

#else

QImage imageInOwnMapping(const QImage &image) { return image; }

#endif

} // namespace kivelo
