#pragma once

#include "foundation/core/exception.h"

#include <QString>

namespace kivelo {

// Any failure of a backend request: an error answer of the backend (with its status, code,
// message, details and hint), an answer the client cannot read, a network failure or a time-out.
// The message is short and meant to be shown; it never carries a token or a key.
class SupabaseException : public Exception {
public:
    enum class Kind {
        backend,      // the backend answered with an error
        badResponse,  // the answer was not JSON or had the wrong shape
        network,      // the backend could not be reached
        timeout,      // no answer within the time-out
        auth,         // a sign-in step failed on the client's side (no verifier, no session, …)
    };

    SupabaseException(Kind kind, QString message, int status = 0, QString code = {}, QString details = {},
                      QString hint = {});

    Kind kind() const { return _kind; }
    int status() const { return _status; }
    QString code() const { return _code; }
    QString details() const { return _details; }
    QString hint() const { return _hint; }

    // The backend is overloaded or its gateway gave up (503, 504, 429): the request may succeed
    // when tried again later. What the member reads (Exception::textOf) is the client's own text
    // in the member's language, read anew each time so that it follows a change of language: the
    // busy backend's own message is an internal English one, such as a connection pool time-out.
    // `message()` and toString() keep the backend's words for the log.
    bool isBusy() const { return _kind == Kind::backend && isBusyStatus(_status); }
    static bool isBusyStatus(int status) { return status == 503 || status == 504 || status == 429; }
    // Whether the request only read (its busy text says loading failed rather than a generic error).
    void setFromRead(bool fromRead) { _fromRead = fromRead; }
    // The member's text of a busy answer; other failures keep their text form.
    QString memberText() const override;

private:
    Kind _kind;
    int _status;
    QString _code;
    QString _details;
    QString _hint;
    bool _fromRead = false;
};

}  // namespace kivelo
