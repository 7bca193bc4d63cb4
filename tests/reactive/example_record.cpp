#include "example_record.h"

#include "foundation/core/json_reader.h"

namespace kivelo {

ExampleRecord::ExampleRecord(QString id, QString title, std::optional<QString> memo, int sortOrder,
                             bool isDone, Timestamp createdAt, std::optional<Timestamp> dueAt)
    : _id(std::move(id)), _title(std::move(title)), _memo(std::move(memo)), _sortOrder(sortOrder),
      _isDone(isDone), _createdAt(createdAt), _dueAt(dueAt) {}

ExampleRecord ExampleRecord::fromJson(const QJsonObject &json) {
    const JsonReader r(json);
    return ExampleRecord(r.string(QStringLiteral("id")), r.string(QStringLiteral("title")),
                         r.stringOrNull(QStringLiteral("memo")), r.integer(QStringLiteral("sort_order"), 0),
                         r.boolean(QStringLiteral("is_done"), false), r.timestamp(QStringLiteral("created_at")),
                         r.timestampOrNull(QStringLiteral("due_at")));
}

OrderedJsonObject ExampleRecord::toJson() const {
    OrderedJsonObject json;
    json.insert(QStringLiteral("id"), _id)
        .insert(QStringLiteral("title"), _title)
        .insert(QStringLiteral("memo"), _memo)
        .insert(QStringLiteral("sort_order"), _sortOrder)
        .insert(QStringLiteral("is_done"), _isDone)
        .insert(QStringLiteral("created_at"), _createdAt)
        .insert(QStringLiteral("due_at"), _dueAt);
    return json;
}

ExampleRecord ExampleRecord::copyWith(const Changes &c) const {
    return ExampleRecord(_id, c.title.value_or(_title), c.memo.value_or(_memo), c.sortOrder.value_or(_sortOrder),
                         c.isDone.value_or(_isDone), _createdAt, c.dueAt.value_or(_dueAt));
}

QString ExampleRecord::toString() const {
    const auto orNull = [](const auto &v, auto text) { return v ? text(*v) : QStringLiteral("null"); };
    return QStringLiteral("ExampleRecord(id: %1, title: %2, memo: %3, sortOrder: %4, isDone: %5, createdAt: %6, dueAt: %7)")
        .arg(_id, _title, orNull(_memo, [](const QString &s) { return s; }))
        .arg(_sortOrder)
        .arg(_isDone ? QStringLiteral("true") : QStringLiteral("false"), _createdAt.toIso8601(),
             orNull(_dueAt, [](const Timestamp &t) { return t.toIso8601(); }));
}

} // namespace kivelo
