/*
 * Looks up values in raw JSON rows of album media and derives a file name for downloads. The
 * lookups report no errors: a missing or wrongly typed value turns into an empty text, an empty
 * object or false, and the work goes on with that. The picture's own data sits in a nested object,
 * which image() fetches for the functions that need it.
 */
#include "model/core/album/album_media_row.h"

#include <QJsonValue>
#include <QRegularExpression>

namespace kivelo::AlbumMediaRow {

namespace {

QString text(const QJsonObject &object, const char *key) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

} // namespace

QString id(const QJsonObject &row) { return text(row, "id"); }

// toObject() gives an empty object for a missing or non-object value; imageId() is then empty and
// isVideo() false.
QJsonObject image(const QJsonObject &row) { return row.value(QLatin1String("app_images")).toObject(); }

QString imageId(const QJsonObject &row) { return text(image(row), "id"); }

bool isVideo(const QJsonObject &row) { return text(image(row), "mime_type").startsWith(QLatin1String("video/")); }

bool isFromChildAlbum(const QJsonObject &row) { return row.value(QLatin1String("is_from_child_album")).toBool(false); }

QString albumTitle(const QJsonObject &row) { return text(row, "album_title"); }

QString downloadFileName(const QJsonObject &row, const QString &fallback) {
    const QJsonObject stored = image(row);
    QString key = text(stored, "r2_object_key");
    if (key.isEmpty()) key = text(stored, "file_path");
    // Only the last segment, whichever separator the key uses.
    QString name = key.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    // Characters that are separators, reserved or invisible on some system become "_"; leading
    // dots and trailing dots or blanks go, so the name is neither hidden nor "." / "..".
    static const QRegularExpression unsafe(QStringLiteral("[\\x00-\\x1f\\x7f<>:\"/\\\\|?*]"));
    name.replace(unsafe, QStringLiteral("_"));
    while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))) name.chop(1);
    static const QRegularExpression reserved(QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])(\\..*)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Has to follow the stripping of dots: "a/..con.txt" is first reduced to "con.txt" and then
    // becomes "_con.txt".
    if (reserved.match(name).hasMatch()) name.prepend(QLatin1Char('_'));
    name.truncate(200);
    if (name.isEmpty()) name = fallback;
    // Checked after the cut to 200, so a name that lost its suffix gets a new one and can reach
    // 204 characters; a fallback without a dot is extended too.
    if (!name.contains(QLatin1Char('.'))) name += isVideo(row) ? QStringLiteral(".mp4") : QStringLiteral(".jpg");
    return name;
}

} // namespace kivelo::AlbumMediaRow
