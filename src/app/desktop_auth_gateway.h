#pragma once

#include "ui/auth/desktop_auth_state.h"

#include <QMetaObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QObject;

namespace kivelo {

// What the root needs of the sign-in machinery: the start-up check, the stream of sign-in
// changes, whether the signed-in account has member rows, and the sign-out. The accounts screens
// plug their auth manager and data source in behind this.
class DesktopAuthGateway
{
public:
    enum class Change { signedIn, signedOut, other };

    virtual ~DesktopAuthGateway() = default;

    // notLoggedIn without a session; authenticated with a session and both saved ids present and
    // non-empty; loggedIn with a session and an id missing; notLoggedIn on any failure.
    virtual QCoro::Task<DesktopAuthState> checkAuthState() = 0;
    // Calls `listener` with the most recent change (if any) and every later one while `context`
    // lives.
    virtual QMetaObject::Connection onChange(QObject* context, std::function<void(Change)> listener) = 0;
    // True when the signed-in account has at least one member row that is not deleted.
    virtual QCoro::Task<bool> hasMemberRows() = 0;
    // Ends the session. May fail (e.g. offline); the local session is gone either way.
    virtual QCoro::Task<void> logout() = 0;
};

}  // namespace kivelo
