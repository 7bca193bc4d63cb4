#pragma once

#include "model/core/todo/todo_category.h"
#include "ui/components/category_manager.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace kivelo {

// Asks for a todo category's name, to add one or to rename `category`. Saving hands the trimmed
// name to `onSave`, which answers whether the write went through; the dialog closes only then and
// otherwise stays open with the name and an error text.
class CategoryEditDialog : public CategoryEditor {
    Q_OBJECT

public:
    using OnSave = std::function<QCoro::Task<bool>(QString)>;
    CategoryEditDialog(std::optional<TodoCategory> category, OnSave onSave, QWidget *parent);
};

} // namespace kivelo
