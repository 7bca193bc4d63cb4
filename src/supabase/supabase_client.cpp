/*
 * Builds the HTTP layer and the auth object on top of it, then links them back so that requests
 * draw their token from the session.
 */
#include "supabase/supabase_client.h"

#include <QPointer>

namespace kivelo {

namespace {

QPointer<SupabaseClient> gInstance;

QCoro::Task<QString> noToken() {
    co_return QString();
}

}  // namespace

SupabaseClient::SupabaseClient(QUrl url, QString anonKey, std::shared_ptr<SecretStore> secrets,
                               std::shared_ptr<UrlOpener> urlOpener, QObject* parent)
    : QObject(parent),
      _http(new SupabaseHttp(std::move(url), std::move(anonKey), this)),
      _auth(new SupabaseAuth(_http, std::move(secrets), std::move(urlOpener), this)) {
    // Set only now because auth itself needs _http first. An empty token makes the request use the
    // anonymous key.
    _http->setAccessTokenSource([auth = QPointer<SupabaseAuth>(_auth)]() -> QCoro::Task<QString> {
        return auth ? auth->accessToken() : noToken();
    });
}

SupabaseClient::~SupabaseClient() = default;

QCoro::Task<> SupabaseClient::initialize(DeepLinkChannel* deepLinks) {
    QPointer<SupabaseClient> self(this);
    co_await _auth->initialize();
    if (self) {
        // Links are handled only after the restore, so the stored session cannot replace one from
        // a fresh sign-in.
        _auth->watchDeepLinks(deepLinks);
    }
}

SupabaseClient* SupabaseClient::instance() {
    return gInstance.data();
}

void SupabaseClient::setInstance(SupabaseClient* client) {
    gInstance = client;
}

}  // namespace kivelo
