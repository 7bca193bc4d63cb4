#pragma once

#include <QSettings>
#include <QString>

#include <memory>

namespace kivelo {

// The process-wide location of the local key-value preference store: a JSON file in the
// platform's per-user settings location, read and written through QSettings. JSON keeps the four
// value types apart (text, list of texts, truth value, number), so an absent entry, an empty text
// and an empty list stay three different things across runs.
//
// Every caller opens its own QSettings on the same file; QSettings shares the parsed content and
// writes the file atomically. A file that is not valid JSON reads as empty and is left untouched
// until something is saved.
class PreferenceStore
{
public:
    // A fresh handle on the store. Call sync() and check status() after writing.
    static std::unique_ptr<QSettings> open();

    // Moves the store to the given file for the rest of the process (tests point it into a
    // temporary directory); an empty path restores the platform location.
    static void setFilePath(const QString& path);

    // The file the store currently lives in.
    static QString filePath();

private:
    static QString _filePath;
};

}  // namespace kivelo
