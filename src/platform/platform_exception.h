#pragma once

#include <QString>

#include <stdexcept>

namespace kivelo {

// A failure of an operating-system facility (secret store, local socket). The message is short and
// safe to show: it never carries a secret.
class PlatformException : public std::runtime_error {
public:
    explicit PlatformException(const QString& message);

    QString message() const { return _message; }

private:
    QString _message;
};

}  // namespace kivelo
