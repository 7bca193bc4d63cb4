#pragma once

#include "data/preferences_service.h"
#include "supabase/auth_event.h"
#include "ui/auth/desktop_auth_state.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>

namespace kivelo {

class SupabaseClient;
class SupabaseException;

// The start-up decision between the login page, the group list and the desktop, and the stream
// of sign-in events the root listens to.
//
// The saved group and member ids only count when they still name a live member row of the
// signed-in account in a live group; otherwise they are removed and the account chooses again.
// When the session ends (a sign-out, a rejected refresh, an unreadable stored session) the saved
// pair is removed too, so the next account to sign in never inherits it. Only a definite answer
// removes it: when the backend cannot be reached the client starts offline on the saved household.
class DesktopAuthManager : public QObject {
    Q_OBJECT

public:
    explicit DesktopAuthManager(PreferencesService preferences = {}, SupabaseClient* client = nullptr,
                                QObject* parent = nullptr);

    // notLoggedIn without a session, authenticated with a valid saved pair, loggedIn otherwise;
    // any failure on the way gives notLoggedIn. Never throws.
    QCoro::Task<DesktopAuthState> checkAuthState();

    // Calls `listener` at once with the most recent auth event, then with every later one, for as
    // long as `context` exists.
    QMetaObject::Connection authStateChanges(QObject* context, std::function<void(const AuthEvent&)> listener);

private:
    enum class PairCheck { live, gone, refused, unknown };
    static bool isRefusal(const SupabaseException& error);
    static QCoro::Task<PairCheck> checkSavedPair(SupabaseClient* client, QString accountId, QString groupId,
                                                 QString memberId);
    static QCoro::Task<DesktopAuthState> runCheck(SupabaseClient* client, PreferencesService preferences);
    static QCoro::Task<> forgetSavedPair(PreferencesService preferences);
    SupabaseClient* client() const;

    PreferencesService _preferences;
    SupabaseClient* _client;
};

}  // namespace kivelo
