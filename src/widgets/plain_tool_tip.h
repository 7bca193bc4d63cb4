#pragma once

#include <QString>

namespace kivelo {

// A tool tip that shows `text` exactly as written. Qt shows a tool tip that looks like markup as
// rich text, and rich text loads what an <img> names (on Windows even a network share of the
// writer's choosing): every tool tip carrying text from the backend or the user goes through here.
// The text is escaped and wrapped as rich text of its own, so it neither renders nor loads
// anything, and its line breaks and spaces stay.
inline QString plainToolTip(const QString &text) {
    if (text.isEmpty()) return {};
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace kivelo
