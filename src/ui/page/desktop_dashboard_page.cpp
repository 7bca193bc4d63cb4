#include "ui/page/desktop_dashboard_page.h"

#include "design_system/app_theme.h"
#include "design_system/theme_binding.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "state/calendar/calendar_state.h"
#include "state/todo/todo_state.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/dashboard/dashboard_cards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// Two cards side by side, equally wide and as tall as the taller one.
QWidget *twoColumnRow(DashboardCard *left, DashboardCard *right, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(16);
    h->addWidget(left, 1);
    h->addWidget(right, 1);
    return row;
}

template<typename T>
int countOf(const AsyncValue<QList<T>> &value) {
    // Still loading or failed counts as none; a reload keeps the count it had.
    const QList<T> *list = value.hasError() ? nullptr : value.valueOrNull();
    return list ? int(list->size()) : 0;
}

} // namespace

DesktopDashboardPage::DesktopDashboardPage(ProviderContainer &container, QWidget *parent, QDateTime now)
    : QWidget(parent), _ref(container, this), _now(std::move(now)) {
    setObjectName(u"desktopDashboardPage"_s);
    setAutoFillBackground(true);
    ThemeBinding::bindColor(this, QPalette::Window, AppColorSlot::secondaryBackground);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"dashboardScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *column = new DashboardCardBackdrop();
    column->setAutoFillBackground(true);
    ThemeBinding::bindColor(column, QPalette::Window, AppColorSlot::secondaryBackground);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addSpacing(24);

    // The cards start loading now, each on its own.
    _cards = {new DashboardScheduleCard(container, _now, column), new DashboardTodoCard(container, _now, column),
              new DashboardHouseholdCard(container, column),      new DashboardShoppingCard(container, column),
              new DashboardChoreCard(container, column),          new DashboardMoodCard(container, column),
              new DashboardNoteCard(container, column),           new DashboardAlbumCard(container, column)};
    // Takes the cards in pairs, so their number has to be even: eight give the rows 0-1, 2-3, 4-5
    // and 6-7, while a ninth would ask for a card past the end.
    for (int i = 0; i < _cards.size(); i += 2) {
        if (i > 0) layout->addSpacing(16);
        layout->addWidget(twoColumnRow(_cards.at(i), _cards.at(i + 1), column));
    }
    // Takes the spare height of a tall window, so that the rows are not stretched apart.
    layout->addStretch();
    scroll->setWidget(column);
    outer->addWidget(scroll);
}

// The header is made without a parent; adding it to the column's layout in the constructor gives
// it one. Sets _summary, which renderSummary() fills.
QWidget *DesktopDashboardPage::buildHeader() {
    auto *header = new QWidget();
    header->setObjectName(u"dashboardTodayHeader"_s);
    auto *v = new QVBoxLayout(header);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    auto *today = UiKit::label(QString(), 28, QFont::Bold, AppColorSlot::label, header);
    v->addWidget(today);
    auto *line = new QHBoxLayout();
    line->setSpacing(12);
    auto *date = UiKit::label(QString(), 14, QFont::Normal, AppColorSlot::secondaryLabel, header);
    date->setObjectName(u"dashboardDate"_s);
    line->addWidget(date);
    _summary = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, header);
    _summary->setObjectName(u"dashboardSummary"_s);
    _summary->setContentsMargins(10, 3, 10, 3);
    // The colours are written into a style sheet, so they have to be set again for a new theme.
    // The binding is tied to the label it captures.
    ThemeBinding::bind(_summary, [summary = _summary] {
        summary->setStyleSheet(u"QLabel { background: %1; border-radius: 12px; color: %2; }"_s.arg(
            UiKit::hex(AppTheme::instance().colors().tertiaryFill()),
            UiKit::hex(AppTheme::instance().colors().secondaryLabel())));
    });
    line->addWidget(_summary);
    line->addStretch();
    v->addLayout(line);
    // Copied into the binding below, so a change of language rewrites the same day in the new
    // wording and does not move on to the current date.
    const Timestamp now = Timestamp::fromDateTime(_now);
    TextBinding::bind(header, [this, today, date, now] {
        today->setText(t().common().today());
        date->setText(UiKit::formatDate(now, u"yMMMEd"_s));
        renderSummary();
    });
    // The header shares the schedule and todo cards' values, so its counts match their lists.
    _ref.watch(upcomingEventsProvider, [this] { renderSummary(); });
    _ref.watch(dashboardTodosProvider, [this] { renderSummary(); });
    return header;
}

void DesktopDashboardPage::renderSummary() {
    if (!_summary) return;
    const int events = countOf(_ref.read(upcomingEventsProvider));
    const int todos = countOf(_ref.read(dashboardTodosProvider));
    // Both counts go into one translated text, so it is written again as a whole when one of them
    // changes.
    _summary->setText(t().dashboard().summary({.eventCount = events, .todoCount = todos}));
}

QString DesktopDashboardPage::summaryText() const { return _summary ? _summary->text() : QString(); }

} // namespace kivelo
