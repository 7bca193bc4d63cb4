#pragma once

#include "reactive/reactive.h"
#include "ui/components/picker_dialog.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace kivelo {

// Chooses a todo's category: "No category" first, then the group's categories with their colour.
class CategoryPickerDialog : public PickerDialog {
    Q_OBJECT

public:
    using OnSelected = std::function<void(std::optional<QString>)>;
    CategoryPickerDialog(ProviderContainer &container, OnSelected onSelected,
                         std::optional<QString> selectedCategoryId, QWidget *parent);

private:
    void render();

    WidgetRef _ref;
    OnSelected _onSelected;
    std::optional<QString> _selected;
};

// Shows the picker modally; completes when it closes. `onSelected` gets the chosen id (none for
// "No category") and is not called when the picker is closed without a choice.
QCoro::Task<void> showCategoryPickerDialog(QWidget *parent, ProviderContainer &container,
                                           CategoryPickerDialog::OnSelected onSelected,
                                           std::optional<QString> selectedCategoryId);

} // namespace kivelo
