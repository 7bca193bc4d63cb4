#pragma once

#include "model/core/calendar/event.h"

#include <qcoro/qcorotask.h>

class QWidget;

namespace kivelo {

class CalendarSettingsDialog;
class HolidaySettingsDialog;
class ProviderContainer;

// The calendar dialogs as the page opens them, each over the given window.
// The detail of an event (loaded again with all it holds); completes once the dialog shows.
QCoro::Task<void> showEventDetailDialog(QWidget *window, ProviderContainer &container, Event event);
CalendarSettingsDialog *showCalendarSettingsDialog(QWidget *parent, ProviderContainer &container);
HolidaySettingsDialog *showHolidaySettingsDialog(QWidget *parent, ProviderContainer &container);
void showManageLabelsDialog(QWidget *window, ProviderContainer &container);

} // namespace kivelo
