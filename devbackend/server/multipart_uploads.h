#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kivelo {

// The media worker's multipart uploads in progress. Each has an unguessable id, belongs to the
// account that started it and is forgotten when completed, aborted or expired; its parts are files
// in one folder per upload.
class MultipartUploads {
 public:
  struct Upload {
    std::string id;
    std::string key;
    std::string bucket;
    std::string userId;
    std::string contentType;
    std::int64_t expectedSize = 0;     // bytes, as declared at the start
    std::int64_t expiresAt = 0;        // seconds since the epoch
    std::map<int, std::string> etags;  // part number -> etag of the stored part
  };

  // Registers a new upload (its id is made here) and drops expired ones; returns the upload and
  // the ids of the dropped ones, whose folders the caller removes.
  Upload begin(Upload upload, std::vector<std::string>& expiredIds);
  std::optional<Upload> find(const std::string& id) const;
  void setPart(const std::string& id, int partNumber, const std::string& etag);
  // Removes the upload; only one caller gets it.
  std::optional<Upload> take(const std::string& id);

 private:
  mutable std::mutex _mutex;
  std::map<std::string, Upload> _uploads;
};

}  // namespace kivelo
