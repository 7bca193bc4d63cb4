/*
 * Turns the group's members into a modal pick list with "Everyone" on top. The constructor watches
 * the member provider and draws once; render() runs again on a change and maps the value, error or
 * loading state onto the dialog. "Everyone" and the members report through separate callbacks. The
 * free function opens the dialog and suspends until it finishes.
 */
#include "ui/widget/todo/member_picker_dialog.h"

#include "i18n/locale_settings.h"
#include "state/todo/todo_state.h"
#include "ui/components/avatar_image.h"
#include "ui/components/person_mark.h"
#include "ui/components/ui_kit.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace kivelo {

using namespace Qt::StringLiterals;

MemberPickerDialog::MemberPickerDialog(ProviderContainer &container, bool assignedToAll,
                                       std::function<void(bool)> onAssignedToAll,
                                       std::function<void(QString)> onMemberSelected,
                                       std::optional<QString> selectedMemberId, QWidget *parent)
    : PickerDialog(t().todo().selectAssignee(), parent), _ref(container, this), _assignedToAll(assignedToAll),
      _onAssignedToAll(std::move(onAssignedToAll)), _onMemberSelected(std::move(onMemberSelected)),
      _selected(std::move(selectedMemberId)) {
    setObjectName(u"memberPickerDialog"_s);
    _ref.watch(groupMembersForTodoProvider, [this] { render(); });
    render();
}

void MemberPickerDialog::render() {
    const auto &members = _ref.read(groupMembersForTodoProvider);
    members.when(
        [&](const QList<User> &list) {
            // Drops the entries of the former pass; a changed member list is drawn whole, not
            // patched.
            clearEntries();
            addEntry(new PersonMark(PersonMark::Kind::everyone, 32, nullptr, PersonMark::Fill::secondaryBackground), t().common().everyone(), _assignedToAll,
                     [this] { _onAssignedToAll(true); }, u"memberPickerEveryone"_s);
            for (const User &member : list) {
                const QString id = member.id();
                addEntry(new AvatarImage(member, 32), member.name().value_or(u"Unknown"_s),
                         !_assignedToAll && _selected == id, [this, id] { _onMemberSelected(id); },
                         u"memberPickerEntry_"_s + id);
            }
        },
        [&](const std::exception_ptr &) { showError(t().error().prefix() + members.errorText()); },
        [&] { showLoading(); });
}

QCoro::Task<void> showMemberPickerDialog(QWidget *parent, ProviderContainer &container, bool assignedToAll,
                                         std::function<void(bool)> onAssignedToAll,
                                         std::function<void(QString)> onMemberSelected,
                                         std::optional<QString> selectedMemberId) {
    // Tracks the dialog across the wait: if its parent destroys it meanwhile, the pointer is null
    // and there is nothing left to delete.
    QPointer<MemberPickerDialog> dialog =
        new MemberPickerDialog(container, assignedToAll, std::move(onAssignedToAll), std::move(onMemberSelected),
                               std::move(selectedMemberId), parent);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog) {
        dialog->deleteLater();
    }
}

} // namespace kivelo
