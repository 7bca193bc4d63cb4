/*
 * Walks the calling thread's stack through execinfo where that header exists, and returns a fixed
 * note elsewhere.
 */
#include "foundation/core/stack_trace.h"

#include <QStringList>

#include <cstdlib>

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define KIVELO_HAS_EXECINFO 1
#else
#define KIVELO_HAS_EXECINFO 0
#endif

namespace kivelo {

QString currentStackTrace()
{
#if KIVELO_HAS_EXECINFO
    void* frames[32];
    // Keeps the innermost 32 frames; deeper callers are cut off.
    const int count = backtrace(frames, 32);
    char** names = backtrace_symbols(frames, count);
    if (names == nullptr)
        return QStringLiteral("(not available)");
    QStringList lines;
    // The first frame is this function itself.
    for (int i = 1; i < count; ++i)
        lines.append(QString::fromLocal8Bit(names[i]));
    // The array and its strings are one malloc'ed block, so a single free releases both.
    std::free(names);
    return QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
#else
    return QStringLiteral("(not available on this system)");
#endif
}

}  // namespace kivelo
