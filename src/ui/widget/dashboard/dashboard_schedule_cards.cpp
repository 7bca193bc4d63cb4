// The first row of the dashboard: the coming week's events and the open todos due soon.

#include "ui/widget/dashboard/dashboard_cards.h"

#include "foundation/color_util.h"

#include "design_system/app_theme.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "state/calendar/calendar_state.h"
#include "state/todo/todo_notifier.h"
#include "state/todo/todo_state.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/dashboard/dashboard_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// Each event row has a layout of its own, so columns line up from row to row only through fixed
// widths. These two are the least widths; render() widens them for longer words.
constexpr int kDayColumn = 72;
constexpr int kTimeColumn = 60;

// The bar left of an event: its own colour, painted so that it never freezes a theme colour.
class ColorBar : public QWidget {
public:
    // Keeps the text rather than a colour: color() works it out at each painting, so the blue
    // fallback comes from the theme then in force.
    ColorBar(QString colorText, QWidget *parent) : QWidget(parent), _text(std::move(colorText)) { setFixedSize(4, 36); }
    QColor color() const { return dashboard::eventColor(_text, AppTheme::instance().colors().blue()); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color());
        painter.drawRoundedRect(rect(), 2, 2);
    }

private:
    QString _text;
};

// The "NEXT" badge: bold white text on the accent colour. The word is the same in every language;
// its size follows the font.
class NextBadge : public QWidget {
public:
    explicit NextBadge(QWidget *parent) : QWidget(parent) {
        setObjectName(u"dashboardNextBadge"_s);
        QFont f = font();
        f.setPixelSize(10);
        f.setBold(true);
        // Must precede bind(), whose callback runs at once and measures the text with this font.
        setFont(f);
        TextBinding::bind(this, [this] {
            _text = u"NEXT"_s; // the same fixed word in every language
            // The text gets 5 px of room on the left and right, and 2 px above and below.
            setFixedSize(fontMetrics().horizontalAdvance(_text) + 10, fontMetrics().height() + 4);
            update();
        });
    }
    QString text() const { return _text; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::instance().colors().blue());
        painter.drawRoundedRect(rect(), 4, 4);
        // The rectangle was drawn without a pen to have no outline; the text needs one to show at
        // all.
        painter.setPen(AppTheme::instance().colors().onAccent());
        painter.drawText(rect(), Qt::AlignCenter, _text);
    }

private:
    QString _text;
};

QWidget *listBody(QWidget *parent, QVBoxLayout **layout) {
    auto *body = new QWidget(parent);
    *layout = new QVBoxLayout(body);
    (*layout)->setContentsMargins(8, 8, 8, 12);
    (*layout)->setSpacing(2);
    return body;
}

} // namespace

// --- schedule ----------------------------------------------------------------------------------

DashboardScheduleCard::DashboardScheduleCard(ProviderContainer &container, QDateTime now, QWidget *parent)
    : DashboardCard([] { return t().dashboard().upcomingEvents(); }, dashboard::iconPath("calendar-lines.svg"),
                    AppColorSlot::blue, dashboard::navigateTo(container, DesktopPage::calendar), parent),
      _ref(container, this), _now(std::move(now)) {
    setObjectName(u"dashboardScheduleCard"_s);
    // A change of the events redraws the card against the same `_now`, handed in at construction:
    // the next mark, the day words and the time left are all reckoned from that one moment, not
    // from the clock.
    _ref.watch(upcomingEventsProvider, [this] { render(); });
    TextBinding::bind(this, [this] { render(); }); // renders now and again in a new language
}

void DashboardScheduleCard::render() {
    const AsyncValue<QList<Event>> &events = _ref.read(upcomingEventsProvider);
    events.when(
        [this](const QList<Event> &list) {
            if (list.isEmpty()) {
                showEmpty(u"event_available"_s, t().dashboard().noEvents());
                return;
            }
            const dashboard::ScheduleSelection selection = dashboard::selectSchedule(list, _now);
            // Clicking a row opens the calendar page as such; the event itself is not passed
            // along.
            const auto open = dashboard::navigateTo(_ref.container(), DesktopPage::calendar);
            QVBoxLayout *layout = nullptr;
            QWidget *body = listBody(this, &layout);
            for (const dashboard::ScheduleRow &entry : selection.rows) {
                auto *row = new DashboardRow(open, body);
                // The next event's row has a name of its own, so that it can be found among the
                // others.
                row->setObjectName(entry.isNext ? u"dashboardScheduleRowNext"_s : u"dashboardScheduleRow"_s);
                auto *h = new QHBoxLayout(row);
                h->setContentsMargins(8, 4, 8, 4);
                h->setSpacing(10);
                h->addWidget(new ColorBar(entry.event.color(), row));
                // Converted to local time before the date is taken, as an event late in the
                // evening in one zone falls on the following day in another.
                const QDateTime start = entry.event.startDatetime().toLocal().toDateTime();
                const dashboard::DayLabel day = dashboard::dayLabel(start.date(), _now.date());
                auto *dayText = new DashboardText(day.text, 13, QFont::DemiBold,
                                                  day.isToday ? AppColorSlot::blue : AppColorSlot::secondaryLabel, row);
                // 72 px, or more where the word for today or tomorrow is longer: a word measuring
                // 90 px makes the column 94. Both words are measured whatever this row says, so
                // that the rows of one list get the same width.
                dayText->setFixedWidth(std::max({kDayColumn, dayText->fontMetrics().horizontalAdvance(
                                                                t().common().tomorrow()) + 4,
                                                dayText->fontMetrics().horizontalAdvance(t().common().today()) + 4}));
                h->addWidget(dayText);
                auto *timeText = new DashboardText(entry.event.allDay() ? t().dashboard().allDay()
                                                                        : start.toString(u"HH:mm"_s),
                                                   13, QFont::Normal, AppColorSlot::secondaryLabel, row);
                // Wide enough for "All day" in every language, so that all titles start in line.
                timeText->setFixedWidth(std::max(kTimeColumn, timeText->fontMetrics().horizontalAdvance(
                                                                  t().dashboard().allDay()) + 4));
                h->addWidget(timeText);
                auto *title = new DashboardText(entry.event.title(), 14, QFont::Normal, AppColorSlot::label, row);
                title->setObjectName(u"dashboardScheduleTitle"_s);
                // The title takes the width that is left, which moves the badge and the time left
                // to the right edge.
                h->addWidget(title, 1);
                // At most one row gets here, and none when the next event lies beyond the listed
                // ones.
                if (entry.isNext) {
                    h->addWidget(new NextBadge(row));
                    const QString relative = entry.event.allDay() ? QString()
                                                                  : dashboard::relativeStartText(_now, start);
                    // Empty when the start is under a minute or a full day or more ahead; the
                    // badge then stands alone. At 10:00 an event at 10:45 reads as 45 minutes
                    // away, one at 12:30 as 2 hours.
                    if (!relative.isEmpty()) {
                        auto *soon = UiKit::label(relative, 12, QFont::Normal, AppColorSlot::blue, row);
                        soon->setObjectName(u"dashboardRelativeStart"_s);
                        h->addWidget(soon);
                    }
                }
                layout->addWidget(row);
            }
            // Counts the all-day events cut from the list as well as the timed ones.
            if (selection.moreCount > 0) layout->addWidget(dashboard::moreLine(selection.moreCount, body));
            layout->addStretch();
            showContent(body);
        },
        [this, &events](const std::exception_ptr &) {
            // The text comes from the value itself, so the exception is not used. Capturing
            // `events` by reference relies on the callback running before render() returns.
            showError(events.errorText());
        },
        [this] { showLoading(); });
}

// --- todos -------------------------------------------------------------------------------------

DashboardTodoCard::DashboardTodoCard(ProviderContainer &container, QDateTime now, QWidget *parent)
    : DashboardCard([] { return t().dashboard().todo(); }, dashboard::iconPath("checkbox.svg"), AppColorSlot::green,
                    dashboard::navigateTo(container, DesktopPage::todo), parent),
      _ref(container, this), _now(std::move(now)) {
    setObjectName(u"dashboardTodoCard"_s);
    _ref.watch(dashboardTodosProvider, [this] { render(); });
    TextBinding::bind(this, [this] { render(); });
}

// Works from the container and copies of its other arguments, not from the card, which may be gone
// before the write ends. The container has to outlive the wait, as it is used again after it.
QCoro::Task<void> DashboardTodoCard::complete(ProviderContainer *container, QString id, bool completed) {
    // The list is reloaded only once the write has finished, so that the reload reads it; a failed
    // write is kept in the notifier and the todo stays listed.
    co_await container->notifier(todoNotifierProvider).toggleCompletion(id, completed);
    // The row is not changed here: the reload reaches the card through watch(), and render() then
    // builds the list anew.
    container->invalidate(dashboardTodosProvider);
}

void DashboardTodoCard::render() {
    const AsyncValue<QList<Todo>> &todos = _ref.read(dashboardTodosProvider);
    todos.when(
        [this](const QList<Todo> &list) {
            if (list.isEmpty()) {
                showEmpty(u"check_circle"_s, t().dashboard().noTodos());
                return;
            }
            // Keeps the provider's order and does no sorting or filtering of its own.
            const dashboard::TodoSelection selection = dashboard::selectTodos(list);
            const auto open = dashboard::navigateTo(_ref.container(), DesktopPage::todo);
            QVBoxLayout *layout = nullptr;
            QWidget *body = listBody(this, &layout);
            for (const Todo &todo : selection.rows) {
                auto *row = new DashboardRow(open, body);
                row->setObjectName(u"dashboardTodoRow"_s);
                row->setProperty("todoId", todo.id());
                auto *h = new QHBoxLayout(row);
                h->setContentsMargins(8, 8, 8, 8);
                h->setSpacing(10);
                auto *box = new DashboardMarkBox(DashboardMarkBox::Shape::square, row);
                box->setObjectName(u"dashboardTodoCheck"_s);
                box->setCursor(Qt::PointingHandCursor);
                // Reachable with the Tab key, while a mouse click leaves the focus where it was.
                box->setFocusPolicy(Qt::TabFocus);
                connect(box, &QAbstractButton::clicked, this,
                        [container = &_ref.container(), id = todo.id(), done = todo.isCompleted()] {
                            launch(complete(container, id, !done), u"DashboardTodoCard"_s);
                        });
                h->addWidget(box);
                auto *title = new DashboardText(todo.title(), 14, QFont::Normal, AppColorSlot::label, row);
                title->setObjectName(u"dashboardTodoTitle"_s);
                h->addWidget(title, 1);
                if (const auto due = dashboard::todoDueLabel(todo.dueDate(), _now.date())) {
                    auto *label = UiKit::label(due->text, 12, QFont::Normal,
                                               due->overdue ? AppColorSlot::tertiary : AppColorSlot::secondaryLabel,
                                               row);
                    // Overdue labels differ in name as well as in colour, so they can be told
                    // apart without looking at the palette.
                    label->setObjectName(due->overdue ? u"dashboardTodoOverdue"_s : u"dashboardTodoDue"_s);
                    h->addWidget(label);
                }
                layout->addWidget(row);
            }
            if (selection.moreCount > 0) layout->addWidget(dashboard::moreLine(selection.moreCount, body));
            // Takes up the spare height, so that a short list stays together at the top of the
            // card.
            layout->addStretch();
            showContent(body);
        },
        [this, &todos](const std::exception_ptr &) {
            showError(todos.errorText());
        },
        [this] { showLoading(); });
}

} // namespace kivelo
