/*
 * Forwards each call straight to the static open function of one dialog class and keeps no state
 * between calls. The concrete dialog headers are included here alone, so a caller that includes
 * the matching header depends on the preset and schedule models and not on the dialog classes.
 */
#include "ui/widget/chore/chore_dialogs.h"

#include "ui/widget/chore/chore_add_selection_dialog.h"
#include "ui/widget/chore/chore_form_dialog.h"
#include "ui/widget/chore/chore_preset_form_dialog.h"
#include "ui/widget/chore/chore_schedule_form_dialog.h"
#include "ui/widget/chore/chore_schedule_list_dialog.h"
#include "ui/widget/chore/chore_template_manager.h"

namespace kivelo {

void showChoreAddSelectionDialog(QWidget *window, ProviderContainer &container) {
    ChoreAddSelectionDialog::open(window, container);
}

void showChoreFormDialog(QWidget *window, ProviderContainer &container) { ChoreFormDialog::open(window, container); }

void showChoreFormDialogWithPreset(QWidget *window, ProviderContainer &container, ChorePreset preset) {
    // The preset arrives by value and is moved on, so the caller's own object stays untouched
    // unless the caller moved it in.
    ChoreFormDialog::open(window, container, std::move(preset));
}

void showChoreScheduleFormDialog(QWidget *window, ProviderContainer &container, std::optional<ChoreSchedule> schedule) {
    // An empty optional, the header's default, is passed through as it is; the dialog itself
    // decides what to do without a schedule.
    ChoreScheduleFormDialog::open(window, container, std::move(schedule));
}

void showChoreScheduleListDialog(QWidget *window, ProviderContainer &container) {
    ChoreScheduleListDialog::open(window, container);
}

void showChorePresetFormDialog(QWidget *window, ProviderContainer &container, std::optional<ChorePreset> preset) {
    ChorePresetFormDialog::open(window, container, std::move(preset));
}

void showChorePresetManageDialog(QWidget *window, ProviderContainer &container) {
    ChorePresetManageDialog::open(window, container);
}

void showChoreTemplateSelectDialog(QWidget *window, ProviderContainer &container) {
    ChoreTemplateSelectDialog::open(window, container);
}

} // namespace kivelo
