#pragma once

#include "data/preferences_service.h"
#include "model/core/account/user_summary.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace kivelo {

class SupabaseClient;

// Sign-in through the browser, sign-out, the member rows of the signed-in account and support
// messages. Works with the process-wide backend client unless given one.
class AuthDataSource {
public:
    // Where the auth service sends the browser back to when a sign-in ends.
    static constexpr const char* kRedirectUrl = "kivelo://auth-callback";

    explicit AuthDataSource(PreferencesService preferences = {}, SupabaseClient* client = nullptr);

    // Start a browser sign-in with the provider and complete as soon as the browser has been asked
    // to open the sign-in page; the session arrives later as a signed-in event.
    QCoro::Task<> signInWithGoogle();
    QCoro::Task<> signInWithApple();
    // Calls `listener` with the reason whenever a browser sign-in comes back without a session
    // (refused code, provider error), for as long as `context` exists.
    void onSignInFailed(QObject* context, std::function<void(const QString&)> listener) const;

    // Ends this client's session; a failed revoke is raised to the caller after the local
    // sign-out. The saved group and member ids stay: the root removes them after this.
    QCoro::Task<> logout();

    // The member rows of the signed-in account that are not deleted; nothing without a session or
    // without rows.
    QCoro::Task<std::optional<QList<UserSummary>>> getUserDetails();

    // Inserts one support message. An empty `email` falls back to the account's address.
    QCoro::Task<> sendSupportMessage(QString subject, QString body, QString email, QString version);

private:
    static QCoro::Task<> signIn(SupabaseClient* client, QString provider);
    static QCoro::Task<> runLogout(SupabaseClient* client);
    static QCoro::Task<std::optional<QList<UserSummary>>> runGetUserDetails(SupabaseClient* client);
    static QCoro::Task<> runSendSupportMessage(SupabaseClient* client, PreferencesService preferences, QString subject,
                                               QString body, QString email, QString version);
    SupabaseClient* client() const;

    PreferencesService _preferences;
    SupabaseClient* _client;
};

}  // namespace kivelo
