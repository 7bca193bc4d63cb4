#pragma once

#include "supabase/auth_event.h"
#include "supabase/auth_session.h"
#include "supabase/auth_user.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kivelo {

class DeepLinkChannel;
class SecretStore;
class SupabaseHttp;
class UrlOpener;

// Sign-in and the session: browser sign-in with PKCE, the code exchange when the browser hands
// the callback back, the session kept in the secret store across restarts, refresh before the
// access token expires, and sign-out. Every change is reported as an AuthEvent; a new listener
// first gets the most recent one. Failures that no caller waits for (a bad callback, a refresh
// without network) are reported through authError.
class SupabaseAuth : public QObject {
    Q_OBJECT

public:
    // The access token is refreshed this long before it expires.
    static constexpr std::chrono::seconds kRefreshMargin{60};
    // After a refresh that failed for want of a network, the next attempt comes this much later.
    static constexpr std::chrono::seconds kRetryDelay{30};
    // The background renewal never comes sooner than this, however soon (or long ago) the token
    // expires: a server that keeps handing out expired tokens is asked once in a while, not in a
    // busy loop. A request that needs a fresh token renews it at once anyway.
    static constexpr std::chrono::seconds kMinRefreshDelay{2};

    SupabaseAuth(SupabaseHttp* http, std::shared_ptr<SecretStore> secrets, std::shared_ptr<UrlOpener> urlOpener,
                 QObject* parent = nullptr);
    ~SupabaseAuth() override;

    // Restores a stored session (also an expired one) as the current session and reports
    // initialSession; an expired one is refreshed in the background afterwards.
    QCoro::Task<> initialize();
    // Completes sign-ins from the callback links that arrive on `channel`, including those that
    // arrived before this call.
    void watchDeepLinks(DeepLinkChannel* channel);

    // Starts a browser sign-in with `provider`; completes once the browser has been asked to open
    // the sign-in page. The session arrives later as a signedIn event.
    QCoro::Task<> signInWithOAuth(QString provider, QString redirectTo);
    // The authorisation page for `provider` with the given S256 challenge.
    QUrl authorizeUrl(const QString& provider, const QString& redirectTo, const QString& codeChallenge) const;
    // Completes a sign-in from a callback link; other links are ignored. Never throws: failures
    // are reported through authError.
    QCoro::Task<> handleDeepLink(QUrl url);
    // Exchanges an authorisation code and the stored verifier for a session.
    QCoro::Task<> exchangeCodeForSession(QString code);
    // Exchanges the refresh token for a new session now. A rejected refresh token signs out.
    QCoro::Task<> refreshSession();
    // Ends this client's session: it is dropped locally at once, then revoked at the auth service.
    QCoro::Task<> signOut();

    std::optional<AuthSession> currentSession() const { return _session; }
    std::optional<AuthUser> currentUser() const;
    std::optional<AuthEvent> lastEvent() const { return _lastEvent; }
    // How long until the background renewal looks at the session again; nothing when signed out.
    std::optional<std::chrono::milliseconds> refreshDueIn() const;

    // Calls `listener` at once with the most recent event (if any), then with every later one,
    // for as long as `context` exists.
    QMetaObject::Connection onAuthStateChange(QObject* context, std::function<void(const AuthEvent&)> listener);

    // The bearer token for a request: the session's access token (refreshed first when it has
    // expired) or empty without a session.
    QCoro::Task<QString> accessToken();

    QString sessionStorageKey() const;
    QString verifierStorageKey() const;

signals:
    void authStateChanged(const kivelo::AuthEvent& event);
    void authError(const QString& message);
    // A browser sign-in came back without a session: the provider reported an error, or the auth
    // service refused the code. Also reported through authError.
    void signInFailed(const QString& message);
    void refreshFinished();

private:
    void setSession(std::optional<AuthSession> session, AuthChangeEvent event);
    void scheduleRefresh();
    void scheduleRetry();
    QCoro::Task<> persistSession();
    QCoro::Task<> forgetSession();
    QCoro::Task<> refreshInBackground();
    QCoro::Task<> doRefresh(QString refreshToken);

    SupabaseHttp* _http;
    std::shared_ptr<SecretStore> _secrets;
    std::shared_ptr<UrlOpener> _urlOpener;
    std::optional<AuthSession> _session;
    std::optional<AuthEvent> _lastEvent;
    QTimer _refreshTimer;
    bool _refreshing = false;
    QPointer<DeepLinkChannel> _deepLinks;
};

}  // namespace kivelo
