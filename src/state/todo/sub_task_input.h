/*
 * Carries a sub-task's id, title, tick and position by value; the notifier edits a row by putting
 * a changed copy in its place.
 */
#pragma once

#include <QString>

#include <optional>

namespace kivelo {

// One editable sub-task row of the todo form.
class SubTaskInput {
public:
    SubTaskInput(QString id, QString title, bool isCompleted, int sortOrder)
        : _id(std::move(id)), _title(std::move(title)), _isCompleted(isCompleted), _sortOrder(sortOrder) {}

    // An empty argument keeps the current value, so copyWith(std::nullopt, 2) moves a row and
    // leaves its tick alone. Id and title cannot be changed here.
    SubTaskInput copyWith(std::optional<bool> isCompleted, std::optional<int> sortOrder = std::nullopt) const {
        return SubTaskInput(_id, _title, isCompleted.value_or(_isCompleted), sortOrder.value_or(_sortOrder));
    }

    const QString &id() const { return _id; }
    const QString &title() const { return _title; }
    bool isCompleted() const { return _isCompleted; }
    int sortOrder() const { return _sortOrder; }

private:
    QString _id;
    QString _title;
    bool _isCompleted;
    int _sortOrder;
};

} // namespace kivelo
