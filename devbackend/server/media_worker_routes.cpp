// The media worker's API as the client uses it: multipart uploads (start, part, complete, abort)
// and signed download URLs, plus the download those URLs point at. Every call needs a valid
// session token; object keys start with a group id of which the caller is a live member.
#include <openssl/evp.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <fstream>
#include <string>

#include "context.h"
#include "file_store.h"
#include "group_access.h"
#include "multipart_uploads.h"
#include "object_path.h"
#include "request_auth.h"
#include "request_transaction.h"
#include "route_registry.h"
#include "service_error.h"
#include "test_controls.h"

#ifndef KIVELO_DEVBACKEND_SEED_MEDIA_DIR
#define KIVELO_DEVBACKEND_SEED_MEDIA_DIR ""
#endif

namespace kivelo {

namespace {

constexpr auto kWorkerShape = ServiceError::Shape::Worker;

// The bytes of the demo seed's objects ship with the sources (devbackend/seed-media/<bucket>/<key>);
// an object stored later lives in the data folder and wins.
std::filesystem::path objectFile(const Settings& settings, const std::string& bucket, const ObjectPath& key) {
  auto file = key.under(FileStore::bucketRoot(settings, "media", bucket));
  std::error_code error;
  // Only when the data folder lacks the object and the build names a seed folder is the seeded
  // copy tried. If neither exists, the data folder's path is returned and FileStore::serve answers
  // 404.
  if (!std::filesystem::exists(file, error) && *KIVELO_DEVBACKEND_SEED_MEDIA_DIR != '\0') {
    auto seeded = key.under(std::filesystem::path(KIVELO_DEVBACKEND_SEED_MEDIA_DIR) / bucket);
    if (std::filesystem::exists(seeded, error)) return seeded;
  }
  return file;
}
// Both the folder under the data folder and the service column of storage.objects. objectFile
// spells the same name out, so the two must change together.
const std::string kService = "media";
// Written into every download token and demanded by getObject, which keeps session tokens, signed
// with the same secret, from working as download tokens.
const std::string kPurpose = "media-download";
constexpr int kUploadSeconds = 24 * 3600;
// Long enough for the client's five-hour URL cache, short enough not to live on for days.
constexpr int kSignedUrlSeconds = 6 * 3600;
// The error text in putPart repeats this number.
constexpr int kMaxParts = 10000;

std::string statusText(int status) {
  switch (status) {
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      return "Injected failure";
  }
}

// Created on first use and shared by all the upload handlers, which may run on different worker
// threads.
MultipartUploads& uploads() {
  static MultipartUploads instance;
  return instance;
}

// Gives 32 lower-case hex digits. postComplete compares etags as plain text, so the client must
// send them back unchanged.
std::string md5Hex(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr) != 1) {
    throw std::runtime_error("MD5 failed");
  }
  return QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(length)).toHex().toStdString();
}

// The account behind `Authorization: Bearer <session token>`.
std::string callerId(Context& ctx, const httplib::Request& req) {
  const auto token = RequestAuth::bearerToken(req.get_header_value("Authorization"));
  if (!token) throw ServiceError(401, "unauthorized", "Missing bearer token");
  const auto claims = ctx.jwt().verify(*token);
  // Stays empty when verification failed; the next condition tests claims before it looks inside
  // them.
  const std::string sub = claims ? claims->value("sub").toString().toStdString() : std::string();
  // The project's API keys verify too, but their role is not "authenticated", so they are refused.
  // The UUID check lets later queries cast the id.
  if (!claims || claims->value("role").toString() != "authenticated" || !GroupAccess::isUuid(sub)) {
    throw ServiceError(401, "unauthorized", "Invalid or expired token");
  }
  return sub;
}

// A missing or null value means "albums". A value of another type, such as 5, turns into an empty
// string and is refused. The result becomes a folder name, so only the two known names may pass.
std::string bucketOf(const QJsonValue& value) {
  if (value.isUndefined() || value.isNull()) return "albums";
  const std::string bucket = value.toString().toStdString();
  if (bucket != "albums" && bucket != "recipes") throw ServiceError(400, "invalid_bucket", "Unknown bucket");
  return bucket;
}

QJsonObject jsonBody(const httplib::Request& req) {
  // Text that does not parse gives a null document, so broken JSON and a JSON array both end in
  // the 400 below.
  const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body));
  if (!doc.isObject()) throw ServiceError(400, "invalid_request", "Body must be a JSON object");
  return doc.object();
}

void sendJson(httplib::Response& res, const QJsonObject& object) {
  res.set_content(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

// The id becomes a path element. The handlers pass only ids that the upload registry gave out or
// has found, not unchecked request text.
std::filesystem::path uploadFolder(const Context& ctx, const std::string& uploadId) {
  return FileStore::folder(ctx.settings(), "media-uploads") / uploadId;
}

// Errors are dropped: leftover files must not fail a request whose work is done, and an upload
// without parts has no folder at all.
void removeFolder(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// The caller's upload with this id, key and bucket.
MultipartUploads::Upload ownUpload(const std::string& userId, const std::string& id, const std::string& key,
                                   const std::string& bucket) {
  const auto upload = uploads().find(id);
  // Another user's upload gets the same answer as an unknown id, so the reply does not tell that
  // the id exists.
  if (!upload || upload->userId != userId) throw ServiceError(404, "upload_not_found", "Upload not found");
  if (upload->key != key || upload->bucket != bucket) {
    throw ServiceError(400, "invalid_request", "Key or bucket does not match the upload");
  }
  // Returned by value: parts stored after this point do not show up in the caller's etags.
  return *upload;
}

// No part may be larger than the whole upload was declared to be.
void refuseOversizedPart(const MultipartUploads::Upload& upload, std::size_t partBytes) {
  // Equal is allowed: with 1000 declared, a part of 1000 bytes passes and one of 1001 gets 413.
  // The casts lose nothing, as postStart refuses negative sizes.
  if (static_cast<std::uint64_t>(partBytes) > static_cast<std::uint64_t>(upload.expectedSize)) {
    throw ServiceError(413, "part_too_large", "The part is larger than the upload's declared size");
  }
}

// POST /api/upload/multipart/start
void postStart(Context& ctx, const httplib::Request& req, httplib::Response& res) {
  const std::string userId = callerId(ctx, req);
  const QJsonObject body = jsonBody(req);
  const std::string groupId = body.value("groupId").toString().toStdString();
  const std::string albumId = body.value("albumId").toString().toStdString();
  const std::string filename = body.value("filename").toString().toStdString();
  const std::string contentType = body.value("contentType").toString().toStdString();
  const QJsonValue expectedSize = body.value("expectedSize");
  const std::string bucket = bucketOf(body.value("bucket"));
  // The group id comes first in the key because getSignedUrl takes the first segment as the group
  // to check.
  const auto key = ObjectPath::parse(groupId + "/" + albumId + "/" + filename);
  // Absent fields were read as empty strings and are caught here. Exactly three segments are
  // required, so a filename such as "a/b.jpg" cannot add a folder level. isVideo is only checked
  // for its type and not stored.
  if (!GroupAccess::isUuid(groupId) || !key || key->segments().size() != 3 || contentType.empty() ||
      !expectedSize.isDouble() || expectedSize.toDouble() < 0 || !body.value("isVideo").isBool()) {
    throw ServiceError(400, "invalid_request",
                       "filename, contentType, expectedSize, groupId, albumId and isVideo are required");
  }
  if (!GroupAccess::isLiveMember(ctx.db(), userId, groupId)) {
    throw ServiceError(403, "forbidden", "Not a member of this group");
  }
  MultipartUploads::Upload upload;
  upload.key = key->text();
  upload.bucket = bucket;
  upload.userId = userId;
  upload.contentType = contentType;
  // Converting a double beyond the int64 range (about 9.22e18) is undefined, hence the cap. A
  // fraction is dropped: 10.7 becomes 10.
  upload.expectedSize = static_cast<std::int64_t>(std::min(expectedSize.toDouble(), 9.0e18));
  upload.expiresAt = QDateTime::currentSecsSinceEpoch() + kUploadSeconds;
  std::vector<std::string> expired;
  // begin returns the record with the id that the answer needs, and lists in expired the uploads
  // whose part folders are to go. Starting an upload is what triggers this clean-up; no timer runs
  // here.
  upload = uploads().begin(upload, expired);
  for (const auto& id : expired) removeFolder(uploadFolder(ctx, id));
  sendJson(res,
           QJsonObject{{"uploadId", QString::fromStdString(upload.id)},
                       {"key", QString::fromStdString(upload.key)},
                       {"partSize", static_cast<qint64>(TestControls::shared().partSize())},
                       {"expiresAt",
                        QDateTime::fromSecsSinceEpoch(upload.expiresAt, Qt::UTC).toString(Qt::ISODate)}});
}

// PUT /api/upload/multipart/part with x-upload-id, x-part-number, x-object-key[, x-bucket-type]
void putPart(Context& ctx, const httplib::Request& req, httplib::Response& res) {
  // An injected failure ends the request before the caller or the part is looked at, so nothing is
  // stored.
  if (const auto status = TestControls::shared().takePartFailure()) {
    throw ServiceError(*status, "injected", statusText(*status));
  }
  const std::string userId = callerId(ctx, req);
  const std::string number = req.get_header_value("x-part-number");
  int partNumber = 0;
  // The order matters: at most five characters, all digits, means stoi cannot throw and gives at
  // most 99999. "00007" is part 7, while "0" and "10001" are refused.
  if (number.empty() || number.size() > 5 || number.find_first_not_of("0123456789") != std::string::npos ||
      (partNumber = std::stoi(number)) < 1 || partNumber > kMaxParts) {
    throw ServiceError(400, "invalid_request", "x-part-number must be a whole number from 1 to 10000");
  }
  // An absent header becomes a null value and so means "albums"; a header that is present but
  // empty is an unknown bucket.
  const std::string bucket =
      bucketOf(req.has_header("x-bucket-type")
                   ? QJsonValue(QString::fromStdString(req.get_header_value("x-bucket-type")))
                   : QJsonValue());
  const auto upload =
      ownUpload(userId, req.get_header_value("x-upload-id"), req.get_header_value("x-object-key"), bucket);
  refuseOversizedPart(upload, req.body.size());
  const std::string etag = md5Hex(req.body);
  // The file is named by its number, so sending a part again replaces the earlier bytes.
  FileStore::write(ctx.settings(), uploadFolder(ctx, upload.id) / std::to_string(partNumber), req.body);
  // Recorded only after the write succeeded, so a recorded etag has a file behind it for
  // postComplete to read.
  uploads().setPart(upload.id, partNumber, etag);
  sendJson(res, QJsonObject{{"partNumber", partNumber}, {"etag", QString::fromStdString(etag)}});
}

// POST /api/upload/multipart/complete {"uploadId","key","parts":[{"partNumber","etag"}],"bucket"?}
void postComplete(Context& ctx, const httplib::Request& req, httplib::Response& res) {
  const std::string userId = callerId(ctx, req);
  const QJsonObject body = jsonBody(req);
  const std::string uploadId = body.value("uploadId").toString().toStdString();
  const auto upload =
      ownUpload(userId, uploadId, body.value("key").toString().toStdString(), bucketOf(body.value("bucket")));
  if (!body.value("parts").isArray()) throw ServiceError(400, "invalid_request", "parts must be a list");
  // The parts named must have been stored with these etags, in ascending order.
  std::vector<int> order;
  // Numbers must rise but may have gaps: 1, 3 passes, while 2, 1 and 1, 1 are refused. An entry
  // that is not an object, or has no whole number, reads as -1, which putPart never stores.
  // Uploaded parts that are not listed are left out of the object.
  for (const auto& value : body.value("parts").toArray()) {
    const QJsonObject part = value.toObject();
    const int partNumber = part.value("partNumber").toInt(-1);
    const auto stored = upload.etags.find(partNumber);
    if (stored == upload.etags.end() || part.value("etag").toString().toStdString() != stored->second ||
        (!order.empty() && partNumber <= order.back())) {
      throw ServiceError(400, "invalid_part", "A listed part was not uploaded, or is out of order");
    }
    order.push_back(partNumber);
  }
  // Decides between simultaneous calls for one upload: a call that finds it already gone gets 404
  // and leaves the folder alone. It comes after the checks above, so a wrong parts list can be
  // corrected and sent again.
  if (!uploads().take(uploadId)) throw ServiceError(404, "upload_not_found", "Upload not found");

  const auto folder = uploadFolder(ctx, uploadId);
  // Assembled in the tmp folder, so the object's final path does not see a half-joined file.
  const auto temp = FileStore::tempFile(ctx.settings());
  std::int64_t size = 0;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    for (const int partNumber : order) {
      std::ifstream in(folder / std::to_string(partNumber), std::ios::binary);
      out << in.rdbuf();
      // The stored size is the sum of the part files, not the size declared at the start: parts of
      // 5, 5 and 2 bytes give 12.
      size += static_cast<std::int64_t>(std::filesystem::file_size(folder / std::to_string(partNumber)));
    }
    if (!out) throw std::runtime_error("cannot assemble the upload");
  }
  // Dereferenced without a check because postStart stored the text of a key it had already parsed.
  const auto key = *ObjectPath::parse(upload.key);
  RequestTransaction tx(ctx.db(), RequestAuth::service());
  // Service, bucket and name identify an object, so completing an upload to an existing key
  // updates that row instead of adding a second one.
  tx.exec(
      "insert into storage.objects (service, bucket_id, name, owner, content_type, size)"
      " values ($1, $2, $3, $4::uuid, $5, $6::bigint) on conflict (service, bucket_id, name) do update"
      " set owner = excluded.owner, content_type = excluded.content_type, size = excluded.size, updated_at = "
      "now()",
      {kService, upload.bucket, upload.key, userId, upload.contentType, std::to_string(size)});
  // Moved before the commit: if the move throws, the commit is not reached and no row announces an
  // object whose file is missing.
  FileStore::install(temp, key.under(FileStore::bucketRoot(ctx.settings(), kService, upload.bucket)));
  tx.commit();
  // The parts go last, once both the file and its row are in place.
  removeFolder(folder);
  sendJson(res, QJsonObject{{"key", QString::fromStdString(upload.key)},
                            {"size", static_cast<qint64>(size)},
                            {"parts", static_cast<int>(order.size())}});
}

// POST /api/upload/multipart/abort {"uploadId","key","bucket"?}
void postAbort(Context& ctx, const httplib::Request& req, httplib::Response& res) {
  const std::string userId = callerId(ctx, req);
  const QJsonObject body = jsonBody(req);
  const std::string uploadId = body.value("uploadId").toString().toStdString();
  // Called only for its checks: it throws unless the upload is the caller's and matches the key
  // and bucket.
  ownUpload(userId, uploadId, body.value("key").toString().toStdString(), bucketOf(body.value("bucket")));
  // If a simultaneous complete or abort has already taken the upload, the folder is left to that
  // call, and the answer is still a success.
  if (uploads().take(uploadId)) removeFolder(uploadFolder(ctx, uploadId));
  sendJson(res, QJsonObject{{"aborted", true}});
}

// GET /api/signed-url/<key>[?bucket=recipes]
void getSignedUrl(Context& ctx, const httplib::Request& req, httplib::Response& res) {
  const std::string userId = callerId(ctx, req);
  const auto key = ObjectPath::parse(req.matches[1]);
  if (!key) throw ServiceError(400, "invalid_key", "Invalid object key");
  const std::string bucket =
      bucketOf(req.has_param("bucket") ? QJsonValue(QString::fromStdString(req.get_param_value("bucket")))
                                       : QJsonValue());
  // The key's first segment is its group id; one that is not a UUID makes isLiveMember false and
  // ends in 403.
  if (!GroupAccess::isLiveMember(ctx.db(), userId, key->first())) {
    throw ServiceError(403, "forbidden", "Not a member of this group");
  }
  RequestTransaction tx(ctx.db(), RequestAuth::service());
  const auto rows =
      tx.exec("select 1 from storage.objects where service = $1 and bucket_id = $2 and name = $3",
              {kService, bucket, key->text()});
  tx.commit();
  if (rows.rows() != 1) throw ServiceError(404, "not_found", "Object not found");
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  // The token is bound to one bucket and key, both checked again on download. Signed at second
  // 1000000, it expires at 1021600.
  const QJsonObject claims{{"purpose", QString::fromStdString(kPurpose)},
                           {"bucket", QString::fromStdString(bucket)},
                           {"key", QString::fromStdString(key->text())},
                           {"iat", now},
                           {"exp", now + kSignedUrlSeconds},
                           // downloads through the URL count against the signer's slots
                           {"signed_by", QString::fromStdString(userId)}};
  // The path carries the key percent-encoded while the token holds its plain text; getObject
  // compares the decoded forms. The token's base64url letters and dots need no escaping in a
  // query.
  const std::string url = ctx.settings().publicUrl + "/media/v1/object/" + bucket + "/" + key->urlEncoded() +
                          "?token=" + ctx.jwt().sign(claims);
  sendJson(res, QJsonObject{{"url", QString::fromStdString(url)}});
}

// GET /media/v1/object/<bucket>/<key>?token=…
void getObject(Context& ctx, const httplib::Request& req, httplib::Response& res) {
  // No session is asked for here: the token in the URL takes its place, and getSignedUrl checked
  // the membership before signing it.
  const std::string bucket = req.matches[1];
  const auto key = ObjectPath::parse(req.matches[2]);
  Jwt::Failure failure = Jwt::Failure::None;
  const auto claims = ctx.jwt().verify(req.get_param_value("token"), &failure);
  if (!claims) {
    // An expired link gets 403 and any other bad token 401, so a client can tell when a fresh URL
    // is needed.
    throw ServiceError(failure == Jwt::Failure::Expired ? 403 : 401, "invalid_token",
                       failure == Jwt::Failure::Expired ? "Signed URL expired" : "Invalid signature");
  }
  // A valid signature is not enough, since sessions and API keys are signed with the same secret.
  // exp is demanded explicitly because verify accepts tokens without one.
  if (!key || claims->value("purpose").toString().toStdString() != kPurpose ||
      claims->value("bucket").toString().toStdString() != bucket ||
      claims->value("key").toString().toStdString() != key->text() || !claims->contains("exp")) {
    throw ServiceError(401, "invalid_token", "The token does not match this object");
  }
  RequestTransaction tx(ctx.db(), RequestAuth::service());
  const auto rows =
      tx.exec("select content_type from storage.objects where service = $1 and bucket_id = $2 and name = $3",
              {kService, bucket, key->text()});
  tx.commit();
  if (rows.rows() != 1) throw ServiceError(404, "not_found", "Object not found");
  // The content type comes from the stored row, not from the request. "private" keeps shared
  // caches from storing the answer; the browser may reuse it for an hour.
  FileStore::serve(res, objectFile(ctx.settings(), bucket, *key), rows.text(0, 0), "private, max-age=3600");
}

// Adapts a handler taking the context to the library's two-argument form. The context is captured
// by reference, so it must outlive the server's routes.
template <typename Fn>
auto bind(Context& ctx, Fn fn) {
  return serviced(kWorkerShape,
                  [&ctx, fn](const httplib::Request& req, httplib::Response& res) { fn(ctx, req, res); });
}

void registerMediaWorkerRoutes(httplib::Server& server, Context& ctx) {
  server.Post("/api/upload/multipart/start", bind(ctx, &postStart));
  server.Put("/api/upload/multipart/part", bind(ctx, &putPart));
  server.Post("/api/upload/multipart/complete", bind(ctx, &postComplete));
  server.Post("/api/upload/multipart/abort", bind(ctx, &postAbort));
  server.Get(R"(/api/signed-url/(.+))", bind(ctx, &getSignedUrl));
  // The bucket ends at the first slash and the key takes the rest: "albums/g/a/f.jpg" gives
  // "albums" and "g/a/f.jpg".
  server.Get(R"(/media/v1/object/([^/]+)/(.+))", bind(ctx, &getObject));
}

// Constructed during static initialisation, so main needs no mention of these routes by name; it
// only calls RouteRegistry::installAll.
const RouteRegistration kMediaWorkerRoutes("media-worker", &registerMediaWorkerRoutes);

}  // namespace

}  // namespace kivelo
