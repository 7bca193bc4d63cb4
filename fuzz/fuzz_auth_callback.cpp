// Links handed to the client as if the browser returned from a sign-in: anything on the command line
// or the single-instance channel.
#include "supabase/auth_callback.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const auto mode : {QUrl::TolerantMode, QUrl::StrictMode}) {
        const auto callback = kivelo::AuthCallback::parse(QUrl(text, mode));
        if (!callback) {
            continue;
        }
        // A callback carries exactly one of a bounded code or a bounded error.
        if (callback->isError() ? callback->error().size() > kivelo::AuthCallback::kMaxErrorLength
                                : callback->code().size() > kivelo::AuthCallback::kMaxCodeLength) {
            std::abort();
        }
    }
    return 0;
}
