#pragma once

#include "reactive/reactive.h"
#include "state/calendar/calendar_settings.h"
#include "widgets/dialog_frame.h"

#include <QList>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QPushButton;

namespace kivelo {

class SettingsCloseButton;

class CalendarOptionButton;

// Holidays on or off, and the countries whose holidays the calendar shows, in the order they
// were checked. Changes apply at once; the close button reloads the calendar's last range
// before closing (another way of closing reloads it without waiting).
class HolidaySettingsDialog : public DialogFrame {
    Q_OBJECT

public:
    HolidaySettingsDialog(ProviderContainer &container, QWidget *parent);

    static HolidaySettingsDialog *showOver(ProviderContainer &container, QWidget *parent);

    // The copy of `chosen` with `country` removed when it is there, appended otherwise.
    static QList<HolidayLanguageType> toggled(const std::optional<QList<HolidayLanguageType>> &chosen,
                                              HolidayLanguageType country);

    CalendarOptionButton *showSegment() const { return _show; }
    CalendarOptionButton *hideSegment() const { return _hide; }
    // One per country, in the listing order.
    const QList<QCheckBox *> &countryBoxes() const { return _boxes; }
    QPushButton *closeButton() const;

private:
    void render();

    WidgetRef _ref;
    CalendarOptionButton *_show = nullptr;
    CalendarOptionButton *_hide = nullptr;
    QList<QCheckBox *> _boxes;
    SettingsCloseButton *_close = nullptr;
};

} // namespace kivelo
