#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace kivelo {

// An edit that makes the child rows of one parent (a todo's sub-tasks, a recipe's steps) exactly
// `rows`, split by the ids the parent has now, for a backend without a server function that does
// it in one transaction. The caller inserts `added` first, then updates `kept`, and deletes
// `removed` last: a failure at the insert changes nothing, a later one leaves old and new rows side
// by side (never fewer: nothing the user added is lost), and sending the same edit again completes
// it. Only the parent's own rows are updated or deleted, so a
// new row whose id another parent uses fails on the duplicate key instead of being moved over.
struct ChildRowsEdit {
    QJsonArray kept;     // rows whose id the parent has: updated (their creation time left out)
    QJsonArray added;    // rows with a new id: inserted
    QStringList removed; // ids the parent has and `rows` lacks: deleted

    // `stored`: the parent's current rows, objects with at least "id". Every row of `rows` gets
    // `parentColumn` = `parentId`; a row without an id throws Exception.
    static ChildRowsEdit split(const QJsonArray &stored, const QJsonArray &rows, const QString &parentColumn,
                               const QString &parentId);
};

} // namespace kivelo
