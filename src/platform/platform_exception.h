#pragma once

#include "foundation/core/exception.h"

namespace kivelo {

// A failure of an operating-system facility (secret store, local socket). The message is short and
// safe to show: it never carries a secret.
class PlatformException : public Exception {
public:
    using Exception::Exception;
};

}  // namespace kivelo
