#pragma once

#include "reactive/reactive.h"
#include "state/calendar/calendar_settings.h"
#include "ui/components/toggle_switch.h"
#include "widgets/dialog_frame.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;

namespace kivelo {

class SettingsCloseButton;

// A choice among a few: the chosen one filled in the accent colour with white, heavier text,
// the others on the page background with a light border.
class CalendarOptionButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit CalendarOptionButton(const QString &text, QWidget *parent = nullptr);
    void setChosen(bool chosen);
    bool isChosen() const { return _chosen; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool _chosen = false;
};


// The holiday link's text for the chosen countries: "Hidden", one to three names joined by ", ",
// or the number of countries from four on.
QString holidaySummary(const std::optional<QList<HolidayLanguageType>> &countries);
// The country's name in the current language.
QString holidayCountryName(HolidayLanguageType country);
// Six upper-case hex digits of the colour's red, green and blue (alpha dropped).
QString colorToHex(const QColor &color);

// Every view setting of the calendar page, applied at once as it changes. The close button
// reloads the calendar's last range before closing, so holidays follow the new settings; any
// other way of closing reloads it too, without waiting. The holiday link closes this dialog and
// opens the holiday settings in its place.
class CalendarSettingsDialog : public DialogFrame {
    Q_OBJECT

public:
    CalendarSettingsDialog(ProviderContainer &container, QWidget *parent);

    QPushButton *closeButton() const;
    QAbstractButton *holidayLink() const { return _holidayLink; }
    QString holidayLinkText() const;
    bool isReloading() const;

    // Opens the dialog over `parent`'s window; the holiday link opens the holiday settings there.
    static CalendarSettingsDialog *showOver(ProviderContainer &container, QWidget *parent);

signals:
    // The holiday settings dialog the link opened.
    void holidaySettingsOpened(QDialog *dialog);

private:
    void render();
    static QCoro::Task<void> pickColor(CalendarSettingsDialog *self, bool textColor);

    WidgetRef _ref;
    QPointer<QWidget> _opener;
    SettingsCloseButton *_close = nullptr;
    QAbstractButton *_holidayLink = nullptr;
    QLabel *_holidaySummary = nullptr;
    QList<CalendarOptionButton *> _weekStart;
    ToggleSwitch *_saturdayBlue = nullptr;
    ToggleSwitch *_sundayRed = nullptr;
    QList<CalendarOptionButton *> _allDayStyles;
    QList<CalendarOptionButton *> _timedStyles;
    QWidget *_holidayColor = nullptr;
    QWidget *_holidayTextColor = nullptr;
    QList<CalendarOptionButton *> _eventTextColor;
    QList<CalendarOptionButton *> _fontSizes;
    ToggleSwitch *_showMore = nullptr;
};

} // namespace kivelo
