#pragma once

#include <QStringList>

namespace kivelo {

// The type family of every text of the client: Noto Sans JP (its CJK packaging, Noto Sans CJK JP,
// is the same design and stands in where only that is installed), followed by the Noto faces of
// the scripts it lacks, so Arabic, Devanagari, Hebrew, Thai and the like in the translations and
// in members' own text are drawn in the same design instead of whatever face the system finds
// first.
class AppFont
{
public:
    // In order of preference; the first installed one is the family every style names.
    static const QStringList& preferredFamilies();
    // The preferred families that are among `installed` (compared without regard to case), in
    // preference order, each once. Empty when none is installed (the platform's face then stays).
    static QStringList familiesFrom(const QStringList& installed);
    // Makes the installed preferred families the application font's families (size and weight
    // stay the platform's); widgets that set a size keep these families.
    static void install();
};

}  // namespace kivelo
