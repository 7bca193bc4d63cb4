/*
 * Builds the dashboard of chore statistics in two parts that are refreshed separately. The
 * selector row writes the chosen period and offset into the shared state, and watchers on those
 * two values redraw the row from that state. The sections below it are thrown away and rebuilt
 * whole whenever the statistics, the members or the balances notify, or the language or the
 * colours change. Each section reads its own value while it is being built and shows an error, a
 * loading view or its data independently of the others. Since such a read can itself trigger a
 * notification, rebuilding goes through a guarded loop rather than straight to the builders.
 */
#include "ui/widget/chore/chore_dashboard_tab.h"

#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "design_system/theme_binding.h"
#include "foundation/core/timestamp.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "state/chore/chore_periods.h"
#include "state/chore/chore_state.h"
#include "ui/components/avatar_image.h"
#include "ui/components/loading_view.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/chore/chore_point_bar.h"
#include "ui/widget/chore/chore_view_logic.h"
#include "widgets/bounded_text.h"
#include "widgets/clickable.h"
#include "foundation/core/app_clock.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// HexArgb keeps the alpha channel ("#AARRGGBB"). The default name() would drop it, and the
// translucent washes below would turn opaque in the style sheets.
QString argb(const QColor &color) { return color.name(QColor::HexArgb); }

// The name serves as both object name and id selector, so the background and the radius apply to
// this widget and not to the labels inside it. The colour is written into the style sheet at build
// time, so a box follows a theme change only by being rebuilt.
QWidget *box(const QString &name, QWidget *parent) {
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(u"#%1 { background: %2; border-radius: 12px; }"_s.arg(name, argb(UiKit::colors().secondaryBackground())));
    return w;
}

// The box takes the caller's name, which tells the empty states apart, while the label inside has
// the same name in each of them.
QWidget *messageBox(const QString &name, const QString &text, QWidget *parent) {
    auto *w = box(name, parent);
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(16, 24, 16, 24);
    auto *label = UiKit::label(text, 14, QFont::Normal, AppColorSlot::secondaryLabel, w);
    label->setObjectName(u"dashboardMessage"_s);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return w;
}

QWidget *errorText(const QString &error, QWidget *parent) {
    auto *label = UiKit::label(t().error().generic(error), 14, QFont::Normal, AppColorSlot::secondaryLabel, parent);
    label->setObjectName(u"dashboardError"_s);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QWidget *loading(QWidget *parent) {
    auto *view = new LoadingView(parent);
    view->setObjectName(u"dashboardLoading"_s);
    // Keeps a waiting section from collapsing to almost nothing between its headings.
    view->setMinimumHeight(80);
    return view;
}

// Loading, error or data of a future value, by the usual rules.
template<typename T, typename F>
QWidget *section(const AsyncValue<T> &value, QWidget *parent, F &&data) {
    // The order decides what a refresh looks like. An error counts only once loading has stopped,
    // so a retry after a failure does not keep showing the old error. A value that is loading but
    // still holds data, and is not reloading, reaches the last line and keeps its data on screen.
    // Without data, or while reloading, the loading view is shown. The data callback therefore
    // always gets an existing value, and it runs before this function returns, so it may capture
    // locals by reference.
    if (value.hasError() && !value.isLoading()) return errorText(value.errorText(), parent);
    if (!value.valueOrNull() || value.isReloading()) return loading(parent);
    return data(*value.valueOrNull());
}

} // namespace

// The offset counts whole periods from the one containing `today`: 0 is the current one, -1 the
// one before, 1 the next. Taking `today` as an argument keeps the result independent of the clock.
QString ChoreDashboardTab::periodLabel(StatsPeriod period, int offset, const QDate &today) {
    switch (period) {
    case StatsPeriod::week: return ChoreView::weekRange(ChoreView::weekStart(today, offset));
    case StatsPeriod::month: {
        // addMonths carries over the year boundary. For 15 January 2025 and offset -1, the first
        // of the month is 1 January 2025 and the result is 1 December 2024.
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(offset);
        return UiKit::formatDate(Timestamp::local(first.year(), first.month(), 1), u"yMMM"_s);
    }
    case StatsPeriod::year: return UiKit::formatDate(Timestamp::local(today.year() + offset, 1, 1), u"y"_s);
    }
    // Reached only by a value outside the three enumerators; the label is then empty.
    return {};
}

// The first three colours are the same in every theme. From rank 4 on, and for any other number,
// the colour comes from the current theme.
QColor ChoreDashboardTab::rankColor(int rank) {
    switch (rank) {
    case 1: return QColor(0xFF, 0x98, 0x00);
    case 2: return QColor(0x9E, 0x9E, 0x9E);
    case 3: return QColor(0xA1, 0x88, 0x7F);
    default: return UiKit::colors().secondaryLabel();
    }
}

// All widgets are created before the watchers and bindings at the end are registered, because
// those callbacks use the buttons, the label and the sections layout without checking them. The
// period buttons and the label start with empty text and are filled by the callbacks.
ChoreDashboardTab::ChoreDashboardTab(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), _ref(container, this) {
    setObjectName(u"choreDashboardTab"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The child selectors reach down to the scroll area's content widget and no further, so the
    // boxes in the sections keep their own backgrounds.
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    auto *inner = new QWidget(scroll);
    auto *layout = new QVBoxLayout(inner);
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(0);

    auto *selector = new QHBoxLayout();
    selector->setSpacing(0);
    // The index doubles as the StatsPeriod value here, in renderSelector() and in periodButton().
    // The enumerators must therefore run from 0 in the order of the buttons, which is also the
    // order in which the texts are set below.
    for (int i = 0; i < 3; ++i) {
        auto *button = UiKit::textButton(QString(), QString(), AppColorSlot::label, inner);
        button->setObjectName(u"dashboardPeriod%1"_s.arg(i));
        button->setCheckable(true);
        connect(button, &QPushButton::clicked, this, [this, i] {
            _ref.set(selectedStatsPeriodProvider, static_cast<StatsPeriod>(i));
            // An offset is counted in units of the period, so it means something else after a
            // switch: -3 would turn from three weeks ago into three years ago. Each choice of a
            // period starts again at the current one.
            _ref.set(statsOffsetProvider, 0);
        });
        selector->addWidget(button);
        _periods.append(button);
    }
    selector->addSpacing(24);
    auto *previous = UiKit::iconButton(u"chevron_left"_s, 22, AppColorSlot::label, inner);
    previous->setObjectName(u"dashboardPrevious"_s);
    connect(previous, &QPushButton::clicked, this,
            [this] { _ref.set(statsOffsetProvider, _ref.read(statsOffsetProvider) - 1); });
    _previous = previous;
    selector->addWidget(previous);
    // A click on the label leads back to the current period from any offset, past or future.
    _label = new Clickable([this] { _ref.set(statsOffsetProvider, 0); }, inner);
    _label->setObjectName(u"dashboardPeriodLabel"_s);
    // renderSelector() gives this widget its background through a style sheet; the attribute makes
    // the widget paint it.
    _label->setAttribute(Qt::WA_StyledBackground);
    _label->setCursor(Qt::PointingHandCursor);
    auto *labelRow = new QHBoxLayout(_label);
    labelRow->setContentsMargins(14, 6, 14, 6);
    _labelText = UiKit::label(QString(), 14, QFont::Bold, AppColorSlot::label, _label);
    labelRow->addWidget(_labelText);
    selector->addWidget(_label);
    auto *next = UiKit::iconButton(u"chevron_right"_s, 22, AppColorSlot::label, inner);
    next->setObjectName(u"dashboardNext"_s);
    connect(next, &QPushButton::clicked, this, [this] {
        const int offset = _ref.read(statsOffsetProvider);
        // The same bound as in renderSelector(), which disables the button; change both together.
        // From offset 3 a click leads to 4, and at 4 nothing happens even if a click arrives.
        if (offset <= 3) _ref.set(statsOffsetProvider, offset + 1);
    });
    _next = next;
    selector->addWidget(next);
    selector->addStretch();
    layout->addLayout(selector);
    layout->addSpacing(24);

    // Holds a single widget, the content that renderSections() replaces on every pass. The stretch
    // after it keeps short content at the top.
    _sections = new QVBoxLayout();
    _sections->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(_sections);
    layout->addStretch();
    scroll->setWidget(inner);
    outer->addWidget(scroll);

    // A new period or offset redraws only the selector from here. The sections are redrawn when
    // one of the three data values below notifies.
    _ref.watch(selectedStatsPeriodProvider, [this] { renderSelector(); });
    _ref.watch(statsOffsetProvider, [this] { renderSelector(); });
    _ref.watch(choreStatsProvider, [this] { render(); });
    _ref.watch(groupMembersForChoreProvider, [this] { render(); });
    _ref.watch(allUserPointBalancesProvider, [this] { render(); });
    // Texts are resolved when widgets are built, so a new language needs the selector's date label
    // and all the sections made again, not just the three button texts.
    TextBinding::bind(this, [this] {
        const auto s = t().household().stats();
        _periods[0]->setText(s.week());
        _periods[1]->setText(s.month());
        _periods[2]->setText(s.year());
        renderSelector();
        render();
    });
    // Colours are written into style sheets and icon pixmaps when these are made, so both parts
    // must be built again to pick up a new theme.
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, [this] {
        renderSelector();
        render();
    });
}

QPushButton *ChoreDashboardTab::periodButton(StatsPeriod period) const { return _periods[static_cast<int>(period)]; }
QString ChoreDashboardTab::periodText() const { return _labelText->text(); }

// Derives the whole look of the row from the two state values, so it can be called at any time and
// in any order with render(). It does not touch the sections.
void ChoreDashboardTab::renderSelector() {
    const StatsPeriod period = _ref.read(selectedStatsPeriodProvider);
    const int offset = _ref.read(statsOffsetProvider);
    const AppColors c = UiKit::colors();
    QColor wash = c.accent();
    wash.setAlphaF(0.12);
    for (int i = 0; i < _periods.size(); ++i) {
        const bool selected = static_cast<int>(period) == i;
        _periods[i]->setChecked(selected);
        // Only the outer corners are rounded, the left ones of the first button and the right ones
        // of the last, so that the three buttons read as one strip.
        _periods[i]->setStyleSheet(
            u"QPushButton { background: %1; color: %2; border: 1px solid %3; padding: 6px 14px; font-size: 13px; %4 }"_s
                .arg(selected ? argb(wash) : u"transparent"_s, argb(selected ? c.accent() : c.label()),
                     argb(c.separator()),
                     i == 0 ? u"border-top-left-radius: 8px; border-bottom-left-radius: 8px;"_s
                            : (i == 2 ? u"border-top-right-radius: 8px; border-bottom-right-radius: 8px;"_s
                                      : QString())));
    }
    // The date is read anew on each call, but nothing here calls again at midnight; the label
    // moves on with the next redraw.
    _labelText->setText(periodLabel(period, offset, AppClock::today()));
    _label->setStyleSheet(u"#dashboardPeriodLabel { background: %1; border-radius: 8px; }"_s.arg(argb(c.secondaryBackground())));
    // The latest period reachable is four ahead; the past has no bound.
    _next->setEnabled(offset <= 3);
    // Scales the alpha the colour already has instead of replacing it: a secondary label at 0.6
    // ends at 0.18, an opaque one at 0.3.
    QColor dim = c.secondaryLabel();
    dim.setAlphaF(dim.alphaF() * 0.3);
    static_cast<QPushButton *>(_next)->setIcon(
        QIcon(MaterialIcon::pixmap(u"chevron_right"_s, 22, offset <= 3 ? c.label() : dim, 2.0)));
}

// The only way into renderSections(). A call that arrives during a build returns at once and
// leaves a request behind, which the running loop picks up after the current pass.
void ChoreDashboardTab::render() {
    // Reading a value that was invalidated (statistics and balances after a completion) rebuilds it
    // at once and tells its watchers, this tab among them, while the sections are being built.
    // Such a nested call only asks for another pass: the content under construction must not be
    // deleted under the builder.
    if (_rendering) {
        _renderAgain = true;
        return;
    }
    _rendering = true;
    int passes = 0;
    do {
        // Cleared before the build, not after it, so that a request made during this pass survives
        // until the loop condition looks at it.
        _renderAgain = false;
        // If every pass asks for another, this runs four times: the counter becomes 1, 2 and 3,
        // each below kMaxRenderPasses, and the 4 after the fourth pass ends the loop. Without a
        // request the first pass is the last. The limit keeps values that go on changing from
        // blocking the event loop.
        renderSections();
    } while (_renderAgain && ++passes < kMaxRenderPasses);
    // Must be reset before the deferred call runs, or that call would only leave a request that no
    // loop picks up. The timer has the tab as its context, so nothing runs if the tab is destroyed
    // first.
    _rendering = false;
    // Still changing after several passes: once more on the next turn of the event loop.
    if (_renderAgain) QTimer::singleShot(0, this, [this] { render(); });
}

void ChoreDashboardTab::renderSections() {
    // Null on the first pass, which delete accepts. Deleting also takes the old widget out of the
    // layout. Every section widget dies here, so no pointer to one may be kept across a render.
    delete _content;
    // Built without a parent and added to the layout only at the end, so a half-built page is
    // never shown. The layout then gives it a parent.
    _content = new QWidget();
    auto *layout = new QVBoxLayout(_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto heading = [&](const QString &text) {
        layout->addSpacing(32);
        layout->addWidget(UiKit::label(text, 16, QFont::Bold, AppColorSlot::label, _content));
        layout->addSpacing(16);
    };
    layout->addWidget(buildSummary(_content));
    heading(t().chore().memberPoints());
    layout->addWidget(buildRanking(_content));
    heading(t().chore().categoryPoints());
    layout->addWidget(buildCategories(_content));
    heading(t().chore().currentPointBalance());
    layout->addWidget(buildBalances(_content));
    _sections->addWidget(_content);
}

// Both cards come from the same statistics, so they appear, wait or fail together.
QWidget *ChoreDashboardTab::buildSummary(QWidget *parent) {
    return section(_ref.read(choreStatsProvider), parent, [&](const ChoreStats &stats) -> QWidget * {
        auto *row = new QWidget(parent);
        row->setObjectName(u"dashboardSummary"_s);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(16);
        const AppColors c = UiKit::colors();
        const auto card = [&](const QString &name, const QString &icon, const QColor &colour, const QString &label,
                              const QString &value) {
            auto *w = box(name, row);
            auto *line = new QHBoxLayout(w);
            line->setContentsMargins(16, 16, 16, 16);
            line->setSpacing(14);
            auto *iconBox = new QWidget(w);
            // The icon box has a style sheet of its own and needs a name different from the card's
            // for its id selector.
            iconBox->setObjectName(name + u"Icon"_s);
            iconBox->setAttribute(Qt::WA_StyledBackground);
            QColor wash = colour;
            wash.setAlphaF(0.1);
            iconBox->setStyleSheet(u"#%1 { background: %2; border-radius: 10px; }"_s.arg(iconBox->objectName(), argb(wash)));
            auto *iconLayout = new QHBoxLayout(iconBox);
            iconLayout->setContentsMargins(8, 8, 8, 8);
            iconLayout->addWidget(UiKit::icon(icon, 28, colour, iconBox));
            line->addWidget(iconBox);
            auto *texts = new QVBoxLayout();
            texts->setSpacing(2);
            texts->addWidget(UiKit::label(label, 12, QFont::Normal, AppColorSlot::secondaryLabel, w));
            auto *valueLabel = UiKit::label(value, 22, QFont::Bold, AppColorSlot::label, w);
            valueLabel->setObjectName(u"dashboardSummaryValue"_s);
            texts->addWidget(valueLabel);
            line->addLayout(texts, 1);
            // Equal stretch shares the width evenly between the cards, whatever the length of
            // their texts.
            layout->addWidget(w, 1);
        };
        card(u"dashboardTotalPoints"_s, u"star"_s, c.orange(), t().chore().totalPoints(),
             QString::number(stats.totalPoints()) + u' ' + t().chore().point().unit());
        card(u"dashboardCompleted"_s, u"check_circle"_s, UiKit::success(), t().chore().completedCount(),
             t().chore().completedCountValue(stats.totalCompleted()));
        return row;
    });
}

// Combines two values. With statistics that failed, are absent or are reloading, the method
// returns before the members are read.
QWidget *ChoreDashboardTab::buildRanking(QWidget *parent) {
    const auto &statsValue = _ref.read(choreStatsProvider);
    if (statsValue.hasError() || !statsValue.valueOrNull() || statsValue.isReloading()) {
        return section(statsValue, parent, [](const ChoreStats &) -> QWidget * { return nullptr; });
    }
    const ChoreStats &stats = *statsValue.valueOrNull();
    // The statistics first, then the members; only with both does the ranking say anything.
    return section(_ref.read(groupMembersForChoreProvider), parent, [&](const QList<User> &members) -> QWidget * {
        if (stats.pointsByUser().isEmpty()) {
            return messageBox(u"dashboardRankingEmpty"_s, t().chore().noDataInPeriod(), parent);
        }
        QStringList ids;
        // Points into `members` without copying, so the map is valid only while that list is alive
        // and unchanged, which holds inside this callback.
        QHash<QString, const User *> byId;
        for (const User &member : members) {
            ids.append(member.id());
            byId.insert(member.id(), &member);
        }
        const QList<ChorePeriods::RankedMember> ranked = ChorePeriods::ranking(stats, ids);
        // The statistics can hold points and the ranking still be empty. This check also protects
        // the call to first() below.
        if (ranked.isEmpty()) return messageBox(u"dashboardRankingEmpty"_s, t().chore().noDataInPeriod(), parent);
        // The full mark of all the bars is taken from the first entry, which relies on ranking()
        // putting the highest points first.
        const qint64 top = ranked.first().points;
        auto *w = box(u"dashboardRanking"_s, parent);
        auto *layout = new QVBoxLayout(w);
        layout->setContentsMargins(16, 4, 16, 4);
        layout->setSpacing(0);
        for (qsizetype i = 0; i < ranked.size(); ++i) {
            const ChorePeriods::RankedMember &entry = ranked[i];
            auto *row = new QWidget(w);
            row->setObjectName(u"dashboardRankingRow"_s);
            // All rows share one object name; the member id and the rank, attached as properties,
            // tell them apart.
            row->setProperty("memberId", entry.userId);
            row->setProperty("rank", entry.rank);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 12, 0, 12);
            line->setSpacing(12);
            const QColor colour = rankColor(entry.rank);
            QColor wash = colour;
            wash.setAlphaF(0.15);
            auto *badge = UiKit::label(QString::number(entry.rank), 14, QFont::Bold, colour, row);
            badge->setObjectName(u"dashboardRankBadge"_s);
            badge->setFixedSize(32, 32);
            badge->setAlignment(Qt::AlignCenter);
            // A radius of 16 is half the fixed size of 32, which makes the badge a circle.
            badge->setStyleSheet(u"background: %1; color: %2; border-radius: 16px;"_s.arg(argb(wash), argb(colour)));
            line->addWidget(badge);
            // Null when the ranking names an id that is not in the member list. The row is still
            // built, with an empty member passed to the avatar and the name.
            const User *found = byId.value(entry.userId);
            const std::optional<User> member = found ? std::optional<User>(*found) : std::nullopt;
            line->addWidget(new AvatarImage(member, 40, row));
            auto *texts = new QVBoxLayout();
            texts->setSpacing(8);
            auto *first = new QHBoxLayout();
            first->setSpacing(6);
            first->addWidget(UiKit::label(BoundedText::clip(ChoreView::memberName(member), 60), 14, QFont::Bold,
                                          AppColorSlot::label, row));
            first->addStretch();
            first->addWidget(UiKit::icon(u"star"_s, 16, AppColorSlot::orange, row));
            auto *points = UiKit::label(QString::number(entry.points), 14, QFont::Bold, AppColorSlot::orange, row);
            points->setObjectName(u"dashboardRankPoints"_s);
            first->addWidget(points);
            first->addWidget(UiKit::label(t().chore().countLabel(entry.count), 11, QFont::Normal,
                                          AppColorSlot::secondaryLabel, row));
            texts->addLayout(first);
            // Chosen by rank, not by row position, so if several members share rank 1, each of
            // them gets the orange bar.
            auto *bar = new ChorePointBar(6, entry.rank == 1 ? AppColorSlot::orange : AppColorSlot::accent, row);
            bar->setObjectName(u"dashboardRankBar"_s);
            // Each bar gets its own points and the shared maximum, which keeps the bars
            // comparable. For 40, 30 and 10 points the calls are (40, 40), (30, 40) and (10, 40).
            bar->setPoints(entry.points, top);
            texts->addWidget(bar);
            line->addLayout(texts, 1);
            layout->addWidget(row);
            // Separators stand between rows and not after the last: three rows get two.
            if (i + 1 < ranked.size()) layout->addWidget(UiKit::separator(w));
        }
        return w;
    });
}

QWidget *ChoreDashboardTab::buildCategories(QWidget *parent) {
    return section(_ref.read(choreStatsProvider), parent, [&](const ChoreStats &stats) -> QWidget * {
        if (stats.pointsByCategory().isEmpty()) {
            return messageBox(u"dashboardCategoriesEmpty"_s, t().chore().noDataInCategory(), parent);
        }
        // A list of its own, so that sorting does not disturb the order kept in the statistics.
        QList<QPair<QString, qint64>> entries = stats.pointsByCategory().entries();
        // Highest points first, and categories with equal points keep their order from entries(),
        // so they do not swap places between renders. A 5, B 8, C 5 becomes B, A, C. The
        // comparison must stay strict, as the sort requires.
        std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
        // The maximum only because the list has just been sorted; the check for empty statistics
        // above guarantees a first entry.
        const qint64 top = entries.first().second;
        auto *w = box(u"dashboardCategories"_s, parent);
        auto *layout = new QVBoxLayout(w);
        layout->setContentsMargins(16, 8, 16, 8);
        layout->setSpacing(0);
        for (const auto &[name, points] : entries) {
            auto *row = new QWidget(w);
            row->setObjectName(u"dashboardCategoryRow"_s);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 8, 0, 8);
            line->setSpacing(0);
            // The name as the completions stored it.
            auto *label = UiKit::label(BoundedText::clip(name, 60), 13, QFont::Normal, AppColorSlot::label, row);
            label->setObjectName(u"dashboardCategoryName"_s);
            // At the row's start whatever the name's own direction: a Japanese name in an Arabic
            // window stands at the right, away from the bar.
            label->setAlignment(
                (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
                Qt::AlignVCenter | Qt::AlignAbsolute);
            // Ignores the text's own width, so a long name cannot widen its column and the bars
            // start at the same place in each row. The stretch factors 2 and 3 then divide what
            // the fixed parts leave: a row of 650 pixels loses 12 + 80 + 8 + 50 = 150, and the
            // other 500 go about 200 to the name and 300 to the bar.
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            line->addWidget(label, 2);
            auto *bar = new ChorePointBar(8, AppColorSlot::accent, row);
            bar->setObjectName(u"dashboardCategoryBar"_s);
            bar->setPoints(points, top);
            line->addWidget(bar, 3);
            line->addSpacing(12);
            auto *value = UiKit::label(QString::number(points) + u" pt"_s, 13, QFont::Bold, AppColorSlot::label, row);
            // The fixed widths here and on the count line up the columns, since each row has its
            // own layout and knows nothing of the others.
            value->setFixedWidth(80);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            line->addWidget(value);
            line->addSpacing(8);
            // Points and counts are joined by the category name, so the lookup needs the full name
            // and not the clipped one shown in the label.
            auto *count = UiKit::label(t().chore().countLabel(stats.countByCategory().value(name)), 11, QFont::Normal,
                                       AppColorSlot::secondaryLabel, row);
            count->setFixedWidth(50);
            count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            line->addWidget(count);
            layout->addWidget(row);
        }
        return w;
    });
}

// Works from the balances alone: each brings its own user, so this section does not wait for the
// member list. The rows keep the order in which the balances arrive, with no sorting here.
QWidget *ChoreDashboardTab::buildBalances(QWidget *parent) {
    return section(_ref.read(allUserPointBalancesProvider), parent, [&](const QList<UserPointBalance> &balances) -> QWidget * {
        if (balances.isEmpty()) return messageBox(u"dashboardBalancesEmpty"_s, t().chore().noData(), parent);
        auto *w = box(u"dashboardBalances"_s, parent);
        auto *layout = new QVBoxLayout(w);
        layout->setContentsMargins(16, 4, 16, 4);
        layout->setSpacing(0);
        for (qsizetype i = 0; i < balances.size(); ++i) {
            const UserPointBalance &balance = balances[i];
            // May be empty. The avatar and the name both take the optional as it is, and the row
            // still carries the id from the balance itself.
            const std::optional<User> member = balance.user();
            auto *row = new QWidget(w);
            row->setObjectName(u"dashboardBalanceRow"_s);
            row->setProperty("memberId", balance.userId());
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 12, 0, 12);
            line->setSpacing(12);
            line->addWidget(new AvatarImage(member, 40, row));
            line->addWidget(UiKit::label(BoundedText::clip(ChoreView::memberName(member), 60), 14, QFont::Bold,
                                         AppColorSlot::label, row),
                            1);
            auto *right = new QVBoxLayout();
            right->setSpacing(2);
            auto *available = new QHBoxLayout();
            available->setSpacing(0);
            // Pushes the caption and the points to the end of the line, so that they finish flush
            // with the line of earned points below.
            available->addStretch();
            available->addWidget(UiKit::label(t().chore().availableLabel(), 11, QFont::Normal, AppColorSlot::secondaryLabel, row));
            auto *points = UiKit::label(QString::number(balance.availablePoints()) + u' ' + t().chore().point().unit(), 15,
                                        QFont::Bold, AppColorSlot::accent, row);
            points->setObjectName(u"dashboardAvailable"_s);
            available->addWidget(points);
            right->addLayout(available);
            auto *earned = UiKit::label(t().chore().totalEarned(balance.totalEarned()), 11, QFont::Normal,
                                        AppColorSlot::secondaryLabel, row);
            earned->setAlignment(Qt::AlignRight);
            right->addWidget(earned);
            line->addLayout(right);
            layout->addWidget(row);
            if (i + 1 < balances.size()) layout->addWidget(UiKit::separator(w));
        }
        return w;
    });
}

} // namespace kivelo
