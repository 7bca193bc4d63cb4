/*
 * Passes each request for a calendar dialog on to the static opener of the dialog's class, so a
 * caller can do without the dialogs' own headers.
 */
#include "ui/widget/calendar/calendar_dialogs.h"

#include "ui/widget/calendar/calendar_settings_dialog.h"
#include "ui/widget/calendar/event_detail_dialog.h"
#include "ui/widget/calendar/holiday_settings_dialog.h"
#include "ui/widget/calendar/manage_labels_dialog.h"

namespace kivelo {

QCoro::Task<void> showEventDetailDialog(QWidget *window, ProviderContainer &container, Event event,
                                        std::function<void()> afterEditSaved) {
    // Hands back the task of open() itself; both by-value arguments are moved on, since nothing
    // here needs them afterwards.
    return EventDetailDialog::open(window, container, std::move(event), std::move(afterEditSaved));
}

CalendarSettingsDialog *showCalendarSettingsDialog(QWidget *parent, ProviderContainer &container) {
    return CalendarSettingsDialog::showOver(container, parent);
}

HolidaySettingsDialog *showHolidaySettingsDialog(QWidget *parent, ProviderContainer &container) {
    return HolidaySettingsDialog::showOver(container, parent);
}

void showManageLabelsDialog(QWidget *window, ProviderContainer &container) { ManageLabelsDialog::open(window, container); }

} // namespace kivelo
