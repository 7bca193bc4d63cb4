/*
 * Answers the sign-in questions of the start-up from two sources: the backend client's current
 * session and the member and group ids saved in the preferences. A null client is accepted
 * throughout and reads as nobody signed in. The client is a plain pointer that is not deleted
 * here, so it has to outlive the gateway.
 */
#include "app/session_auth_gateway.h"

#include "data/preferences_service.h"
#include "foundation/core/exception.h"
#include "supabase/supabase_client.h"

#include <QJsonArray>
#include <QLoggingCategory>

namespace kivelo {

namespace {
Q_LOGGING_CATEGORY(lcSessionAuth, "kivelo.auth")
}

SessionAuthGateway::SessionAuthGateway(SupabaseClient* client, std::shared_ptr<PreferencesService> preferences)
    : _client(client)
    , _preferences(std::move(preferences))
{
}

// Takes the preferences as a shared pointer by value, so the reads stay valid when the gateway
// goes away while they are awaited. A failed read is logged and answered as notLoggedIn, not
// thrown.
QCoro::Task<DesktopAuthState> SessionAuthGateway::stateFor(bool hasSession,
                                                           std::shared_ptr<PreferencesService> preferences)
{
    try {
        if (!hasSession)
            co_return DesktopAuthState::notLoggedIn;
        const auto memberId = co_await preferences->loadUserId();
        const auto groupId = co_await preferences->loadGroupId();
        // Both ids must be present and not empty: a saved member id with an empty group id gives
        // loggedIn, not authenticated.
        const bool complete = memberId && !memberId->isEmpty() && groupId && !groupId->isEmpty();
        co_return complete ? DesktopAuthState::authenticated : DesktopAuthState::loggedIn;
    } catch (const std::exception& error) {
        qCWarning(lcSessionAuth).noquote() << "Sign-in check failed:" << Exception::textOf(error);
        co_return DesktopAuthState::notLoggedIn;
    }
}

QCoro::Task<DesktopAuthState> SessionAuthGateway::checkAuthState()
{
    const bool hasSession = _client != nullptr && _client->auth().currentSession().has_value();
    return stateFor(hasSession, _preferences);
}

QMetaObject::Connection SessionAuthGateway::onChange(QObject* context, std::function<void(Change)> listener)
{
    // Without a client there is nothing to listen to; the caller gets an empty connection and the
    // listener is dropped.
    if (_client == nullptr)
        return {};
    return _client->auth().onAuthStateChange(context, [listener = std::move(listener)](const AuthEvent& event) {
        switch (event.event) {
        case AuthChangeEvent::signedIn:
            listener(Change::signedIn);
            break;
        case AuthChangeEvent::signedOut:
            listener(Change::signedOut);
            break;
        default:
            listener(Change::other);
            break;
        }
    });
}

// Counts only rows that are not marked deleted. Unlike stateFor, a failed query is thrown to the
// caller, so false is not used for an unreachable backend.
QCoro::Task<bool> SessionAuthGateway::hasMemberRows()
{
    if (_client == nullptr)
        co_return false;
    const auto user = _client->auth().currentUser();
    if (!user)
        co_return false;
    const QJsonArray rows = co_await _client->from(QStringLiteral("users"))
                                .select(QStringLiteral("id"))
                                .eq(QStringLiteral("user_id"), user->id())
                                .isNull(QStringLiteral("deleted_at"))
                                .rows();
    co_return !rows.isEmpty();
}

std::optional<QString> SessionAuthGateway::signInProvider() const
{
    if (_client == nullptr)
        return std::nullopt;
    const auto user = _client->auth().currentUser();
    if (!user)
        return std::nullopt;
    // A missing app_metadata turns into an empty object here, so the check below covers that case
    // too.
    const QJsonValue provider = user->toJson().value(QStringLiteral("app_metadata")).toObject().value(QStringLiteral("provider"));
    if (!provider.isString() || provider.toString().isEmpty())
        return std::nullopt;
    return provider.toString();
}

QCoro::Task<void> SessionAuthGateway::logout()
{
    if (_client != nullptr)
        co_await _client->auth().signOut();
}

}  // namespace kivelo
