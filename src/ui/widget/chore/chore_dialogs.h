#pragma once

#include "model/core/chore/chore_preset.h"
#include "model/core/chore/chore_schedule.h"

#include <optional>

class QWidget;

namespace kivelo {

class ProviderContainer;

// The chore dialogs as the page and the other dialogs open them: each opens its dialog over
// `window` and returns at once; what it writes, it reloads itself.
void showChoreAddSelectionDialog(QWidget *window, ProviderContainer &container);
void showChoreFormDialog(QWidget *window, ProviderContainer &container);
void showChoreFormDialogWithPreset(QWidget *window, ProviderContainer &container, ChorePreset preset);
void showChoreScheduleFormDialog(QWidget *window, ProviderContainer &container,
                                 std::optional<ChoreSchedule> schedule = std::nullopt);
void showChoreScheduleListDialog(QWidget *window, ProviderContainer &container);
void showChorePresetFormDialog(QWidget *window, ProviderContainer &container,
                               std::optional<ChorePreset> preset = std::nullopt);
void showChorePresetManageDialog(QWidget *window, ProviderContainer &container);
void showChoreTemplateSelectDialog(QWidget *window, ProviderContainer &container);

} // namespace kivelo
