#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kivelo {

// A relative object path such as "<group>/<id>" that can only name a file inside the folder it
// is used under: no empty, "." or ".." segment (so no absolute path and no way up), no backslash
// and no control character. Requests' paths are parsed into this before any file is touched.
class ObjectPath {
 public:
  static constexpr std::size_t kMaxLength = 1024;
  static constexpr std::size_t kMaxSegmentLength = 255;

  static std::optional<ObjectPath> parse(const std::string& text);

  const std::string& text() const { return _text; }
  const std::vector<std::string>& segments() const { return _segments; }
  const std::string& first() const { return _segments.front(); }
  // The file under `root`; throws if it would lie outside (it cannot, by construction).
  std::filesystem::path under(const std::filesystem::path& root) const;
  // For URLs: every segment percent-encoded, "/" between them.
  std::string urlEncoded() const;

 private:
  std::string _text;
  std::vector<std::string> _segments;
};

}  // namespace kivelo
