/*
 * Works out the start-up state from the client's current user and the two saved ids, and passes
 * auth events to a listener.
 */
#include "ui/auth/desktop_auth_manager.h"

#include "supabase/supabase_client.h"

#include <exception>

namespace kivelo {

DesktopAuthManager::DesktopAuthManager(PreferencesService preferences, SupabaseClient* client, QObject* parent)
    : QObject(parent), _preferences(preferences), _client(client) {}

SupabaseClient* DesktopAuthManager::client() const {
    return _client != nullptr ? _client : SupabaseClient::instance();
}

QCoro::Task<DesktopAuthState> DesktopAuthManager::checkAuthState() { return runCheck(client(), _preferences); }

// Static and given copies, so the coroutine never touches the manager after a suspension. The
// client is used only before the first co_await.
QCoro::Task<DesktopAuthState> DesktopAuthManager::runCheck(SupabaseClient* client, PreferencesService preferences) {
    try {
        if (client == nullptr || !client->auth().currentUser()) {
            co_return DesktopAuthState::notLoggedIn;
        }
        // The member id is read first; an empty saved text counts as none.
        const auto memberId = co_await preferences.loadUserId();
        const auto groupId = co_await preferences.loadGroupId();
        // Both ids are needed: a saved member id without a group id gives loggedIn.
        co_return memberId && groupId ? DesktopAuthState::authenticated : DesktopAuthState::loggedIn;
    } catch (const std::exception&) {
        co_return DesktopAuthState::notLoggedIn;
    }
}

QMetaObject::Connection DesktopAuthManager::authStateChanges(QObject* context,
                                                             std::function<void(const AuthEvent&)> listener) {
    SupabaseClient* c = client();
    if (c == nullptr) {
        // Without a client the connection is empty and the listener is never called, not even at
        // once.
        return {};
    }
    return c->auth().onAuthStateChange(context, std::move(listener));
}

}  // namespace kivelo
