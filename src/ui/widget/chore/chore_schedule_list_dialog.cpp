/*
 * Lists the recurring chores as cards grouped by category and starts their creation, editing and
 * deletion. A change in the schedules or the categories requests a render, and fillGroups builds
 * the cards from whatever the two providers hold at that moment. Create and edit open the form
 * dialog; delete runs a coroutine that asks, writes and then invalidates the schedule providers. A
 * deleted schedule therefore leaves the list through the same watch that brings in new ones, and
 * no card is taken out by hand. The buttons of a card are found again by object names ending in
 * the schedule id.
 */
#include "ui/widget/chore/chore_schedule_list_dialog.h"
#include "ui/widget/chore/chore_dialogs.h"

#include "design_system/theme_binding.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "state/chore/chore_notifiers.h"
#include "state/chore/chore_state.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/chore/chore_form_dialog.h"
#include "ui/widget/chore/chore_schedule_form_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

// The header, the empty state and the bottom button are set up before the first render() at the
// end. Texts are passed as functions, so a call of one reads the translations current at that
// moment.
ChoreScheduleListDialog::ChoreScheduleListDialog(ProviderContainer &container, QWidget *parent)
    : ChoreGroupedListDialog(container, 560, 650, parent) {
    setObjectName(u"choreScheduleListDialog"_s);
    setHeader([] { return t().chore().schedule().manage(); }, nullptr);
    setEmptyState(u"repeat"_s, [] { return t().chore().schedule().empty(); },
                  [] { return t().chore().schedule().emptyDescription(); });
    _create = addBottomButton(u"add"_s, [] { return t().chore().schedule().create(); });
    _create->setObjectName(u"choreScheduleCreate"_s);
    connect(_create, &QPushButton::clicked, this,
            [this] { showChoreScheduleFormDialog(parentWidget() ? parentWidget() : this, _ref.container()); });
    // Either provider can change alone: a renamed or recoloured category alters the cards as much
    // as an edited schedule does. The direct render() below gives the dialog its first content
    // without waiting for a change.
    _ref.watch(choreSchedulesProvider, [this] { requestRender(); });
    _ref.watch(choreCategoriesProvider, [this] { requestRender(); });
    render();
}

// `window` must not be null, but may be any widget inside the window, as its top-level one becomes
// the parent. QDialog::open is named in full because this static open hides it; it shows the
// dialog and returns without waiting for it to close.
ChoreScheduleListDialog *ChoreScheduleListDialog::open(QWidget *window, ProviderContainer &container) {
    auto *dialog = new ChoreScheduleListDialog(container, window->window());
    dialog->QDialog::open();
    return dialog;
}

QString ChoreScheduleListDialog::recurrenceLabel(const ChoreSchedule &schedule) {
    const auto texts = t().chore().recurrence();
    QStringList days;
    switch (schedule.recurrenceType()) {
    case ChoreRecurrenceType::daily: return texts.daily();
    case ChoreRecurrenceType::weekly:
        // Without stored days the plain word is used, as the phrase with days would have nothing
        // to name. With days 1 and 3 the two short weekday names are joined by a comma, in stored
        // order.
        if (schedule.weeklyDays().isEmpty()) return texts.weekly();
        for (const int day : schedule.weeklyDays()) days.append(ChoreFormKit::shortWeekday(day));
        return texts.weeklyDays(days.join(u", "_s));
    case ChoreRecurrenceType::monthly:
        if (schedule.monthlyDays().isEmpty()) return texts.monthly();
        for (const int day : schedule.monthlyDays()) days.append(QString::number(day));
        return texts.monthlyDays(days.join(u", "_s));
    }
    // Reached only by a value outside the three types. With no default case, a compiler can warn
    // when a new type is added and not handled here.
    return {};
}

ChoreGroupedListDialog::State ChoreScheduleListDialog::state() const {
    return stateOf(_ref.read(choreSchedulesProvider), _ref.read(choreCategoriesProvider));
}

// Returns nullptr when no card for the id is on show. fillGroups makes new buttons whenever it
// runs, so look the button up again after a render rather than keep the pointer.
QPushButton *ChoreScheduleListDialog::editButton(const QString &id) const {
    return findChild<QPushButton *>(u"choreScheduleEdit_"_s + id);
}

QPushButton *ChoreScheduleListDialog::deleteButton(const QString &id) const {
    return findChild<QPushButton *>(u"choreScheduleDelete_"_s + id);
}

// Both providers must hold a value by now, since the two pointers are dereferenced without a
// check.
void ChoreScheduleListDialog::fillGroups(QVBoxLayout *layout, QWidget *host) {
    const QList<ChoreSchedule> &schedules = *_ref.read(choreSchedulesProvider).valueOrNull();
    const QList<ChoreCategory> &categories = *_ref.read(choreCategoriesProvider).valueOrNull();
    // One id per schedule in the same order, so that the indexes in a group's items can be used on
    // `schedules`. For categories A, B, A the ids are A, B, A, and index 2 means the third
    // schedule.
    QList<std::optional<QString>> ids;
    for (const ChoreSchedule &schedule : schedules) ids.append(schedule.categoryId());
    for (const ChoreCategoryGroup &group : groupByCategory(ids, categories)) {
        layout->addWidget(choreGroupHeading(group, categories, true, host));
        for (const int index : group.items) {
            // A copy, because the click handlers below capture it and may run after the provider
            // has replaced its list. Edit and delete thus act on the schedule as the card showed
            // it.
            const ChoreSchedule schedule = schedules.at(index);
            const bool inactive = !schedule.isActive();
            QWidget *card = choreListCard(host, inactive);
            card->setObjectName(u"choreScheduleItem_"_s + schedule.id());
            auto *row = new QHBoxLayout(card);
            row->setContentsMargins(12, 10, 8, 10);
            row->setSpacing(12);
            if (schedule.category()) {
                // A schedule without a category, or with a colour that can't be parsed, gets no
                // bar, and its texts start at the card's left margin.
                if (auto colour = ChoreFormKit::parseColor(schedule.category()->color())) {
                    // Scales the alpha instead of setting it, so a translucent colour stays
                    // fainter than an opaque one: 1.0 becomes 0.3 and 0.5 becomes 0.15. HexArgb
                    // below carries that alpha into the style sheet.
                    if (inactive) colour->setAlphaF(colour->alphaF() * 0.3);
                    auto *bar = new QWidget(card);
                    bar->setObjectName(u"choreColorBar"_s);
                    bar->setFixedSize(4, 48);
                    bar->setStyleSheet(u"background: %1; border-radius: 2px; border: none;"_s.arg(colour->name(QColor::HexArgb)));
                    row->addWidget(bar);
                }
            }
            auto *texts = new QVBoxLayout();
            texts->setSpacing(6);
            auto *first = new QHBoxLayout();
            first->setSpacing(8);
            auto *title = UiKit::label(schedule.title(), 15, QFont::Bold,
                                       inactive ? AppColorSlot::secondaryLabel : AppColorSlot::label, card);
            title->setObjectName(u"choreScheduleTitle"_s);
            if (inactive) {
                QFont font = title->font();
                font.setStrikeOut(true);
                title->setFont(font);
            }
            first->addWidget(title);
            if (inactive) {
                auto *badge = new QLabel(t().chore().schedule().inactive(), card);
                badge->setObjectName(u"choreInactiveBadge"_s);
                badge->setTextFormat(Qt::PlainText);
                // The colours are fetched inside the function, so that running it again picks up
                // the current theme.
                ThemeBinding::bind(badge, [badge] {
                    QColor tint = UiKit::colors().secondaryLabel();
                    tint.setAlphaF(0.1);
                    badge->setStyleSheet(u"QLabel { color: %1; background: %2; border: none; border-radius: 4px; "
                                         "padding: 1px 6px; font-size: 11px; }"_s
                                             .arg(UiKit::hex(UiKit::colors().secondaryLabel()), UiKit::hex(tint)));
                });
                first->addWidget(badge);
            }
            first->addStretch();
            texts->addLayout(first);
            auto *second = new QHBoxLayout();
            second->setSpacing(6);
            second->addWidget(UiKit::icon(u"repeat"_s, 14, AppColorSlot::secondaryLabel, card));
            auto *recurrence = UiKit::label(recurrenceLabel(schedule), 12, QFont::Normal, AppColorSlot::secondaryLabel, card);
            recurrence->setObjectName(u"choreRecurrenceLabel"_s);
            second->addWidget(recurrence);
            second->addWidget(chorePointsBadge(schedule.points(), card));
            if (schedule.scheduledHour()) {
                second->addWidget(UiKit::icon(u"schedule"_s, 14, AppColorSlot::secondaryLabel, card));
                second->addWidget(UiKit::label(ChoreFormKit::shortTime(schedule.scheduledHour(), schedule.scheduledMinute()),
                                               12, QFont::Normal, AppColorSlot::secondaryLabel, card));
            }
            second->addStretch();
            texts->addLayout(second);
            // The stretch gives the texts all spare width and keeps the two buttons at the end of
            // the card.
            row->addLayout(texts, 1);
            auto *edit = UiKit::iconButton(u"edit"_s, 20, AppColorSlot::secondaryLabel, card);
            edit->setObjectName(u"choreScheduleEdit_"_s + schedule.id());
            connect(edit, &QPushButton::clicked, this, [this, schedule] {
                showChoreScheduleFormDialog(parentWidget() ? parentWidget() : this, _ref.container(), schedule);
            });
            row->addWidget(edit);
            auto *remove = UiKit::iconButton(u"delete_outline"_s, 20, AppColorSlot::red, card);
            remove->setObjectName(u"choreScheduleDelete_"_s + schedule.id());
            connect(remove, &QPushButton::clicked, this,
                    [this, schedule] { launch(confirmDelete(this, schedule), u"ChoreScheduleListDialog"_s); });
            row->addWidget(remove);
            layout->addWidget(card);
        }
        layout->addSpacing(8);
    }
}

// Static, with the schedule taken by value, so the coroutine frame owns its copy while the
// question is open. The guard is checked after both waits, as the dialog may be gone by then;
// `self` must not be touched before that check.
QCoro::Task<void> ChoreScheduleListDialog::confirmDelete(ChoreScheduleListDialog *self, ChoreSchedule schedule) {
    ObjectGuard guard(self);
    QCoro::Task<bool> question = ConfirmDialog::ask(self->parentWidget() ? self->parentWidget() : self,
                                                    t().chore().schedule().delete_(),
                                                    t().chore().schedule().deleteConfirm(schedule.title()),
                                                    t().common().delete_());
    const bool yes = co_await question;
    if (!guard || !yes) co_return;
    const QString id = schedule.id();
    QCoro::Task<bool> write = self->_ref.notifier(choreScheduleNotifierProvider).deleteSchedule(id);
    co_await write;
    if (!guard) co_return;
    // Nothing is said either way: after a failed delete the reloaded list still holds the schedule.
    self->_ref.invalidate(choreSchedulesProvider);
    // The active schedules are held by a provider of their own, which would otherwise keep the
    // deleted one. Both are invalidated after the write has finished, as an earlier reload could
    // still read the old data.
    self->_ref.invalidate(activeChoreSchedulesProvider);
}

} // namespace kivelo
