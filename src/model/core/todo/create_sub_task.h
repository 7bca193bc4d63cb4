#pragma once

#include <QString>

namespace kivelo {

// What one sub-task write stores, built by the todo form; the todo repository turns it into a row.
struct CreateSubTask {
    QString id = {};
    QString title = {};
    QString todoId = {};
    int sortOrder = 0;
    bool completed = false;

    bool operator==(const CreateSubTask &) const = default;
};

} // namespace kivelo
