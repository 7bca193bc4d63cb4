/*
 * Builds the mood journal page and keeps it in step with the state providers. Picking a member, a
 * mode or a month writes to a provider, and the watches set up in the constructor then call
 * renderMembers, renderSelection or renderMonth to bring the widgets up to date. The chosen member
 * and the mode together decide which of the three stacked views is in front. renderMembers
 * rebuilds the member rows and finishes with renderSelection, since fresh rows carry no mark yet.
 * The side panel is built before the view stack, so renderSelection has to cope with a page that
 * is half built.
 */
#include "ui/page/desktop_mood_page.h"

#include "i18n/locale_settings.h"
#include "design_system/material_icon.h"
#include "design_system/theme_binding.h"
#include "i18n/text_binding.h"
#include "state/calendar/calendar_state.h"
#include "state/mood/mood_state.h"
#include "ui/components/avatar_image.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/mood/mood_calendar_view.h"
#include "ui/widget/mood/mood_form_dialog.h"
#include "ui/widget/mood/mood_list_view.h"
#include "ui/widget/mood/mood_personal_calendar_view.h"
#include "widgets/date_picker.h"
#include "widgets/progress_ring.h"
#include "foundation/core/app_clock.h"
#include "foundation/core/household_zone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// One entry of the members panel: a round mark, a label, and the selected look.
class PanelItem : public QPushButton {
public:
    // The mark may come without a parent or with another one: adding it to the row's layout makes
    // this button its parent. It is added before the label is created, and renderSelection relies
    // on that order to find the badge.
    PanelItem(QWidget *mark, QWidget *parent) : QPushButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFlat(true);
        setMinimumHeight(40);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 6, 12, 6);
        row->setSpacing(10);
        // Mark and label let mouse events through, so a press on them lands on the button and the
        // whole row is clickable.
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(mark);
        _label = UiKit::label(QString(), 14, QFont::Normal, UiKit::colors().label(), this);
        _label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(_label, 1);
        // restyle works on the label, so the binding has to come after the label exists.
        ThemeBinding::bind(this, [this] { restyle(); });
    }
    QLabel *label() const { return _label; }
    void setSelected(bool selected) {
        _selected = selected;
        setProperty("selected", selected);
        restyle();
    }
    bool isSelected() const { return _selected; }

private:
    // The whole look follows from the selected flag and the current palette: a selected row gets a
    // filled background, a DemiBold label and the accent colour, another one a transparent
    // background and normal text. Because the colours are written into style sheet text, they must
    // be built again when the theme changes.
    void restyle() {
        const AppColors c = UiKit::colors();
        setStyleSheet(u"QPushButton { background: %1; border: none; border-radius: 8px; text-align: left; }"_s.arg(
            _selected ? UiKit::hex(c.secondaryFill()) : u"transparent"_s));
        QFont font = _label->font();
        font.setWeight(_selected ? QFont::DemiBold : QFont::Normal);
        _label->setFont(font);
        // The button's style sheet reaches its children: the label's colour goes there too.
        _label->setStyleSheet(u"color: %1; background: transparent;"_s.arg(UiKit::hex(_selected ? c.accent() : c.label())));
    }
    QLabel *_label;
    bool _selected = false;
};

// The all-members badge: a people icon on a filled circle.
class AllBadge : public QWidget {
public:
    explicit AllBadge(QWidget *parent) : QWidget(parent) { setFixedSize(28, 28); }
    // A plain field: whoever changes it must also call update(), as renderSelection does, or the
    // old colours stay on screen.
    bool selected = false;

protected:
    // The circle fills the 28 px square, and the icon is inset by 5 px on each side, which leaves
    // it 18 x 18.
    void paintEvent(QPaintEvent *) override {
        const AppColors c = UiKit::colors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(selected ? c.accent() : c.fill());
        p.drawEllipse(rect());
        MaterialIcon::paint(p, QRectF(rect()).adjusted(5, 5, -5, -5), u"group"_s,
                            selected ? c.onAccent() : c.secondaryLabel());
    }
};

// Returns a button without text, icon or colours. The text binding in buildSidePanel supplies the
// text, and renderSelection the radio icon and the style.
QPushButton *modeOption(const QString &icon, QWidget *parent) {
    auto *option = new QPushButton(parent);
    option->setCursor(Qt::PointingHandCursor);
    option->setFlat(true);
    option->setIconSize(QSize(18, 18));
    option->setProperty("moodIcon", icon);
    return option;
}

} // namespace

DesktopMoodPage::DesktopMoodPage(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), _ref(container, this) {
    setObjectName(u"desktopMoodPage"_s);
    // Each view shows its own failure in place; the member panel, the header's navigation and
    // Record stay usable.
    QHBoxLayout *row = UiKit::sidePanelPage(this, buildSidePanel());
    auto *column = new QVBoxLayout();
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(UiKit::separator(this));
    // From here on renderSelection no longer returns early. The panel and its theme binding were
    // set up before this point, while the pointer was still null.
    _views = new QStackedLayout();
    _timeline = new MoodCalendarView(container, this);
    _personal = new MoodPersonalCalendarView(container, this);
    _list = new MoodListView(container, this);
    _views->addWidget(_timeline);
    _views->addWidget(_personal);
    _views->addWidget(_list);
    column->addLayout(_views, 1);
    row->addLayout(column, 1);

    _ref.watch(moodMembersProvider, [this] { renderMembers(); });
    _ref.watch(selectedMoodUserIdProvider, [this] { renderSelection(); });
    _ref.watch(moodViewModeProvider, [this] { renderSelection(); });
    _ref.watch(selectedMoodMonthProvider, [this] { renderMonth(); });
    // The month's name depends on the language as well as on the month, so the label is bound to
    // the text and also watched above.
    TextBinding::bind(this, [this] { renderMonth(); });
    // Kept values show at once; they are read again for this visit, also when they failed before.
    const auto readAgain = [this](const auto &provider) {
        // A kept value is invalidated, and so is a failure that is not being retried. A first load
        // still under way has neither a value nor an error, so it is left to finish instead of
        // being started over.
        const auto &value = _ref.read(provider);
        if (value.hasValue() || (value.hasError() && !value.isLoading())) _ref.invalidate(provider);
    };
    readAgain(moodMembersProvider);
    readAgain(monthlyMoodsProvider);
    renderMembers();
    renderSelection();
}

// Builds the entry for all members, the scrolling list that renderMembers fills and the mode
// switch that belongs to a single member. It stores the widgets that renderSelection later
// updates.
QWidget *DesktopMoodPage::buildSidePanel() {
    auto *panel = new QWidget(this);
    panel->setObjectName(u"moodMemberPanel"_s);
    panel->setFixedWidth(240);
    panel->setAutoFillBackground(true);
    ThemeBinding::bindColor(panel, QPalette::Window, AppColorSlot::secondaryBackground);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *title = UiKit::label(QString(), 16, QFont::Bold, AppColorSlot::label, panel);
    title->setContentsMargins(16, 16, 16, 12);
    TextBinding::bind(title, [title] { title->setText(t().settings().member().title()); });
    layout->addWidget(title);
    layout->addWidget(UiKit::separator(panel));

    auto *badge = new AllBadge(panel);
    auto *all = new PanelItem(badge, panel);
    all->setObjectName(u"moodAllMembers"_s);
    TextBinding::bind(all, [all] { all->label()->setText(t().common().all()); });
    // An empty optional stands for all members throughout this page.
    connect(all, &QPushButton::clicked, this, [this] { selectMember(std::nullopt); });
    _allItem = all;
    auto *allHolder = new QWidget(panel);
    auto *allLayout = new QVBoxLayout(allHolder);
    allLayout->setContentsMargins(8, 8, 8, 0);
    allLayout->addWidget(all);
    layout->addWidget(allHolder);

    auto *scroll = new QScrollArea(panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent because setWidget hands it to the scroll area. Its layout is in
    // place before that call, as QScrollArea expects.
    auto *members = new QWidget();
    members->setObjectName(u"moodMemberList"_s);
    _members = new QVBoxLayout(members);
    _members->setContentsMargins(8, 0, 8, 8);
    _members->setSpacing(2);
    scroll->setWidget(members);
    ThemeBinding::bind(scroll, [scroll] {
        // The second selector reaches through the viewport to the content widget, so the area and
        // the list inside it get the same background.
        scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: %1; }"_s.arg(
            UiKit::hex(UiKit::colors().secondaryBackground())));
    });
    layout->addWidget(scroll, 1);

    _viewModes = new QWidget(panel);
    _viewModes->setObjectName(u"moodViewModes"_s);
    auto *modes = new QVBoxLayout(_viewModes);
    modes->setContentsMargins(0, 0, 0, 12);
    modes->setSpacing(2);
    modes->addWidget(UiKit::separator(_viewModes));
    auto *modeTitle = UiKit::label(QString(), 12, QFont::DemiBold, AppColorSlot::secondaryLabel, _viewModes);
    modeTitle->setContentsMargins(16, 12, 16, 4);
    TextBinding::bind(modeTitle, [modeTitle] { modeTitle->setText(t().common().viewMode()); });
    modes->addWidget(modeTitle);
    _listMode = modeOption(u"view_list"_s, _viewModes);
    _listMode->setObjectName(u"moodListMode"_s);
    _calendarMode = modeOption(u"calendar_month"_s, _viewModes);
    _calendarMode->setObjectName(u"moodCalendarMode"_s);
    connect(_listMode, &QPushButton::clicked, this, [this] { _ref.set(moodViewModeProvider, MoodViewMode::list); });
    connect(_calendarMode, &QPushButton::clicked, this,
            [this] { _ref.set(moodViewModeProvider, MoodViewMode::personalCalendar); });
    modes->addWidget(_listMode);
    modes->addWidget(_calendarMode);
    layout->addWidget(_viewModes);
    TextBinding::bind(_viewModes, [this] {
        _listMode->setText(u"  "_s + t().household().view().list());
        _calendarMode->setText(u"  "_s + t().calendar().title());
    });
    // The radio icons are pixmaps painted in theme colours, so a theme change has to draw them
    // again.
    ThemeBinding::bind(_viewModes, [this] { renderSelection(); });
    return panel;
}

QWidget *DesktopMoodPage::buildHeader() {
    auto *header = new QWidget(this);
    header->setObjectName(u"moodHeader"_s);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 12, 20, 12);
    row->setSpacing(8);
    auto *title = UiKit::label(QString(), 20, QFont::Bold, AppColorSlot::label, header);
    TextBinding::bind(title, [title] { title->setText(t().mood().title()); });
    row->addWidget(title);
    row->addSpacing(16);
    // In a right-to-left layout the buttons swap places, so the arrows swap too and "previous"
    // still points outwards. The direction is read once, while the header is built.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    auto *previous = UiKit::iconButton(rtl ? u"chevron_right"_s : u"chevron_left"_s, 22, AppColorSlot::label, header);
    previous->setObjectName(u"moodPreviousMonth"_s);
    connect(previous, &QPushButton::clicked, this, [this] { showPreviousMonth(); });
    row->addWidget(previous);
    _monthLabel = UiKit::textButton(QString(), QString(), AppColorSlot::label, header);
    _monthLabel->setObjectName(u"moodMonthLabel"_s);
    connect(_monthLabel, &QPushButton::clicked, this, [this] { pickMonth(); });
    row->addWidget(_monthLabel);
    auto *next = UiKit::iconButton(rtl ? u"chevron_left"_s : u"chevron_right"_s, 22, AppColorSlot::label, header);
    next->setObjectName(u"moodNextMonth"_s);
    connect(next, &QPushButton::clicked, this, [this] { showNextMonth(); });
    row->addWidget(next);
    auto *thisMonth = UiKit::textButton(QString(), QString(), AppColorSlot::accent, header);
    thisMonth->setObjectName(u"moodThisMonth"_s);
    TextBinding::bind(thisMonth, [thisMonth] { thisMonth->setText(t().common().thisMonth()); });
    connect(thisMonth, &QPushButton::clicked, this, [this] { showThisMonth(); });
    row->addWidget(thisMonth);
    row->addStretch();
    auto *record = UiKit::filledButton(u"add"_s, QString(), AppColorSlot::accent, header);
    record->setObjectName(u"moodRecordButton"_s);
    TextBinding::bind(record, [record] { record->setText(t().mood().recordButton()); });
    connect(record, &QPushButton::clicked, this, [this] { openRecordForm(); });
    row->addWidget(record);
    return header;
}

// Empties the list and builds it from the current state. takeAt gives up the layout item, which is
// deleted here, while its widget goes through deleteLater. The old rows are already out of the
// layout by then, so the loop in renderSelection does not meet them.
void DesktopMoodPage::renderMembers() {
    while (QLayoutItem *item = _members->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const AsyncValue<QList<User>> &value = _ref.read(moodMembersProvider);
    const QList<User> *members = value.valueOrNull();
    // Without a value the list shows a ring while loading and stays blank after a failure. The
    // entry for all members is outside this list and stays usable.
    if (!members) {
        if (!value.hasError()) {
            _members->addWidget(new ProgressRing(22, 2, AppColorSlot::accent, _members->parentWidget()), 0,
                                Qt::AlignHCenter);
        }
        _members->addStretch();
        return;
    }
    const auto &selected = _ref.read(selectedMoodUserIdProvider);
    // A member kept from another group is not in this list: back to all members.
    if (selected && std::none_of(members->cbegin(), members->cend(), [&](const User &m) { return m.id() == *selected; })) {
        // With "c" selected and a list of "a" and "b", none_of is true and the selection is
        // cleared, which brings the timeline back.
        _ref.set(selectedMoodUserIdProvider, std::optional<QString>());
    }
    for (const User &member : *members) {
        auto *item = new PanelItem(new AvatarImage(member, 28), _members->parentWidget());
        item->setObjectName(u"moodMember_"_s + member.id());
        // renderSelection compares this property with the selected id to decide which row is
        // marked.
        item->setProperty("memberId", member.id());
        const std::optional<QString> name = member.name();
        TextBinding::bind(item, [item, name] {
            item->label()->setText(name && !name->isEmpty() ? *name : t().common().unknownUser());
        });
        // The click handler outlives this loop, so it captures a copy of the id and not a
        // reference to the member.
        const QString id = member.id();
        connect(item, &QPushButton::clicked, this, [this, id] { selectMember(id); });
        _members->addWidget(item);
    }
    _members->addStretch();
    renderSelection();
}

void DesktopMoodPage::renderSelection() {
    if (!_views) return; // still being built
    const auto &selected = _ref.read(selectedMoodUserIdProvider);
    const MoodViewMode mode = _ref.read(moodViewModeProvider);
    static_cast<PanelItem *>(_allItem)->setSelected(!selected);
    // This returns the first child widget, which is the badge because PanelItem adds its mark
    // before creating the label. With another order the cast below would give null and the badge
    // would keep its old colours.
    if (auto *badge = _allItem->findChild<QWidget *>()) {
        if (auto *all = dynamic_cast<AllBadge *>(badge)) {
            all->selected = !selected;
            all->update();
        }
    }
    for (int i = 0; i < _members->count(); ++i) {
        // The layout also holds the closing stretch, whose widget is null, and at times the
        // progress ring. The cast gives null for both, so they are skipped.
        if (auto *item = dynamic_cast<PanelItem *>(_members->itemAt(i)->widget())) {
            item->setSelected(selected && item->property("memberId").toString() == *selected);
        }
    }
    _viewModes->setVisible(selected.has_value());
    const AppColors c = UiKit::colors();
    for (QPushButton *option : {_listMode, _calendarMode}) {
        // True when both comparisons agree. In personalCalendar mode the list button gives true ==
        // false, so it is off, and the calendar button gives false == false, so it is on.
        const bool current = (option == _listMode) == (mode == MoodViewMode::list);
        option->setIcon(QIcon(MaterialIcon::pixmap(current ? u"radio_button_checked"_s : u"radio_button_unchecked"_s,
                                                   18, current ? c.accent() : c.secondaryLabel(), 2.0)));
        option->setStyleSheet(u"QPushButton { border: none; text-align: left; padding: 6px 16px; color: %1; font-size: 14px; }"_s
                                  .arg(UiKit::hex(current ? c.accent() : c.label())));
    }
    // The mode counts only once a member is selected. Without one the timeline is shown, and the
    // mode is kept for the next member picked.
    QWidget *view = !selected ? static_cast<QWidget *>(_timeline)
                    : mode == MoodViewMode::list ? static_cast<QWidget *>(_list)
                                                 : static_cast<QWidget *>(_personal);
    _views->setCurrentWidget(view);
}

void DesktopMoodPage::renderMonth() {
    const QDateTime month = _ref.read(selectedMoodMonthProvider);
    _monthLabel->setText(UiKit::formatDate(Timestamp::fromDateTime(month), u"yMMM"_s));
}

QWidget *DesktopMoodPage::currentView() const { return _views->currentWidget(); }

void DesktopMoodPage::selectMember(std::optional<QString> memberId) { _ref.set(selectedMoodUserIdProvider, memberId); }

// Going to the first of the month before stepping makes the result a first as well: 31 March
// becomes 1 March and then 1 February. From January the step leads to December of the year before.
void DesktopMoodPage::showPreviousMonth() {
    const QDate d = _ref.read(selectedMoodMonthProvider).date();
    _ref.set(selectedMoodMonthProvider, HouseholdZone::at(QDate(d.year(), d.month(), 1).addMonths(-1)));
}

void DesktopMoodPage::showNextMonth() {
    const QDate d = _ref.read(selectedMoodMonthProvider).date();
    _ref.set(selectedMoodMonthProvider, HouseholdZone::at(QDate(d.year(), d.month(), 1).addMonths(1)));
}

// Stores the present moment, not the first of the month. The arrows cope with that because they
// take just the year and the month from the stored value.
void DesktopMoodPage::showThisMonth() { _ref.set(selectedMoodMonthProvider, AppClock::now()); }

void DesktopMoodPage::openRecordForm() { showMoodFormDialog(_ref.container(), window()); }

void DesktopMoodPage::pickMonth() { launch(runPickMonth(this), u"DesktopMoodPage"_s); }

// Static, with the page passed in, because the page may be destroyed while the dialog is open.
// After the wait the guard is checked before self is used again.
QCoro::Task<void> DesktopMoodPage::runPickMonth(DesktopMoodPage *self) {
    ObjectGuard guard(self);
    const QDate first(2020, 1, 1);
    // 31536000 seconds are 365 days, so the picker reaches one year ahead of today.
    const QDate last = AppClock::now().addSecs(31536000).date();
    // A month reached with the arrows may lie outside the picker's range: it opens on the nearest day.
    const QDate shown = std::clamp(self->_ref.read(selectedMoodMonthProvider).date(), first, last);
    // The dialog belongs to the window and can be destroyed during the wait, so it is held through
    // a QPointer that then turns null.
    QPointer<DatePickerDialog> picker = new DatePickerDialog(shown, first, last, self->window());
    picker->open();
    const int result = co_await qCoro(picker.data(), &QDialog::finished);
    if (!guard || !picker) co_return;
    if (result == QDialog::Accepted && picker->selectedDate().isValid()) {
        // The stored value keeps the picked day, although the header shows just its month and
        // year.
        self->_ref.set(selectedMoodMonthProvider, HouseholdZone::at(picker->selectedDate()));
    }
}

} // namespace kivelo
