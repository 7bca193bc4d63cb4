/*
 * Stores the message as UTF-8 for what() and as a QString.
 */
#include "platform/platform_exception.h"

namespace kivelo {

PlatformException::PlatformException(const QString& message)
    : std::runtime_error(message.toStdString()), _message(message) {}

}  // namespace kivelo
