#include "ui/widget/todo/category_edit_dialog.h"

#include "i18n/locale_settings.h"

namespace kivelo {

namespace {

CategoryEditor::Config todoCategoryEditor(bool adding, CategoryEditDialog::OnSave onSave) {
    CategoryEditor::Config config;
    config.names = QStringLiteral("category");
    config.title = [adding] { return adding ? t().todo().addCategory() : t().todo().editCategory(); };
    config.nameCaption = [] { return t().todo().categoryName(); };
    config.nameHint = [] { return t().todo().enterCategoryName(); };
    config.saveLabel = [adding] { return adding ? t().common().add() : t().common().save(); };
    config.emptyNameMessage = [] { return t().todo().pleaseEnterCategoryName(); };
    // Enter in the name field does nothing further: only the button saves.
    config.enterSaves = false;
    config.save = [onSave = std::move(onSave)](CategoryDraft draft) {
        // A failed write closes the dialog as a stored one does; the reloaded list shows what is stored.
        return categoryWriteUntold(onSave(draft.name));
    };
    return config;
}

} // namespace

CategoryEditDialog::CategoryEditDialog(std::optional<TodoCategory> category, OnSave onSave, QWidget *parent)
    : CategoryEditor(todoCategoryEditor(!category, std::move(onSave)),
                     CategoryDraft{category ? category->name() : QString(), std::nullopt, QString(), QString(), QString()},
                     parent) {}

} // namespace kivelo
