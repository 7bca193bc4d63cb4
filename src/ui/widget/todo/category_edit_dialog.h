#pragma once

#include "model/core/todo/todo_category.h"

#include "widgets/dialog_frame.h"
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kivelo {

// Asks for a todo category's name, to add one or to rename `category`. Saving hands the trimmed
// name to `onSave`, which answers whether the write went through; the dialog closes only then and
// otherwise stays open with the name and an error text.
class CategoryEditDialog : public DialogFrame {
    Q_OBJECT

public:
    using OnSave = std::function<QCoro::Task<bool>(QString)>;
    CategoryEditDialog(std::optional<TodoCategory> category, OnSave onSave, QWidget *parent);

    bool isSaving() const { return _saving; }

private:
    static QCoro::Task<void> save(CategoryEditDialog *self);
    void setSaving(bool saving);

    std::optional<TodoCategory> _category;
    OnSave _onSave;
    bool _saving = false;
    QLineEdit *_name;
    QLabel *_error;
    QPushButton *_cancel;
    QPushButton *_save;
};

} // namespace kivelo
