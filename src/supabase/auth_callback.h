#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace kivelo {

// The browser's hand-back after a sign-in: kivelo://auth-callback with either one authorisation
// `code` or an `error`/`error_description` (in the query or the fragment). Every other link is
// not a callback.
class AuthCallback {
public:
    static constexpr qsizetype kMaxCodeLength = 512;
    static constexpr qsizetype kMaxErrorLength = 500;

    static std::optional<AuthCallback> parse(const QUrl& url);

    bool isError() const { return _code.isEmpty(); }
    QString code() const { return _code; }
    // The error description (or the error code when there is no description).
    QString error() const { return _error; }

private:
    AuthCallback(QString code, QString error) : _code(std::move(code)), _error(std::move(error)) {}

    QString _code;
    QString _error;
};

}  // namespace kivelo
