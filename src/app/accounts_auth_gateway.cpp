/*
 * Adapts two account services, built on the same client and preferences, to the interface the app
 * root works with, and narrows their events and rows to what the root has to decide.
 */
#include "app/accounts_auth_gateway.h"

#include "supabase/supabase_client.h"

#include <QJsonObject>

namespace kivelo {

AccountsAuthGateway::AccountsAuthGateway(SupabaseClient* client, PreferencesService preferences)
    : _client(client)
    , _manager(std::make_unique<DesktopAuthManager>(preferences, client))
    , _authDataSource(preferences, client)
{
}

QCoro::Task<DesktopAuthState> AccountsAuthGateway::checkAuthState()
{
    return _manager->checkAuthState();
}

QMetaObject::Connection AccountsAuthGateway::onChange(QObject* context, std::function<void(Change)> listener)
{
    return _manager->authStateChanges(context, [listener = std::move(listener)](const AuthEvent& event) {
        switch (event.event) {
        case AuthChangeEvent::signedIn:
            listener(Change::signedIn);
            break;
        case AuthChangeEvent::signedOut:
            listener(Change::signedOut);
            break;
        // Remaining events still reach the listener, as a change that DesktopApp ignores.
        default:
            listener(Change::other);
            break;
        }
    });
}

QCoro::Task<bool> AccountsAuthGateway::hasMemberRows()
{
    // The coroutine works on its own copy, so it does not touch the gateway again once it has
    // suspended.
    AuthDataSource source = _authDataSource;
    const std::optional<QList<UserSummary>> rows = co_await source.getUserDetails();
    // A missing result and an empty list both give false; after a sign-in DesktopApp then leaves
    // the login page up.
    co_return rows && !rows->isEmpty();
}

QCoro::Task<void> AccountsAuthGateway::logout()
{
    AuthDataSource source = _authDataSource;
    co_await source.logout();
}

}  // namespace kivelo
