/*
 * Keeps unfinished uploads in an in-memory map, with one mutex guarding each access. An upload
 * enters through begin, collects etags through setPart and leaves through take. What begin and
 * find return are copies, so changing one does not alter the stored entry.
 */
#include "multipart_uploads.h"

#include <QDateTime>

#include "session_issuer.h"

namespace kivelo {

MultipartUploads::Upload MultipartUploads::begin(Upload upload, std::vector<std::string>& expiredIds) {
  const std::int64_t now = QDateTime::currentSecsSinceEpoch();
  upload.id = SessionIssuer::randomToken();
  std::lock_guard lock(_mutex);
  // Expired entries are swept only here, so find checks the time itself. An expiresAt equal to now
  // already counts as expired.
  for (auto it = _uploads.begin(); it != _uploads.end();) {
    if (it->second.expiresAt <= now) {
      expiredIds.push_back(it->first);
      it = _uploads.erase(it);
    } else {
      ++it;
    }
  }
  _uploads[upload.id] = upload;
  return upload;
}

std::optional<MultipartUploads::Upload> MultipartUploads::find(const std::string& id) const {
  std::lock_guard lock(_mutex);
  const auto it = _uploads.find(id);
  if (it == _uploads.end() || it->second.expiresAt <= QDateTime::currentSecsSinceEpoch()) return std::nullopt;
  return it->second;
}

void MultipartUploads::setPart(const std::string& id, int partNumber, const std::string& etag) {
  std::lock_guard lock(_mutex);
  const auto it = _uploads.find(id);
  // An unknown id is ignored silently, and a part stored again replaces its earlier etag.
  if (it != _uploads.end()) it->second.etags[partNumber] = etag;
}

std::optional<MultipartUploads::Upload> MultipartUploads::take(const std::string& id) {
  std::lock_guard lock(_mutex);
  const auto it = _uploads.find(id);
  if (it == _uploads.end()) return std::nullopt;
  Upload upload = std::move(it->second);
  _uploads.erase(it);
  return upload;
}

}  // namespace kivelo
