/*
 * Maps service and bucket names to folders under the configured data folder, writes files there
 * and streams them back over HTTP. A write fills a randomly named file in the tmp folder and then
 * renames it to its final path, so that path only ever receives finished files. Serving picks
 * headers from the content type, then hands the HTTP library a callback that reads the open file
 * piece by piece. No state is kept between calls; the settings come in as an argument.
 */
#include "file_store.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <vector>

#include "service_error.h"
#include "session_issuer.h"
#include "settings.h"

namespace kivelo {

std::filesystem::path FileStore::folder(const Settings& settings, const std::string& name) {
  // Without this check an empty setting would give a relative path, and files would land under the
  // working directory.
  if (settings.dataDir.empty()) throw ServiceError(503, "no_data_folder", "The stand-in has no data folder");
  return std::filesystem::path(settings.dataDir) / name;
}

std::filesystem::path FileStore::bucketRoot(const Settings& settings, const std::string& service,
                                            const std::string& bucket) {
  return folder(settings, service) / bucket;
}

std::filesystem::path FileStore::tempFile(const Settings& settings) {
  const auto dir = folder(settings, "tmp");
  std::filesystem::create_directories(dir);
  // Only a name is made here. The caller creates the file and then installs or removes it.
  return dir / SessionIssuer::randomToken();
}

void FileStore::install(const std::filesystem::path& temp, const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  // On POSIX the rename replaces an existing file in one step, but it works only within one
  // filesystem, which is why tmp lies in the data folder.
  std::filesystem::rename(temp, file);
}

void FileStore::write(const Settings& settings, const std::filesystem::path& file, const std::string& bytes) {
  const auto temp = tempFile(settings);
  {
    // The inner block closes the stream, and so flushes it, before the file is moved.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write a stored file");
  }
  try {
    install(temp, file);
  } catch (...) {
    // The error-code overload keeps a failed clean-up from replacing the exception being rethrown.
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    throw;
  }
}

namespace {

// Stored objects are whatever a member uploaded, served from the backend's own origin. Browsers must
// not guess a type (an HTML page named as a picture) nor render anything but pictures and video
// inline: everything else, and SVG (which can carry script), comes as a download.
void setSafeDeliveryHeaders(httplib::Response& res, const std::string& contentType) {
  res.set_header("X-Content-Type-Options", "nosniff");
  std::string type = contentType.substr(0, contentType.find(';'));
  std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
  // For an all-blank type the search gives npos, and npos + 1 wraps to 0, so the type becomes
  // empty and is delivered as a download.
  type.erase(type.find_last_not_of(" \t") + 1);
  const bool media = (type.rfind("image/", 0) == 0 || type.rfind("video/", 0) == 0) && type != "image/svg+xml";
  if (!media) res.set_header("Content-Disposition", "attachment");
}

}  // namespace

void FileStore::serve(httplib::Response& res, const std::filesystem::path& file,
                      const std::string& contentType, const std::string& cacheControl) {
  setSafeDeliveryHeaders(res, contentType);
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  // Shared because the callback must be copyable, which a stream is not; the file stays open as
  // long as the callback lives.
  auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
  if (error || !*in) throw ServiceError(404, "not_found", "Object not found");
  if (!cacheControl.empty()) res.set_header("Cache-Control", cacheControl);
  res.set_content_provider(static_cast<std::size_t>(size), contentType,
                           [in](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             // Sends at most 64 KiB a call: 150000 bytes go out as 65536, 65536
                             // and 18928.
                             std::vector<char> buffer(std::min<std::size_t>(length, 64 * 1024));
                             // A read that ran into the end leaves failbit set, and seekg would
                             // then do nothing.
                             in->clear();
                             in->seekg(static_cast<std::streamoff>(offset));
                             in->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                             const auto got = in->gcount();
                             if (got <= 0) return false;
                             return sink.write(buffer.data(), static_cast<std::size_t>(got));
                           });
}

}  // namespace kivelo
