/*
 * Shows the events of one day as cards under a header with the date and a badge for today.
 * setDay() is the way in: it stores the day and its events, then puts up either an empty view or a
 * virtual list and drops the other. The list gets its cards and row heights from Rows, which looks
 * the events up in _events by index. A card's height is computed apart from its painting, so the
 * two must keep the same fonts, gaps and line breaks. A click or key on a card leaves as its
 * opened() signal and goes out again as the list's eventOpened().
 */
#include "ui/widget/calendar/calendar_page_event_list.h"

#include "design_system/drawn_text.h"
#include "design_system/own_direction_text.h"
#include "design_system/app_theme.h"
#include "design_system/theme_binding.h"
#include "foundation/color_util.h"
#include "i18n/locale_settings.h"
#include "state/calendar/desktop_appointment_data_source.h"
#include "ui/components/empty_view.h"
#include "ui/components/ui_kit.h"
#include "design_system/material_icon.h"
#include "widgets/bounded_text.h"
#include "widgets/virtual_list.h"
#include "foundation/core/app_clock.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

constexpr int kPad = 12;
constexpr int kBar = 4;
constexpr int kLine1 = 16;
constexpr int kTitleLine = 18;
constexpr int kLocation = 16;

QFont sized(const QFont &base, int px, QFont::Weight weight) {
    QFont f = base;
    f.setPixelSize(px);
    f.setWeight(weight);
    return f;
}

// Starts from the default font and not a widget's, because the static heightFor() has no widget.
// relayout() and paintEvent() use the same font, so titles are measured and drawn alike.
QFont titleFont() { return sized(QFont(), 14, QFont::DemiBold); }

bool hasLocation(const Event &e) { return e.location() && !e.location()->isEmpty(); }

// Takes off both paddings and the bar: a card 300 wide leaves 300 - 24 - 4 = 272 for the title.
// The floor of 1 keeps a card without a real width yet from breaking text at zero or less.
int textWidth(int width) { return std::max(1, width - 2 * kPad - kBar); }

} // namespace

// --- card ----------------------------------------------------------------------------------------

CalendarPageEventCard::CalendarPageEventCard(QWidget *parent) : QWidget(parent) {
    setObjectName(u"calendarEventCard"_s);
    setFocusPolicy(Qt::StrongFocus);
}

// Can be called again with another event, so all that depends on the event is set anew, the
// title's line breaks included. A holiday gets the plain arrow because it cannot be opened.
void CalendarPageEventCard::setEvent(const Event &event) {
    _event = event;
    setCursor(event.isHoliday() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setAccessibleName(event.title());
    relayout();
    update();
}

int CalendarPageEventCard::heightFor(const Event &event, int width) {
    // An empty title still takes one line, and a long one stops at two.
    const int lines = std::max<int>(1, int(BoundedText::lines(event.title(), titleFont(), textWidth(width), 2).size()));
    // One title line gives 12 + 16 + 4 + 18 + 12 = 62, so 66 with the shadow; two lines and a
    // location give 80 + 20 + 4 = 104. paintEvent() steps down by the same amounts, so change both
    // together.
    int h = kPad + kLine1 + 4 + lines * kTitleLine + kPad;
    if (hasLocation(event)) h += 4 + kLocation;
    return h + 4; // room for the shadow
}

// Keeps the broken lines for painting. They depend on the title and on the width, so setEvent()
// and resizeEvent() both come here.
void CalendarPageEventCard::relayout() {
    _titleLines = _event ? BoundedText::lines(_event->title(), titleFont(), textWidth(width()), 2) : QStringList();
}

void CalendarPageEventCard::resizeEvent(QResizeEvent *) { relayout(); }

QString CalendarPageEventCard::timeText() const {
    if (!_event) return {};
    if (_event->allDay()) return t().common().allDay();
    // The times follow the process's default formatting locale, set once at start-up, not the
    // language chosen since.
    const QString tag = QLocale().bcp47Name();
    QString text = UiKit::formatDate(DesktopAppointmentDataSource::appointmentStart(*_event), u"Hm"_s, tag);
    // An event without an end shows its start alone.
    if (_event->endDatetime()) {
        text += u" - "_s + UiKit::formatDate(DesktopAppointmentDataSource::appointmentEnd(*_event), u"Hm"_s, tag);
    }
    return text;
}

void CalendarPageEventCard::paintEvent(QPaintEvent *) {
    if (!_event) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors colors = AppTheme::colors();
    const QColor c = ColorUtil::parseColor(_event->color());
    // Leaves free the 4 px that heightFor() adds at the bottom; the shadow reaches 3 px into them,
    // 2 by its offset and 1 by its larger size.
    const QRectF box = QRectF(rect()).adjusted(0, 0, 0, -4);
    // Shadow: black at 5 %, 2 px down.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 13));
    p.drawRoundedRect(box.translated(0, 2).adjusted(-1, 0, 1, 1), 9, 9);
    p.setBrush(colors.background());
    p.drawRoundedRect(box, 8, 8);
    // The colour bar on the leading edge, inside the rounded corners.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QPainterPath clip;
    clip.addRoundedRect(box, 8, 8);
    p.save();
    p.setClipPath(clip);
    p.setBrush(c);
    p.drawRect(QRectF(rtl ? box.right() - kBar : box.left(), box.top(), kBar, box.height()));
    p.restore();
    if (hasFocus()) {
        p.setPen(QPen(colors.accent(), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 7, 7);
    }

    const double left = box.left() + kBar + kPad;
    const double w = box.width() - kBar - 2 * kPad;
    // Takes a rectangle laid out left to right and mirrors it when needed: in a box 300 wide, one
    // at x 16 and 100 wide moves to 300 - 16 - 100 = 184.
    auto logical = [&](double x, double y, double width, double height) {
        return QRectF(rtl ? box.right() - (x - box.left()) - width : x, y, width, height);
    };
    const int leading = int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading));
    double y = box.top() + kPad;
    if (_event->allDay()) {
        const QFont f = sized(font(), 10, QFont::Bold);
        const QString text = t().common().allDay();
        // The badge is as wide as its text plus 6 px on either side.
        const double bw = QFontMetricsF(f).horizontalAdvance(text) + 12;
        QColor fill = c;
        fill.setAlphaF(0.2);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        const QRectF badge = logical(left, y, bw, kLine1);
        p.drawRoundedRect(badge, 4, 4);
        p.setFont(f);
        p.setPen(c);
        DrawnText::draw(p, QRectF(badge), Qt::AlignCenter, text);
    } else {
        p.setFont(sized(font(), 12, QFont::Normal));
        p.setPen(colors.secondaryLabel());
        DrawnText::draw(p, QRectF(logical(left, y, w, kLine1)), leading | Qt::AlignVCenter, timeText());
    }
    // Badge and time fill a row of the same height, so the title starts at 12 + 16 + 4 = 32 either
    // way.
    y += kLine1 + 4;
    p.setFont(titleFont());
    p.setPen(colors.label());
    for (const QString &line : _titleLines) {
        OwnDirectionText::draw(p, QRectF(logical(left, y, w, kTitleLine)), leading | Qt::AlignVCenter, line);
        y += kTitleLine;
    }
    if (hasLocation(*_event)) {
        y += 4;
        // The icon takes 14 px and a gap of 4 follows, hence the 18 the text is moved in by. One
        // px down centres the icon in the 16 px line.
        MaterialIcon::paint(p, logical(left, y + 1, 14, 14), u"location_on"_s, colors.tertiaryLabel());
        const QFont f = sized(font(), 12, QFont::Normal);
        p.setFont(f);
        p.setPen(colors.tertiaryLabel());
        const QString text = QFontMetricsF(f).elidedText(*_event->location(), Qt::ElideRight, w - 18);
        DrawnText::draw(p, QRectF(logical(left + 18, y, w - 18, kLocation)), leading | Qt::AlignVCenter, text);
    }
}

void CalendarPageEventCard::mouseReleaseEvent(QMouseEvent *event) {
    // Acts on the release, and with the pointer still over the card, so a press dragged off the
    // card opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _event &&
        !_event->isHoliday()) {
        emit opened(*_event);
    }
}

void CalendarPageEventCard::keyPressEvent(QKeyEvent *event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && _event &&
        !_event->isHoliday()) {
        emit opened(*_event);
        return;
    }
    // Other keys, and every key on a holiday, go to the base class, which leaves what it does not
    // use to the parent widget.
    QWidget::keyPressEvent(event);
}

// --- list ----------------------------------------------------------------------------------------

class CalendarPageEventList::Rows : public VirtualList::Delegate {
public:
    explicit Rows(CalendarPageEventList *list) : _list(list) {}
    QWidget *createRow(QWidget *parent) override {
        auto *card = new CalendarPageEventCard(parent);
        // Connected once when the card is made and not on each binding, which would send the
        // signal several times. The card passes the event it holds at that moment.
        QObject::connect(card, &CalendarPageEventCard::opened, _list, &CalendarPageEventList::eventOpened);
        return card;
    }
    void bindRow(QWidget *row, int index) override {
        // Item i stands for _events.at(i), and no range is checked here: setDay() must build
        // exactly one item per event, in the same order.
        static_cast<CalendarPageEventCard *>(row)->setEvent(_list->_events.at(index));
    }
    int rowHeight(int index, int width) override {
        return CalendarPageEventCard::heightFor(_list->_events.at(index), width);
    }

private:
    CalendarPageEventList *_list;
};

namespace {

// The "today" badge: white text on the highlight colour, corners of 12 px radius (at most half
// its height, so a low badge has round ends).
class TodayBadge : public QLabel {
public:
    explicit TodayBadge(QWidget *parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

protected:
    void paintEvent(QPaintEvent *event) override {
        {
            // The inner block ends this painter before QLabel::paintEvent() starts its own, as a
            // widget cannot have two active painters. The background has to come first to lie
            // under the text.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(AppTheme::colors().calendarSelection());
            const QRectF box(rect());
            const qreal radius = std::min<qreal>(12, box.height() / 2);
            p.drawRoundedRect(box, radius, radius);
        }
        QLabel::paintEvent(event);
    }
};

} // namespace

CalendarPageEventList::CalendarPageEventList(QWidget *parent)
    : QWidget(parent), _rows(std::make_unique<Rows>(this)) {
    setObjectName(u"calendarEventList"_s);
    setAutoFillBackground(true);
    ThemeBinding::bindColor(this, QPalette::Window, AppColorSlot::secondaryBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *header = new QHBoxLayout();
    header->setContentsMargins(16, 16, 16, 16);
    _date = UiKit::label(QString(), 16, QFont::Bold, AppColorSlot::label, this);
    _date->setObjectName(u"calendarEventListDate"_s);
    header->addWidget(_date, 1);
    _today = new TodayBadge(this);
    QFont badgeFont = _today->font();
    badgeFont.setPixelSize(11);
    badgeFont.setWeight(QFont::Bold);
    _today->setFont(badgeFont);
    UiKit::setLabelColor(_today, Qt::white);
    _today->setObjectName(u"calendarEventListToday"_s);
    _today->setContentsMargins(8, 2, 8, 2);
    // The fill is read from the theme during painting, so a repaint is enough to follow new
    // colours.
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, _today, qOverload<>(&QWidget::update));
    header->addWidget(_today);
    layout->addLayout(header);
    layout->addWidget(UiKit::separator(this));
    // Stays empty until setDay() adds the empty view or the list.
    _body = new QVBoxLayout();
    _body->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(_body, 1);
}

// Members are destroyed before the QWidget base deletes its children, so without this delete the
// list would outlive _rows, the delegate it uses.
CalendarPageEventList::~CalendarPageEventList() {
    // The rows call back into the list: they go first.
    delete _list;
}

QString CalendarPageEventList::dateText() const { return _date->text(); }
// isHidden() gives the badge's own state; isVisible() would also be false whenever a parent is not
// on screen.
bool CalendarPageEventList::showsTodayBadge() const { return !_today->isHidden(); }

void CalendarPageEventList::renderHeader() {
    // Before the first setDay() there is no date to format.
    if (!_day.isValid()) return;
    _date->setText(UiKit::formatDate(Timestamp::local(_day.year(), _day.month(), _day.day()), u"yMMMd"_s));
    _today->setText(t().common().today());
    _today->setVisible(_day == AppClock::today());
}

void CalendarPageEventList::setDay(const QDate &date, const QList<Event> &events) {
    // The same day's same list again (the page renders it on building and on its texts): only the
    // header can differ; keying and hashing a busy day's hundreds of events again held the window.
    if (_list && date == _day && events.isSharedWith(_events)) {
        // isSharedWith() compares the data block and not the contents, so it costs the same for
        // any length. An equal list built separately takes the full way below.
        renderHeader();
        return;
    }
    _day = date;
    // Stored before setItems() is called, because Rows answers from _events.
    _events = events;
    renderHeader();
    if (events.isEmpty()) {
        if (_list) {
            _list->hide();
            _list->deleteLater();
            // Cleared now although the object goes later: a null _list is what makes the next day
            // with events build a new one.
            _list = nullptr;
        }
        if (!_empty) {
            _empty = new EmptyView(t().calendar().noEvents(), u"event_available"_s, t().calendar().addEvent(),
                                   [this] { emit addRequested(); }, this);
            _empty->setObjectName(u"calendarEventListEmpty"_s);
            _body->addWidget(_empty);
        }
        return;
    }
    if (_empty) {
        _empty->hide();
        _empty->deleteLater();
        _empty = nullptr;
    }
    if (!_list) {
        // The delegate stays owned by _rows, so it serves each list made here in turn.
        _list = new VirtualList(_rows.get(), this);
        _list->setObjectName(u"calendarEventCards"_s);
        _list->setContentMargins(QMargins(16, 16, 16, 16));
        _list->setSpacing(8);
        _list->setFrameShape(QFrame::NoFrame);
        _list->viewport()->setAutoFillBackground(false);
        _body->addWidget(_list);
    }
    QList<VirtualList::Item> items;
    items.reserve(events.size());
    for (const Event &e : events) {
        // The key joins id and start, so entries that share an id but begin at different times
        // remain separate rows. The event's hash goes beside it.
        items.append({e.id() + QLatin1Char('_') + e.startDatetime().toIso8601(), qHash(e)});
    }
    _list->setItems(std::move(items));
}

} // namespace kivelo
