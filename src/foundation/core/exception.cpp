/*
 * Carries a message as text and as ready UTF-8 bytes, and turns a caught failure into words.
 */
#include "foundation/core/exception.h"

namespace kivelo {

// The bytes are made from _message, which must therefore stay declared before _what; keeping them
// lets what() return a pointer that lives as long as the object.
Exception::Exception(QString message) : _message(std::move(message)), _what(toString().toUtf8()) {}

QString Exception::toString() const { return QStringLiteral("Exception: ") + _message; }

const char *Exception::what() const noexcept { return _what.constData(); }

QString Exception::textOf(const std::exception &error) {
    if (const auto *own = dynamic_cast<const Exception *>(&error)) {
        return own->memberText();
    }
    return QString::fromUtf8(error.what());
}

QString Exception::textOf(const std::exception_ptr &error) {
    if (!error) {
        return {};
    }
    try {
        // Rethrowing is the way to learn what type an exception_ptr holds.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return textOf(e);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace kivelo
