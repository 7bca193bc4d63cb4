#pragma once

#include "model/core/account/user.h"
#include "model/core/chore/chore.h"
#include "model/core/chore/chore_schedule.h"
#include "reactive/reactive.h"

#include <QDate>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kivelo {

// The duty tab's views, in the order of its switch.
enum class DutyViewMode { byDate, byPerson, byChore };
QString toString(DutyViewMode mode);

// One read-only chore of the duty tab: done mark, category bar, title (struck through once done)
// with its time, up to two assignee avatars and the points.
QWidget *buildDutyChoreItem(const Chore &chore, QWidget *parent);

// The duty table of one week (Monday to Sunday): by date, by person or by schedule. The week and
// the view are the tab's own state; it only reads.
class ChoreDutyTab : public QWidget {
    Q_OBJECT

public:
    explicit ChoreDutyTab(ProviderContainer &container, QWidget *parent = nullptr);

    int weekOffset() const { return _offset; }
    DutyViewMode viewMode() const { return _mode; }
    void setWeekOffset(int offset);
    void setViewMode(DutyViewMode mode);

    QAbstractButton *previousButton() const { return _previous; }
    QAbstractButton *nextButton() const { return _next; }
    QWidget *weekLabel() const { return _weekLabel; }
    QString relativeWeekText() const;
    QString rangeText() const;
    QString resetText() const;
    // The body below the header (views, loading or error).
    QWidget *content() const { return _content; }

private:
    void renderHeader();
    void render();
    void watchWeek();
    QWidget *buildByDate(const QList<Chore> &chores, const QDate &today);
    QWidget *buildByPerson(const QList<Chore> &chores, const QList<User> &members);
    QWidget *buildByChore(const QList<Chore> &chores, const QList<ChoreSchedule> &schedules);

    WidgetRef _ref;
    int _offset = 0;
    int _watchedOffset = 0;
    DutyViewMode _mode = DutyViewMode::byDate;
    QAbstractButton *_previous;
    QAbstractButton *_next;
    QWidget *_weekLabel;
    QLabel *_relative;
    QLabel *_range;
    QLabel *_reset;
    QList<QPushButton *> _modeButtons;
    QVBoxLayout *_body;
    QWidget *_content = nullptr;
};

} // namespace kivelo
