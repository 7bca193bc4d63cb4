#pragma once

#include <QString>

namespace kivelo {

// The calls that led here, innermost first, one per line after a leading line break, as far as
// this system can tell (symbol names need the executable's dynamic symbols); a short note where
// the platform offers no way to walk the stack. For the failure lines that name where a failure
// was handled.
QString currentStackTrace();

}  // namespace kivelo
