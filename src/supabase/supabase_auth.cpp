/*
 * Keeps one auth session in memory and in the secret store, and renews it from a single-shot
 * timer. A browser sign-in has two halves joined by a stored verifier: the page is opened with its
 * challenge, and a later callback link brings the code that is exchanged together with it. Session
 * changes end in setSession(), which records the event, rearms the timer and then tells listeners.
 * Coroutines share _session across their waits, so one that uses it after a wait first checks
 * through a QPointer that the object still exists.
 */
#include "supabase/supabase_auth.h"

#include "platform/deep_link_channel.h"
#include "platform/secret_store.h"
#include "platform/url_opener.h"
#include "supabase/auth_callback.h"
#include "supabase/pkce.h"
#include "supabase/supabase_http.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <qcoro/qcorosignal.h>

#include <QtNumeric>

#include <algorithm>
#include <exception>
#include <limits>

namespace kivelo {

namespace {

Q_LOGGING_CATEGORY(lcAuth, "kivelo.supabase.auth")

// QTimer takes int milliseconds; a far expiry is re-checked once a day.
constexpr qint64 kMaxTimerMs = 24LL * 60 * 60 * 1000;

// Encodes reserved characters too, so a value's own "&" or "=" cannot split the query: "a&b=c"
// becomes "a%26b%3Dc".
QString percentEncoded(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}  // namespace

SupabaseAuth::SupabaseAuth(SupabaseHttp* http, std::shared_ptr<SecretStore> secrets,
                           std::shared_ptr<UrlOpener> urlOpener, QObject* parent)
    : QObject(parent), _http(http), _secrets(std::move(secrets)), _urlOpener(std::move(urlOpener)) {
    qRegisterMetaType<kivelo::AuthEvent>();
    _refreshTimer.setSingleShot(true);
    connect(&_refreshTimer, &QTimer::timeout, this, [this] {
        // The timer may fire long before the expiry because its delay is capped: a token good for
        // three days wakes it after one day, is not yet within the margin, and is only
        // rescheduled.
        if (_session.has_value() && _session->expiresWithin(QDateTime::currentDateTimeUtc(), kRefreshMargin)) {
            refreshInBackground();
        } else {
            scheduleRefresh();
        }
    });
}

SupabaseAuth::~SupabaseAuth() = default;

QString SupabaseAuth::sessionStorageKey() const {
    const auto url = _http->baseUrl();
    return QStringLiteral("auth-session@%1:%2").arg(url.host()).arg(url.port(url.scheme() == QLatin1StringView("https") ? 443 : 80));
}

QString SupabaseAuth::verifierStorageKey() const {
    const auto url = _http->baseUrl();
    return QStringLiteral("auth-code-verifier@%1:%2").arg(url.host()).arg(url.port(url.scheme() == QLatin1StringView("https") ? 443 : 80));
}

std::optional<AuthUser> SupabaseAuth::currentUser() const {
    if (!_session.has_value()) {
        return std::nullopt;
    }
    return _session->user();
}

QMetaObject::Connection SupabaseAuth::onAuthStateChange(QObject* context,
                                                         std::function<void(const AuthEvent&)> listener) {
    if (_lastEvent.has_value()) {
        // The replay runs inside this call, before the connection exists, so the listener must be
        // ready to run when it is passed in.
        listener(*_lastEvent);
    }
    return connect(this, &SupabaseAuth::authStateChanged, context, std::move(listener));
}

void SupabaseAuth::setSession(std::optional<AuthSession> session, AuthChangeEvent event) {
    _session = std::move(session);
    _lastEvent = AuthEvent{event, _session};
    // State, last event and timer are all up to date before the signal, so a listener that asks
    // for currentSession() or refreshDueIn() gets the new values.
    scheduleRefresh();
    emit authStateChanged(*_lastEvent);
}

void SupabaseAuth::scheduleRefresh() {
    _refreshTimer.stop();
    if (!_session.has_value()) {
        return;
    }
    // The expiry comes from the server: saturate instead of overflowing on absurd values.
    qint64 dueInSecs = 0;
    // Due time is expiry minus margin minus now: a token with 3600 s left is due in 3540 s.
    if (qSubOverflow(_session->expiresAt(), kRefreshMargin.count() + QDateTime::currentSecsSinceEpoch(),
                     &dueInSecs)) {
        dueInSecs = _session->expiresAt() < 0 ? std::numeric_limits<qint64>::min()
                                              : std::numeric_limits<qint64>::max();
    }
    const qint64 maxSecs = kMaxTimerMs / 1000;
    const qint64 minSecs = kMinRefreshDelay.count();
    // Clamped before the multiplication, so a saturated value cannot overflow: the result lies
    // between 2,000 and 86,400,000 ms, which fits an int. A token that has already expired gets
    // the 2 s minimum.
    _refreshTimer.start(static_cast<int>(std::clamp(dueInSecs, minSecs, maxSecs) * 1000));
}

std::optional<std::chrono::milliseconds> SupabaseAuth::refreshDueIn() const {
    if (!_refreshTimer.isActive()) {
        return std::nullopt;
    }
    return _refreshTimer.remainingTimeAsDuration();
}

void SupabaseAuth::scheduleRetry() {
    if (_session.has_value()) {
        // Starting the timer again replaces a pending wake-up. When it fires, the timeout handler
        // decides anew whether the token is due.
        _refreshTimer.start(static_cast<int>(std::chrono::milliseconds(kRetryDelay).count()));
    }
}

QCoro::Task<> SupabaseAuth::initialize() {
    QPointer<SupabaseAuth> self(this);
    std::optional<QByteArray> stored;
    try {
        stored = co_await _secrets->read(sessionStorageKey());
    } catch (const std::exception&) {
        qCWarning(lcAuth) << "the stored session could not be read";
    }
    if (!self) {
        co_return;
    }
    if (!stored.has_value()) {
        // Sent even without a session, so listeners learn that restoring is over.
        setSession(std::nullopt, AuthChangeEvent::initialSession);
        co_return;
    }
    auto session = AuthSession::fromJson(QJsonDocument::fromJson(*stored).object(), QDateTime::currentDateTimeUtc());
    if (!session.has_value()) {
        qCWarning(lcAuth) << "dropping a stored session that cannot be read";
        // This path reports signedOut instead of initialSession, and removes the entry so that the
        // next start does not meet it again.
        co_await forgetSession();
        co_return;
    }
    // Also an expired session becomes current at once; scheduleRefresh() renews it right away.
    setSession(std::move(session), AuthChangeEvent::initialSession);
}

void SupabaseAuth::watchDeepLinks(DeepLinkChannel* channel) {
    // Disconnecting first keeps a repeated call with the same channel from handling each link
    // twice. A null channel just ends the watching.
    if (_deepLinks != nullptr) {
        disconnect(_deepLinks, nullptr, this, nullptr);
    }
    _deepLinks = channel;
    if (channel == nullptr) {
        return;
    }
    // Nobody awaits the task returned here, which is why handleDeepLink() swallows exchange
    // failures once they are reported.
    connect(channel, &DeepLinkChannel::linkReceived, this, [this](const QUrl& url) { handleDeepLink(url); });
    for (const auto& url : channel->takePending()) {
        handleDeepLink(url);
    }
}

QUrl SupabaseAuth::authorizeUrl(const QString& provider, const QString& redirectTo,
                                const QString& codeChallenge) const {
    // endpoint() parses its argument as already encoded text in strict mode, so each value has to
    // be encoded before it is joined in.
    const QString query = QStringLiteral("provider=") + percentEncoded(provider) + QStringLiteral("&redirect_to=") +
                          percentEncoded(redirectTo) + QStringLiteral("&flow_type=pkce&code_challenge=") +
                          percentEncoded(codeChallenge) + QStringLiteral("&code_challenge_method=s256");
    return _http->endpoint(QStringLiteral("/auth/v1/authorize?") + query);
}

QCoro::Task<> SupabaseAuth::signInWithOAuth(QString provider, QString redirectTo) {
    const auto verifier = Pkce::generateVerifier();
    // Replaces the verifier of an earlier attempt: only the latest callback can be exchanged.
    co_await _secrets->write(verifierStorageKey(), verifier.toLatin1());
    // A failed write has thrown by now, so no page opens whose code could not be exchanged later.
    // Only the challenge goes into the URL; the verifier stays in the store until the exchange.
    _urlOpener->openUrl(authorizeUrl(provider, redirectTo, Pkce::challengeFor(verifier)));
    qCInfo(lcAuth) << "browser sign-in started";
}

// The link is taken by value because the coroutine may still be suspended when the caller's
// reference is gone.
QCoro::Task<> SupabaseAuth::handleDeepLink(QUrl url) {
    const auto callback = AuthCallback::parse(url);
    if (!callback.has_value()) {
        qCInfo(lcAuth) << "ignored a link that is not a sign-in callback";
        co_return;
    }
    if (callback->isError()) {
        qCWarning(lcAuth) << "the sign-in callback reported an error";
        emit authError(callback->error());
        emit signInFailed(callback->error());
        co_return;
    }
    try {
        co_await exchangeCodeForSession(callback->code());
    } catch (const std::exception&) {
        // Already reported through authError.
    }
}

QCoro::Task<> SupabaseAuth::exchangeCodeForSession(QString code) {
    QPointer<SupabaseAuth> self(this);
    std::exception_ptr failure;
    try {
        const auto verifier = co_await _secrets->read(verifierStorageKey());
        // The verifier is removed after the first answer, so the same link arriving again later
        // stops here without a request.
        if (!verifier.has_value() || verifier->isEmpty()) {
            throw SupabaseException(SupabaseException::Kind::auth,
                                    QStringLiteral("No sign-in is in progress on this computer."));
        }
        HttpCall call;
        call.method = "POST";
        call.url = _http->endpoint(QStringLiteral("/auth/v1/token?grant_type=pkce"));
        call.bearer = _http->anonKey();
        call.body = compact({{QStringLiteral("auth_code"), code},
                             {QStringLiteral("code_verifier"), QString::fromLatin1(*verifier)}});
        const auto answer = co_await _http->send(std::move(call));
        if (!self) {
            co_return;
        }
        // The verifier is good for one exchange only.
        try {
            // Removed before the status is looked at, so a refused code uses it up too. If send()
            // throws, this step is skipped and the verifier stays.
            co_await _secrets->remove(verifierStorageKey());
        } catch (const std::exception&) {
            qCWarning(lcAuth) << "the used sign-in verifier could not be removed";
        }
        if (!self) {
            co_return;
        }
        if (!answer.isSuccess()) {
            throw SupabaseHttp::errorFrom(answer);
        }
        auto session = AuthSession::fromJson(SupabaseHttp::parseJson(answer.body).toObject(),
                                             QDateTime::currentDateTimeUtc());
        if (!session.has_value()) {
            throw SupabaseException(SupabaseException::Kind::badResponse,
                                    QStringLiteral("The server sent an answer of an unexpected shape."));
        }
        // Set before persistSession(), which writes whatever _session holds. The event follows the
        // write attempt, and a failed write does not stop the sign-in.
        _session = std::move(session);
        co_await persistSession();
        if (!self) {
            co_return;
        }
        qCInfo(lcAuth) << "signed in";
        setSession(_session, AuthChangeEvent::signedIn);
    } catch (const Exception& error) {
        // The auth service's refusal, or the verifier store failing: either way the sign-in is over.
        failure = std::current_exception();
        if (self) {
            qCWarning(lcAuth) << "the sign-in could not be completed:" << error.message();
            emit authError(error.message());
            emit signInFailed(error.message());
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Stores the JSON form that initialize() reads back. It is built before the wait, so a later
// change of _session does not alter what is being written.
QCoro::Task<> SupabaseAuth::persistSession() {
    if (!_session.has_value()) {
        co_return;
    }
    try {
        co_await _secrets->write(sessionStorageKey(), compact(_session->toJson()));
    } catch (const std::exception&) {
        // The session still works for this run; it just will not survive a restart.
        qCWarning(lcAuth) << "the session could not be stored";
    }
}

QCoro::Task<> SupabaseAuth::forgetSession() {
    QPointer<SupabaseAuth> self(this);
    // Dropped before the wait, so a request made while the store is still busy no longer gets this
    // session's token.
    _session.reset();
    _refreshTimer.stop();
    try {
        co_await _secrets->remove(sessionStorageKey());
    } catch (const std::exception&) {
        qCWarning(lcAuth) << "the stored session could not be removed";
    }
    if (self) {
        setSession(std::nullopt, AuthChangeEvent::signedOut);
    }
}

QCoro::Task<> SupabaseAuth::refreshSession() {
    if (!_session.has_value()) {
        throw SupabaseException(SupabaseException::Kind::auth, QStringLiteral("Not signed in."));
    }
    // One refresh runs at a time and later callers wait for its end. They return normally even if
    // it failed, so they must look at the session afterwards, as accessToken() does.
    if (_refreshing) {
        co_await qCoro(this, &SupabaseAuth::refreshFinished);
        co_return;
    }
    QPointer<SupabaseAuth> self(this);
    _refreshing = true;
    std::exception_ptr failure;
    try {
        co_await doRefresh(_session->refreshToken());
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        // Cleared before the signal and also after a failure: a resumed waiter that calls
        // refreshSession() again then starts a new refresh instead of waiting for a signal that
        // has already passed.
        _refreshing = false;
        emit refreshFinished();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> SupabaseAuth::doRefresh(QString refreshToken) {
    QPointer<SupabaseAuth> self(this);
    HttpCall call;
    call.method = "POST";
    call.url = _http->endpoint(QStringLiteral("/auth/v1/token?grant_type=refresh_token"));
    // The explicit bearer keeps send() from asking accessToken(), which for an expiring session
    // would call refreshSession() and wait for the very refresh this request belongs to.
    call.bearer = _http->anonKey();
    call.body = compact({{QStringLiteral("refresh_token"), refreshToken}});

    HttpAnswer answer;
    try {
        answer = co_await _http->send(std::move(call));
    } catch (const SupabaseException& error) {
        if (self) {
            qCWarning(lcAuth) << "the session could not be refreshed:" << error.message();
            emit authError(error.message());
            scheduleRetry();
        }
        throw;
    }
    // The refresh token identifies the session this answer belongs to; applying it to another
    // state would revive a session that was left or overwrite a newer one.
    if (!self || !_session.has_value() || _session->refreshToken() != refreshToken) {
        co_return;  // signed out or signed in anew meanwhile
    }
    // These answers say nothing about the token, so the session is kept: a 503 is retried after 30
    // s, whereas a 400 falls through to the next check and signs out.
    if (answer.status >= 500 || answer.status == 429) {
        const auto error = SupabaseHttp::errorFrom(answer);
        emit authError(error.message());
        scheduleRetry();
        throw error;
    }
    if (!answer.isSuccess()) {
        // The auth service no longer accepts this session.
        const auto error = SupabaseHttp::errorFrom(answer);
        qCWarning(lcAuth) << "the session was rejected on refresh; signing out";
        // No authError or retry here: the signedOut event from forgetSession() is the report.
        co_await forgetSession();
        throw error;
    }
    auto session = AuthSession::fromJson(SupabaseHttp::parseJson(answer.body).toObject(),
                                         QDateTime::currentDateTimeUtc());
    if (!session.has_value()) {
        const SupabaseException error(SupabaseException::Kind::badResponse,
                                      QStringLiteral("The server sent an answer of an unexpected shape."));
        emit authError(error.message());
        scheduleRetry();
        throw error;
    }
    _session = std::move(session);
    co_await persistSession();
    if (self) {
        setSession(_session, AuthChangeEvent::tokenRefreshed);
    }
}

QCoro::Task<> SupabaseAuth::refreshInBackground() {
    try {
        co_await refreshSession();
    } catch (const std::exception&) {
        // Reported through authError or as a signedOut event.
    }
}

QCoro::Task<QString> SupabaseAuth::accessToken() {
    if (!_session.has_value()) {
        co_return QString();
    }
    // Much shorter than the 60 s margin, so the background renewal normally comes first: a token
    // with 30 s left is used as it is, one with 5 s left is renewed before the request.
    if (_session->expiresWithin(QDateTime::currentDateTimeUtc(), std::chrono::seconds{10})) {
        QPointer<SupabaseAuth> self(this);
        try {
            co_await refreshSession();
        } catch (const std::exception&) {
            // The request goes out with what we have; its answer tells the caller.
        }
        // A refused refresh has cleared the session by now. After a mere network failure it is
        // still there and its old token is returned.
        if (!self || !_session.has_value()) {
            co_return QString();
        }
    }
    co_return _session->accessToken();
}

QCoro::Task<> SupabaseAuth::signOut() {
    QPointer<SupabaseAuth> self(this);
    // Copied because the access token is still needed to revoke the session after the local one is
    // gone.
    const auto ending = _session;
    // Signed out here at once, whatever the auth service says later.
    _session.reset();
    _refreshTimer.stop();
    try {
        // Without the verifier, a callback that arrives after the sign-out cannot be exchanged for
        // a new session.
        co_await _secrets->remove(verifierStorageKey());
    } catch (const std::exception&) {
        qCWarning(lcAuth) << "the sign-in verifier could not be removed";
    }
    if (!self) {
        co_return;
    }
    co_await forgetSession();
    // Without a session there is nothing to revoke, but the stored entries were still cleared and
    // signedOut was reported.
    if (!self || !ending.has_value()) {
        co_return;
    }
    HttpCall call;
    call.method = "POST";
    call.url = _http->endpoint(QStringLiteral("/auth/v1/logout?scope=local"));
    // Must be given explicitly: _session is empty by now, so send() would fall back to the
    // anonymous key.
    call.bearer = ending->accessToken();
    HttpAnswer answer;
    try {
        answer = co_await _http->send(std::move(call));
    } catch (const SupabaseException& error) {
        if (error.kind() == SupabaseException::Kind::network || error.kind() == SupabaseException::Kind::timeout) {
            // Signed out here; the session simply runs out at the auth service.
            qCInfo(lcAuth) << "signed out locally; the auth service could not be reached";
            co_return;
        }
        throw;
    }
    // With 401, 403 or 404 the service no longer accepts or knows the session, so it counts as
    // ended. Another error, such as a 500, is thrown although the local sign-out is complete.
    if (answer.isSuccess() || answer.status == 401 || answer.status == 403 || answer.status == 404) {
        qCInfo(lcAuth) << "signed out";
        co_return;
    }
    throw SupabaseHttp::errorFrom(answer);
}

}  // namespace kivelo
