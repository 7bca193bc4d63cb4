#pragma once

#include "model/core/calendar/event.h"

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

namespace kivelo {

class CalendarSettingsDialog;
class HolidaySettingsDialog;
class ProviderContainer;

// The calendar dialogs as the page opens them, each over the given window.
// The detail of an event (loaded again with all it holds); completes once the dialog shows.
// `afterEditSaved` runs when an edit begun there was saved.
QCoro::Task<void> showEventDetailDialog(QWidget *window, ProviderContainer &container, Event event,
                                        std::function<void()> afterEditSaved = {});
CalendarSettingsDialog *showCalendarSettingsDialog(QWidget *parent, ProviderContainer &container);
HolidaySettingsDialog *showHolidaySettingsDialog(QWidget *parent, ProviderContainer &container);
void showManageLabelsDialog(QWidget *window, ProviderContainer &container);

} // namespace kivelo
