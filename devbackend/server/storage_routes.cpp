// The storage API under /storage/v1/ for the one bucket `app_images`: upload, remove, signed URLs
// and the download those URLs point at. An object's first path segment is the id of the group it
// belongs to; only live members of that group (and the service key) may touch it.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>
#include <string>

#include "context.h"
#include "file_store.h"
#include "group_access.h"
#include "object_path.h"
#include "request_auth.h"
#include "request_transaction.h"
#include "route_registry.h"
#include "service_error.h"

namespace kivelo {

namespace {

constexpr auto kStorageShape = ServiceError::Shape::Storage;
const std::string kBucket = "app_images";
const std::string kService = "storage";
const std::string kPurpose = "storage-download";

void requireBucket(const std::string& bucket) {
  if (bucket != kBucket) throw ServiceError(404, "Bucket not found", "Bucket not found");
}

ObjectPath parsePath(const std::string& text) {
  auto path = ObjectPath::parse(text);
  if (!path) throw ServiceError(400, "InvalidKey", "Invalid key: " + text);
  return *path;
}

bool mayTouch(Context& ctx, const RequestAuth& auth, const ObjectPath& path) {
  if (auth.role() == "service_role") return true;
  if (auth.role() != "authenticated") return false;
  return GroupAccess::isLiveMember(ctx.db(), auth.userId(), path.first());
}

// True when the stored-image row that owns the object (the first row that named it) is one the
// caller may not read (a private mood's or note's picture, a personal book's receipt): then neither
// its signed URL nor its bytes go to the caller, nor may the caller replace or remove it, as the
// row's own rules say. A later row naming the same path, even one the caller may read, changes
// nothing. Objects no row names follow the group rule alone.
bool hiddenByItsRow(Context& ctx, const RequestAuth& auth, const ObjectPath& path) {
  if (auth.role() != "authenticated") return false;
  std::string owner;
  {
    RequestTransaction tx(ctx.db(), RequestAuth::service());
    const auto rows = tx.execAndCommit("select private.stored_object_owner($1)::text", {path.text()});
    if (rows.rows() != 1 || rows.isNull(0, 0)) return false;
    owner = rows.text(0, 0);
  }
  RequestTransaction tx(ctx.db(), auth);
  return tx.execAndCommit("select exists (select 1 from public.app_images where id = $1::uuid)", {owner})
             .text(0, 0) != "t";
}

void requireAccess(Context& ctx, const RequestAuth& auth, const ObjectPath& path) {
  if (!mayTouch(ctx, auth, path)) {
    throw ServiceError(403, "Unauthorized", "new row violates row-level security policy");
  }
}

std::optional<std::string> ownerOf(const RequestAuth& auth) {
  const std::string id = auth.userId();
  return GroupAccess::isUuid(id) ? std::optional<std::string>(id) : std::nullopt;
}

void sendJson(httplib::Response& res, const QJsonDocument& doc) {
  res.set_content(doc.toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

// "3600" (what the client libraries send) or a full header value.
std::string cacheControlHeader(const std::string& given) {
  if (given.empty()) return "no-cache";
  if (given.find_first_not_of("0123456789") == std::string::npos) return "max-age=" + given;
  return given;
}

// POST /storage/v1/object/app_images/<path>: raw bytes (Content-Type = the file's type) or a
// multipart form with the file; refuses to replace an object unless `x-upsert: true`.
void postObject(Context& ctx, const httplib::Request& req, httplib::Response& res) {
  requireBucket(req.matches[1]);
  const ObjectPath path = parsePath(req.matches[2]);
  const RequestAuth auth = RequestAuth::fromRequest(req, ctx.jwt());
  requireAccess(ctx, auth, path);
  if (hiddenByItsRow(ctx, auth, path)) {
    throw ServiceError(403, "Unauthorized", "new row violates row-level security policy");
  }

  const std::string* bytes = &req.body;
  std::string contentType = req.get_header_value("Content-Type");
  std::string cacheControl = req.get_header_value("cache-control");
  if (req.is_multipart_form_data()) {
    const httplib::MultipartFormData* file = nullptr;
    for (const auto& [name, part] : req.files) {
      if (!part.filename.empty() || name.empty()) {
        file = &part;
        break;
      }
    }
    if (file == nullptr) throw ServiceError(400, "InvalidRequest", "The form holds no file");
    bytes = &file->content;
    contentType = file->content_type;
    if (req.has_file("cacheControl")) cacheControl = req.get_file_value("cacheControl").content;
  }
  if (contentType.empty()) contentType = "application/octet-stream";
  const bool upsert = req.get_header_value("x-upsert") == "true";

  RequestTransaction tx(ctx.db(), RequestAuth::service());
  const std::string insert =
      "insert into storage.objects (service, bucket_id, name, owner, content_type, cache_control, size)"
      " values ($1, $2, $3, $4::uuid, $5, $6, $7::bigint) on conflict (service, bucket_id, name) ";
  const auto rows = tx.exec(
      insert + (upsert ? "do update set owner = excluded.owner, content_type = excluded.content_type,"
                         " cache_control = excluded.cache_control, size = excluded.size, updated_at = now()"
                         " returning id::text"
                       : "do nothing returning id::text"),
      {kService, kBucket, path.text(), ownerOf(auth), contentType, cacheControl,
       std::to_string(bytes->size())});
  if (rows.rows() != 1) throw ServiceError(409, "Duplicate", "The resource already exists");
  FileStore::write(ctx.settings(), path.under(FileStore::bucketRoot(ctx.settings(), kService, kBucket)),
                   *bytes);
  tx.commit();
  sendJson(res, QJsonDocument(QJsonObject{{"Key", QString::fromStdString(kBucket + "/" + path.text())},
                                          {"Id", QString::fromStdString(rows.text(0, 0))}}));
}

// DELETE /storage/v1/object/app_images {"prefixes": [paths]}: removes the objects the caller may
// touch and see and answers with them; other paths are left alone.
void deleteObjects(Context& ctx, const httplib::Request& req, httplib::Response& res) {
  requireBucket(req.matches[1]);
  const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body));
  const QJsonArray prefixes = doc.object().value("prefixes").toArray();
  if (!doc.isObject() || !doc.object().value("prefixes").isArray() || prefixes.isEmpty()) {
    throw ServiceError(400, "InvalidRequest", "body must have a non-empty \"prefixes\" list");
  }
  const RequestAuth auth = RequestAuth::fromRequest(req, ctx.jwt());
  const auto root = FileStore::bucketRoot(ctx.settings(), kService, kBucket);
  std::map<std::string, bool> allowedGroups;
  QJsonArray removed;
  for (const auto& value : prefixes) {
    const auto path = ObjectPath::parse(value.toString().toStdString());
    if (!value.isString() || !path) continue;
    auto allowed = allowedGroups.find(path->first());
    if (allowed == allowedGroups.end()) {
      allowed = allowedGroups.emplace(path->first(), mayTouch(ctx, auth, *path)).first;
    }
    if (!allowed->second || hiddenByItsRow(ctx, auth, *path)) continue;
    RequestTransaction tx(ctx.db(), RequestAuth::service());
    const auto rows = tx.exec(
        "delete from storage.objects where service = $1 and bucket_id = $2 and name = $3"
        " returning id::text, owner::text, content_type, coalesce(cache_control, ''), size::text,"
        " to_json(created_at)#>>'{}', to_json(updated_at)#>>'{}'",
        {kService, kBucket, path->text()});
    if (rows.rows() == 1) {
      std::error_code ignored;
      std::filesystem::remove(path->under(root), ignored);
    }
    tx.commit();
    if (rows.rows() != 1) continue;
    removed.append(QJsonObject{
        {"name", QString::fromStdString(path->text())},
        {"bucket_id", QString::fromStdString(kBucket)},
        {"id", QString::fromStdString(rows.text(0, 0))},
        {"owner", rows.isNull(0, 1) ? QJsonValue() : QJsonValue(QString::fromStdString(rows.text(0, 1)))},
        {"created_at", QString::fromStdString(rows.text(0, 5))},
        {"updated_at", QString::fromStdString(rows.text(0, 6))},
        {"metadata", QJsonObject{{"mimetype", QString::fromStdString(rows.text(0, 2))},
                                 {"cacheControl", QString::fromStdString(rows.text(0, 3))},
                                 {"size", std::stod(rows.text(0, 4))}}}});
  }
  sendJson(res, QJsonDocument(removed));
}

// POST /storage/v1/object/sign/app_images/<path> {"expiresIn": seconds}
void postSign(Context& ctx, const httplib::Request& req, httplib::Response& res) {
  requireBucket(req.matches[1]);
  const ObjectPath path = parsePath(req.matches[2]);
  const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body));
  const QJsonValue expiresIn = doc.object().value("expiresIn");
  const double seconds = expiresIn.toDouble(-1);
  if (!expiresIn.isDouble() || seconds < 1 || seconds != static_cast<double>(static_cast<qint64>(seconds))) {
    throw ServiceError(400, "InvalidRequest", "expiresIn must be a positive whole number of seconds");
  }
  const RequestAuth auth = RequestAuth::fromRequest(req, ctx.jwt());
  requireAccess(ctx, auth, path);
  if (hiddenByItsRow(ctx, auth, path)) throw ServiceError(404, "not_found", "Object not found");
  RequestTransaction tx(ctx.db(), RequestAuth::service());
  const auto rows =
      tx.exec("select 1 from storage.objects where service = $1 and bucket_id = $2 and name = $3",
              {kService, kBucket, path.text()});
  tx.commit();
  if (rows.rows() != 1) throw ServiceError(404, "not_found", "Object not found");
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  QJsonObject claims{{"purpose", QString::fromStdString(kPurpose)},
                     {"url", QString::fromStdString(kBucket + "/" + path.text())},
                     {"iat", now},
                     {"exp", now + static_cast<qint64>(seconds)}};
  // Downloads through the URL count against the signer's slots (the gateway reads this).
  if (const auto signer = ownerOf(auth)) claims.insert("signed_by", QString::fromStdString(*signer));
  // The path as written, like the hosted service: clients encode the whole URL once.
  const std::string url = "/object/sign/" + kBucket + "/" + path.text() + "?token=" + ctx.jwt().sign(claims);
  sendJson(res, QJsonDocument(QJsonObject{{"signedURL", QString::fromStdString(url)}}));
}

// Sends a stored object's bytes with its recorded type and caching, once the caller's right to it
// has been checked.
void serveStored(Context& ctx, const ObjectPath& path, httplib::Response& res) {
  RequestTransaction tx(ctx.db(), RequestAuth::service());
  const auto rows = tx.exec(
      "select content_type, coalesce(cache_control, '') from storage.objects"
      " where service = $1 and bucket_id = $2 and name = $3",
      {kService, kBucket, path.text()});
  tx.commit();
  if (rows.rows() != 1) throw ServiceError(404, "not_found", "Object not found");
  FileStore::serve(res, path.under(FileStore::bucketRoot(ctx.settings(), kService, kBucket)), rows.text(0, 0),
                   cacheControlHeader(rows.text(0, 1)));
}

// GET /storage/v1/object/sign/app_images/<path>?token=…: no other credentials; the token names
// the object and when it stops working.
void getSigned(Context& ctx, const httplib::Request& req, httplib::Response& res) {
  requireBucket(req.matches[1]);
  const ObjectPath path = parsePath(req.matches[2]);
  const std::string token = req.get_param_value("token");
  if (token.empty()) throw ServiceError(400, "InvalidJWT", "Missing token");
  Jwt::Failure failure = Jwt::Failure::None;
  const auto claims = ctx.jwt().verify(token, &failure);
  if (!claims)
    throw ServiceError(400, "InvalidJWT",
                       failure == Jwt::Failure::Expired ? "jwt expired" : "invalid signature");
  if (claims->value("purpose").toString().toStdString() != kPurpose ||
      claims->value("url").toString().toStdString() != kBucket + "/" + path.text() ||
      !claims->contains("exp")) {
    throw ServiceError(400, "InvalidSignature", "The token does not match this object");
  }
  serveStored(ctx, path, res);
}

// GET /storage/v1/object/[authenticated/]app_images/<path>: the object's bytes for a caller who
// may touch it, with a session (or the service key) instead of a signed token.
void getAuthenticated(Context& ctx, const httplib::Request& req, httplib::Response& res) {
  requireBucket(req.matches[1]);
  const ObjectPath path = parsePath(req.matches[2]);
  const RequestAuth auth = RequestAuth::fromRequest(req, ctx.jwt());
  if (!mayTouch(ctx, auth, path) || hiddenByItsRow(ctx, auth, path)) {
    throw ServiceError(404, "not_found", "Object not found");
  }
  serveStored(ctx, path, res);
}

template <typename Fn>
auto bind(Context& ctx, Fn fn) {
  return serviced(kStorageShape,
                  [&ctx, fn](const httplib::Request& req, httplib::Response& res) { fn(ctx, req, res); });
}

void registerStorageRoutes(httplib::Server& server, Context& ctx) {
  // The signing routes first: "sign" would otherwise match as a bucket name.
  server.Post(R"(/storage/v1/object/sign/([^/]+)/(.+))", bind(ctx, &postSign));
  server.Get(R"(/storage/v1/object/sign/([^/]+)/(.+))", bind(ctx, &getSigned));
  server.Get(R"(/storage/v1/object/authenticated/([^/]+)/(.+))", bind(ctx, &getAuthenticated));
  // The plain object route; the named sub-routes above (and any added later) keep their prefix.
  server.Get(R"(/storage/v1/object/(?!sign/|authenticated/|public/|info/|list/)([^/]+)/(.+))",
             bind(ctx, &getAuthenticated));
  server.Post(R"(/storage/v1/object/([^/]+)/(.+))", bind(ctx, &postObject));
  server.Delete(R"(/storage/v1/object/([^/]+))", bind(ctx, &deleteObjects));
}

const RouteRegistration kStorageRoutes("storage", &registerStorageRoutes);

}  // namespace

}  // namespace kivelo
