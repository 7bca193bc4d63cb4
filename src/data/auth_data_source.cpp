/*
 * Wraps the backend's auth and table calls for sign-in, sign-out, the account's member rows and
 * support messages. Apart from the listener hookup, the public methods are plain functions that
 * look up the client and pass it to a static coroutine, so the coroutine's frame holds what it
 * needs and does not point back to this object. Failures of the backend calls are not caught here
 * and reach whoever awaits the task.
 */
#include "data/auth_data_source.h"

#include "data/table_access.h"
#include "foundation/core/exception.h"
#include "foundation/core/uuid.h"
#include "supabase/supabase_client.h"

#include <QJsonObject>

namespace kivelo {

AuthDataSource::AuthDataSource(PreferencesService preferences, SupabaseClient* client)
    : _preferences(preferences), _client(client) {}

SupabaseClient *AuthDataSource::client() const { return dataSourceClient(_client); }

QCoro::Task<> AuthDataSource::signInWithGoogle() { return signIn(client(), QStringLiteral("google")); }

QCoro::Task<> AuthDataSource::signInWithApple() { return signIn(client(), QStringLiteral("apple")); }

void AuthDataSource::onSignInFailed(QObject* context, std::function<void(const QString&)> listener) const {
    // Takes the client directly instead of through client(), because having none is acceptable
    // here: the method then connects nothing, and a client created later is not picked up by this
    // call.
    SupabaseClient* client = _client != nullptr ? _client : SupabaseClient::instance();
    if (client == nullptr) {
        return;
    }
    QObject::connect(&client->auth(), &SupabaseAuth::signInFailed, context, std::move(listener));
}

QCoro::Task<> AuthDataSource::signIn(SupabaseClient* client, QString provider) {
    co_await client->auth().signInWithOAuth(provider, QString::fromLatin1(kRedirectUrl));
}

QCoro::Task<> AuthDataSource::logout() { return runLogout(client()); }

QCoro::Task<> AuthDataSource::runLogout(SupabaseClient* client) {
    // Ends the session locally first; a failed revoke is raised after that. The saved group and
    // member ids are the caller's to remove.
    co_await client->auth().signOut();
}

QCoro::Task<std::optional<QList<UserSummary>>> AuthDataSource::getUserDetails() {
    return runGetUserDetails(client());
}

QCoro::Task<std::optional<QList<UserSummary>>> AuthDataSource::runGetUserDetails(SupabaseClient* client) {
    // No session and no rows both give nullopt, so a returned list has at least one raw row behind
    // it. The query may match several rows for one account, hence a list.
    const auto user = client->auth().currentUser();
    if (!user) {
        co_return std::nullopt;
    }
    const QJsonArray rows =
        co_await client->from(QStringLiteral("users")).select().eq(QStringLiteral("user_id"), user->id())
            .isNull(QStringLiteral("deleted_at")).rows();
    if (rows.isEmpty()) {
        co_return std::nullopt;
    }
    co_return UserSummary::fromList(rows);
}

QCoro::Task<> AuthDataSource::sendSupportMessage(QString subject, QString body, QString email, QString version) {
    return runSendSupportMessage(client(), _preferences, std::move(subject), std::move(body), std::move(email),
                                 std::move(version));
}

QCoro::Task<> AuthDataSource::runSendSupportMessage(SupabaseClient* client, PreferencesService preferences,
                                                    QString subject, QString body, QString email,
                                                    QString version) {
    // The saved member id, not the account id of the session. Without one the row gets an explicit
    // null and the message is still sent.
    const std::optional<QString> memberId = co_await preferences.loadUserId();
    // Stays null unless the given address or, failing that, the session's address is non-empty, so
    // an empty text is not stored as an address.
    QJsonValue emailValue(QJsonValue::Null);
    if (!email.isEmpty()) {
        emailValue = email;
    } else if (const auto user = client->auth().currentUser(); user && !user->email().isEmpty()) {
        emailValue = user->email();
    }
    const QJsonObject row{
        {QStringLiteral("id"), Uuid::v4()},
        {QStringLiteral("subject"), subject},
        {QStringLiteral("body"), body},
        {QStringLiteral("client_type"), 2},
        {QStringLiteral("user_id"), memberId ? QJsonValue(*memberId) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("email"), emailValue},
        {QStringLiteral("status"), 0},
        {QStringLiteral("version"), version},
    };
    co_await client->from(QStringLiteral("support_messages")).insert(row).execute();
}

}  // namespace kivelo
