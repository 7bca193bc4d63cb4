#pragma once

#include <httplib.h>

#include <filesystem>
#include <string>

namespace kivelo {

struct Settings;

// The stand-in's files in its data folder: <data>/<service>/<bucket>/<object path>, with
// unfinished writes in <data>/tmp so that a reader never sees half a file.
class FileStore {
 public:
  // Throws ServiceError 503 when the gateway was started without a data folder.
  static std::filesystem::path bucketRoot(const Settings& settings, const std::string& service,
                                          const std::string& bucket);
  static std::filesystem::path folder(const Settings& settings, const std::string& name);
  // A fresh name in <data>/tmp.
  static std::filesystem::path tempFile(const Settings& settings);
  // Moves a finished temporary file into place (creating folders), replacing what was there.
  static void install(const std::filesystem::path& temp, const std::filesystem::path& file);
  static void write(const Settings& settings, const std::filesystem::path& file, const std::string& bytes);
  // Answers with the file's bytes, streamed (range requests included); 404 when it is gone.
  static void serve(httplib::Response& res, const std::filesystem::path& file, const std::string& contentType,
                    const std::string& cacheControl);
};

}  // namespace kivelo
