#pragma once

#include "reactive/reactive.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace kivelo {

class MoodCalendarView;
class MoodListView;
class MoodPersonalCalendarView;

// The mood journal's page: the members panel (all members or one), the header with the month and
// the record button, and the view that fits the choice: the members' timeline for all members, or
// one member's month grid or list.
class DesktopMoodPage : public QWidget {
    Q_OBJECT

public:
    explicit DesktopMoodPage(ProviderContainer &container, QWidget *parent = nullptr);

    QWidget *currentView() const;
    MoodCalendarView *timeline() const { return _timeline; }
    MoodPersonalCalendarView *personalCalendar() const { return _personal; }
    MoodListView *listView() const { return _list; }

    void selectMember(std::optional<QString> memberId);
    void showPreviousMonth();
    void showNextMonth();
    void showThisMonth();
    void openRecordForm();

private:
    QWidget *buildSidePanel();
    QWidget *buildHeader();
    void renderMembers();
    void renderSelection();
    void renderMonth();
    void pickMonth();
    static QCoro::Task<void> runPickMonth(DesktopMoodPage *self);

    WidgetRef _ref;
    QVBoxLayout *_members = nullptr;
    QWidget *_allItem = nullptr;
    QWidget *_viewModes = nullptr;
    QPushButton *_listMode = nullptr;
    QPushButton *_calendarMode = nullptr;
    QPushButton *_monthLabel = nullptr;
    QStackedLayout *_views = nullptr;
    MoodCalendarView *_timeline = nullptr;
    MoodPersonalCalendarView *_personal = nullptr;
    MoodListView *_list = nullptr;
};

} // namespace kivelo
