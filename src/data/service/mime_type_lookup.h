#pragma once

#include <QString>

#include <optional>

namespace kivelo {

// The MIME type of a file from its name's extension (the common public extension table, matched
// without regard to case). The bytes are never looked at.
class MimeTypeLookup {
public:
    // "image/jpeg" for "/tmp/a.JPG"; nothing for an unknown or missing extension.
    static std::optional<QString> forPath(const QString& path);
    // The text after the last "/": "jpeg" for "image/jpeg".
    static QString subtype(const QString& mimeType);
};

}  // namespace kivelo
