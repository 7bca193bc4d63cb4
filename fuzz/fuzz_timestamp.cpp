// Timestamp texts as the backend (and so any household member) can send them.
#include "foundation/core/timestamp.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using kivelo::Timestamp;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto parsed = Timestamp::tryParse(text);
    if (!parsed) {
        return 0;
    }
    // Whatever is accepted is written back in a form that reads as the same value, and every
    // conversion stays defined.
    const auto again = Timestamp::tryParse(parsed->toIso8601());
    if (!again || *again != *parsed) {
        std::abort();
    }
    (void)parsed->toUtc().toLocal().toDateTime();
    (void)parsed->microsecondsSinceEpoch();
    (void)parsed->addMicroseconds(INT64_MAX).addMicroseconds(INT64_MIN);
    (void)(*parsed <=> parsed->toLocal());
    return 0;
}
