#include "model/core/todo/todo_category.h"

#include "foundation/core/json_reader.h"
#include "model/core/account/record_text.h"

#include <QHashFunctions>

namespace kivelo {

TodoCategory::TodoCategory(QString id, QString name, std::optional<QString> color, QString groupId, int sortOrder)
    : _id(std::move(id)), _name(std::move(name)), _color(std::move(color)), _groupId(std::move(groupId)),
      _sortOrder(sortOrder) {}

TodoCategory TodoCategory::fromJson(const QJsonObject &json) {
    try {
        const JsonReader r(json);
        return TodoCategory(r.string(QStringLiteral("id")), r.string(QStringLiteral("name")),
                            r.stringOrNull(QStringLiteral("color")), r.string(QStringLiteral("group_id")),
                            r.truncated<int>(QStringLiteral("sort_order")));
    } catch (const RecordFormatException &e) {
        throw RecordText::inRecord(e, "TodoCategory");
    }
}

OrderedJsonObject TodoCategory::toJson() const {
    OrderedJsonObject json;
    json.insert(QStringLiteral("id"), _id)
        .insert(QStringLiteral("name"), _name)
        .insert(QStringLiteral("color"), _color)
        .insert(QStringLiteral("group_id"), _groupId)
        .insert(QStringLiteral("sort_order"), _sortOrder);
    return json;
}

QString TodoCategory::toString() const {
    return QStringLiteral("TodoCategory(id: %1, name: %2, color: %3, groupId: %4, sortOrder: %5)")
        .arg(_id, _name, RecordText::of(_color), _groupId, RecordText::of(_sortOrder));
}

size_t qHash(const TodoCategory &c, size_t seed) {
    return qHashMulti(seed, QStringLiteral("TodoCategory"), c.id(), c.name(), c.color().value_or(QString()),
                      c.color().has_value(), c.groupId(), c.sortOrder());
}

} // namespace kivelo
