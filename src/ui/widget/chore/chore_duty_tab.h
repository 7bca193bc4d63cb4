#pragma once

#include "model/core/account/user.h"
#include "model/core/chore/chore.h"
#include "model/core/chore/chore_schedule.h"
#include "reactive/reactive.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kivelo {

class AvatarImage;
class ChoreCheckMark;
class VirtualList;

// The duty tab's views, in the order of its switch.
enum class DutyViewMode { byDate, byPerson, byChore };
QString toString(DutyViewMode mode);

// One read-only chore of the duty tab: done mark, category bar, title (struck through once done)
// with its time, up to two assignee avatars and the points. The by-date list reuses items:
// setChore() shows another chore completely. Background, border and bar are painted with the
// colours of the moment.
class DutyChoreItem : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 48;

    explicit DutyChoreItem(QWidget *parent = nullptr);
    void setChore(const Chore &chore);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool _done = false;
    std::optional<QColor> _barColor;
    ChoreCheckMark *_mark;
    QWidget *_bar;
    QLabel *_title;
    QLabel *_time;
    QList<AvatarImage *> _avatars;
    QLabel *_points;
};

QWidget *buildDutyChoreItem(const Chore &chore, QWidget *parent);

// The duty table of one week (Monday to Sunday): by date, by person or by schedule. The week and
// the view are the tab's own state; it only reads.
class ChoreDutyTab : public QWidget {
    Q_OBJECT

public:
    explicit ChoreDutyTab(ProviderContainer &container, QWidget *parent = nullptr);
    ~ChoreDutyTab() override;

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
    // The by-date view's list while it is shown, else nullptr. Only the rows in view are built.
    VirtualList *dateList() const { return _dateList; }
    // Its rows' ids in order: "strip", then per day "day<0..6>" followed by the day's chore ids or
    // "none<0..6>".
    QStringList dateRowIds() const;

private:
    void renderHeader();
    // `fresh`: texts or colours changed, so a kept list is built again.
    void render(bool fresh = false);
    void watchWeek();
    void showByDate(const QList<Chore> &chores, const QDate &today);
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
    class DateRows;
    std::unique_ptr<DateRows> _dateRows;
    VirtualList *_dateList = nullptr;
};

} // namespace kivelo
