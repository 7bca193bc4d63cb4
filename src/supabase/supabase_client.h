#pragma once

#include "supabase/postgrest_query.h"
#include "supabase/supabase_auth.h"
#include "supabase/supabase_http.h"
#include "supabase/supabase_storage.h"

#include <QObject>
#include <QUrl>

#include <memory>

namespace kivelo {

class DeepLinkChannel;
class SecretStore;
class UrlOpener;

// The hosted-backend client: table queries and database functions, storage, and auth. Every
// request carries the project's anonymous key and the current access token (the anonymous key
// without a session).
//
//   SupabaseClient client(url, anonKey, secrets, urlOpener);
//   co_await client.initialize(&deepLinks);   // restores a stored session first
//   const auto rows = co_await client.from("users").select().eq("user_id", id).rows();
class SupabaseClient : public QObject {
    Q_OBJECT

public:
    SupabaseClient(QUrl url, QString anonKey, std::shared_ptr<SecretStore> secrets,
                   std::shared_ptr<UrlOpener> urlOpener, QObject* parent = nullptr);
    ~SupabaseClient() override;

    // Restores a stored session as the current one (also when it has expired; it is refreshed in
    // the background) and starts completing sign-ins from the callback links on `deepLinks`.
    QCoro::Task<> initialize(DeepLinkChannel* deepLinks = nullptr);

    PostgrestQuery from(const QString& table) { return PostgrestQuery(_http, table); }
    PostgrestQuery rpc(const QString& function, const QJsonObject& arguments = {}) {
        return PostgrestQuery::rpc(_http, function, arguments);
    }
    SupabaseStorage storage() const { return SupabaseStorage(_http); }
    SupabaseAuth& auth() { return *_auth; }
    SupabaseHttp& http() { return *_http; }

    // The process-wide client that start-up initialises; null before that.
    static SupabaseClient* instance();
    static void setInstance(SupabaseClient* client);

private:
    SupabaseHttp* _http;
    SupabaseAuth* _auth;
};

}  // namespace kivelo
