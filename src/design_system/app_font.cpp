/*
 * Narrows a fixed list of preferred families to those installed and makes them the application
 * font's families. install() passes the font database's names to familiesFrom() and touches the
 * font only if something is left.
 */
#include "design_system/app_font.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLoggingCategory>

#include <algorithm>

namespace kivelo {

namespace {
Q_LOGGING_CATEGORY(lcAppFont, "kivelo.font")
}  // namespace

const QStringList& AppFont::preferredFamilies()
{
    static const QStringList families{
        QStringLiteral("Noto Sans JP"),
        QStringLiteral("Noto Sans CJK JP"),
        QStringLiteral("Noto Sans"),  // Latin, Greek and Cyrillic in the Noto design
        QStringLiteral("Noto Sans Arabic"),
        QStringLiteral("Noto Naskh Arabic"),
        QStringLiteral("Noto Sans Devanagari"),
        QStringLiteral("Noto Sans Hebrew"),
        QStringLiteral("Noto Sans Thai"),
        QStringLiteral("Noto Sans Bengali"),
        QStringLiteral("Noto Sans Tamil"),
        QStringLiteral("Noto Sans CJK KR"),
        QStringLiteral("Noto Sans CJK SC"),
        QStringLiteral("Noto Sans CJK TC"),
        QStringLiteral("Noto Color Emoji"),
    };
    return families;
}

QStringList AppFont::familiesFrom(const QStringList& installed)
{
    QStringList chosen;
    // Looping over the preferences, not the installed names, gives the result its order: "noto
    // sans" and "Noto Sans JP" installed give "Noto Sans JP", "Noto Sans", in this list's
    // spelling.
    for (const QString& family : preferredFamilies()) {
        const bool present = std::any_of(installed.begin(), installed.end(), [&family](const QString& name) {
            return name.compare(family, Qt::CaseInsensitive) == 0;
        });
        if (present && !chosen.contains(family))
            chosen.append(family);
    }
    return chosen;
}

void AppFont::install()
{
    const QStringList families = familiesFrom(QFontDatabase::families());
    if (families.isEmpty()) {
        qCInfo(lcAppFont) << "No Noto face is installed; the platform's font stays";
        return;
    }
    // Starting from the current font keeps its size and weight. The later families supply glyphs
    // that the first one lacks.
    QFont font = QApplication::font();
    font.setFamilies(families);
    QApplication::setFont(font);
}

}  // namespace kivelo
