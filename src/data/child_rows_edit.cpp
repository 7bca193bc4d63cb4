/*
 * Sorts rows by id alone, in memory: the set of stored ids decides between kept and added, the set
 * of wanted ids decides what is removed.
 */
#include "data/child_rows_edit.h"

#include "foundation/core/exception.h"

#include <QSet>

namespace kivelo {

using namespace Qt::StringLiterals;

// Stored a, b with rows b, c gives kept b, added c, removed a.
ChildRowsEdit ChildRowsEdit::split(const QJsonArray &stored, const QJsonArray &rows, const QString &parentColumn,
                                   const QString &parentId) {
    QSet<QString> storedIds;
    for (const QJsonValue &row : stored) {
        storedIds.insert(row.toObject().value(u"id"_s).toString());
    }
    ChildRowsEdit edit;
    QSet<QString> wanted;
    for (const QJsonValue &value : rows) {
        QJsonObject row = value.toObject();
        const QString id = row.value(u"id"_s).toString();
        // A missing or non-string id also reads as empty here.
        if (id.isEmpty()) {
            throw Exception(u"Every row needs an id"_s);
        }
        wanted.insert(id);
        // Overwrites any parent id the row came with.
        row.insert(parentColumn, parentId);
        if (storedIds.contains(id)) {
            // An update keeps the row's creation time.
            row.remove(u"created_at"_s);
            edit.kept.append(row);
        } else {
            edit.added.append(row);
        }
    }
    // Empty `rows` puts every stored id into removed.
    for (const QJsonValue &row : stored) {
        const QString id = row.toObject().value(u"id"_s).toString();
        if (!wanted.contains(id)) edit.removed.append(id);
    }
    return edit;
}

} // namespace kivelo
