#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace kivelo {

// User text made safe to lay out in a row. Titles and names come from other members and may be
// megabytes long; laying such a text out whole freezes the window for seconds, so rows only ever
// measure a bounded prefix and show it elided to what fits. Where the full text matters (a form
// field), show the text itself.
class BoundedText {
public:
    // More than any row can show at any width, and cheap to lay out.
    static constexpr qsizetype kMaxChars = 1000;

    // At most `maxChars` UTF-16 units of `text`, never splitting a surrogate pair; a cut text
    // ends in "…" so that elision still shows it goes on.
    static QString clip(const QString &text, qsizetype maxChars = kMaxChars);

    // The text in at most `maxLines` lines of `width` pixels, wrapped at word boundaries (or
    // anywhere when a word is wider than a line), the last line elided. Line breaks in the text
    // count as spaces. Empty text gives no lines.
    static QStringList lines(const QString &text, const QFont &font, int width, int maxLines);

    // One line: lines(text, font, width, 1), or empty text.
    static QString elided(const QString &text, const QFont &font, int width);
};

} // namespace kivelo
