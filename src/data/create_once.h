#pragma once

// Every create the client sends goes through here, so that the member's next click after a lost
// answer (the backend stored the row, its answer never came) stores nothing twice:
// - a form or action makes the new row's id once (`CreateOnce`) and sends that id with every
//   attempt, until the write is known stored;
// - the insert asks the backend to leave a row already stored under that key as it is (its own
//   conflict handling on the key, `on_conflict=id` with `resolution=ignore-duplicates`), so an
//   attempt whose row is there already counts as done;
// - a field an attempt sends with another value than an earlier attempt under the same key sent
//   (a payer picked between two Registers) is then written to the stored row, so the retry keeps
//   every field the member set. An attempt that repeats the earlier ones sends nothing more.
//
//   CreateOnce _create;                              // a member of the form
//   row.insert(u"id"_s, _create.id());               // the same id for every attempt
//   co_await insertOnce(client, u"expenses"_s, row); // stored once however often it is sent
//   _create.stored();                                // known stored: the next create is a new row

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace kivelo {

class SupabaseClient;

// The id of the row one form or action creates: made at first use and the same for every attempt
// until `stored()`, after which the next create makes another.
class CreateOnce {
public:
    QString id();
    // The write is known stored: the form's next create is another row.
    void stored() { _id.clear(); }
    bool hasId() const { return !_id.isEmpty(); }

private:
    QString _id;
};

// The id a form kept for its create, or a new one for a caller with none (a create it never sends
// again).
QString keptOrNewId(const QString &kept);

// The id of a row that only links others (a picture to its expense): the same for the same linked
// ids, so an attempt sent again names the row the earlier one stored.
QString linkRowId(const QStringList &linkedIds);

// Inserts `rows` (one object, or an array of objects of the same keys) so that sending it again
// stores it once; `key` names the columns (comma-separated) of the table's primary key or unique
// constraint that each row carries. Every other refusal stays a failure (another unique value
// taken, a row the backend's rules refuse).
QCoro::Task<void> insertOnce(SupabaseClient *client, QString table, QJsonValue rows, QString key = QStringLiteral("id"));

// The same for one row keyed by `id`, answering the stored row with the `select` columns (as the
// backend holds it, also when an earlier attempt stored it).
QCoro::Task<QJsonObject> insertOnceReturning(SupabaseClient *client, QString table, QJsonObject row,
                                             QString select = QStringLiteral("*"));

// The client itself changed `fields` of a row it may create again under `id` (a new row set aside
// after its save failed part-way): the next attempt writes its own values of them to the row.
void changedAfterCreate(const QString &table, const QString &id, const QJsonObject &fields);

namespace create_once_detail {
// The fields of `row` to write to the stored row after its insert: those whose value differs from
// what an earlier attempt under the same key sent (never a key column nor `created_at`; with
// `updated_at` when there is any other). Records `row` as an attempt of its key.
QJsonObject changedSinceEarlierAttempts(const QString &table, const QStringList &keyColumns, const QJsonObject &row);
// Records `row` as an attempt of the create named by `key` (table and key values).
void remember(const QString &key, const QJsonObject &row);
// Forgets every recorded attempt (tests).
void forgetAttempts();
} // namespace create_once_detail

} // namespace kivelo
