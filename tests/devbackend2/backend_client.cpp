/*
 * Gives the tests one client that plays both the browser and the app against a running backend.
 * Requests go through `send`, which flattens the HTTP result into an `Answer`, and the other calls
 * build paths, headers and bodies for it. A sign-in runs in a fixed order: make a verifier, open
 * the authorize page with its challenge, post a choice from that page, read the code out of the
 * redirect, then exchange the code with the same verifier. The flow id and account value travel
 * only in the HTML, so `choose` needs the page body that `openAuthorize` returned.
 */
#include "backend_client.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <cstdlib>

namespace kivelo {

namespace {

// An unset variable reads as an empty string, because building a std::string from a null pointer
// is undefined.
std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// PKCE and JWT both use the URL-safe alphabet without `=` padding, so 32 bytes become 43
// characters rather than 44.
constexpr auto kB64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

}  // namespace

bool BackendClient::available() {
  return !env("KIVELO_BACKEND_URL").empty() && env("KIVELO_BACKEND_TEST_MODE") == "1";
}

BackendClient::BackendClient()
    : _http(env("KIVELO_BACKEND_URL")),
      _anonKey(env("KIVELO_BACKEND_ANON_KEY")),
      _serviceKey(env("KIVELO_BACKEND_SERVICE_KEY")),
      _pgUri(env("KIVELO_BACKEND_PG_URI")) {
  // Seconds and microseconds: a read that stalls for 30 seconds ends as a failed result, not a
  // hung test.
  _http.set_read_timeout(30, 0);
}

httplib::Headers BackendClient::headers(const std::string& bearer) const {
  httplib::Headers result{{"apikey", _anonKey}};
  if (!bearer.empty()) result.emplace("Authorization", "Bearer " + bearer);
  return result;
}

BackendClient::Answer BackendClient::send(const std::string& method, const std::string& path,
                                          const httplib::Headers& headers, const std::string& body,
                                          const std::string& contentType) {
  // GET carries no body, so `body` and `contentType` are dropped for it. DELETE is the
  // fallthrough, so another method needs its own branch above it.
  const auto call = [&]() {
    if (method == "GET") return _http.Get(path, headers);
    if (method == "POST") return _http.Post(path, headers, body, contentType);
    if (method == "PUT") return _http.Put(path, headers, body, contentType);
    return _http.Delete(path, headers, body, contentType);
  };
  const httplib::Result result = call();
  Answer answer;
  // With no HTTP response at all the answer keeps status 0, which fails any comparison with a real
  // status code.
  if (!result) return answer;
  answer.status = result->status;
  answer.body = result->body;
  answer.headers = result->headers;
  // Only a JSON object lands in `json`; an array, HTML or an empty body leaves it empty, and
  // callers read `body` instead.
  answer.json = QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
  return answer;
}

BackendClient::Answer BackendClient::postJson(const std::string& path, const QJsonObject& body,
                                              const httplib::Headers& headers) {
  return send("POST", path, headers, QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString());
}

bool BackendClient::control(const std::string& path, const QJsonObject& body, const std::string& method) {
  const auto answer =
      send(method, "/test/v1/" + path, {}, QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString());
  // Integer division keeps the hundreds: 204 / 100 is 2 and passes, while 404 gives 4 and a failed
  // connection gives 0.
  if (answer.status / 100 != 2) {
    // qFail records the failure but does not leave the calling test, so callers wrap this in
    // QVERIFY to stop there.
    QTest::qFail(("test control " + path + " answered " + std::to_string(answer.status)).c_str(), __FILE__,
                 __LINE__);
    return false;
  }
  return true;
}

std::string BackendClient::newVerifier() {
  QByteArray bytes(32, '\0');
  for (auto& byte : bytes) byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
  return bytes.toBase64(kB64Url).toStdString();
}

std::string BackendClient::challengeOf(const std::string& verifier) {
  // The hash covers the verifier's text, not the 32 bytes it was encoded from, as S256 requires.
  return QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256)
      .toBase64(kB64Url)
      .toStdString();
}

BackendClient::Answer BackendClient::openAuthorize(const std::string& challenge,
                                                   const std::string& redirectTo,
                                                   const std::string& provider) {
  QUrlQuery query;
  query.addQueryItem("provider", QString::fromStdString(provider));
  query.addQueryItem("redirect_to", QString::fromStdString(redirectTo));
  query.addQueryItem("flow_type", "pkce");
  query.addQueryItem("code_challenge", QString::fromStdString(challenge));
  query.addQueryItem("code_challenge_method", "s256");
  QString encoded = query.query(QUrl::FullyEncoded);
  encoded.replace(":", "%3A").replace("/", "%2F");
  return send("GET", "/auth/v1/authorize?" + encoded.toStdString(), {});
}

std::string BackendClient::choose(const std::string& page, const std::string& email) {
  const QString html = QString::fromStdString(page);
  const auto flow = QRegularExpression(R"re(name="flow" value="([^"]+)")re").match(html);
  if (!flow.hasMatch()) return {};
  std::string form = "flow=" + flow.captured(1).toStdString();
  if (email.empty()) {
    form += "&cancel=1";
  } else {
    // Takes the value of the element whose text is exactly this email. Escaping keeps the dots in
    // the address literal, and the closing `<` stops a longer address from matching.
    const auto account = QRegularExpression(R"re(name="account" value="([^"]+)">)re" +
                                            QRegularExpression::escape(QString::fromStdString(email)) + "<")
                             .match(html);
    if (!account.hasMatch()) return {};
    form += "&account=" + account.captured(1).toStdString();
  }
  const auto answer =
      send("POST", "/auth/v1/authorize/confirm", {}, form, "application/x-www-form-urlencoded");
  // Only a 303 counts as a completed choice; another status gives the same empty string as a page
  // without the flow or account.
  if (answer.status != 303) return {};
  const auto location = answer.headers.find("Location");
  return location == answer.headers.end() ? std::string() : location->second;
}

BackendClient::Answer BackendClient::exchange(const std::string& code, const std::string& verifier) {
  return postJson("/auth/v1/token?grant_type=pkce",
                  QJsonObject{{"auth_code", QString::fromStdString(code)},
                              {"code_verifier", QString::fromStdString(verifier)}},
                  headers());
}

QJsonObject BackendClient::signIn(const std::string& email) {
  const std::string verifier = newVerifier();
  const auto page = openAuthorize(challengeOf(verifier));
  if (page.status != 200) {
    QTest::qFail("authorize page did not open", __FILE__, __LINE__);
    return {};
  }
  const std::string callback = choose(page.body, email);
  const std::string code = queryValue(callback, "code");
  // `rfind(prefix, 0) == 0` is a starts-with test, so a code delivered to some other address is a
  // failure too.
  if (callback.rfind("kivelo://auth-callback?", 0) != 0 || code.empty()) {
    QTest::qFail(("no code in the callback URL: " + callback).c_str(), __FILE__, __LINE__);
    return {};
  }
  const auto session = exchange(code, verifier);
  if (session.status != 200) {
    QTest::qFail(("token exchange answered " + session.body).c_str(), __FILE__, __LINE__);
    return {};
  }
  return session.json;
}

std::string BackendClient::queryValue(const std::string& url, const std::string& name) {
  // Reads the query part only, not the fragment. A missing name or an empty URL gives an empty
  // string.
  return QUrlQuery(QUrl(QString::fromStdString(url)))
      .queryItemValue(QString::fromStdString(name), QUrl::FullyDecoded)
      .toStdString();
}

QJsonObject BackendClient::jwtClaims(const std::string& token) {
  const auto parts = QByteArray::fromStdString(token).split('.');
  if (parts.size() != 3) return {};
  // Decodes the middle part, the claims, without checking the signature. A payload that is not a
  // JSON object gives an empty object.
  return QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], kB64Url)).object();
}

}  // namespace kivelo
