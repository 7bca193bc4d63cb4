#include "ui/widget/todo/category_picker_dialog.h"

#include "i18n/locale_settings.h"
#include "state/todo/todo_state.h"
#include "ui/components/ui_kit.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace kivelo {

using namespace Qt::StringLiterals;

CategoryPickerDialog::CategoryPickerDialog(ProviderContainer &container, OnSelected onSelected,
                                           std::optional<QString> selectedCategoryId, QWidget *parent)
    : PickerDialog(t().todo().selectCategory(), parent), _ref(container, this), _onSelected(std::move(onSelected)),
      _selected(std::move(selectedCategoryId)) {
    setObjectName(u"categoryPickerDialog"_s);
    _ref.watch(todoCategoriesProvider, [this] { render(); });
    render();
}

void CategoryPickerDialog::render() {
    const auto &categories = _ref.read(todoCategoriesProvider);
    const AppColorSlot secondary = AppColorSlot::secondaryLabel;
    categories.when(
        [&](const QList<TodoCategory> &list) {
            // Built from nothing, since render() runs again after a change and would otherwise
            // append the same categories twice.
            clearEntries();
            addEntry(UiKit::icon(u"category"_s, 20, secondary), t().todo().noCategory(), !_selected,
                     [this] { _onSelected(std::nullopt); }, u"categoryPickerNone"_s);
            for (const TodoCategory &category : list) {
                // A category that yields no colour gets the icon "No category" has.
                const auto color = UiKit::categoryColor(category.color());
                QWidget *leading = color ? UiKit::dot(*color, 20, nullptr)
                                         : UiKit::icon(u"category"_s, 20, secondary);
                // Copied for the callback, which runs long after this pass over the list.
                const QString id = category.id();
                addEntry(leading, category.name(), _selected == id, [this, id] { _onSelected(id); },
                         u"categoryPickerEntry_"_s + id);
            }
        },
        [&](const std::exception_ptr &) { showError(t().error().prefix() + categories.errorText()); },
        [&] { showLoading(); });
}

QCoro::Task<void> showCategoryPickerDialog(QWidget *parent, ProviderContainer &container,
                                           CategoryPickerDialog::OnSelected onSelected,
                                           std::optional<QString> selectedCategoryId) {
    // The dialog can be destroyed with its parent during the wait; the pointer is then null and
    // deleteLater() is skipped.
    QPointer<CategoryPickerDialog> dialog =
        new CategoryPickerDialog(container, std::move(onSelected), std::move(selectedCategoryId), parent);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog) {
        dialog->deleteLater();
    }
}

} // namespace kivelo
