#pragma once

#include "model/core/calendar/event.h"

#include <QDate>
#include <QList>
#include <QWidget>

#include <memory>

class QLabel;
class QVBoxLayout;

namespace kivelo {

class EmptyView;
class VirtualList;

// One event of the day's list: a card with a bar in the event's colour, the time (or an all-day
// badge), the title on up to two lines and the location. A tap opens the event, except for a
// holiday.
class CalendarPageEventCard : public QWidget {
    Q_OBJECT

public:
    explicit CalendarPageEventCard(QWidget *parent = nullptr);

    void setEvent(const Event &event);
    const std::optional<Event> &event() const { return _event; }
    // The time line as shown ("09:00 - 10:30") or the all-day badge's text.
    QString timeText() const;
    QStringList titleLines() const { return _titleLines; }

    static int heightFor(const Event &event, int width);

signals:
    void opened(const kivelo::Event &event);

protected:
    // event() above is the card's event; Qt's event handler keeps its name.
    using QWidget::event;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    std::optional<Event> _event;
    QStringList _titleLines;
};

// The selected day's events: the date (with a "today" badge) above the cards, or the empty view
// with a button that adds an event.
class CalendarPageEventList : public QWidget {
    Q_OBJECT

public:
    explicit CalendarPageEventList(QWidget *parent = nullptr);
    ~CalendarPageEventList() override;

    void setDay(const QDate &date, const QList<Event> &events);
    QDate day() const { return _day; }
    const QList<Event> &events() const { return _events; }
    // The cards' list, or nullptr while the empty view stands in its place.
    VirtualList *list() const { return _list; }
    EmptyView *emptyView() const { return _empty; }
    QString dateText() const;
    bool showsTodayBadge() const;

signals:
    void eventOpened(const kivelo::Event &event);
    void addRequested();

private:
    void renderHeader();

    class Rows;
    std::unique_ptr<Rows> _rows;
    QDate _day;
    QList<Event> _events;
    QLabel *_date = nullptr;
    QLabel *_today = nullptr;
    QVBoxLayout *_body = nullptr;
    VirtualList *_list = nullptr;
    EmptyView *_empty = nullptr;
};

} // namespace kivelo
