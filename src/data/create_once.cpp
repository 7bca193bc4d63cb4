#include "data/create_once.h"

#include "foundation/core/uuid.h"
#include "supabase/supabase_client.h"

#include <QHash>
#include <QJsonArray>
#include <QMutex>
#include <QMutexLocker>
#include <QUuid>

#include <utility>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// What earlier attempts sent, by table and key. A create is sent again only by the form or action
// that made its id, within minutes; the oldest are forgotten beyond a bound so the record never
// grows with a long session.
constexpr qsizetype kRememberedCreates = 512;

struct Attempts {
    QMutex mutex;
    QHash<QString, QList<QJsonObject>> sent;
    QList<QString> order;
};

Attempts &createAttempts() {
    static Attempts record;
    return record;
}

QStringList createKeyColumnsOf(const QString &key) {
    QStringList columns;
    for (const QString &column : key.split(u',', Qt::SkipEmptyParts)) columns.append(column.trimmed());
    return columns;
}

QString createAttemptKey(const QString &table, const QStringList &keyColumns, const QJsonObject &row) {
    QString key = table;
    for (const QString &column : keyColumns) {
        key += u'\n';
        key += row.value(column).toVariant().toString();
    }
    return key;
}

QList<QJsonObject> createRowsOf(const QJsonValue &rows) {
    QList<QJsonObject> list;
    if (rows.isObject()) {
        list.append(rows.toObject());
    } else {
        for (const QJsonValue &row : rows.toArray()) list.append(row.toObject());
    }
    return list;
}

PostgrestQuery createPatchOf(SupabaseClient *client, const QString &table, const QStringList &keyColumns,
                       const QJsonObject &row, const QJsonObject &patch) {
    PostgrestQuery query = client->from(table).update(patch);
    for (const QString &column : keyColumns) query.eq(column, row.value(column));
    return query;
}

} // namespace

QString CreateOnce::id() {
    if (_id.isEmpty()) _id = Uuid::v4();
    return _id;
}

QString keptOrNewId(const QString &kept) { return kept.isEmpty() ? Uuid::v4() : kept; }

QString linkRowId(const QStringList &linkedIds) {
    // A fixed namespace of this client's own: name-based ids never meet the random ones.
    static const QUuid kLinks = QUuid::fromString(u"6f1d2a4e-3c7b-4e59-9a0d-5b8c1e2f7a31"_s);
    return QUuid::createUuidV5(kLinks, linkedIds.join(u'/')).toString(QUuid::WithoutBraces);
}

namespace create_once_detail {

QJsonObject changedSinceEarlierAttempts(const QString &table, const QStringList &keyColumns, const QJsonObject &row) {
    Attempts &record = createAttempts();
    const QMutexLocker lock(&record.mutex);
    const QString key = createAttemptKey(table, keyColumns, row);
    QList<QJsonObject> &earlier = record.sent[key];
    QJsonObject changed;
    for (auto field = row.constBegin(); field != row.constEnd(); ++field) {
        const QString &column = field.key();
        // Bookkeeping stamps differ in every attempt: they alone never make a write.
        if (keyColumns.contains(column) || column == u"created_at"_s || column == u"updated_at"_s) continue;
        for (const QJsonObject &sent : std::as_const(earlier)) {
            if (sent.contains(column) && sent.value(column) != field.value()) {
                changed.insert(column, field.value());
                break;
            }
        }
    }
    if (!changed.isEmpty() && row.contains(u"updated_at"_s)) changed.insert(u"updated_at"_s, row.value(u"updated_at"_s));
    if (earlier.isEmpty()) {
        record.order.append(key);
        if (record.order.size() > kRememberedCreates) record.sent.remove(record.order.takeFirst());
    }
    earlier.append(row);
    return changed;
}

void remember(const QString &key, const QJsonObject &row) {
    Attempts &record = createAttempts();
    const QMutexLocker lock(&record.mutex);
    QList<QJsonObject> &earlier = record.sent[key];
    if (earlier.isEmpty()) {
        record.order.append(key);
        if (record.order.size() > kRememberedCreates) record.sent.remove(record.order.takeFirst());
    }
    earlier.append(row);
}

void forgetAttempts() {
    Attempts &record = createAttempts();
    const QMutexLocker lock(&record.mutex);
    record.sent.clear();
    record.order.clear();
}

} // namespace create_once_detail

void changedAfterCreate(const QString &table, const QString &id, const QJsonObject &fields) {
    QJsonObject row = fields;
    row.insert(u"id"_s, id);
    create_once_detail::remember(createAttemptKey(table, {u"id"_s}, row), row);
}

QCoro::Task<void> insertOnce(SupabaseClient *client, QString table, QJsonValue rows, QString key) {
    const QStringList keyColumns = createKeyColumnsOf(key);
    QList<std::pair<QJsonObject, QJsonObject>> patches;
    for (const QJsonObject &row : createRowsOf(rows)) {
        QJsonObject patch = create_once_detail::changedSinceEarlierAttempts(table, keyColumns, row);
        if (!patch.isEmpty()) patches.append({row, std::move(patch)});
    }
    co_await client->from(table).upsert(rows, key, true).execute();
    // Whether this attempt stored the row or an earlier one did, it now holds what the member set.
    for (const auto &[row, patch] : std::as_const(patches)) {
        co_await createPatchOf(client, table, keyColumns, row, patch).execute();
    }
}

QCoro::Task<QJsonObject> insertOnceReturning(SupabaseClient *client, QString table, QJsonObject row, QString select) {
    const QStringList keyColumns{u"id"_s};
    const QJsonObject patch = create_once_detail::changedSinceEarlierAttempts(table, keyColumns, row);
    QJsonArray stored = co_await client->from(table).upsert(row, u"id"_s, true).select(select).rows();
    if (!patch.isEmpty()) {
        PostgrestQuery query = createPatchOf(client, table, keyColumns, row, patch);
        query.select(select);
        stored = co_await query.rows();
    }
    // An earlier attempt's row is not in the answer of an insert that left it as it was.
    if (!stored.isEmpty()) co_return stored.first().toObject();
    co_return co_await client->from(table).select(select).eq(u"id"_s, row.value(u"id"_s)).single();
}

} // namespace kivelo
