#pragma once

#include <QString>

#include <optional>

namespace kivelo {

// Looks at a file's bytes before it is uploaded as a picture or a video: a file's name says
// nothing about what it holds, and a text file named ".jpg" stored as a photo becomes a broken tile
// (and, in the album, a broken cover).
class MediaFileCheck {
public:
    enum class Accept { pictures, picturesAndVideos };

    // Nothing when the file can be read and its content is a picture (a decodable one, where this
    // build can decode the format) or, when accepted, a video; else "<file name>: <reason>".
    static std::optional<QString> problem(const QString &path, Accept accept);
};

} // namespace kivelo
