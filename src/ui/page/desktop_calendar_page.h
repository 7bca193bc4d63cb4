#pragma once

#include "model/core/calendar/calendar_view_kind.h"
#include "model/core/calendar/event.h"
#include "reactive/reactive.h"

#include <QDate>
#include <QPointer>
#include <QTime>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QAbstractButton;
class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace kivelo {

class CalendarController;
class CalendarFilterPanel;
class CalendarPageBottomSheet;
class CalendarPageEventList;
class CalendarPageToggleStrip;
class CalendarPageViewSource;
class CalendarView;
struct CalendarTap;

// The calendar page: the month, week, day and timeline views of the group's events with a header
// (month navigation, view choice, today, settings, labels), the colour filter panel on the left
// and the selected day's events on the right, both collapsible, and a button that adds an event.
// Its shape follows the width: under 700 px the panels become sheets opened from the header;
// from 1000 px the day's events stand beside the calendar (250, 280 or 320 px wide).
//
// The event dialogs are opened by whoever owns the page, through the signals; wired with
// openEventDialogsOnRequest(), a saved add or edit is followed by refreshAfterSave(), and a
// delete chosen in the detail goes through deleteEvent().
class DesktopCalendarPage : public QWidget {
    Q_OBJECT

public:
    enum class Layout { narrow, medium, wide };

    explicit DesktopCalendarPage(ProviderContainer &container, QWidget *parent = nullptr);

    // Answers the page's requests with the event dialogs over its window: the detail of an
    // event, the form for a new one, the label manager. (Tests of the page alone leave it out.)
    void openEventDialogsOnRequest();
    ~DesktopCalendarPage() override;

    static Layout layoutFor(int width);
    // The day list's width at a page width (0 when it is not shown beside the calendar).
    static int sideListWidth(int width);

    Layout currentLayout() const { return _layout; }
    CalendarView *calendarView() const { return _view; }
    CalendarController *controller() const { return _controller; }
    CalendarPageEventList *eventList() const { return _eventList; }
    CalendarFilterPanel *filterPanel() const { return _filterPanel; }
    QString titleText() const;
    QPushButton *addButton() const { return _add; }

    // The page's own steps, public for its owner and tests.
    void showPreviousMonth();
    void showNextMonth();
    void showToday();
    void chooseView(CalendarViewKind view);
    void setFilterPanelOpen(bool open);
    void setEventPanelOpen(bool open);
    bool isFilterPanelOpen() const { return _filterOpen; }
    bool isEventPanelOpen() const { return _eventOpen; }
    // Opens the calendar settings over the page.
    QDialog *openSettings();
    CalendarPageBottomSheet *showEventListSheet();
    CalendarPageBottomSheet *showFilterSheet();

    // Loads the event with its members, alerts, rule and notes for the occurrence (the given one
    // when that fails), then asks for its detail (eventOpenRequested). Holidays open nothing.
    QCoro::Task<void> openEvent(Event event);
    // After an event was saved: the day's list and the shown range are read again.
    QCoro::Task<void> refreshAfterSave();
    // The event form for a new event at `moment`; a save is followed by refreshAfterSave().
    QCoro::Task<void> addEvent(Timestamp moment);
    // Deletes the event (one occurrence, this and the following, or all by `mode`; none for a
    // one-off event), drops its occurrences from the calendar, reloads the range so the remaining
    // ones come back, and says so in a snack bar (or why it failed).
    QCoro::Task<void> deleteEvent(Event event, std::optional<RecurrenceDeleteMode> mode);

signals:
    void eventOpenRequested(const kivelo::Event &event);
    void eventCreateRequested(const kivelo::Timestamp &moment);
    void labelManagerRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeader();
    void applyLayout();
    void applySettings();
    void renderTitle();
    void renderViewSelector();
    void fitHeader();
    void renderEventList();
    void retranslate();
    void onTap(const CalendarTap &tap);
    void requestCreate();
    // The month previous and next count from.
    void showMonth(int step);

    WidgetRef _ref;
    CalendarController *_controller = nullptr;
    CalendarPageViewSource *_source = nullptr;
    CalendarView *_view = nullptr;
    CalendarFilterPanel *_filterPanel = nullptr;
    CalendarPageToggleStrip *_filterStrip = nullptr;
    CalendarPageToggleStrip *_eventStrip = nullptr;
    CalendarPageEventList *_eventList = nullptr;
    QWidget *_column = nullptr;
    QWidget *_header = nullptr;
    QHBoxLayout *_headerLayout = nullptr;
    QPushButton *_add = nullptr;
    QAbstractButton *_filterButton = nullptr;
    QAbstractButton *_prev = nullptr;
    QAbstractButton *_next = nullptr;
    QLabel *_title = nullptr;
    QWidget *_chips = nullptr;
    QList<QPushButton *> _chipButtons;
    QToolButton *_compact = nullptr;
    QPushButton *_todayWide = nullptr;
    QAbstractButton *_todayNarrow = nullptr;
    QAbstractButton *_settingsButton = nullptr;
    QAbstractButton *_labelsButton = nullptr;
    QAbstractButton *_eventListButton = nullptr;
    QWidget *_wideGap1 = nullptr;
    QWidget *_wideGap2 = nullptr;
    QPointer<CalendarPageEventList> _sheetList;
    Layout _layout = Layout::wide;
    bool _filterOpen = false;
    bool _eventOpen = true;
    CalendarViewKind _appliedView = CalendarViewKind::month;
    std::function<void()> _placeAddButton;
};

} // namespace kivelo
