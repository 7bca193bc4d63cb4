#pragma once

#include "data/preferences_service.h"
#include "supabase/auth_event.h"
#include "ui/auth/desktop_auth_state.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>

namespace kivelo {

class SupabaseClient;

// The start-up decision between the login page, the group list and the desktop, and the stream
// of sign-in events the root listens to.
//
// The check answers from the session and the saved group and member ids alone, without asking the
// backend. A session that ends by itself (a rejected refresh, an unreadable stored session) leaves
// the saved ids in place: only the root's logout removes them.
class DesktopAuthManager : public QObject {
    Q_OBJECT

public:
    explicit DesktopAuthManager(PreferencesService preferences = {}, SupabaseClient* client = nullptr,
                                QObject* parent = nullptr);

    // notLoggedIn without a session, authenticated with both ids saved, loggedIn otherwise;
    // any failure on the way gives notLoggedIn. Never throws.
    QCoro::Task<DesktopAuthState> checkAuthState();

    // Calls `listener` at once with the most recent auth event, then with every later one, for as
    // long as `context` exists.
    QMetaObject::Connection authStateChanges(QObject* context, std::function<void(const AuthEvent&)> listener);

private:
    static QCoro::Task<DesktopAuthState> runCheck(SupabaseClient* client, PreferencesService preferences);
    SupabaseClient* client() const;

    PreferencesService _preferences;
    SupabaseClient* _client;
};

}  // namespace kivelo
