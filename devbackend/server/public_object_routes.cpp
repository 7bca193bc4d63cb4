// The public download route under /storage/v1/object/public/: read-only files the stand-in ships
// with its seed (the preset avatar and household pictures), without credentials. Only folders
// directly under the public root are buckets, and an object path can only name a file inside its
// bucket's folder.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "context.h"
#include "file_store.h"
#include "object_path.h"
#include "route_registry.h"
#include "service_error.h"

#ifndef KIVELO_DEVBACKEND_PUBLIC_DIR
#define KIVELO_DEVBACKEND_PUBLIC_DIR ""
#endif

namespace kivelo {

namespace {

constexpr auto kPublicShape = ServiceError::Shape::Storage;

// KIVELO_BACKEND_PUBLIC_DIR, else the folder next to the sources.
std::filesystem::path publicRoot() {
  const char* given = std::getenv("KIVELO_BACKEND_PUBLIC_DIR");
  return std::filesystem::path(given != nullptr && *given != '\0' ? given : KIVELO_DEVBACKEND_PUBLIC_DIR);
}

bool isBucketName(const std::string& name) {
  if (name.empty() || name.size() > 63) return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Only pictures are shipped; anything else is not an object of these buckets.
std::string contentTypeOf(const std::filesystem::path& file) {
  static const std::map<std::string, std::string> kTypes = {
      {".png", "image/png"}, {".svg", "image/svg+xml"}, {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"}, {".webp", "image/webp"}};
  const auto found = kTypes.find(file.extension().string());
  return found == kTypes.end() ? std::string() : found->second;
}

// GET /storage/v1/object/public/<bucket>/<path>
void getPublic(const httplib::Request& req, httplib::Response& res) {
  const std::string bucket = req.matches[1];
  const std::filesystem::path root = publicRoot();
  if (root.empty() || !isBucketName(bucket) || !std::filesystem::is_directory(root / bucket)) {
    throw ServiceError(404, "Bucket not found", "Bucket not found");
  }
  const auto path = ObjectPath::parse(req.matches[2]);
  if (!path) throw ServiceError(400, "InvalidKey", "Invalid key: " + std::string(req.matches[2]));
  const std::filesystem::path file = path->under(root / bucket);
  const std::string type = contentTypeOf(file);
  std::error_code error;
  if (type.empty() || !std::filesystem::is_regular_file(file, error)) {
    throw ServiceError(404, "not_found", "Object not found");
  }
  FileStore::serve(res, file, type, "public, max-age=3600");
}

void registerPublicObjectRoutes(httplib::Server& server, Context&) {
  server.Get(R"(/storage/v1/object/public/([^/]+)/(.+))", serviced(kPublicShape, &getPublic));
}

const RouteRegistration kPublicObjectRoutes("public objects", &registerPublicObjectRoutes);

}  // namespace

}  // namespace kivelo
