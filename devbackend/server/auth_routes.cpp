// The local auth service under /auth/v1/: browser sign-in with PKCE against a page that lists the
// demo accounts (instead of Google or Apple), the token endpoint (code exchange and refresh-token
// rotation), the current user and sign-out. Answers and errors follow the hosted auth service.
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>
#include <string>

#include "context.h"
#include "markup_escape.h"
#include "group_access.h"
#include "request_auth.h"
#include "request_transaction.h"
#include "route_registry.h"
#include "service_error.h"
#include "session_issuer.h"
#include "test_controls.h"

namespace kivelo {

namespace {

// Shape of the error answers for clients that ask for no API version; bind() pairs it with
// AuthVersioned for the others.
constexpr auto kAuthShape = ServiceError::Shape::Auth;
// How long the account page of one sign-in stays usable.
constexpr int kSignInPageSeconds = 600;

// Returns the raw 32 digest bytes, not text. They may contain zero bytes, so the string is built
// with an explicit length. exchangeCode encodes them as base64url, sha256Hex as hex.
std::string sha256(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  return std::string(reinterpret_cast<const char*>(digest), length);
}

// The form in which refresh tokens and sign-in codes are stored and looked up: 64 lowercase hex
// digits. Writers and lookups must keep using the same form, or rows already stored can no longer
// be found.
std::string sha256Hex(const std::string& data) {
  return QByteArray::fromStdString(sha256(data)).toHex().toStdString();
}

// RFC 7636: 43 to 128 characters of [A-Z a-z 0-9 - . _ ~]; a challenge made with S256 is the
// unpadded base64url of 32 bytes and so has exactly 43 characters of that alphabet.
bool pkceText(const std::string& text, std::size_t minLength, std::size_t maxLength) {
  // Both bounds are inclusive: a challenge is checked with 43 and 43, a verifier with 43 and 128.
  if (text.size() < minLength || text.size() > maxLength) return false;
  for (const char c : text) {
    // Spelled-out ranges keep the test to ASCII whatever the locale; a byte of a multi-byte UTF-8
    // character falls outside all of them.
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_' || c == '~';
    if (!ok) return false;
  }
  return true;
}

// Only the desktop client's own callback and loopback web pages may receive codes.
bool allowedRedirect(const std::string& text) {
  // An exact match: the same address with a path or query added falls through to the URL check and
  // fails there on its scheme.
  if (text == "kivelo://auth-callback") return true;
  const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != "http" || !url.userInfo().isEmpty()) return false;
  const QString host = url.host();
  return host == "127.0.0.1" || host == "localhost" || host == "::1";
}

// An empty body, broken JSON and a top-level array or scalar all end in the same 400, so callers
// always hold an object. Fields may still be missing; they read as empty strings.
QJsonObject jsonBody(const httplib::Request& req) {
  QJsonParseError error{};
  const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) {
    throw ServiceError(400, "validation_failed", "Could not parse request body as JSON");
  }
  return doc.object();
}

// Every JSON endpoint of the hosted service sits behind the API gateway, which wants a project key.
void requireApiKey(const Context& ctx, const httplib::Request& req) {
  // The key is itself a JWT: it has to verify with the same ctx.jwt() that signs the access
  // tokens, and has to carry a role claim that isn't empty.
  const std::string key = req.get_header_value("apikey");
  if (key.empty()) throw ServiceError(401, "no_api_key", "No API key found in request");
  const auto claims = ctx.jwt().verify(key);
  if (!claims || claims->value("role").toString().isEmpty()) {
    throw ServiceError(401, "bad_jwt", "Invalid API key");
  }
}

// Gives the verified claims of the user's access token, or throws. Callers may rely on `sub` being
// a UUID and cast it in SQL without checking again; `session_id` isn't checked here, so they test
// it themselves.
QJsonObject bearerClaims(const Context& ctx, const httplib::Request& req) {
  const auto token = RequestAuth::bearerToken(req.get_header_value("Authorization"));
  if (!token) throw ServiceError(401, "no_authorization", "This endpoint requires a Bearer token");
  // A token that is there but unusable is forbidden (403), as in the hosted service; only a
  // missing one is unauthorised.
  Jwt::Failure failure = Jwt::Failure::None;
  const auto claims = ctx.jwt().verify(*token, &failure);
  if (!claims) {
    // Only expiry and a bad signature have a text of their own; any other failure reads as
    // malformed.
    const char* reason = failure == Jwt::Failure::Expired        ? "token is expired"
                         : failure == Jwt::Failure::BadSignature ? "signature is invalid"
                                                                 : "token is malformed";
    throw ServiceError(403, "bad_jwt", std::string("invalid JWT: unable to parse or verify signature, ") + reason);
  }
  const std::string sub = claims->value("sub").toString().toStdString();
  // A token can verify and still not belong to a user, for example one with another role. It is
  // refused here, before its `sub` reaches a query.
  if (claims->value("role").toString() != "authenticated" || !GroupAccess::isUuid(sub)) {
    throw ServiceError(403, "bad_jwt", "invalid JWT: not a user session");
  }
  return *claims;
}

void sendJson(httplib::Response& res, const QJsonObject& object, int status = 200) {
  res.status = status;
  res.set_content(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

// The account columns every answer with a user reads, in this order.
const char* const kAccountColumns =
    "u.id::text, u.email, u.raw_user_meta_data::text, to_json(u.created_at)#>>'{}', "
    "to_json(u.updated_at)#>>'{}'";
// userJson reads this many columns in a row from its start index. refreshSession depends on it
// too: its account columns start at 4, so the column after them is 4 + 5 = 9.
constexpr int kAccountColumnCount = 5;

// Builds the user object from row 0 of a result, where `column` is the index of u.id and the other
// account columns follow in the order of kAccountColumns. The start is 4 in exchangeCode and
// refreshSession and 2 in getUser; adding a column before them in a query means changing that
// number. The caller must have checked that a row exists.
QJsonObject userJson(const DbResult& rows, int column, const std::string& provider) {
  const QString id = QString::fromStdString(rows.text(0, column));
  const QString email = QString::fromStdString(rows.text(0, column + 1));
  // Metadata that isn't a JSON object becomes an empty object instead of an error.
  const QJsonObject meta =
      QJsonDocument::fromJson(QByteArray::fromStdString(rows.text(0, column + 2))).object();
  const QString createdAt = QString::fromStdString(rows.text(0, column + 3));
  const QString updatedAt = QString::fromStdString(rows.text(0, column + 4));
  const QString prov = QString::fromStdString(provider);
  // The provider comes from the sign-in or session, not from the account, so the same account
  // shows one identity, "google" or "apple", depending on how it signed in.
  const QJsonObject identity{{"id", id},
                             {"user_id", id},
                             {"provider", prov},
                             {"identity_data", QJsonObject{{"sub", id}, {"email", email}}},
                             {"email", email}};
  // The account's creation time doubles as its confirmation time.
  return QJsonObject{{"id", id},
                     {"aud", "authenticated"},
                     {"role", "authenticated"},
                     {"email", email},
                     {"email_confirmed_at", createdAt},
                     {"phone", ""},
                     {"confirmed_at", createdAt},
                     {"app_metadata", QJsonObject{{"provider", prov}, {"providers", QJsonArray{prov}}}},
                     {"user_metadata", meta},
                     {"identities", QJsonArray{identity}},
                     {"created_at", createdAt},
                     {"updated_at", updatedAt},
                     {"is_anonymous", false}};
}

// A new refresh token for `sessionId` (stored hashed) and the session answer around it.
QJsonObject issueSession(const Context& ctx, RequestTransaction& tx, const std::string& sessionId,
                         const QJsonObject& user) {
  // Works inside the caller's transaction and doesn't commit. The caller has to commit before it
  // sends the answer, or the client would hold a refresh token that the database doesn't know. The
  // plain token exists only in that answer; the table gets its hash.
  const std::string refreshToken = SessionIssuer::randomToken();
  tx.exec("insert into auth.refresh_tokens (token_hash, session_id) values ($1, $2::uuid)",
          {sha256Hex(refreshToken), sessionId});
  // Read once, so that `expires_in`, `expires_at` and the token's `exp` agree even if a test
  // changes the lifetime meanwhile. With a lifetime of 3600 and now = 1700000000, both `exp` and
  // `expires_at` are 1700003600.
  const int lifetime = TestControls::shared().accessTokenSeconds();
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  const qint64 expiresAt = now + lifetime;
  // `sub` and `session_id` are what getUser and postLogout later read back to find the account and
  // its session; `role` must stay "authenticated", or bearerClaims refuses the token.
  const QJsonObject claims{{"iss", QString::fromStdString(ctx.settings().publicUrl + "/auth/v1")},
                           {"aud", "authenticated"},
                           {"sub", user.value("id")},
                           {"email", user.value("email")},
                           {"phone", ""},
                           {"role", "authenticated"},
                           {"iat", now},
                           {"exp", expiresAt},
                           {"app_metadata", user.value("app_metadata")},
                           {"user_metadata", user.value("user_metadata")},
                           {"aal", "aal1"},
                           {"amr", QJsonArray{QJsonObject{{"method", "oauth"}, {"timestamp", now}}}},
                           {"session_id", QString::fromStdString(sessionId)},
                           {"is_anonymous", false}};
  return QJsonObject{{"access_token", QString::fromStdString(ctx.jwt().sign(claims))},
                     {"token_type", "bearer"},
                     {"expires_in", lifetime},
                     {"expires_at", expiresAt},
                     {"refresh_token", QString::fromStdString(refreshToken)},
                     {"user", user}};
}

// GET /auth/v1/authorize?provider=&redirect_to=&flow_type=pkce&code_challenge=&code_challenge_method=s256
void getAuthorize(Context& ctx, const httplib::Request& req, httplib::Response& res) {
  const std::string provider = req.get_param_value("provider");
  const std::string redirectTo = req.get_param_value("redirect_to");
  const std::string challenge = req.get_param_value("code_challenge");
  const std::string method = req.get_param_value("code_challenge_method");
  const std::string flowType = req.get_param_value("flow_type");
  // Later code relies on these two values: the page title treats whatever isn't "google" as Apple.
  if (provider != "google" && provider != "apple") {
    throw ServiceError(400, "validation_failed", "Unsupported provider: provider is not enabled");
  }
  // Checked before the address is stored, because postAuthorizeConfirm redirects to the stored
  // value without checking it again.
  if (!allowedRedirect(redirectTo)) {
    throw ServiceError(400, "validation_failed", "redirect_to is not an allowed redirect URL");
  }
  // A missing flow_type is accepted; the PKCE challenge is demanded below in either case.
  if (!flowType.empty() && flowType != "pkce")
    throw ServiceError(400, "validation_failed", "Unsupported flow_type");
  // The method may be written "s256" or "S256". A challenge of any length but 43 could never equal
  // the encoded digest in exchangeCode, so it is turned away before a flow is stored.
  if (strcasecmp(method.c_str(), "s256") != 0 || !pkceText(challenge, 43, 43)) {
    throw ServiceError(400, "validation_failed",
                       "A PKCE code_challenge with code_challenge_method s256 is required");
  }

  RequestTransaction tx(ctx.db(), RequestAuth::service());
  // Abandoned sign-ins would otherwise pile up: one day is far beyond any page or code lifetime.
  tx.exec("delete from auth.flow_state where created_at < now() - interval '1 day'");
  // The new row has no user_id yet, which marks the sign-in as open. Its id travels through the
  // hidden form field and is how postAuthorizeConfirm finds the challenge and redirect again.
  const auto flow = tx.exec(
      "insert into auth.flow_state (provider, code_challenge, redirect_to) values ($1, $2, $3) returning "
      "id::text",
      {provider, challenge, redirectTo});
  const auto accounts = tx.exec("select id::text, email from auth.users order by lower(email)");
  // Committed before the page goes out, so the flow is there when the form comes back in a
  // separate request.
  tx.commit();

  const std::string providerName = provider == "google" ? "Google" : "Apple";
  std::string html =
      "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<title>Sign in with " +
      providerName +
      " (local)</title>"
      "<style>body{font-family:sans-serif;max-width:28em;margin:3em auto;padding:0 1em}"
      "button{display:block;width:100%;margin:.4em 0;padding:.6em;font-size:1em}</style></head>\n<body>"
      "<h1>Sign in with " +
      providerName +
      "</h1>"
      "<p>Local backend stand-in: choose a demo account.</p>\n"
      "<form method=\"post\" action=\"/auth/v1/authorize/confirm\">"
      "<input type=\"hidden\" name=\"flow\" value=\"" +
      escapeMarkup(flow.text(0, 0)) + "\">\n";
  // Each button submits the account's id and shows its email. Without any accounts the page offers
  // just Cancel.
  for (int i = 0; i < accounts.rows(); ++i) {
    html += "<button type=\"submit\" name=\"account\" value=\"" + escapeMarkup(accounts.text(i, 0)) + "\">" +
            escapeMarkup(accounts.text(i, 1)) + "</button>\n";
  }
  html += "<button type=\"submit\" name=\"cancel\" value=\"1\">Cancel</button>\n</form></body></html>\n";
  // No scripts or outside resources load; inline styles are allowed because the page carries its
  // own style block. The form can still be posted, as default-src doesn't govern form targets.
  res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
  res.set_header("X-Frame-Options", "DENY");
  res.set_header("Cache-Control", "no-store");
  res.set_content(html, "text/html; charset=utf-8");
}

// POST /auth/v1/authorize/confirm (form: flow, account | cancel): what the provider does after the
// person signed in or gave up: back to the client with a one-time code or with an error.
void postAuthorizeConfirm(Context& ctx, const httplib::Request& req, httplib::Response& res) {
  const std::string flowId = req.get_param_value("flow");
  const bool cancel = req.has_param("cancel");
  const std::string account = req.get_param_value("account");
  // Both ids are checked before they reach the ::uuid casts, so bad text gives a 400 and not a
  // database error. Cancelling needs no account, but still a valid flow.
  if (!GroupAccess::isUuid(flowId) || (!cancel && !GroupAccess::isUuid(account))) {
    throw ServiceError(400, "validation_failed", "Choose an account");
  }
  RequestTransaction tx(ctx.db(), RequestAuth::service());
  // `user_id is null` lets a sign-in be completed only once, and the row lock makes a second
  // submit of the same page wait for the first. The 600 seconds count from when the page was made.
  const auto flow = tx.exec(
      "select redirect_to from auth.flow_state where id = $1::uuid and user_id is null"
      " and created_at > now() - make_interval(secs => $2::int) for update",
      {flowId, std::to_string(kSignInPageSeconds)});
  if (flow.rows() != 1)
    throw ServiceError(404, "flow_state_not_found", "This sign-in has expired or was completed");
  QUrl target(QString::fromStdString(flow.text(0, 0)));
  QUrlQuery query(target);
  if (cancel) {
    // A cancelled flow is removed, so submitting the same page again answers 404.
    tx.exec("delete from auth.flow_state where id = $1::uuid", {flowId});
    tx.commit();
    // The error goes in the query and, for clients that look there, in the fragment too.
    query.addQueryItem("error", "access_denied");
    query.addQueryItem("error_description", "The sign-in was cancelled");
    target.setQuery(query);
    target.setFragment(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
  } else {
    const std::string code = SessionIssuer::randomToken();
    // Joining auth.users makes the update match no row when the account doesn't exist, which is
    // the 400 below. Only the hash of the code is stored, and code_issued_at starts the code's own
    // lifetime, separate from that of the page.
    const auto updated = tx.exec(
        "update auth.flow_state set user_id = u.id, auth_code_hash = $2, code_issued_at = now()"
        " from auth.users u where auth.flow_state.id = $1::uuid and u.id = $3::uuid returning u.id",
        {flowId, sha256Hex(code), account});
    if (updated.rows() != 1) throw ServiceError(400, "user_not_found", "No such account");
    // The commit must come before the redirect: the client exchanges the code in a new request,
    // which has to find the hash.
    tx.commit();
    query.addQueryItem("code", QString::fromStdString(code));
    target.setQuery(query);
  }
  res.set_header("Cache-Control", "no-store");
  // 303 makes the browser follow with a GET, although the form was sent with POST.
  res.set_redirect(target.toString(QUrl::FullyEncoded).toStdString(), 303);
}

// Turns a one-time code and its PKCE verifier into a new session. Lookup, deletion of the code,
// the session row and the first refresh token share one transaction, so either all of it is stored
// or none.
QJsonObject exchangeCode(Context& ctx, const QJsonObject& body) {
  const std::string code = body.value("auth_code").toString().toStdString();
  const std::string verifier = body.value("code_verifier").toString().toStdString();
  if (code.empty() || verifier.empty()) {
    throw ServiceError(400, "validation_failed",
                       "invalid request: both auth code and code verifier should be non-empty");
  }
  RequestTransaction tx(ctx.db(), RequestAuth::service());
  // Columns 0 to 3 belong to the flow and the account starts at 4. Expiry is selected instead of
  // filtered, so an expired code can get its own error. The lock on the flow row makes two
  // exchanges of one code run one after the other.
  const auto rows = tx.exec(std::string("select f.id::text, f.code_challenge, f.provider,"
                                        " f.code_issued_at > now() - make_interval(secs => $2::int), ") +
                                kAccountColumns +
                                " from auth.flow_state f join auth.users u on u.id = f.user_id"
                                " where f.auth_code_hash = $1 for update of f",
                            {sha256Hex(code), std::to_string(TestControls::shared().authCodeSeconds())});
  if (rows.rows() != 1)
    throw ServiceError(404, "flow_state_not_found", "invalid flow state, no valid flow state found");
  const std::string flowId = rows.text(0, 0);
  // "t" is PostgreSQL's text form of true. The deletion is committed before the throw, so it holds
  // although the request ends in an error.
  if (rows.text(0, 3) != "t") {
    tx.exec("delete from auth.flow_state where id = $1::uuid", {flowId});
    tx.commit();
    throw ServiceError(400, "flow_state_expired", "invalid flow state, flow state has expired");
  }
  // RFC 7636 S256: BASE64URL(SHA256(ASCII(code_verifier))) must equal the stored challenge.
  const std::string expected = rows.text(0, 1);
  // A verifier with a wrong length or character becomes an empty string, which can't match a
  // stored challenge of 43 characters, so it gets the same answer as a wrong one.
  const std::string given = pkceText(verifier, 43, 128) ? Jwt::base64Url(sha256(verifier)) : std::string();
  // The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both
  // sides. Its running time doesn't depend on where they differ.
  if (given.size() != expected.size() || CRYPTO_memcmp(given.data(), expected.data(), given.size()) != 0) {
    throw ServiceError(400, "bad_code_verifier",
                       "code challenge does not match previously saved code verifier");
  }
  const std::string provider = rows.text(0, 2);
  const QJsonObject user = userJson(rows, 4, provider);
  // The code is spent: deleting it in the same transaction makes a second exchange fail.
  tx.exec("delete from auth.flow_state where id = $1::uuid", {flowId});
  // The session row comes first, since the refresh token that issueSession inserts carries its id.
  const auto session =
      tx.exec("insert into auth.sessions (user_id, provider) values ($1::uuid, $2) returning id::text",
              {rows.text(0, 4), provider});
  QJsonObject answer = issueSession(ctx, tx, session.text(0, 0), user);
  tx.commit();
  return answer;
}

// Exchanges a refresh token for a new pair. An unknown token or a revoked session is refused, an
// unused token is marked and replaced, and a used one either gets another pair within the reuse
// window or ends the session. The revoked check comes first, so the reuse window can't bring back
// a session that was signed out.
QJsonObject refreshSession(Context& ctx, const QJsonObject& body) {
  const std::string token = body.value("refresh_token").toString().toStdString();
  if (token.empty()) throw ServiceError(400, "validation_failed", "refresh_token required");
  RequestTransaction tx(ctx.db(), RequestAuth::service());
  // Column 0 is the session, 1 tells whether the token was used, 2 whether the session was
  // revoked, 3 is the provider, 4 to 8 the account and 9 whether the use was recent. Column 9 is
  // null for an unused token and is read only once column 1 is true. Locking the token and session
  // rows makes simultaneous refreshes of one token take turns.
  const auto rows = tx.exec(
      std::string(
          "select r.session_id::text, r.used_at is not null, s.revoked_at is not null, s.provider, ") +
          kAccountColumns + ", r.used_at > now() - make_interval(secs => $2::int)" +
          " from auth.refresh_tokens r join auth.sessions s on s.id = r.session_id"
          " join auth.users u on u.id = s.user_id where r.token_hash = $1 for update of r, s",
      {sha256Hex(token), std::to_string(TestControls::shared().refreshReuseSeconds())});
  if (rows.rows() != 1) {
    throw ServiceError(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
  }
  const std::string sessionId = rows.text(0, 0);
  // A signed-out session keeps no refresh tokens in the hosted service.
  if (rows.text(0, 2) == "t") {
    throw ServiceError(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
  }
  if (rows.text(0, 1) == "t") {
    // A token replaced moments ago may come back from a second window or a retry after a lost
    // answer: it gets a session of its own. Later, whoever holds the newer token may be a thief,
    // so the session ends.
    if (rows.text(0, 9) == "t") {
      // The new token joins the same session row. used_at stays as it was, so the window counts
      // from the first use and repeats don't stretch it: with 10 seconds and a first use at
      // 12:00:00, a repeat at 12:00:06 gets tokens and one at 12:00:11 ends the session.
      QJsonObject answer = issueSession(ctx, tx, sessionId, userJson(rows, 4, rows.text(0, 3)));
      tx.commit();
      return answer;
    }
    // Revoking the session stops all of its refresh tokens at once, including the newest, because
    // each refresh checks revoked_at. It must be committed before the throw to last beyond this
    // error answer.
    tx.exec("update auth.sessions set revoked_at = now() where id = $1::uuid", {sessionId});
    tx.commit();
    throw ServiceError(400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
  }
  // The old token is marked, not deleted; otherwise a later reuse would look like an unknown token
  // and the session would not be ended.
  tx.exec("update auth.refresh_tokens set used_at = now() where token_hash = $1", {sha256Hex(token)});
  tx.exec("update auth.sessions set refreshed_at = now() where id = $1::uuid", {sessionId});
  QJsonObject answer = issueSession(ctx, tx, sessionId, userJson(rows, 4, rows.text(0, 3)));
  tx.commit();
  return answer;
}

// POST /auth/v1/token?grant_type=pkce|refresh_token
void postToken(Context& ctx, const httplib::Request& req, httplib::Response& res) {
  // The project key is checked before the grant type and body, so a request without one gets 401
  // whatever else is wrong with it.
  requireApiKey(ctx, req);
  const std::string grant = req.get_param_value("grant_type");
  if (grant == "pkce") {
    sendJson(res, exchangeCode(ctx, jsonBody(req)));
  } else if (grant == "refresh_token") {
    sendJson(res, refreshSession(ctx, jsonBody(req)));
  } else {
    throw ServiceError(400, "validation_failed", "unsupported_grant_type");
  }
}

// GET /auth/v1/user: the signed-in account of a valid token whose session was not signed out.
void getUser(Context& ctx, const httplib::Request& req, httplib::Response& res) {
  requireApiKey(ctx, req);
  const QJsonObject claims = bearerClaims(ctx, req);
  const std::string sessionId = claims.value("session_id").toString().toStdString();
  RequestTransaction tx(ctx.db(), RequestAuth::service());
  // The left join keeps the account even when the token names no matching session; it then counts
  // as not revoked and the provider falls back to google. Two columns precede the account, hence
  // the start index 2 below.
  const auto rows = tx.exec(
      std::string("select coalesce(s.revoked_at is not null, false), coalesce(s.provider, 'google'), ") +
          kAccountColumns +
          " from auth.users u left join auth.sessions s on s.id = $2::uuid and s.user_id = u.id"
          " where u.id = $1::uuid",
      {claims.value("sub").toString().toStdString(),
       GroupAccess::isUuid(sessionId) ? std::optional<std::string>(sessionId) : std::nullopt});
  tx.commit();
  if (rows.rows() != 1)
    throw ServiceError(403, "user_not_found", "User from sub claim in JWT does not exist");
  if (rows.text(0, 0) == "t")
    throw ServiceError(403, "session_not_found", "Session from session_id claim in JWT does not exist");
  static_assert(kAccountColumnCount == 5);
  sendJson(res, userJson(rows, 2, rows.text(0, 1)));
}

// POST /auth/v1/logout?scope=local|global|others: ends this session, every session of the
// account, or every other one; their refresh tokens stop working.
void postLogout(Context& ctx, const httplib::Request& req, httplib::Response& res) {
  requireApiKey(ctx, req);
  const QJsonObject claims = bearerClaims(ctx, req);
  // A missing scope means global, while an empty one (`scope=`) is present and ends in the 400
  // below.
  const std::string scope = req.has_param("scope") ? req.get_param_value("scope") : "global";
  const std::string userId = claims.value("sub").toString().toStdString();
  const std::string sessionId = claims.value("session_id").toString().toStdString();
  const std::optional<std::string> session =
      GroupAccess::isUuid(sessionId) ? std::optional<std::string>(sessionId) : std::nullopt;
  RequestTransaction tx(ctx.db(), RequestAuth::service());
  if (scope == "local") {
    // `revoked_at is null` keeps the time of the first sign-out when it is repeated. A token
    // without a usable session_id passes null here, which matches no row.
    tx.exec("update auth.sessions set revoked_at = now() where id = $1::uuid and revoked_at is null",
            {session});
  } else if (scope == "global") {
    tx.exec("update auth.sessions set revoked_at = now() where user_id = $1::uuid and revoked_at is null",
            {userId});
  } else if (scope == "others") {
    // `is distinct from` also works with null, where `<>` would match nothing: without a session
    // id in the token, all open sessions of the account end.
    tx.exec(
        "update auth.sessions set revoked_at = now() where user_id = $1::uuid and revoked_at is null"
        " and id is distinct from $2::uuid",
        {userId, session});
  } else {
    throw ServiceError(400, "validation_failed", "Unsupported logout scope");
  }
  tx.commit();
  // Also the answer when no row changed, so signing out twice succeeds both times.
  res.status = 204;
}

// The API version a client asks for with `X-Supabase-Api-Version: YYYY-MM-DD`: from 2024-01-01
// on, errors come as {"code","message"} and the answer names the version it speaks.
constexpr const char* kApiVersionHeader = "X-Supabase-Api-Version";
constexpr const char* kApiVersion = "2024-01-01";

// Text order equals date order for YYYY-MM-DD, so once the length and date are checked a plain
// string comparison is enough: "2024-01-01" passes, "2023-12-31" doesn't. A missing header is
// empty and means the older shape.
bool wantsVersionedErrors(const httplib::Request& req) {
  const std::string asked = req.get_header_value(kApiVersionHeader);
  const QDate date = QDate::fromString(QString::fromStdString(asked), Qt::ISODate);
  return asked.size() == 10 && date.isValid() && asked >= kApiVersion;
}

// Wraps one handler twice, once per error shape, when the route is registered; each request then
// picks a wrapper by its version header. `ctx` is held by reference and has to outlive the
// server's routes.
template <typename Fn>
auto bind(Context& ctx, Fn fn) {
  const auto plain =
      serviced(kAuthShape, [&ctx, fn](const httplib::Request& req, httplib::Response& res) { fn(ctx, req, res); });
  const auto versioned = serviced(ServiceError::Shape::AuthVersioned,
                                  [&ctx, fn](const httplib::Request& req, httplib::Response& res) {
                                    fn(ctx, req, res);
                                  });
  return [plain, versioned](const httplib::Request& req, httplib::Response& res) {
    if (!wantsVersionedErrors(req)) {
      plain(req, res);
      return;
    }
    versioned(req, res);
    // Set only for clients that asked for a version; the others get no version header.
    res.set_header(kApiVersionHeader, kApiVersion);
  };
}

// Each route goes through bind(), which supplies the context and both error shapes; a handler
// added without it would have neither.
void registerAuthRoutes(httplib::Server& server, Context& ctx) {
  server.Get("/auth/v1/authorize", bind(ctx, &getAuthorize));
  server.Post("/auth/v1/authorize/confirm", bind(ctx, &postAuthorizeConfirm));
  server.Post("/auth/v1/token", bind(ctx, &postToken));
  server.Get("/auth/v1/user", bind(ctx, &getUser));
  server.Post("/auth/v1/logout", bind(ctx, &postLogout));
}

// Hands the function above to the route registry; nothing in this file calls it directly.
const RouteRegistration kAuthRoutes("auth", &registerAuthRoutes);

}  // namespace

}  // namespace kivelo
