#pragma once

#include "reactive/reactive.h"
#include "ui/components/picker_dialog.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace kivelo {

// Chooses a todo's assignee: "Everyone" first, then the group's members with their avatars.
class MemberPickerDialog : public PickerDialog {
    Q_OBJECT

public:
    MemberPickerDialog(ProviderContainer &container, bool assignedToAll, std::function<void(bool)> onAssignedToAll,
                       std::function<void(QString)> onMemberSelected, std::optional<QString> selectedMemberId,
                       QWidget *parent);

private:
    void render();

    WidgetRef _ref;
    bool _assignedToAll;
    std::function<void(bool)> _onAssignedToAll;
    std::function<void(QString)> _onMemberSelected;
    std::optional<QString> _selected;
};

// Shows the picker modally; completes when it closes. A choice calls exactly one callback
// (`onAssignedToAll` only ever with true); closing it otherwise calls none.
QCoro::Task<void> showMemberPickerDialog(QWidget *parent, ProviderContainer &container, bool assignedToAll,
                                         std::function<void(bool)> onAssignedToAll,
                                         std::function<void(QString)> onMemberSelected,
                                         std::optional<QString> selectedMemberId);

} // namespace kivelo
