#include "ui/auth/desktop_auth_manager.h"

#include "reactive/launch.h"
#include "supabase/supabase_client.h"
#include "supabase/supabase_exception.h"

#include <QJsonObject>

#include <QLoggingCategory>

namespace kivelo {

namespace {
Q_LOGGING_CATEGORY(lcAuth, "kivelo.auth")
}

DesktopAuthManager::DesktopAuthManager(PreferencesService preferences, SupabaseClient* client, QObject* parent)
    : QObject(parent), _preferences(preferences), _client(client) {
    if (SupabaseClient* c = this->client()) {
        const PreferencesService prefs = _preferences;
        c->auth().onAuthStateChange(this, [prefs](const AuthEvent& event) {
            if (event.event == AuthChangeEvent::signedOut) {
                launch(forgetSavedPair(prefs), QStringLiteral("DesktopAuthManager"));
            }
        });
    }
}

SupabaseClient* DesktopAuthManager::client() const {
    return _client != nullptr ? _client : SupabaseClient::instance();
}

QCoro::Task<> DesktopAuthManager::forgetSavedPair(PreferencesService preferences) {
    try {
        co_await preferences.logoutGroup();
    } catch (const std::exception&) {
        qCWarning(lcAuth) << "could not remove the saved group choice after sign-out";
    }
}

QCoro::Task<DesktopAuthState> DesktopAuthManager::checkAuthState() { return runCheck(client(), _preferences); }

bool DesktopAuthManager::isRefusal(const SupabaseException& error) {
    return error.kind() == SupabaseException::Kind::backend && (error.status() == 401 || error.status() == 403);
}

QCoro::Task<DesktopAuthManager::PairCheck> DesktopAuthManager::checkSavedPair(SupabaseClient* client, QString accountId,
                                                                              QString groupId, QString memberId) {
    try {
        // The pair must be this account's own live member row in a live group: a pair left by
        // another account, or by a membership or household that has since gone, is dropped.
        const auto member = co_await client->from(QStringLiteral("users"))
                                .select(QStringLiteral("id"))
                                .eq(QStringLiteral("id"), memberId)
                                .eq(QStringLiteral("group_id"), groupId)
                                .eq(QStringLiteral("user_id"), accountId)
                                .isNull(QStringLiteral("deleted_at"))
                                .maybeSingle();
        if (!member) {
            co_return PairCheck::gone;
        }
        const auto group = co_await client->from(QStringLiteral("groups"))
                               .select(QStringLiteral("id"))
                               .eq(QStringLiteral("id"), groupId)
                               .isNull(QStringLiteral("deleted_at"))
                               .maybeSingle();
        co_return group ? PairCheck::live : PairCheck::gone;
    } catch (const SupabaseException& error) {
        if (isRefusal(error)) {
            qCInfo(lcAuth) << "the backend refused the stored session";
            co_return PairCheck::refused;
        }
        // Unreachable, timed out, overloaded or an unreadable answer: nothing is known about the
        // pair, so it stays and the client starts on the saved household.
        qCInfo(lcAuth) << "the saved group could not be checked; starting with it:" << error.message();
        co_return PairCheck::unknown;
    }
}

QCoro::Task<DesktopAuthState> DesktopAuthManager::runCheck(SupabaseClient* client, PreferencesService preferences) {
    try {
        if (client == nullptr) {
            co_return DesktopAuthState::notLoggedIn;
        }
        const auto user = client->auth().currentUser();
        if (!user) {
            co_return DesktopAuthState::notLoggedIn;
        }
        const auto memberId = co_await preferences.loadUserId();
        const auto groupId = co_await preferences.loadGroupId();
        if (!memberId || !groupId) {
            co_return DesktopAuthState::loggedIn;
        }
        const PairCheck check = co_await checkSavedPair(client, user->id(), *groupId, *memberId);
        // A refresh the auth service refused during the check has ended the session (and its
        // sign-out removed the pair).
        if (check == PairCheck::refused || !client->auth().currentUser()) {
            co_await preferences.logoutGroup();
            co_return DesktopAuthState::notLoggedIn;
        }
        if (check == PairCheck::gone) {
            co_await preferences.logoutGroup();
            co_return DesktopAuthState::loggedIn;
        }
        co_return DesktopAuthState::authenticated;
    } catch (const std::exception&) {
        co_return DesktopAuthState::notLoggedIn;
    }
}

QMetaObject::Connection DesktopAuthManager::authStateChanges(QObject* context,
                                                             std::function<void(const AuthEvent&)> listener) {
    SupabaseClient* c = client();
    if (c == nullptr) {
        return {};
    }
    return c->auth().onAuthStateChange(context, std::move(listener));
}

}  // namespace kivelo
