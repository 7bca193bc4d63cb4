/*
 * Turns request text into checked path segments and builds file paths and URLs from them. parse is
 * the gate: one segment that fails validSegment rejects the whole text. under and urlEncoded then
 * work from the stored segments, not from the text.
 */
#include "object_path.h"

#include <QByteArray>
#include <stdexcept>

namespace kivelo {

namespace {

bool validSegment(const std::string& segment) {
  if (segment.empty() || segment == "." || segment == ".." ||
      segment.size() > ObjectPath::kMaxSegmentLength) {
    return false;
  }
  for (const char c : segment) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
    // characters without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || c == '\\') return false;
  }
  return true;
}

}  // namespace

std::optional<ObjectPath> ObjectPath::parse(const std::string& text) {
  if (text.empty() || text.size() > kMaxLength) return std::nullopt;
  ObjectPath path;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = text.find('/', start);
    // A leading, trailing or doubled slash yields an empty segment: "a/" gives "a" and then "",
    // which is refused.
    std::string segment = text.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!validSegment(segment)) return std::nullopt;
    path._segments.push_back(std::move(segment));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  path._text = text;
  return path;
}

std::filesystem::path ObjectPath::under(const std::filesystem::path& root) const {
  const std::filesystem::path base = root.lexically_normal();
  std::filesystem::path result = base;
  for (const auto& segment : _segments) result /= segment;
  result = result.lexically_normal();
  // Purely lexical, so the file need not exist: /srv/x/a/b relative to /srv/x is a/b.
  const auto relative = result.lexically_relative(base);
  if (relative.empty() || *relative.begin() == "..")
    throw std::runtime_error("object path leaves its folder");
  return result;
}

std::string ObjectPath::urlEncoded() const {
  std::string out;
  for (const auto& segment : _segments) {
    if (!out.empty()) out += '/';
    out += QByteArray::fromStdString(segment).toPercentEncoding().toStdString();
  }
  return out;
}

}  // namespace kivelo
