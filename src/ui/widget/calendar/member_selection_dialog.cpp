/*
 * Lets the user tick members and reports each change at once to the caller. Two inputs meet here:
 * the member list from groupMembersProvider, which decides the rows, and _selectedIds, which
 * decides the ticks. render() rebuilds the rows when the provider changes, while toggleMember()
 * changes the ids, refreshes only the ticks and then calls the callback. Because the selection
 * lives outside the widgets, it survives a rebuild of the rows.
 */
#include "ui/widget/calendar/member_selection_dialog.h"

#include "i18n/locale_settings.h"
#include "state/calendar/calendar_state.h"
#include "ui/components/avatar_image.h"
#include "ui/components/loading_view.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/calendar/calendar_dialog_parts.h"
#include "widgets/clickable.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace kivelo {

using namespace Qt::StringLiterals;
namespace Parts = CalendarDialogParts;

MemberSelectionDialog::MemberSelectionDialog(ProviderContainer &container, QStringList selectedUserIds,
                                             std::function<void(const QStringList &)> onChanged, QWidget *parent)
    : DialogFrame(400, parent, 16), _ref(container, this), _selectedIds(std::move(selectedUserIds)),
      _onChanged(std::move(onChanged)) {
    setObjectName(u"memberSelectionDialog"_s);
    setCardMaximumHeight(500);
    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Parts::header(this, [] { return t().calendar().event().selectParticipants(); },
                                    u"memberSelection"_s));
    auto *holder = new QWidget();
    _body = new QVBoxLayout(holder);
    _body->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Parts::scroller(holder, this), 1);
    QHBoxLayout *bar = nullptr;
    layout->addWidget(Parts::bottomBar(this, &bar));
    bar->addStretch();
    auto *done = Parts::textButton([] { return t().common().done(); }, AppColorSlot::accent, this);
    done->setObjectName(u"memberSelectionDone"_s);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    bar->addWidget(done);
    _ref.watch(groupMembersProvider, [this] { render(); });
    render();
}

// Shows one of four views: rows, the no-members text, the load failure or the loading indicator.
void MemberSelectionDialog::render() {
    // Removes the old rows with their child widgets and takes them out of _body; on the first call
    // _content is null, which delete accepts.
    delete _content;
    _content = new QWidget();
    _body->addWidget(_content);
    auto *list = new QVBoxLayout(_content);
    const auto message = [&](std::function<QString()> text, AppColorSlot slot, const QString &name) {
        list->setContentsMargins(32, 32, 32, 32);
        auto *label = Parts::boundLabel(std::move(text), 14, QFont::Normal, slot, _content);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        list->addWidget(label);
    };
    const auto &members = _ref.read(groupMembersProvider);
    // A value that is being reloaded does not count as ready, so the loading indicator shows
    // instead of the older rows. A failure is likewise shown only once no load is running.
    if (members.hasValue() && !members.isReloading()) {
        const QList<User> &users = members.value();
        if (users.isEmpty()) {
            message([] { return t().calendar().event().noMembers(); }, AppColorSlot::secondaryLabel,
                    u"memberSelectionEmpty"_s);
            return;
        }
        list->setContentsMargins(0, 8, 0, 8);
        list->setSpacing(0);
        for (const User &member : users) {
            // The id is copied for the handlers, since `member` refers to an entry of the
            // provider's list, which may be replaced later.
            const QString id = member.id();
            auto *row = new Clickable([this, id] { toggleMember(id); }, _content);
            row->setObjectName(u"memberRow_"_s + id);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(16, 8, 12, 8);
            line->setSpacing(16);
            line->addWidget(new AvatarImage(member, 40, row));
            // An absent name shows as empty text.
            line->addWidget(UiKit::label(member.name().value_or(QString()), 14, QFont::Normal, AppColorSlot::label, row), 1);
            auto *tick = Parts::tickBox(row);
            tick->setObjectName(u"memberTick"_s);
            // Ties the tick to its member, so renderTicks() can find the state of a box without
            // relying on row order.
            tick->setProperty("memberId", id);
            // A click on the box is used up by the box and does not reach the row, so it needs its
            // own handler. The row and the box both end in toggleMember().
            connect(tick, &QCheckBox::clicked, this, [this, id] { toggleMember(id); });
            line->addWidget(tick);
            list->addWidget(row);
        }
        renderTicks();
    } else if (members.hasError() && !members.isLoading()) {
        message([] { return t().calendar().event().loadMembersFailed(); }, AppColorSlot::red,
                u"memberSelectionError"_s);
    } else {
        list->setContentsMargins(32, 32, 32, 32);
        list->addWidget(new LoadingView(_content));
    }
}

// Sets the boxes from _selectedIds with their signals blocked. A box the user clicked has already
// flipped itself; this brings it in line with the list.
void MemberSelectionDialog::renderTicks() {
    for (QCheckBox *tick : _content->findChildren<QCheckBox *>(u"memberTick"_s)) {
        const QSignalBlocker block(tick);
        tick->setChecked(_selectedIds.contains(tick->property("memberId").toString()));
    }
}

// An id chosen again goes to the end: from [a, b], toggling a gives [b], and toggling it once more
// gives [b, a].
void MemberSelectionDialog::toggleMember(const QString &id) {
    if (_selectedIds.contains(id)) {
        _selectedIds.removeAll(id);
    } else {
        _selectedIds.append(id);
    }
    renderTicks();
    // The callback may be empty. It runs last, when the list and the ticks already agree.
    if (_onChanged) _onChanged(_selectedIds);
}

// The task ends when the dialog closes. The choices have by then gone through onChanged, so there
// is no result to return.
QCoro::Task<void> showMemberSelectionDialog(QWidget *parent, ProviderContainer &container,
                                            std::function<void(const QStringList &)> onChanged,
                                            QStringList selectedUserIds) {
    QPointer<MemberSelectionDialog> dialog =
        new MemberSelectionDialog(container, std::move(selectedUserIds), std::move(onChanged), parent);
    dialog->open();
    co_await CalendarDialogParts::result(dialog.data());
}

} // namespace kivelo
