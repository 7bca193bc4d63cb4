/*
 * Shows one week of chores in three views, by date, by person and by chore, under a header that
 * moves between weeks and switches the view. Provider changes call render(), which reads the
 * chores, members and schedules and shows an error, a loading view or the current mode's content.
 * The by-date view is a virtual list whose recycled rows are filled from entries held in a
 * delegate; the other two views are ordinary widget trees, rebuilt on each render. The week offset
 * and the mode are the shared state: setWeekOffset and setViewMode change them first and then
 * redraw the header and the content.
 */
#include "ui/widget/chore/chore_duty_tab.h"

#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "design_system/theme_binding.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "state/chore/chore_state.h"
#include "ui/components/avatar_image.h"
#include "ui/components/loading_view.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/chore/chore_card.h"
#include "ui/widget/chore/chore_view_logic.h"
#include "widgets/bounded_text.h"
#include "widgets/card_frame.h"
#include "widgets/clickable.h"
#include "widgets/flow_layout.h"
#include "widgets/virtual_list.h"
#include "foundation/core/app_clock.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

// Gives the enumerator's qualified name. A value outside the three cases falls out of the switch
// and yields a null string.
QString toString(DutyViewMode mode) {
    switch (mode) {
    case DutyViewMode::byDate: return u"DutyViewMode.byDate"_s;
    case DutyViewMode::byPerson: return u"DutyViewMode.byPerson"_s;
    case DutyViewMode::byChore: return u"DutyViewMode.byChore"_s;
    }
    return {};
}

namespace {

QString hexArgb(const QColor &color) { return color.name(QColor::HexArgb); }

// Replaces the colour's alpha and does not multiply it, so a colour that is already translucent
// ends at exactly this alpha. The argument is a copy, so the caller's colour keeps its own.
QColor washed(QColor color, qreal alpha) {
    color.setAlphaF(alpha);
    return color;
}

// A box with a border in the separator colour on the given fill.
QWidget *card(const QString &name, const QColor &fill, QWidget *parent) {
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground);
    // The colours are written into the style sheet as they are now. A card does not follow a theme
    // change by itself; the tab rebuilds its content when the colours change.
    const AppColors c = UiKit::colors();
    // The "#name" selector ties the rule to the box itself. A rule without a selector would also
    // give the border and the fill to the labels inside.
    box->setStyleSheet(u"#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }"_s.arg(
        name, hexArgb(fill), hexArgb(c.separator())));
    return box;
}

QWidget *avatarRow(const QList<ChoreAssignee> &assignees, int size, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // At most two avatars are shown. With three assignees the third is left out and nothing marks
    // it.
    for (qsizetype i = 0; i < assignees.size() && i < 2; ++i) {
        auto *avatar = new AvatarImage(assignees[i].user(), size, row);
        avatar->setObjectName(u"dutyAssigneeAvatar"_s);
        layout->addWidget(avatar);
    }
    return row;
}

// Wraps a finished view in a frameless scroll area. The area takes ownership of `inner`, which is
// why the callers create it without a parent. As the area is resizable, the content follows the
// viewport's width.
QScrollArea *scrolling(QWidget *inner, QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The child selectors reach the viewport and the content widget directly under it, so the
    // tab's background shows through. Cards lie one level deeper and keep their own fill.
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    scroll->setWidget(inner);
    return scroll;
}

// Wrapping lets a long error text break over several lines, where it would otherwise widen the
// whole tab.
QLabel *centred(const QString &text, QWidget *parent) {
    auto *label = UiKit::label(text, 14, QFont::Normal, AppColorSlot::secondaryLabel, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// Creates every part once and leaves it blank; setChore() fills the parts in. This split lets a
// recycled list row show another chore without creating widgets again.
DutyChoreItem::DutyChoreItem(QWidget *parent) : QWidget(parent) {
    setObjectName(u"dutyChoreItem"_s);
    setFixedHeight(kHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(10);
    _mark = new ChoreCheckMark(20, this);
    // The mark only displays the state in this view: being disabled it takes no clicks, and
    // without a focus policy it is skipped by the keyboard.
    _mark->setEnabled(false);
    _mark->setFocusPolicy(Qt::NoFocus);
    row->addWidget(_mark);
    // Painted by the item in the category's colour.
    _bar = new QWidget(this);
    _bar->setObjectName(u"dutyCategoryBar"_s);
    // The fixed size reserves the bar's place in the layout. paintEvent() reads the bar's geometry
    // to know where to draw the colour.
    _bar->setFixedSize(3, 24);
    row->addWidget(_bar);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(0);
    _title = UiKit::label(QString(), 14, QFont::Normal, UiKit::colors().label(), this);
    _title->setObjectName(u"dutyChoreTitle"_s);
    // The ignored width hint keeps a long title from stretching the row. The label gets whatever
    // the mark, the avatars and the points leave over.
    _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(_title);
    _time = UiKit::label(QString(), 11, QFont::Normal, UiKit::colors().secondaryLabel(), this);
    _time->setObjectName(u"dutyChoreTime"_s);
    texts->addWidget(_time);
    row->addLayout(texts, 1);
    auto *avatars = new QHBoxLayout();
    avatars->setSpacing(4);
    // Both avatars exist from the start and are hidden, so setChore() only has to show, hide and
    // refill them.
    for (int i = 0; i < 2; ++i) {
        auto *avatar = new AvatarImage(std::nullopt, 24, this);
        avatar->setObjectName(u"dutyAssigneeAvatar"_s);
        avatar->hide();
        _avatars.append(avatar);
        avatars->addWidget(avatar);
    }
    row->addLayout(avatars);
    _points = UiKit::label(QString(), 12, QFont::Bold, UiKit::colors().orange(), this);
    _points->setObjectName(u"dutyChorePoints"_s);
    row->addWidget(_points, 0, Qt::AlignVCenter);
}

// Fills the item from a chore and may be called again for another one. Every part is set in both
// directions, shown or hidden, struck or plain, because anything skipped would remain from the
// previous chore.
void DutyChoreItem::setChore(const Chore &chore) {
    const AppColors c = UiKit::colors();
    _done = chore.status() == ChoreStatus::done;
    setProperty("choreId", chore.id());
    setProperty("done", _done);
    _mark->setDone(_done);
    // There is no colour when the chore has no category or when the category's colour cannot be
    // parsed. In both cases the bar is hidden and gives its space back to the title.
    _barColor = chore.category() ? ChoreView::parseColor(chore.category()->color()) : std::nullopt;
    _bar->setVisible(_barColor.has_value());
    _title->setText(BoundedText::clip(chore.title(), 200));
    ChoreView::alignLeading(_title);
    QFont font = _title->font();
    // Set for open chores as well, so that a row which last showed a done chore loses its
    // strike-through.
    font.setStrikeOut(_done);
    _title->setFont(font);
    // Colours as style: a list's viewport may carry a style sheet, which outranks palettes.
    _title->setStyleSheet(
        u"color: %1; background: transparent;"_s.arg(hexArgb(_done ? c.secondaryLabel() : c.label())));
    // Without a scheduled hour there is no time line; the label is hidden and the title has the
    // column to itself.
    const auto time = chore.scheduledHour() ? chore.scheduledTimeLabel() : std::nullopt;
    _time->setVisible(time.has_value());
    _time->setText(time.value_or(QString()));
    ChoreView::alignLeading(_time);
    _time->setStyleSheet(u"color: %1; background: transparent;"_s.arg(hexArgb(c.secondaryLabel())));
    const QList<ChoreAssignee> &assignees = chore.assignees();
    for (int i = 0; i < _avatars.size(); ++i) {
        // With one assignee the first avatar is shown and the second hidden. Assignees past the
        // second are not shown.
        const bool shown = i < assignees.size();
        _avatars[i]->setVisible(shown);
        if (shown) _avatars[i]->setUser(assignees[i].user());
    }
    _points->setText(QString::number(chore.points()) + u"pt"_s);
    _points->setStyleSheet(u"background: %1; color: %2; border: none; border-radius: 6px; padding: 3px 8px;"_s.arg(
        hexArgb(washed(c.yellow(), 0.15)), hexArgb(c.orange())));
    // The frame and the bar are drawn by paintEvent() and not by child widgets, so a new state or
    // bar colour needs an explicit repaint.
    update();
}

void DutyChoreItem::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const AppColors c = UiKit::colors();
    // A done chore has no fill, so what lies behind it shows through, while an open one is filled
    // with the background colour.
    CardFrame::paint(p, size(), 12, c.separator(), _done ? QColor(Qt::transparent) : c.background(), devicePixelRatioF());
    p.setRenderHint(QPainter::Antialiasing);
    // The bar widget is a child, so its geometry is already in the item's coordinates and can be
    // drawn from here without mapping.
    if (_barColor && _bar->isVisible()) {
        p.setPen(Qt::NoPen);
        p.setBrush(*_barColor);
        p.drawRoundedRect(QRectF(_bar->geometry()), 1, 1);
    }
}

// Makes a filled item for the by-person and by-chore views, which do not recycle rows. The parent
// owns the item.
QWidget *buildDutyChoreItem(const Chore &chore, QWidget *parent) {
    auto *item = new DutyChoreItem(parent);
    item->setChore(chore);
    return item;
}

namespace {

// Decides which content a row shows and how high it is. The `none` kind stands in for the chores
// of a day that has none.
enum class DateRowKind { strip, heading, none, item };

// One row of the by-date list. Its trailing gap (before the next row) is part of the row.
struct DateRowEntry {
    DateRowKind kind = DateRowKind::item;
    // Identifies the row to the list: "strip", "day0" to "day6", "none0" to "none6", or the
    // chore's own id.
    QString id;
    int day = 0; // 0 Monday … 6 Sunday
    // Set for the item kind alone. DateRow::bind() dereferences it without a check for that kind,
    // so an item entry must carry a chore.
    std::optional<Chore> chore;
    int count = 0;
    // Gives the day's last chore the wider section gap, which sets it apart from the next heading.
    bool lastOfDay = false;
};

// These heights are used twice, to fix the size of the widgets and to tell the list a row's height
// before any widget exists. Both uses must keep the same constants.
constexpr int kStripHeight = 64;
constexpr int kHeadingHeight = 24;
constexpr int kNoneHeight = 16;
constexpr int kSectionGap = 16;
constexpr int kItemGap = 8;

// Used for the height reported to the list and for the bottom margin in DateRow::bind(). If the
// two differed, the content would be squeezed or leave a gap.
int gapAfter(const DateRowEntry &entry) {
    switch (entry.kind) {
    case DateRowKind::strip: return kSectionGap;
    case DateRowKind::heading: return kItemGap;
    case DateRowKind::none: return kSectionGap;
    case DateRowKind::item: return entry.lastOfDay ? kSectionGap : kItemGap;
    }
    return 0;
}

// The week strip: seven cells on the card colour, today's filled with the accent colour.
class WeekStrip : public QWidget {
public:
    // Builds the seven cells once, Monday first, with empty labels. showWeek() puts in the dates,
    // so moving to another week reuses the same cells.
    explicit WeekStrip(QWidget *parent) : QWidget(parent) {
        setObjectName(u"dutyWeekStrip"_s);
        setAttribute(Qt::WA_StyledBackground);
        setFixedHeight(kStripHeight);
        auto *cells = new QHBoxLayout(this);
        cells->setContentsMargins(8, 8, 8, 8);
        cells->setSpacing(4);
        for (int i = 0; i < 7; ++i) {
            auto *cell = new QWidget(this);
            cell->setObjectName(u"dutyWeekCell"_s);
            cell->setAttribute(Qt::WA_StyledBackground);
            auto *col = new QVBoxLayout(cell);
            col->setContentsMargins(0, 6, 0, 6);
            col->setSpacing(2);
            auto *name = UiKit::label(QString(), 12, QFont::Normal, QColor(), cell);
            name->setObjectName(u"dutyWeekCellName"_s);
            auto *number = UiKit::label(QString(), 16, QFont::Bold, QColor(), cell);
            number->setObjectName(u"dutyWeekCellNumber"_s);
            for (QLabel *label : {name, number}) {
                label->setAlignment(Qt::AlignCenter);
                col->addWidget(label);
            }
            cells->addWidget(cell, 1);
            _cells.append({cell, name, number});
        }
    }

    // Fills the cells for the seven days from `monday`. When `today` lies in another week no day
    // matches, so no cell is highlighted.
    void showWeek(const QDate &monday, const QDate &today) {
        const AppColors c = UiKit::colors();
        setStyleSheet(u"#dutyWeekStrip { background: %1; border-radius: 12px; }"_s.arg(hexArgb(c.secondaryBackground())));
        for (int i = 0; i < 7; ++i) {
            const QDate day = monday.addDays(i);
            const bool isToday = day == today;
            const Cell &cell = _cells[i];
            cell.box->setProperty("today", isToday);
            cell.box->setStyleSheet(u"#dutyWeekCell { background: %1; border-radius: 10px; }"_s.arg(
                isToday ? hexArgb(c.accent()) : u"transparent"_s));
            // Index 5 is Saturday, shown in blue, and index 6 is Sunday, shown in red. Today's
            // white takes precedence over both, because that cell is filled with the accent
            // colour.
            QColor nameColour = c.secondaryLabel();
            if (i == 5) nameColour = QColor(0x21, 0x96, 0xF3);
            if (i == 6) nameColour = QColor(0xF4, 0x43, 0x36);
            // The loop counts from 0 while the name function is given 1 for Monday up to 7 for
            // Sunday.
            cell.name->setText(ChoreView::shortDayName(i + 1));
            cell.name->setStyleSheet(u"color: %1; background: transparent;"_s.arg(
                hexArgb(isToday ? QColor(Qt::white) : nameColour)));
            cell.number->setText(QString::number(day.day()));
            cell.number->setStyleSheet(u"color: %1; background: transparent;"_s.arg(
                hexArgb(isToday ? QColor(Qt::white) : c.label())));
        }
    }

private:
    struct Cell {
        QWidget *box;
        QLabel *name;
        QLabel *number;
    };
    // Kept in weekday order, so index 0 is Monday. The pointers do not own the widgets; the strip
    // does, as their ancestor.
    QList<Cell> _cells;
};

// A day's heading: "Today" for today, the date with the weekday's name, and the day's count.
class DayHeading : public QWidget {
public:
    explicit DayHeading(QWidget *parent) : QWidget(parent) {
        setObjectName(u"dutyDayHeading"_s);
        setFixedHeight(kHeadingHeight);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        badge = UiKit::label(QString(), 12, QFont::Bold, QColor(Qt::white), this);
        badge->setObjectName(u"dutyTodayBadge"_s);
        row->addWidget(badge);
        title = UiKit::label(QString(), 15, QFont::Bold, QColor(), this);
        title->setObjectName(u"dutyDayTitle"_s);
        row->addWidget(title);
        count = UiKit::label(QString(), 12, QFont::Normal, QColor(), this);
        count->setObjectName(u"dutyDayCount"_s);
        row->addWidget(count);
        row->addStretch();
    }

    // Here `weekday` runs from 0 for Monday to 6 for Sunday and has to belong to `day`, since the
    // name comes from the index and the numbers from the date.
    void showDay(const QDate &day, int weekday, int chores, bool isToday) {
        const AppColors c = UiKit::colors();
        setProperty("day", weekday);
        setProperty("today", isToday);
        badge->setVisible(isToday);
        badge->setText(t().common().today());
        badge->setStyleSheet(u"background: %1; color: white; border-radius: 6px; padding: 2px 8px;"_s.arg(
            hexArgb(c.accent())));
        // For the fifth of March and weekday 1 this gives "3/5 " followed by the full name of day
        // 2, Tuesday.
        title->setText(u"%1/%2 %3"_s.arg(day.month()).arg(day.day()).arg(ChoreView::fullDayName(weekday + 1)));
        title->setStyleSheet(u"color: %1; background: transparent;"_s.arg(hexArgb(c.label())));
        count->setText(QString::number(chores) + u"件"_s);
        count->setStyleSheet(u"color: %1; background: transparent;"_s.arg(hexArgb(c.secondaryLabel())));
    }

    QLabel *badge;
    QLabel *title;
    QLabel *count;
};

// A row of the list, reused for any kind: each kind's content is made when first needed.
class DateRow : public QWidget {
public:
    // Starts with an empty layout. bind() adds the content for a kind when the row first has to
    // show it.
    explicit DateRow(QWidget *parent) : QWidget(parent) {
        _layout = new QVBoxLayout(this);
        _layout->setContentsMargins(0, 0, 0, 0);
        _layout->setSpacing(0);
    }

    // Turns the row into the given entry. Everything is hidden first and then one part is filled
    // and shown, so a row that was a heading can become an item. Parts made earlier stay hidden
    // for later use.
    void bind(const DateRowEntry &entry, const QDate &monday, const QDate &today) {
        for (QWidget *w : {static_cast<QWidget *>(_strip), static_cast<QWidget *>(_heading),
                           static_cast<QWidget *>(_none), static_cast<QWidget *>(_item)}) {
            if (w) w->hide();
        }
        // The gap to the next row is a margin inside this row, which matches the row height given
        // by DateRows::rowHeight().
        _layout->setContentsMargins(0, 0, 0, gapAfter(entry));
        const QDate day = monday.addDays(entry.day);
        switch (entry.kind) {
        case DateRowKind::strip:
            // The insert position does not affect the look, because one part at most is visible
            // and hidden widgets take no space in the layout.
            if (!_strip) _layout->insertWidget(0, _strip = new WeekStrip(this));
            _strip->showWeek(monday, today);
            _strip->setVisible(true);
            break;
        case DateRowKind::heading:
            if (!_heading) _layout->insertWidget(0, _heading = new DayHeading(this));
            _heading->showDay(day, entry.day, entry.count, day == today);
            _heading->setVisible(true);
            break;
        case DateRowKind::none:
            if (!_none) {
                _none = UiKit::label(QString(), 12, QFont::Normal, QColor(), this);
                _none->setObjectName(u"dutyNoChores"_s);
                _none->setFixedHeight(kNoneHeight);
                _layout->insertWidget(0, _none);
            }
            // Text and colour are set on every bind, although they do not depend on the entry, so
            // a reused label picks up a change of language or theme.
            _none->setText(t().chore().noChoresInDuty());
            _none->setStyleSheet(u"color: %1; background: transparent;"_s.arg(hexArgb(UiKit::colors().secondaryLabel())));
            _none->setVisible(true);
            break;
        case DateRowKind::item:
            if (!_item) _layout->insertWidget(0, _item = new DutyChoreItem(this));
            _item->setChore(*entry.chore);
            _item->setVisible(true);
            break;
        }
    }

private:
    QVBoxLayout *_layout;
    WeekStrip *_strip = nullptr;
    DayHeading *_heading = nullptr;
    QLabel *_none = nullptr;
    DutyChoreItem *_item = nullptr;
};

// The content's height without its trailing gap. It must match the fixed height that each kind's
// widget sets on itself.
int contentHeight(DateRowKind kind) {
    switch (kind) {
    case DateRowKind::strip: return kStripHeight;
    case DateRowKind::heading: return kHeadingHeight;
    case DateRowKind::none: return kNoneHeight;
    case DateRowKind::item: return DutyChoreItem::kHeight;
    }
    return DutyChoreItem::kHeight;
}

} // namespace

// Supplies the virtual list with rows. A row's index is its place in `entries`, so `entries` must
// match the items last given to the list in number and order; showByDate() replaces both together.
class ChoreDutyTab::DateRows : public VirtualList::Delegate {
public:
    QList<DateRowEntry> entries;
    QDate monday;
    QDate today;

    QWidget *createRow(QWidget *parent) override { return new DateRow(parent); }
    void bindRow(QWidget *row, int index) override {
        // The cast holds because createRow() makes nothing but DateRow widgets.
        static_cast<DateRow *>(row)->bind(entries.at(index), monday, today);
    }
    // The height follows from the entry alone, so no row has to be built or measured. A heading
    // takes 24 + 8 = 32, and the line for an empty day 16 + 16 = 32.
    int rowHeight(int index, int) override {
        const DateRowEntry &entry = entries.at(index);
        return contentHeight(entry.kind) + gapAfter(entry);
    }
};

// Builds the header and an empty body, then subscribes to the data, the texts and the colours.
// Data changes call render() with its default argument, which can keep the by-date list; a change
// of language or colours asks for a fresh build.
ChoreDutyTab::ChoreDutyTab(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), _ref(container, this), _dateRows(std::make_unique<DateRows>()) {
    setObjectName(u"choreDutyTab"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout();
    header->setContentsMargins(24, 16, 24, 16);
    header->setSpacing(16);
    auto *title = UiKit::label(QString(), 20, QFont::Bold, AppColorSlot::label, this);
    header->addWidget(title);

    auto *navigator = new QWidget(this);
    navigator->setObjectName(u"dutyWeekNavigator"_s);
    navigator->setAttribute(Qt::WA_StyledBackground);
    ThemeBinding::bind(navigator, [navigator] {
        navigator->setStyleSheet(u"#dutyWeekNavigator { background: %1; border-radius: 8px; }"_s.arg(
            hexArgb(UiKit::colors().secondaryBackground())));
    });
    auto *nav = new QHBoxLayout(navigator);
    nav->setContentsMargins(4, 4, 4, 4);
    auto *previous = UiKit::iconButton(u"chevron_left"_s, 22, AppColorSlot::label, navigator);
    previous->setObjectName(u"dutyPreviousWeek"_s);
    connect(previous, &QPushButton::clicked, this, [this] { setWeekOffset(_offset - 1); });
    _previous = previous;
    nav->addWidget(previous);
    // A click on the week label returns to the current week. At offset 0 there is nothing to reset
    // and the click does nothing.
    _weekLabel = new Clickable([this] {
        if (_offset != 0) setWeekOffset(0);
    }, navigator);
    _weekLabel->setObjectName(u"dutyWeekLabel"_s);
    auto *labels = new QVBoxLayout(_weekLabel);
    labels->setContentsMargins(8, 0, 8, 0);
    labels->setSpacing(0);
    _relative = UiKit::label(QString(), 11, QFont::Normal, AppColorSlot::secondaryLabel, _weekLabel);
    _range = UiKit::label(QString(), 14, QFont::Bold, AppColorSlot::label, _weekLabel);
    _reset = UiKit::label(QString(), 10, QFont::Normal, AppColorSlot::accent, _weekLabel);
    for (QLabel *label : {_relative, _range, _reset}) {
        label->setAlignment(Qt::AlignCenter);
        labels->addWidget(label);
    }
    nav->addWidget(_weekLabel);
    auto *next = UiKit::iconButton(u"chevron_right"_s, 22, AppColorSlot::label, navigator);
    next->setObjectName(u"dutyNextWeek"_s);
    connect(next, &QPushButton::clicked, this, [this] { setWeekOffset(_offset + 1); });
    _next = next;
    nav->addWidget(next);
    header->addWidget(navigator);
    header->addStretch();

    auto *modes = new QWidget(this);
    modes->setObjectName(u"dutyViewSwitch"_s);
    auto *modeRow = new QHBoxLayout(modes);
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(0);
    auto *group = new QButtonGroup(this);
    const QStringList icons{u"calendar_today"_s, u"person"_s, u"list"_s};
    // The loop index serves as button id, as place in `_modeButtons` and as DutyViewMode value.
    // Icons, texts and enumerators must therefore keep the same order: date, person, chore.
    for (int i = 0; i < 3; ++i) {
        auto *button = UiKit::textButton(icons[i], QString(), AppColorSlot::label, modes);
        button->setObjectName(u"dutyViewMode%1"_s.arg(i));
        button->setCheckable(true);
        group->addButton(button, i);
        modeRow->addWidget(button);
        _modeButtons.append(button);
    }
    // The id is cast straight to the mode, which relies on the enumerators being numbered 0, 1 and
    // 2.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { setViewMode(static_cast<DutyViewMode>(id)); });
    header->addWidget(modes);
    layout->addLayout(header);
    layout->addWidget(UiKit::separator(this));
    // Holds a single widget at a time, `_content`, which render() deletes and replaces.
    _body = new QVBoxLayout();
    _body->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(_body, 1);

    watchWeek();
    // Members and schedules do not depend on the week, so they are watched once here; the week's
    // chores are watched anew by watchWeek().
    _ref.watch(groupMembersForChoreProvider, [this] { render(); });
    _ref.watch(choreSchedulesProvider, [this] { render(); });
    TextBinding::bind(this, [this, title] {
        title->setText(t().chore().dutyTable());
        const auto s = t().household().stats();
        _modeButtons[0]->setText(s.byDate());
        _modeButtons[1]->setText(s.byPerson());
        _modeButtons[2]->setText(s.byChore());
        // The header also holds texts that depend on the language, such as the relative week and
        // the reset hint. The content is built afresh because its labels received their texts when
        // they were made.
        renderHeader();
        render(true);
    });
    // Much of the header and content has colours written into style sheets or icons, so both are
    // produced again.
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, [this] {
        renderHeader();
        render(true);
    });
}

// Members are destroyed before QWidget deletes its children. Left to the base class, the list
// would outlive `_dateRows` and hold a dangling delegate for a while. Deleting a null `_content`
// does nothing.
ChoreDutyTab::~ChoreDutyTab() {
    // The list's rows are described by the delegate: the list goes first.
    delete _content;
}

// Gives the ids from top to bottom, beginning with "strip" and "day0".
QStringList ChoreDutyTab::dateRowIds() const {
    QStringList ids;
    // The delegate keeps its last entries after the list is gone, so the list pointer, and not the
    // entries, tells whether the view is showing.
    if (!_dateList) return ids;
    for (const DateRowEntry &entry : _dateRows->entries) ids.append(entry.id);
    return ids;
}

// Moves the subscription to the week at `_offset`. Going from week 0 to week 1 drops the watch on
// 0, records 1 and watches 1, so changes to a week that is no longer shown do not cause a render.
void ChoreDutyTab::watchWeek() {
    if (_watchedOffset != _offset) _ref.unwatch(weeklyChoresWithOffsetProvider(_watchedOffset));
    _watchedOffset = _offset;
    _ref.watch(weeklyChoresWithOffsetProvider(_offset), [this] { render(); });
}

void ChoreDutyTab::setWeekOffset(int offset) {
    // The latest week reachable is four weeks ahead; the past has no bound.
    offset = std::min(offset, 4);
    // Compared after the limit is applied: at offset 4 a request for 5 becomes 4 and ends here,
    // without a new subscription or rebuild.
    if (offset == _offset) return;
    // Has to come before the calls below, since the header, the subscription and the content all
    // read `_offset`.
    _offset = offset;
    renderHeader();
    watchWeek();
    // A fresh build gives the other week a new list, so it does not keep the scroll position of
    // the week just left.
    render(true);
}

// Choosing the current mode again is not filtered out; it rebuilds the content.
void ChoreDutyTab::setViewMode(DutyViewMode mode) {
    _mode = mode;
    renderHeader();
    render(true);
}

QString ChoreDutyTab::relativeWeekText() const { return _relative->text(); }
QString ChoreDutyTab::rangeText() const { return _range->text(); }
// Tests isHidden() and not isVisible(), because the latter is false as well while the tab itself
// has not been shown.
QString ChoreDutyTab::resetText() const { return _reset->isHidden() ? QString() : _reset->text(); }

// Brings the week labels, the forward button and the mode buttons in line with `_offset` and
// `_mode`. It reads no provider data, so it works while the chores are still loading.
void ChoreDutyTab::renderHeader() {
    const QDate monday = ChoreView::weekStart(AppClock::today(), _offset);
    _relative->setText(ChoreView::relativeWeekLabel(_offset));
    _range->setText(ChoreView::weekRange(monday));
    _reset->setVisible(_offset != 0);
    _reset->setText(t().chore().tapToReset());
    _weekLabel->setCursor(_offset != 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The same limit of four weeks as in setWeekOffset(); the two must be changed together.
    _next->setEnabled(_offset < 4);
    const AppColors c = UiKit::colors();
    QColor dim = c.secondaryLabel();
    // Scales the colour's own alpha, unlike washed(), so an alpha of 0.6 becomes 0.18.
    dim.setAlphaF(dim.alphaF() * 0.3);
    static_cast<QPushButton *>(_next)->setIcon(
        QIcon(MaterialIcon::pixmap(u"chevron_right"_s, 22, _offset < 4 ? c.label() : dim, 2.0)));
    QColor wash = washed(c.accent(), 0.12);
    for (int i = 0; i < _modeButtons.size(); ++i) {
        const bool selected = static_cast<int>(_mode) == i;
        _modeButtons[i]->setChecked(selected);
        // Only the outer corners are rounded, on the left of the first button and the right of the
        // last, so the three touching buttons look like one control.
        _modeButtons[i]->setStyleSheet(
            u"QPushButton { background: %1; color: %2; border: 1px solid %3; padding: 6px 12px; font-size: 13px; %4 }"_s
                .arg(selected ? hexArgb(wash) : u"transparent"_s, hexArgb(selected ? c.accent() : c.label()),
                     hexArgb(c.separator()),
                     i == 0 ? u"border-top-left-radius: 8px; border-bottom-left-radius: 8px;"_s
                            : (i == 2 ? u"border-top-right-radius: 8px; border-bottom-right-radius: 8px;"_s
                                      : QString())));
    }
}

// Chooses between error, loading and content, and replaces what the body shows. `fresh` forces a
// new by-date list; without it an existing list is updated in place.
void ChoreDutyTab::render(bool fresh) {
    const auto &chores = _ref.read(weeklyChoresWithOffsetProvider(_offset));
    const auto &members = _ref.read(groupMembersForChoreProvider);
    const auto &schedules = _ref.read(choreSchedulesProvider);
    // The three values in turn: the week's chores, then the members, then the schedules.
    QString error;
    bool loading = false;
    // Stops at the first value that is not ready, so the order of the calls counts. If the chores
    // are loading and the members have failed, the loading view is shown and not the error.
    const auto check = [&](const auto &value) {
        if (!error.isEmpty() || loading) return;
        // An error counts only when no load is running. During a retry the value goes on to the
        // next test, which shows the loading view if there is no value yet.
        if (value.hasError() && !value.isLoading()) {
            error = value.errorText();
        } else if (!value.valueOrNull() || value.isReloading()) {
            loading = true;
        }
    };
    // All three values must be ready in every mode, even though each view uses only some of them.
    check(chores);
    check(members);
    check(schedules);
    // The by-date list stays and takes the new rows (keeping its place); anything else is built anew.
    if (error.isEmpty() && !loading && _mode == DutyViewMode::byDate && _dateList && !fresh) {
        showByDate(*chores.valueOrNull(), AppClock::today());
        return;
    }
    delete _content;
    // `_dateList` points to the same widget as `_content` in by-date mode, so both are cleared.
    // showByDate() takes a null `_dateList` as the sign to create a new list.
    _content = nullptr;
    _dateList = nullptr;
    if (!error.isEmpty()) {
        auto *label = centred(t().error().generic(error), this);
        label->setObjectName(u"dutyError"_s);
        _content = label;
    } else if (loading) {
        _content = new LoadingView(this);
        _content->setObjectName(u"dutyLoading"_s);
    } else {
        switch (_mode) {
        // Returns instead of breaking, because showByDate() sets `_content` and adds it to the
        // body itself; the line after the switch would add it a second time.
        case DutyViewMode::byDate: showByDate(*chores.valueOrNull(), AppClock::today()); return;
        case DutyViewMode::byPerson: _content = buildByPerson(*chores.valueOrNull(), *members.valueOrNull()); break;
        case DutyViewMode::byChore: _content = buildByChore(*chores.valueOrNull(), *schedules.valueOrNull()); break;
        }
    }
    _body->addWidget(_content);
}

// Lays the week out as flat rows: the strip, then for each day a heading followed by its chores or
// by one line saying there are none. A week without chores gives 1 + 7 + 7 = 15 rows. Two chores
// on Monday alone give 1 + 7 + 2 + 6 = 16.
void ChoreDutyTab::showByDate(const QList<Chore> &chores, const QDate &today) {
    const QDate monday = ChoreView::weekStart(today, _offset);
    const QList<QList<Chore>> days = ChoreView::groupByWeekday(chores);
    QList<DateRowEntry> entries;
    QList<VirtualList::Item> items;
    // Appends to both lists at once, which keeps an item's index equal to its entry's index. The
    // id is copied before the entry is moved away.
    const auto add = [&](DateRowEntry entry, size_t revision) {
        items.append({entry.id, revision});
        entries.append(std::move(entry));
    };
    DateRowEntry strip;
    strip.kind = DateRowKind::strip;
    strip.id = u"strip"_s;
    // Each revision hashes what its row shows. The strip depends on the week and on today, so it
    // changes at midnight even if the chores do not.
    add(strip, qHashMulti(0, monday.toJulianDay(), today.toJulianDay()));
    for (int i = 0; i < 7; ++i) {
        const QDate day = monday.addDays(i);
        const auto count = static_cast<int>(days[i].size());
        DateRowEntry heading;
        heading.kind = DateRowKind::heading;
        heading.id = u"day%1"_s.arg(i);
        heading.day = i;
        heading.count = count;
        // The last value makes the heading change when the day becomes today or stops being it, as
        // the badge appears or goes.
        add(heading, qHashMulti(0, day.toJulianDay(), count, day == today));
        if (days[i].isEmpty()) {
            DateRowEntry none;
            none.kind = DateRowKind::none;
            none.id = u"none%1"_s.arg(i);
            none.day = i;
            add(none, qHashMulti(0, day.toJulianDay()));
        }
        for (qsizetype k = 0; k < days[i].size(); ++k) {
            DateRowEntry item;
            item.kind = DateRowKind::item;
            item.id = days[i][k].id();
            item.day = i;
            item.chore = days[i][k];
            item.lastOfDay = k + 1 == days[i].size();
            // The last-of-day flag is hashed too, because it changes the row's height. When a
            // chore is added below this one, the chore stays equal but its gap shrinks from 16 to
            // 8.
            add(item, qHashMulti(0, qHash(days[i][k]), item.lastOfDay));
        }
    }
    if (!_dateList) {
        _dateList = new VirtualList(_dateRows.get(), this);
        _dateList->setObjectName(u"dutyByDate"_s);
        _dateList->setFrameShape(QFrame::NoFrame);
        _dateList->setContentMargins(QMargins(24, 16, 24, 16));
        // The gaps are already part of the row heights, so spacing from the list would be added on
        // top of them.
        _dateList->setSpacing(0);
        _content = _dateList;
        _body->addWidget(_content);
    }
    // The delegate gets its data before setItems(), since the list asks it for rows by index and
    // the new items may be more or fewer than before.
    _dateRows->entries = std::move(entries);
    _dateRows->monday = monday;
    _dateRows->today = today;
    _dateList->setItems(std::move(items));
}

// Makes a card for each member, in the order given, and lists the unassigned chores below the
// cards. The tree is built from scratch and not updated afterwards.
QWidget *ChoreDutyTab::buildByPerson(const QList<Chore> &chores, const QList<User> &members) {
    const AppColors c = UiKit::colors();
    const ChoreView::ByPerson groups = ChoreView::groupByPerson(chores);
    auto *inner = new QWidget();
    auto *layout = new QVBoxLayout(inner);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(20);
    for (const User &member : members) {
        // A member without chores has no entry in the map, so value() gives an empty list and the
        // card still appears, with the "no chores" line.
        const QList<Chore> list = groups.byMember.value(member.id());
        auto *box = card(u"dutyPersonCard"_s, c.secondaryBackground(), inner);
        box->setProperty("memberId", member.id());
        auto *col = new QVBoxLayout(box);
        col->setContentsMargins(16, 12, 16, 12);
        col->setSpacing(8);
        auto *head = new QHBoxLayout();
        head->setSpacing(12);
        head->addWidget(new AvatarImage(member, 40, box));
        auto *names = new QVBoxLayout();
        names->setSpacing(0);
        names->addWidget(UiKit::label(BoundedText::clip(ChoreView::memberName(member), 60), 15, QFont::Bold,
                                      AppColorSlot::label, box));
        // Counts this member's chores of the shown week: with five chores and two done, the text
        // is given 2 as completed and 5 as total.
        auto *progress = UiKit::label(
            t().chore().thisWeekProgress({.completed = ChoreView::doneCount(list), .total = static_cast<int>(list.size())}),
            12, QFont::Normal, AppColorSlot::secondaryLabel, box);
        progress->setObjectName(u"dutyPersonProgress"_s);
        names->addWidget(progress);
        head->addLayout(names, 1);
        auto *pill = UiKit::label(QString::number(ChoreView::donePoints(list)) + u" pt"_s, 13, QFont::Bold, c.accent(), box);
        pill->setObjectName(u"dutyPersonPoints"_s);
        pill->setStyleSheet(u"background: %1; color: %2; border: none; border-radius: 10px; padding: 4px 10px;"_s.arg(
            hexArgb(washed(c.accent(), 0.1)), hexArgb(c.accent())));
        head->addWidget(pill);
        col->addLayout(head);
        col->addWidget(UiKit::separator(box));
        if (list.isEmpty()) {
            auto *none = UiKit::label(t().chore().noAssignedChores(), 12, QFont::Normal, AppColorSlot::secondaryLabel, box);
            none->setObjectName(u"dutyNoAssigned"_s);
            col->addWidget(none);
        }
        for (const Chore &chore : list) col->addWidget(buildDutyChoreItem(chore, box));
        layout->addWidget(box);
    }
    // The heading and its list are left out altogether when each chore has been assigned.
    if (!groups.unassigned.isEmpty()) {
        auto *heading = UiKit::label(t().chore().unassignedCount(static_cast<int>(groups.unassigned.size())), 14,
                                     QFont::Bold, AppColorSlot::secondaryLabel, inner);
        heading->setObjectName(u"dutyUnassignedHeading"_s);
        layout->addWidget(heading);
        auto *list = new QVBoxLayout();
        list->setSpacing(8);
        for (const Chore &chore : groups.unassigned) list->addWidget(buildDutyChoreItem(chore, inner));
        layout->addLayout(list);
    }
    // The scroll area stretches the content to at least its own height. The stretch takes up the
    // spare space, so that a few cards stay at the top at their natural height.
    layout->addStretch();
    auto *scroll = scrolling(inner, this);
    scroll->setObjectName(u"dutyByPerson"_s);
    return scroll;
}

// Makes a card for each schedule that has chores in this week, with a chip for each occurrence,
// and lists the remaining chores below. The groups come from the chores, so a schedule with none
// this week has no card.
QWidget *ChoreDutyTab::buildByChore(const QList<Chore> &chores, const QList<ChoreSchedule> &schedules) {
    const AppColors c = UiKit::colors();
    const ChoreView::ByChore groups = ChoreView::groupBySchedule(chores);
    // The pointers refer to elements of `schedules`, which is neither copied nor changed here.
    // They are valid during this call and must not be kept in a widget or a callback.
    QHash<QString, const ChoreSchedule *> byId;
    for (const ChoreSchedule &schedule : schedules) byId.insert(schedule.id(), &schedule);
    auto *inner = new QWidget();
    auto *layout = new QVBoxLayout(inner);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(16);
    for (const ChoreView::ScheduleGroup &group : groups.groups) {
        // Null when the chores name a schedule that is not in the list. The card then goes without
        // the category bar and the recurrence line.
        const ChoreSchedule *schedule = byId.value(group.scheduleId);
        auto *box = card(u"dutyScheduleCard"_s, c.secondaryBackground(), inner);
        box->setProperty("scheduleId", group.scheduleId);
        auto *col = new QVBoxLayout(box);
        col->setContentsMargins(16, 12, 16, 12);
        col->setSpacing(10);
        auto *head = new QHBoxLayout();
        head->setSpacing(12);
        if (schedule && schedule->category()) {
            if (const auto color = ChoreView::parseColor(schedule->category()->color())) {
                auto *bar = new QWidget(box);
                bar->setFixedSize(4, 40);
                bar->setStyleSheet(u"background: %1; border-radius: 2px;"_s.arg(hexArgb(*color)));
                head->addWidget(bar);
            }
        }
        auto *names = new QVBoxLayout();
        names->setSpacing(0);
        // Without the schedule, the title of the group's first chore is used. first() needs a
        // non-empty list, so a group must hold at least one chore.
        auto *title = UiKit::label(BoundedText::clip(schedule ? schedule->title() : group.chores.first().title(), 100),
                                   15, QFont::Bold, AppColorSlot::label, box);
        title->setObjectName(u"dutyScheduleTitle"_s);
        names->addWidget(title);
        if (schedule) {
            auto *recurrence = UiKit::label(ChoreView::recurrenceLabel(*schedule), 12, QFont::Normal,
                                            AppColorSlot::secondaryLabel, box);
            recurrence->setObjectName(u"dutyScheduleRecurrence"_s);
            names->addWidget(recurrence);
        }
        head->addLayout(names, 1);
        auto *tally = new QVBoxLayout();
        tally->setSpacing(0);
        // Done chores over all chores of the group, for example "2/5".
        auto *count = UiKit::label(u"%1/%2"_s.arg(ChoreView::doneCount(group.chores)).arg(group.chores.size()), 15,
                                   QFont::Bold, AppColorSlot::accent, box);
        count->setObjectName(u"dutyScheduleCount"_s);
        count->setAlignment(Qt::AlignRight);
        tally->addWidget(count);
        auto *complete = UiKit::label(t().chore().complete(), 11, QFont::Normal, AppColorSlot::secondaryLabel, box);
        complete->setAlignment(Qt::AlignRight);
        tally->addWidget(complete);
        head->addLayout(tally);
        col->addLayout(head);
        col->addWidget(UiKit::separator(box));
        auto *chips = new QWidget(box);
        // The chips wrap onto further lines when the card is too narrow for them.
        auto *flow = new FlowLayout(8, 8, chips);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const Chore &chore : group.chores) {
            const bool done = chore.status() == ChoreStatus::done;
            auto *chip = new QWidget(chips);
            chip->setObjectName(u"dutyDayChip"_s);
            chip->setAttribute(Qt::WA_StyledBackground);
            chip->setStyleSheet(u"#dutyDayChip { background: %1; border: 1px solid %2; border-radius: 14px; }"_s.arg(
                done ? hexArgb(washed(c.accent(), 0.1)) : u"transparent"_s, hexArgb(done ? c.accent() : c.separator())));
            auto *chipRow = new QHBoxLayout(chip);
            chipRow->setContentsMargins(10, 4, 10, 4);
            chipRow->setSpacing(4);
            if (done) chipRow->addWidget(UiKit::icon(u"check"_s, 14, AppColorSlot::accent, chip));
            chipRow->addWidget(UiKit::label(UiKit::formatDate(chore.dueDate(), u"E"_s), 12,
                                            QFont::Normal, done ? c.accent() : c.secondaryLabel(), chip));
            // Added only when there is someone to show, because an empty row would still cost the
            // layout's spacing.
            if (!chore.assignees().isEmpty()) chipRow->addWidget(avatarRow(chore.assignees(), 18, chip));
            flow->addWidget(chip);
        }
        col->addWidget(chips);
        layout->addWidget(box);
    }
    // The chores that groupBySchedule() puts in no schedule group are shown as full items, as they
    // have no card to carry their title.
    if (!groups.others.isEmpty()) {
        auto *heading = UiKit::label(t().chore().otherChoresCount(static_cast<int>(groups.others.size())), 14,
                                     QFont::Bold, AppColorSlot::secondaryLabel, inner);
        heading->setObjectName(u"dutyOtherHeading"_s);
        layout->addWidget(heading);
        auto *list = new QVBoxLayout();
        list->setSpacing(8);
        for (const Chore &chore : groups.others) list->addWidget(buildDutyChoreItem(chore, inner));
        layout->addLayout(list);
    }
    layout->addStretch();
    auto *scroll = scrolling(inner, this);
    scroll->setObjectName(u"dutyByChore"_s);
    return scroll;
}

} // namespace kivelo
