/*
 * Hosts a calendar view under a header bar, with a filter panel on one side and the selected day's
 * event list on the other, and adapts them to three width classes. The displayed month, the
 * selected date and the page settings live in providers; navigation and taps write to them and
 * move the controller as well, and watchers redraw the title, view selector and event list. Layout
 * code toggles widgets that were built once, first by width class and then by what fits in the
 * header. Opening, creating and label management leave the page as signals, which
 * openEventDialogsOnRequest connects to dialogs.
 */
#include "ui/page/desktop_calendar_page.h"
#include "ui/widget/calendar/calendar_dialogs.h"

#include "ui/widget/calendar/event_detail_dialog.h"
#include "ui/widget/calendar/event_form_dialog.h"
#include "ui/widget/calendar/manage_labels_dialog.h"

#include "foundation/color_util.h"
#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "design_system/theme_binding.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "i18n/translation_provider.h"
#include "reactive/launch.h"
#include "repository/calendar_repository.h"
#include "state/calendar/calendar_state.h"
#include "ui/components/empty_view.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/calendar/calendar_filter_panel.h"
#include "ui/widget/calendar/calendar_page_event_list.h"
#include "ui/widget/calendar/calendar_page_painters.h"
#include "ui/widget/calendar/calendar_page_panels.h"
#include "ui/widget/calendar/calendar_page_view_source.h"
#include "ui/components/page_failure_cover.h"
#include "state/calendar/desktop_appointment_data_source.h"
#include "ui/widget/calendar/calendar_settings_dialog.h"
#include "foundation/core/exception.h"
#include "widgets/calendar/calendar_controller.h"
#include "widgets/calendar/calendar_view.h"
#include "widgets/snack_bar.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// The month title: its whole text, or cut with an ellipsis where the header leaves it less room.
class MonthTitle : public QLabel {
public:
    using QLabel::QLabel;
    // Reports the explicit minimum width instead of QLabel's text-based one, so the header's
    // layout may squeeze the title below its full text; buildHeader sets that minimum to 40.
    QSize minimumSizeHint() const override { return {minimumWidth(), QLabel::minimumSizeHint().height()}; }

protected:
    // Shortens the text while painting and leaves text() whole, which fitHeader needs for
    // measuring and titleText for returning the full month. The alignment is mirrored for
    // right-to-left layouts.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect box = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, box.width());
        painter.drawText(box, int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter)), shown);
    }
};

// The order is shared: chip i in _chipButtons stands for entry i here, and both retranslate and
// renderViewSelector rely on that when they index the two lists together.
const QList<CalendarViewKind> kSelectorViews = {CalendarViewKind::month, CalendarViewKind::week,
                                                CalendarViewKind::day, CalendarViewKind::timelineMonth};

QString viewLabel(CalendarViewKind view, bool compact) {
    switch (view) {
    case CalendarViewKind::month: return t().calendar().month();
    case CalendarViewKind::week: return t().calendar().week();
    case CalendarViewKind::day: return t().calendar().day();
    case CalendarViewKind::timelineMonth: return compact ? u"TL"_s : t().calendar().timeline();
    default: return {};
    }
}

Timestamp localDay(const QDate &date) { return Timestamp::local(date.year(), date.month(), date.day()); }

// Keeps the add button at the column's lower corner.
class CornerKeeper : public QObject {
public:
    // Being a child of the column, the filter is deleted with it. The inset is a function because
    // it depends on the page's layout and has to be asked for at each placement.
    CornerKeeper(QWidget *column, QWidget *button, std::function<int()> inset)
        : QObject(column), _column(column), _button(button), _inset(std::move(inset)) {
        column->installEventFilter(this);
    }
    // In a column of 800 by 600 with an inset of 24, the 56 px button lands at x = 800 - 24 - 56 =
    // 720 and y = 520; right to left, x is 24. raise keeps it above siblings such as the calendar
    // view, which covers the same corner.
    void place() {
        const int inset = _inset();
        const bool rtl = _column->layoutDirection() == Qt::RightToLeft;
        const int x = rtl ? inset : _column->width() - inset - _button->width();
        _button->move(x, _column->height() - inset - _button->height());
        _button->raise();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == _column && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange)) {
            place();
        }
        return false;
    }

private:
    QWidget *_column;
    QWidget *_button;
    std::function<int()> _inset;
};

// Runs `resized` whenever the watched widget changes its size.
class ResizeWatcher : public QObject {
public:
    ResizeWatcher(QWidget *watched, std::function<void()> resized) : QObject(watched), _resized(std::move(resized)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Resize) _resized();
        return false;
    }

private:
    std::function<void()> _resized;
};

} // namespace

// Builds the page from the inside out: controller and source, then the widgets, then painters and
// settings, then watchers, and at the end the first layout and render. The watchers and
// retranslate touch widgets from across the page, so they have to be connected after those widgets
// exist.
DesktopCalendarPage::DesktopCalendarPage(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), _ref(container, this) {
    setObjectName(u"desktopCalendarPage"_s);
    setAutoFillBackground(true);
    ThemeBinding::bindColor(this, QPalette::Window, AppColorSlot::background);

    _controller = new CalendarController(this);
    _controller->setDisplayDate(_ref.read(displayedMonthProvider).toLocal().toDateTime().date());
    _controller->setSelectedDate(_ref.read(selectedDateProvider).toLocal().toDateTime().date());
    _source = new CalendarPageViewSource(_ref.read(appointmentDataSourceProvider), this);

    const PageFailureCover::PageRow filled = PageFailureCover::fillPage(container, this);
    PageFailureCover *cover = filled.cover;
    QHBoxLayout *row = filled.row;

    _filterPanel = new CalendarFilterPanel(container, this);
    row->addWidget(_filterPanel);
    _filterStrip = new CalendarPageToggleStrip(true, u"filter_list"_s, this);
    _filterStrip->setObjectName(u"calendarFilterStrip"_s);
    connect(_filterStrip, &CalendarPageToggleStrip::toggled, this, [this] { setFilterPanelOpen(!_filterOpen); });
    row->addWidget(_filterStrip);

    _column = new QWidget(this);
    _column->setObjectName(u"calendarColumn"_s);
    auto *column = new QVBoxLayout(_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    _view = new CalendarView(_controller, _column);
    {
        // The timeline shows events as bars over their days, a day wide enough for a title.
        CalendarViewSettings settings = _view->settings();
        settings.timelineBars = true;
        settings.timelineDayWidth = 120;
        _view->setSettings(settings);
    }
    column->addWidget(_view, 1);
    row->addWidget(_column, 3);

    _eventStrip = new CalendarPageToggleStrip(false, u"event_note"_s, this);
    _eventStrip->setObjectName(u"calendarEventStrip"_s);
    connect(_eventStrip, &CalendarPageToggleStrip::toggled, this, [this] { setEventPanelOpen(!_eventOpen); });
    row->addWidget(_eventStrip);
    _eventList = new CalendarPageEventList(this);
    connect(_eventList, &CalendarPageEventList::eventOpened, this,
            [this](const Event &event) { launch(openEvent(event), u"DesktopCalendarPage"_s); });
    connect(_eventList, &CalendarPageEventList::addRequested, this, &DesktopCalendarPage::requestCreate);
    row->addWidget(_eventList);

    // The add button floats over the calendar's lower corner.
    _add = new QPushButton(_column);
    _add->setObjectName(u"calendarAddButton"_s);
    _add->setFixedSize(56, 56);
    _add->setCursor(Qt::PointingHandCursor);
    _add->setIconSize(QSize(24, 24));
    _add->setIcon(QIcon(MaterialIcon::pixmap(u"add"_s, 24, Qt::white, 2.0)));
    ThemeBinding::bind(_add, [button = _add] {
        button->setStyleSheet(u"QPushButton { background:%1; border:none; border-radius:28px; }"_s.arg(
            AppTheme::colors().floatingButton().name(QColor::HexArgb)));
    });
    connect(_add, &QPushButton::clicked, this, &DesktopCalendarPage::requestCreate);
    auto *keeper = new CornerKeeper(_column, _add, [this] { return _layout == Layout::narrow ? 16 : 24; });
    // The keeper reacts to the column's resizes; applyLayout calls this as well, because crossing
    // the 700 px limit switches the inset between 16 and 24.
    _placeAddButton = [keeper] { keeper->place(); };

    // The calendar: drawn by the page's settings, fed by the appointment data source.
    ProviderContainer *c = &container;
    // The painters read the page state and the colours during each paint, so a change of either
    // needs no more than a repaint for them. The holiday days sit behind a shared_ptr, so copies
    // of the callable work on the same object.
    _view->setCellPainter([c, view = _view, holidays = std::make_shared<calendar_page_paint::HolidayDays>()](
                              QPainter &p, const CalendarCellDetails &cell) {
        calendar_page_paint::paintMonthCell(p, cell, holidays->contains(*view, cell.date),
                                            c->read(desktopCalendarPageProvider), AppTheme::colors());
    });
    _view->setAppointmentPainter([c](QPainter &p, const CalendarAppointmentDetails &details) {
        calendar_page_paint::paintAppointment(p, details, c->read(desktopCalendarPageProvider), AppTheme::colors());
    });
    applySettings();
    _view->setDataSource(_source);
    connect(_view, &CalendarView::tapped, this, &DesktopCalendarPage::onTap);
    // After the change that reported it, like a microtask.
    connect(
        _view, &CalendarView::displayedMonthChanged, this,
        [this](const QDate &date) { _ref.set(displayedMonthProvider, localDay(date)); }, Qt::QueuedConnection);
    connect(_controller, &CalendarController::displayDateChanged, this, [this] { renderTitle(); });

    _ref.watch(desktopCalendarPageProvider, [this] {
        applySettings();
        renderViewSelector();
        _view->update();
    });
    _ref.watch(displayedMonthProvider, [this] { renderTitle(); });
    _ref.watch(selectedDateProvider, [this] { renderEventList(); });
    _ref.watch(selectedDateEventsProvider, [this] { renderEventList(); });

    // Button style sheets contain colour values written out at render time, so a new theme needs
    // them rebuilt; the painters pick up new colours from the repaint.
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, [this] {
        renderViewSelector();
        _view->update();
    });
    TextBinding::bind(this, [this] { retranslate(); });

    setFilterPanelOpen(false);
    setEventPanelOpen(true);
    // resizeEvent calls applyLayout when the width class changes, so the first class has to be
    // applied by hand. applyLayout also recomputes the panels' visibility from the open flags set
    // just above.
    _layout = layoutFor(width());
    applyLayout();
    renderEventList();
    keeper->place();

    // The events come through the appointment source, which keeps its own failure.
    DesktopAppointmentDataSource *events = _source->events();
    // The probe holds the source through a QPointer and reports no failure once the source is
    // gone. Both signals below trigger the cover's render, after a failed load as well as after a
    // change.
    cover->addProbe([events = QPointer<DesktopAppointmentDataSource>(events)]() -> std::optional<QString> {
                        return events ? events->lastError() : std::nullopt;
                    });
    connect(events, &DesktopAppointmentDataSource::changed, cover, &PageFailureCover::render);
    connect(events, &DesktopAppointmentDataSource::loadFailed, cover, &PageFailureCover::render);
}

DesktopCalendarPage::~DesktopCalendarPage() = default;

// The limits are exclusive at the top: 699 is narrow, 700 and 999 are medium, 1000 is wide.
DesktopCalendarPage::Layout DesktopCalendarPage::layoutFor(int width) {
    if (width < 700) return Layout::narrow;
    if (width < 1000) return Layout::medium;
    return Layout::wide;
}

// Tests from the widest step down, so the order matters: 1000 gives 250, 1200 gives 280 and 1400
// gives 320. The 0 below 1000 matches layoutFor, as the side list is shown in the wide layout
// alone.
int DesktopCalendarPage::sideListWidth(int width) {
    if (width < 1000) return 0;
    if (width >= 1400) return 320;
    if (width >= 1200) return 280;
    return 250;
}

// --- header --------------------------------------------------------------------------------------

QWidget *DesktopCalendarPage::buildHeader() {
    // Creates the controls of both the narrow and the wider layouts in one row; applyLayout and
    // fitHeader later show or hide them. No widget is moved between layouts, so the order of the
    // addWidget calls is the order on screen.
    _header = new QWidget(_column);
    _header->setObjectName(u"calendarHeader"_s);
    _header->setAutoFillBackground(true);
    ThemeBinding::bindColor(_header, QPalette::Window, AppColorSlot::secondaryBackground);
    auto *outer = new QVBoxLayout(_header);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _headerLayout = new QHBoxLayout();
    // fitHeader adds up the widgets' widths without any gaps, so the spacing here has to stay 0
    // for its sum to match the row.
    _headerLayout->setSpacing(0);
    outer->addLayout(_headerLayout);
    outer->addWidget(UiKit::separator(_header));
    // Mirrored layouts put the previous button on the right, so the two chevrons swap to keep
    // pointing outwards.
    const bool rtl = layoutDirection() == Qt::RightToLeft;

    _filterButton = UiKit::iconButton(u"filter_list"_s, 20, AppColorSlot::secondaryLabel, _header);
    _filterButton->setObjectName(u"calendarFilterButton"_s);
    connect(_filterButton, &QAbstractButton::clicked, this, [this] { showFilterSheet(); });
    _headerLayout->addWidget(_filterButton);

    _prev = UiKit::iconButton(rtl ? u"chevron_right"_s : u"chevron_left"_s, 24, AppColorSlot::label, _header);
    _prev->setObjectName(u"calendarPreviousMonth"_s);
    connect(_prev, &QAbstractButton::clicked, this, &DesktopCalendarPage::showPreviousMonth);
    _headerLayout->addWidget(_prev);
    _title = new MonthTitle(_header);
    _title->setTextFormat(Qt::PlainText);
    {
        QFont font = _title->font();
        font.setPixelSize(16);
        font.setWeight(QFont::Bold);
        _title->setFont(font);
    }
    ThemeBinding::bindColor(_title, QPalette::WindowText, AppColorSlot::label);
    _title->setObjectName(u"calendarMonthTitle"_s);
    _title->setMinimumWidth(40);
    _title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    _headerLayout->addWidget(_title);
    _next = UiKit::iconButton(rtl ? u"chevron_left"_s : u"chevron_right"_s, 24, AppColorSlot::label, _header);
    _next->setObjectName(u"calendarNextMonth"_s);
    connect(_next, &QAbstractButton::clicked, this, &DesktopCalendarPage::showNextMonth);
    _headerLayout->addWidget(_next);
    // The gap is a widget rather than layout spacing so that applyLayout can hide it in the narrow
    // layout and fitHeader can count it.
    _wideGap1 = new QWidget(_header);
    _wideGap1->setFixedWidth(16);
    _headerLayout->addWidget(_wideGap1);

    _chips = new QWidget(_header);
    _chips->setObjectName(u"calendarViewChips"_s);
    auto *chipRow = new QHBoxLayout(_chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(2);
    for (CalendarViewKind view : kSelectorViews) {
        auto *chip = new QPushButton(_chips);
        chip->setObjectName(u"calendarViewChip_"_s + storedViewName(view));
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, view] { chooseView(view); });
        chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        chipRow->addWidget(chip);
        _chipButtons.append(chip);
    }
    _headerLayout->addWidget(_chips);

    _compact = new QToolButton(_header);
    _compact->setObjectName(u"calendarCompactViewSelector"_s);
    _compact->setPopupMode(QToolButton::InstantPopup);
    _compact->setCursor(Qt::PointingHandCursor);
    _compact->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _compact->setLayoutDirection(rtl ? Qt::LeftToRight : Qt::RightToLeft); // the arrow after the label
    auto *menu = new QMenu(_compact);
    for (CalendarViewKind view : kSelectorViews) {
        QAction *action = menu->addAction(QString());
        action->setData(int(view));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, view] { chooseView(view); });
    }
    _compact->setMenu(menu);
    _headerLayout->addWidget(_compact);
    _headerLayout->addStretch(1);

    _todayWide = UiKit::textButton(u"today"_s, QString(), AppColorSlot::accent, _header);
    _todayWide->setObjectName(u"calendarTodayButton"_s);
    _todayWide->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(_todayWide, &QPushButton::clicked, this, &DesktopCalendarPage::showToday);
    _headerLayout->addWidget(_todayWide);
    _todayNarrow = UiKit::iconButton(u"today"_s, 20, AppColorSlot::accent, _header);
    _todayNarrow->setObjectName(u"calendarTodayIconButton"_s);
    connect(_todayNarrow, &QAbstractButton::clicked, this, &DesktopCalendarPage::showToday);
    _headerLayout->addWidget(_todayNarrow);
    _wideGap2 = new QWidget(_header);
    _wideGap2->setFixedWidth(8);
    _headerLayout->addWidget(_wideGap2);
    _settingsButton = UiKit::iconButton(u"settings"_s, 20, AppColorSlot::secondaryLabel, _header);
    _settingsButton->setObjectName(u"calendarSettingsButton"_s);
    connect(_settingsButton, &QAbstractButton::clicked, this, [this] { openSettings(); });
    _headerLayout->addWidget(_settingsButton);
    _labelsButton = UiKit::iconButton(u"label_outline"_s, 20, AppColorSlot::secondaryLabel, _header);
    _labelsButton->setObjectName(u"calendarLabelsButton"_s);
    connect(_labelsButton, &QAbstractButton::clicked, this, &DesktopCalendarPage::labelManagerRequested);
    _headerLayout->addWidget(_labelsButton);
    _eventListButton = UiKit::iconButton(u"event_note"_s, 20, AppColorSlot::secondaryLabel, _header);
    _eventListButton->setObjectName(u"calendarEventListButton"_s);
    connect(_eventListButton, &QAbstractButton::clicked, this, [this] { showEventListSheet(); });
    _headerLayout->addWidget(_eventListButton);
    // Watches the header rather than the page, because opening a side panel narrows the header
    // without resizing the page. It is installed after the controls that fitHeader measures have
    // been created.
    new ResizeWatcher(_header, [this] { fitHeader(); });
    return _header;
}

// Outside the narrow layout the header holds the chips and the labelled today button. Where the
// row (narrowed by the open side panels) cannot hold its controls beside the whole title, the
// chips give way to the compact view selector, and then the today button to its icon; the title is
// cut with an ellipsis only after that.
void DesktopCalendarPage::fitHeader() {
    if (_layout == Layout::narrow || !_header) return;
    const QMargins margins = _headerLayout->contentsMargins();
    const auto needed = [&] {
        int width = margins.left() + margins.right();
        for (int i = 0; i < _headerLayout->count(); ++i) {
            QWidget *w = _headerLayout->itemAt(i)->widget();
            // The stretch has no widget and is skipped. isHidden tells whether a widget was
            // explicitly hidden, whereas isVisible would also be false for the whole row while the
            // page has not yet been shown, and the sum would then be just the margins.
            if (!w || w->isHidden()) continue;
            if (w == _title) {
                // The whole title: the month it names is cut only when nothing else can give way.
                const QMargins m = _title->contentsMargins();
                width += _title->fontMetrics().horizontalAdvance(_title->text()) + m.left() + m.right() + 1;
            } else if (w->minimumWidth() == w->maximumWidth()) {
                width += w->minimumWidth(); // a fixed width (the icon buttons, the gaps)
            } else {
                width += std::max(w->sizeHint().width(), w->minimumSizeHint().width());
            }
        }
        return width;
    };
    const auto show = [&](bool chips, bool todayLabel) {
        _chips->setVisible(chips);
        _compact->setVisible(!chips);
        _todayWide->setVisible(todayLabel);
        _todayNarrow->setVisible(!todayLabel);
    };
    const int available = _header->width();
    // Each pass starts again from the fullest form, so controls come back when the header grows.
    // With 600 px available and a need of 660, the chips give way; if the compact selector brings
    // that to 580, the labelled today button stays. The last step is not measured, since after it
    // just the title can shrink.
    show(true, true);
    if (needed() <= available) return;
    show(false, true);
    if (needed() <= available) return;
    show(false, false);
}

// Puts the new texts on the buttons first and renders afterwards: renderTitle ends in fitHeader,
// which measures the chips and the today button with their new labels.
void DesktopCalendarPage::retranslate() {
    _filterButton->setToolTip(t().common().filter());
    _todayWide->setText(t().common().today());
    _todayNarrow->setToolTip(t().common().today());
    _settingsButton->setToolTip(t().common().settings());
    _labelsButton->setToolTip(t().calendar().labelManagement());
    _eventListButton->setToolTip(t().calendar().eventList());
    _add->setToolTip(t().calendar().addEvent());
    _add->setAccessibleName(t().calendar().addEvent());
    _filterStrip->setTexts(t().common().filter(), t().calendar().openFilter(), t().calendar().closeFilter());
    _eventStrip->setTexts(t().calendar().eventList(), t().calendar().openEventList(), t().calendar().closeEventList());
    for (int i = 0; i < _chipButtons.size(); ++i) _chipButtons[i]->setText(viewLabel(kSelectorViews[i], false));
    for (QAction *action : _compact->menu()->actions()) {
        action->setText(viewLabel(CalendarViewKind(action->data().toInt()), true));
    }
    renderViewSelector();
    renderTitle();
    renderEventList();
}

QString DesktopCalendarPage::titleText() const { return _title->text(); }

void DesktopCalendarPage::renderTitle() {
    const Timestamp month = _ref.read(displayedMonthProvider).toLocal();
    _title->setText(UiKit::formatDate(month, _layout == Layout::narrow ? u"yM"_s : u"yMMMM"_s));
    fitHeader();
}

// Marks the current view on the chips, the compact button and its menu, so it does not matter
// which of them is visible. For a kind outside kSelectorViews no chip is highlighted, no menu
// entry is checked, and the compact button takes the month label.
void DesktopCalendarPage::renderViewSelector() {
    const CalendarViewKind current = _ref.read(desktopCalendarPageProvider).currentView;
    const AppColors colors = AppTheme::colors();
    for (int i = 0; i < _chipButtons.size(); ++i) {
        const bool chosen = kSelectorViews[i] == current;
        _chipButtons[i]->setStyleSheet(
            u"QPushButton { background:%1; color:%2; font-size:12px; font-weight:%3; padding:6px 12px;"
            " border:none; border-radius:6px; }"_s.arg(chosen ? colors.accent().name(QColor::HexArgb) : u"transparent"_s,
                                                         chosen ? u"white"_s : colors.secondaryLabel().name(QColor::HexArgb),
                                                         chosen ? u"600"_s : u"400"_s));
    }
    // A view the selectors never write (stored by an older version) shows its own name.
    QString label = viewLabel(current, true);
    if (label.isEmpty()) label = t().calendar().month();
    _compact->setText(label);
    _compact->setIcon(QIcon(MaterialIcon::pixmap(u"arrow_drop_down"_s, 16, Qt::white, 2.0)));
    _compact->setStyleSheet(u"QToolButton { background:%1; color:white; font-size:12px; font-weight:600;"
                            " border:none; border-radius:4px; padding:4px 6px; }"
                            " QToolButton::menu-indicator { image:none; width:0; }"_s.arg(
                                colors.accent().name(QColor::HexArgb)));
    for (QAction *action : _compact->menu()->actions()) {
        action->setChecked(CalendarViewKind(action->data().toInt()) == current);
    }
}

// --- layout --------------------------------------------------------------------------------------

void DesktopCalendarPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The width class is compared with the previous one so that this handler runs the full layout
    // pass only when a limit is crossed. Within the wide class the list can still change: from
    // 1150 to 1250 the class stays and the list grows from 250 to 280.
    const Layout next = layoutFor(event->size().width());
    const bool changed = next != _layout;
    _layout = next;
    if (changed) {
        applyLayout();
    } else if (_layout == Layout::wide) {
        _eventList->setFixedWidth(sideListWidth(event->size().width()));
    }
}

// Sets the visibility of the optional controls from the width class, combined with the open flags
// for the side panels. The flags themselves are left alone, so a panel that was open returns when
// the page widens again.
void DesktopCalendarPage::applyLayout() {
    const bool narrow = _layout == Layout::narrow;
    const bool wide = _layout == Layout::wide;
    _filterPanel->setVisible(!narrow && _filterOpen);
    _filterStrip->setVisible(!narrow);
    _eventStrip->setVisible(wide);
    _eventList->setVisible(wide && _eventOpen);
    if (wide) _eventList->setFixedWidth(sideListWidth(width()));

    _headerLayout->setContentsMargins(narrow ? 8 : 16, narrow ? 8 : 12, narrow ? 8 : 16, narrow ? 8 : 12);
    _filterButton->setVisible(narrow);
    _wideGap1->setVisible(!narrow);
    _chips->setVisible(!narrow);
    _compact->setVisible(narrow);
    _todayWide->setVisible(!narrow);
    _todayNarrow->setVisible(narrow);
    _wideGap2->setVisible(!narrow);
    _labelsButton->setVisible(!narrow);
    _eventListButton->setVisible(narrow);
    for (QAbstractButton *b : {_filterButton, _prev, _next, _todayNarrow, _settingsButton, _eventListButton}) {
        b->setFixedSize(narrow ? QSize(36, 36) : QSize(40, 40));
    }
    QFont f = _title->font();
    f.setPixelSize(narrow ? 14 : 16);
    _title->setFont(f);
    renderTitle();
    fitHeader();
    if (_placeAddButton) _placeAddButton();
}

// Records the wish even in the narrow layout, where the panel stays hidden and the filter is
// reached through showFilterSheet; applyLayout reads the flag when the page widens.
void DesktopCalendarPage::setFilterPanelOpen(bool open) {
    _filterOpen = open;
    _filterStrip->setOpen(open);
    _filterPanel->setVisible(_layout != Layout::narrow && open);
}

void DesktopCalendarPage::setEventPanelOpen(bool open) {
    _eventOpen = open;
    _eventStrip->setOpen(open);
    _eventList->setVisible(_layout == Layout::wide && open);
}

// Carries the stored settings over to the view and controller, writing just what differs, so that
// a change to some other field of the state does not set the view up again.
void DesktopCalendarPage::applySettings() {
    const DesktopCalendarPageState &state = _ref.read(desktopCalendarPageProvider);
    CalendarViewSettings settings = _view->settings();
    settings.firstDayOfWeek = state.isCalendarStartMonday ? Qt::Monday : Qt::Sunday;
    settings.showMoreIndicator = state.showMoreIndicator;
    if (settings.firstDayOfWeek != _view->settings().firstDayOfWeek ||
        settings.showMoreIndicator != _view->settings().showMoreIndicator) {
        _view->setSettings(settings);
    }
    // chooseView sets both values itself, so a provider change that follows with the same view
    // finds nothing to do here. The controller is checked as well, in case its view was changed by
    // another route.
    if (state.currentView != _appliedView || _controller->view() != state.currentView) {
        _appliedView = state.currentView;
        _controller->setView(state.currentView);
    }
}

// --- navigation ----------------------------------------------------------------------------------

// Previous and next move one calendar month from the displayed month, whatever the view; the
// calendar then shows the period that holds the first of that month.
void DesktopCalendarPage::showPreviousMonth() { showMonth(-1); }

void DesktopCalendarPage::showNextMonth() { showMonth(1); }

void DesktopCalendarPage::showMonth(int step) {
    // Counts from the provider's month, not from the selected day. Going to the first before
    // stepping gives the first of the neighbouring month: from 15 January, a step of -1 leads to 1
    // December of the year before.
    const QDate shown = _ref.read(displayedMonthProvider).toLocal().toDateTime().date();
    const QDate first = QDate(shown.year(), shown.month(), 1).addMonths(step);
    // The provider is set before the controller, whose displayDateChanged renders the title from
    // the provider; the other way round the title could first be drawn with the old month.
    _ref.set(displayedMonthProvider, localDay(first));
    _controller->setDisplayDate(first);
}

void DesktopCalendarPage::showToday() {
    // A single reading of the clock serves both providers and the controller, so they cannot land
    // on different days around midnight. The selected date keeps the current time, which
    // requestCreate passes on for a new event.
    const Timestamp now = Timestamp::now();
    _ref.set(selectedDateProvider, now);
    _ref.set(displayedMonthProvider, now);
    const QDate today = now.toDateTime().date();
    _controller->setDisplayDate(today);
    _controller->setSelectedDate(today);
}

void DesktopCalendarPage::chooseView(CalendarViewKind view) {
    launch(_ref.notifier(desktopCalendarPageProvider).setCurrentView(view), u"DesktopCalendarPage"_s);
    _appliedView = view;
    _controller->setView(view);
}

void DesktopCalendarPage::onTap(const CalendarTap &tap) {
    if (tap.date.isValid()) {
        // A tap with a time, say 14:30, keeps it in the selected date, so requestCreate then
        // passes on 14:30; a tap without one selects the day as such.
        _ref.set(selectedDateProvider, tap.time.isValid() ? Timestamp::fromDateTime(tap.time) : localDay(tap.date));
        _controller->setSelectedDate(tap.date);
    }
    if (tap.element != CalendarTap::Element::appointment || tap.appointments.isEmpty()) return;
    // Just the first appointment of the tap is considered. An appointment without an event behind
    // it, or a holiday, opens nothing, though the day has been selected above.
    const std::optional<Event> event = CalendarPageViewSource::eventIn(tap.appointments.first());
    if (!event || event->isHoliday()) return;
    launch(openEvent(*event), u"DesktopCalendarPage"_s);
}

void DesktopCalendarPage::requestCreate() {
    emit eventCreateRequested(_ref.read(selectedDateProvider));
}

// --- day list and sheets -------------------------------------------------------------------------

void DesktopCalendarPage::renderEventList() {
    // The day is taken in local time: 23:30 UTC is already 00:30 on the next day in a zone one
    // hour ahead.
    const QDate day = _ref.read(selectedDateProvider).toLocal().toDateTime().date();
    _eventList->setDay(day, _ref.read(selectedDateEventsProvider));
}

CalendarPageBottomSheet *DesktopCalendarPage::showEventListSheet() {
    // Created without a parent, so it has to be deleted here when no sheet comes back. The sheet's
    // list is filled once; renderEventList updates just the list in the side panel.
    auto *list = new CalendarPageEventList();
    list->setDay(_ref.read(selectedDateProvider).toLocal().toDateTime().date(), _ref.read(selectedDateEventsProvider));
    auto *sheet = CalendarPageBottomSheet::showOver(this, list);
    if (!sheet) {
        delete list;
        return nullptr;
    }
    list->setAutoFillBackground(false);
    connect(list, &CalendarPageEventList::eventOpened, this, [this, sheet](const Event &event) {
        sheet->close();
        launch(openEvent(event), u"DesktopCalendarPage"_s);
    });
    connect(list, &CalendarPageEventList::addRequested, this, [this, sheet] {
        sheet->close();
        requestCreate();
    });
    return sheet;
}

CalendarPageBottomSheet *DesktopCalendarPage::showFilterSheet() {
    auto *panel = new CalendarFilterPanel(_ref.container());
    // Lifts the panel's own width limits so it can take the width of the sheet; QWIDGETSIZE_MAX is
    // Qt's value for no maximum.
    panel->setMinimumWidth(0);
    panel->setMaximumWidth(QWIDGETSIZE_MAX);
    auto *sheet = CalendarPageBottomSheet::showOver(this, panel);
    if (!sheet) delete panel;
    return sheet;
}

QDialog *DesktopCalendarPage::openSettings() { return showCalendarSettingsDialog(this, _ref.container()); }

// --- event flows ---------------------------------------------------------------------------------

QCoro::Task<void> DesktopCalendarPage::openEvent(Event event) {
    if (event.isHoliday()) co_return;
    // The event is a by-value parameter so that the coroutine owns it across the wait; a reference
    // to a signal's argument could be gone by then. self tells, after the wait, whether the page
    // still exists.
    QPointer<DesktopCalendarPage> self(this);
    // The local shared_ptr keeps the repository alive until the request finishes, even if the page
    // and its reference go away.
    const std::shared_ptr<CalendarRepository> repository = _ref.read(calendarRepositoryProvider);
    std::optional<Event> loaded;
    try {
        loaded = co_await repository->getEvent(event.id(), event.startDatetime());
    } catch (const std::exception &) {
        // The tapped occurrence still opens, with what it carries.
    }
    if (!self) co_return;
    emit self->eventOpenRequested(loaded ? *loaded : event);
}

// Invalidates the day list's data first and then resets the calendar's source. Nothing on the page
// is used after the wait, so this coroutine needs no guard of its own.
QCoro::Task<void> DesktopCalendarPage::refreshAfterSave() {
    _ref.invalidate(selectedDateEventsProvider);
    co_await _ref.read(appointmentDataSourceProvider)->reset();
}

QCoro::Task<void> DesktopCalendarPage::addEvent(Timestamp moment) {
    QPointer<DesktopCalendarPage> self(this);
    // nullopt and false both fail the comparison with true, so the refresh below runs only after a
    // reported save. self is tested first, since the page may have gone while the form was open.
    const std::optional<bool> saved = co_await EventFormDialog::open(window(), _ref.container(), moment);
    // The form has refreshed both before it closed; the page reads them once more.
    if (self && saved == true) co_await self->refreshAfterSave();
}

// Connects the page's three request signals to the standard dialogs. Call it once: each further
// call would add another set of connections and open the dialogs again for the same request.
void DesktopCalendarPage::openEventDialogsOnRequest() {
    ProviderContainer *container = &_ref.container();
    connect(this, &DesktopCalendarPage::eventOpenRequested, this, [this, container](const Event &event) {
        const QPointer<DesktopCalendarPage> self(this);
        // The callback runs after an edit, by which time the page may be gone, so it carries a
        // QPointer instead of this.
        const auto afterEditSaved = [self] {
            if (self) launch(self->refreshAfterSave(), u"DesktopCalendarPage"_s);
        };
        launch(showEventDetailDialog(window(), *container, event, afterEditSaved), u"DesktopCalendarPage"_s);
    });
    connect(this, &DesktopCalendarPage::eventCreateRequested, this,
            [this](const Timestamp &moment) { launch(addEvent(moment), u"DesktopCalendarPage"_s); });
    connect(this, &DesktopCalendarPage::labelManagerRequested, this,
            [this, container] { showManageLabelsDialog(window(), *container); });
}

// event is taken by value, so the coroutine owns it until it is moved on. mode is passed through
// unchanged, nullopt included.
QCoro::Task<void> DesktopCalendarPage::deleteEvent(Event event, std::optional<RecurrenceDeleteMode> mode) {
    // The same delete as the detail dialog's: backend, calendar, day list, then the snack bar here.
    co_await EventDetailDialog::deleteEvent(this, _ref.container(), std::move(event), mode);
}

} // namespace kivelo
