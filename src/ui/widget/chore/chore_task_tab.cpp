/*
 * Shows today's chores and, under a header that folds, the overdue ones in a virtual list, next to
 * a category panel and below a progress summary. Changes of the two chore providers queue a single
 * renderChores, which either puts an error or loading view in the list's place or builds two
 * parallel lists: entries for the delegate to bind and items whose revisions mark what changed.
 * The delegate belongs to the tab and must outlive the list that calls it. Card actions run as
 * coroutines that write and then invalidate providers, so their results come back through the same
 * render.
 */
#include "ui/widget/chore/chore_task_tab.h"

#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "design_system/theme_binding.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "i18n/translation_provider.h"
#include "reactive/elsewhere.h"
#include "state/chore/chore_notifiers.h"
#include "state/chore/chore_state.h"
#include "ui/components/category_side_panel.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/empty_view.h"
#include "ui/components/error_view.h"
#include "ui/components/loading_view.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/chore/chore_card.h"
#include "ui/widget/chore/chore_category_manage_dialog.h"
#include "ui/widget/chore/chore_completion_dialog.h"
#include "ui/widget/chore/chore_view_logic.h"
#include "widgets/bounded_text.h"
#include "widgets/clickable.h"
#include "widgets/virtual_list.h"
#include "foundation/core/app_clock.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

#include <utility>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

enum class RowKind { heading, overdueHeader, card };

// What a row needs to draw itself. `chore` is set for cards alone and `count` is used by the two
// header kinds; `id` equals the id of the list item at the same index.
struct RowEntry {
    RowKind kind;
    QString id;
    std::optional<Chore> chore;
    int count = 0;
};

constexpr int kHeadingHeight = 36;
constexpr int kOverdueHeight = 44;

// One row of the list: a heading, the overdue header or a chore card (rows are reused for any).
class TaskRow : public QWidget {
public:
    // Builds all three faces once and stacks them, so that reusing a row for another kind just
    // switches the visible one and creates no widgets.
    TaskRow(ChoreCard::Actions actions, std::function<void()> flipOverdue, QWidget *parent) : QWidget(parent) {
        auto *stack = new QStackedLayout(this);
        stack->setContentsMargins(0, 0, 0, 0);
        heading = UiKit::label(QString(), 16, QFont::Bold, AppColorSlot::label, this);
        heading->setObjectName(u"choreTodayHeading"_s);
        heading->setAlignment(Qt::AlignLeading | Qt::AlignBottom);
        heading->setContentsMargins(0, 0, 0, 8);
        stack->addWidget(heading);
        overdue = new Clickable(std::move(flipOverdue), this);
        overdue->setObjectName(u"choreOverdueHeader"_s);
        // Lets the widget paint the background that bind() sets through the style sheet.
        overdue->setAttribute(Qt::WA_StyledBackground);
        overdue->setCursor(Qt::PointingHandCursor);
        auto *line = new QHBoxLayout(overdue);
        line->setContentsMargins(12, 0, 12, 0);
        line->setSpacing(8);
        overdueIcon = new QLabel(overdue);
        line->addWidget(overdueIcon);
        overdueText = UiKit::label(QString(), 14, QFont::Normal, AppColorSlot::secondaryLabel, overdue);
        line->addWidget(overdueText, 1);
        stack->addWidget(overdue);
        card = new ChoreCard(std::move(actions), this);
        stack->addWidget(card);
        _stack = stack;
    }

    // Sets whatever the visible face depends on, since the row may have shown a different entry
    // before. The hidden faces keep their old content until they are bound again. Colours are
    // fixed here too, which is why a theme change has to bind the rows anew.
    void bind(const RowEntry &entry, bool overdueOpen) {
        const AppColors c = UiKit::colors();
        switch (entry.kind) {
        case RowKind::heading:
            heading->setText(t().chore().todayChoresCount(entry.count));
            // Colours as style: the list's viewport carries a style sheet, which outranks palettes.
            heading->setStyleSheet(u"color: %1; background: transparent;"_s.arg(c.label().name(QColor::HexArgb)));
            _stack->setCurrentWidget(heading);
            break;
        case RowKind::overdueHeader: {
            overdueText->setText(t().chore().overdueCount(entry.count));
            overdueText->setStyleSheet(u"color: %1; background: transparent;"_s.arg(c.secondaryLabel().name(QColor::HexArgb)));
            // The arrow points up while the section is open and down while it is folded. The
            // pixmap is drawn for the screen's pixel ratio, so that it stays sharp on dense
            // displays.
            overdueIcon->setPixmap(MaterialIcon::pixmap(overdueOpen ? u"expand_less"_s : u"expand_more"_s, 20,
                                                        c.secondaryLabel(), devicePixelRatioF()));
            QColor wash = c.secondaryLabel();
            wash.setAlphaF(0.1);
            overdue->setStyleSheet(u"#choreOverdueHeader { background: %1; border-radius: 8px; }"_s.arg(
                wash.name(QColor::HexArgb)));
            _stack->setCurrentWidget(overdue);
            break;
        }
        case RowKind::card:
            // Needs an engaged `chore`; renderChores creates card entries through addChore, which
            // fills it in.
            card->setChore(*entry.chore);
            _stack->setCurrentWidget(card);
            break;
        }
    }

    QLabel *heading;
    Clickable *overdue;
    QLabel *overdueIcon;
    QLabel *overdueText;
    ChoreCard *card;

private:
    QStackedLayout *_stack;
};

} // namespace

// Joins the list to the tab: it creates and binds rows from `entries` and passes their clicks on
// to the tab's methods.
class ChoreTaskTab::Rows : public VirtualList::Delegate {
public:
    explicit Rows(ChoreTaskTab *tab) : _tab(tab) {}

    // Must match the list's items index by index, as rows and heights are looked up here by the
    // list's index.
    QList<RowEntry> entries;

    QWidget *createRow(QWidget *parent) override {
        ChoreCard::Actions actions;
        actions.toggle = [tab = _tab](const Chore &chore) { tab->toggle(chore); };
        actions.open = [tab = _tab](const Chore &chore) { tab->open(chore); };
        actions.skip = [tab = _tab](const Chore &chore) { tab->skip(chore); };
        actions.remove = [tab = _tab](const Chore &chore) { tab->remove(chore); };
        // The open state is read at the click, not when the row is made, so one function serves
        // for both folding and unfolding.
        return new TaskRow(std::move(actions), [tab = _tab] { tab->setOverdueOpen(!tab->isOverdueOpen()); }, parent);
    }
    void bindRow(QWidget *row, int index) override {
        // The cast holds because createRow makes nothing but TaskRow.
        static_cast<TaskRow *>(row)->bind(entries.at(index), _tab->isOverdueOpen());
    }
    // The height follows from the kind alone, so it is known without creating or measuring a row.
    int rowHeight(int index, int) override {
        switch (entries.at(index).kind) {
        case RowKind::heading: return kHeadingHeight;
        case RowKind::overdueHeader: return kOverdueHeight;
        case RowKind::card: return ChoreCard::kHeight;
        }
        return ChoreCard::kHeight;
    }

private:
    ChoreTaskTab *_tab;
};

ChoreTaskTab::ChoreTaskTab(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), _ref(container, this), _rows(std::make_unique<Rows>(this)) {
    setObjectName(u"choreTaskTab"_s);
    buildCategoryPanel();
    QWidget *header = buildHeader();
    _summary = buildSummary();
    // Kept hidden until renderChores hands it to the list as its header; it is in no layout yet
    // and would otherwise lie loose over the tab.
    _summary->hide();
    _listArea = _categories->layOutPage(this, header);

    // Both lists arrive from one read, usually in the same turn: the list is put together once
    // they are both in, not once for each.
    _ref.watch(todayChoresProvider, [this] { renderSoon(); });
    _ref.watch(pendingChoresProvider, [this] { renderSoon(); });
    // A failed load leaves the panel empty below its title.
    _categories->follow(container, choreCategoriesProvider, [](const QList<ChoreCategory> &list) {
        QList<CategorySidePanel::Item> items;
        for (const ChoreCategory &category : list) items.append(CategorySidePanel::Item::of(choreCategoryEntry(category)));
        return items;
    });
    // Puts a loading view, an error or the list in place at once, without waiting for the first
    // provider change.
    renderChores();
    // Heading and overdue colours are written when a row is bound, and no item revision changes
    // with the theme, so the rows have to be refreshed explicitly.
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, [this] {
        if (_list) _list->refreshRows();
    });
    if (auto *translations = TranslationProvider::instance()) {
        // The empty view reads its text once and is therefore replaced. renderChores renews the
        // summary, but heading revisions depend on counts and not on language, so the rows are
        // also refreshed to take the new wording.
        connect(translations, &TranslationProvider::translationsChanged, this, [this] {
            if (_list) _list->setFooter(emptyView());
            renderChores();
            if (_list) _list->refreshRows();
        });
    }
}

ChoreTaskTab::~ChoreTaskTab() {
    // The rows call back into the tab: they go first.
    delete _list;
}

QWidget *ChoreTaskTab::buildCategoryPanel() {
    CategorySidePanel::Config config;
    config.itemNames = u"choreCategoryItem"_s;
    config.titleSize = 16;
    config.title = [] { return t().common().category(); };
    config.buttonSize = 18;
    config.buttonName = u"choreManageCategories"_s;
    config.nameSize = 12;
    config.buttonTooltip = [] { return t().chore().categoryManagement(); };
    // window() is asked at the click, so the dialog opens over the window the tab is in by then.
    config.onButton = [this] { showChoreCategoryManageDialog(window(), _ref.container()); };
    _categories = new CategorySidePanel(std::move(config), this);
    _categories->setObjectName(u"choreCategoryPanel"_s);
    return _categories;
}

QWidget *ChoreTaskTab::buildHeader() {
    auto *header = new QWidget(this);
    header->setAutoFillBackground(true);
    ThemeBinding::bindColor(header, QPalette::Window, AppColorSlot::background);
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(20, 10, 20, 10);
    layout->setSpacing(12);
    auto *title = UiKit::label(QString(), 20, QFont::Bold, AppColorSlot::label, header);
    layout->addWidget(title);
    _date = UiKit::label(QString(), 16, QFont::Normal, AppColorSlot::secondaryLabel, header);
    _date->setObjectName(u"choreTodayDate"_s);
    layout->addWidget(_date);
    layout->addStretch();
    auto *refresh = UiKit::iconButton(u"refresh"_s, 22, AppColorSlot::secondaryLabel, header);
    refresh->setObjectName(u"choreRefresh"_s);
    // Both lists are reloaded together; the changes they cause are gathered by renderSoon.
    connect(refresh, &QPushButton::clicked, this, [this] {
        _ref.invalidate(todayChoresProvider);
        _ref.invalidate(pendingChoresProvider);
    });
    layout->addWidget(refresh);
    _add = UiKit::filledButton(u"add"_s, QString(), AppColorSlot::accent, header);
    _add->setObjectName(u"choreAddButton"_s);
    connect(_add, &QPushButton::clicked, this, &ChoreTaskTab::addRequested);
    layout->addWidget(_add);
    // The date is formatted here with the other texts because its month and weekday names depend
    // on the language.
    TextBinding::bind(header, [this, title, refresh] {
        title->setText(t().chore().todayChores());
        const QDate today = AppClock::today();
        _date->setText(UiKit::formatDate(Timestamp::local(today.year(), today.month(), today.day()), u"MMMEd"_s));
        refresh->setToolTip(t().common().update());
        _add->setText(t().chore().addChore());
    });
    return header;
}

QWidget *ChoreTaskTab::buildSummary() {
    auto *card = new QWidget(this);
    card->setObjectName(u"choreSummaryCard"_s);
    card->setAttribute(Qt::WA_StyledBackground);
    ThemeBinding::bind(card, [card] {
        const AppColors c = UiKit::colors();
        card->setStyleSheet(u"#choreSummaryCard { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
            c.secondaryBackground().name(QColor::HexArgb), c.separator().name(QColor::HexArgb)));
    });
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(20, 14, 20, 14);
    auto *left = new QVBoxLayout();
    auto *progressCaption = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, card);
    left->addWidget(progressCaption);
    _progress = UiKit::label(QString(), 20, QFont::Bold, AppColorSlot::label, card);
    _progress->setObjectName(u"choreSummaryProgress"_s);
    left->addWidget(_progress);
    row->addLayout(left, 1);
    auto *rightCol = new QVBoxLayout();
    auto *pointsCaption = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, card);
    rightCol->addWidget(pointsCaption);
    _points = UiKit::label(QString(), 20, QFont::Bold, AppColorSlot::accent, card);
    _points->setObjectName(u"choreSummaryPoints"_s);
    rightCol->addWidget(_points);
    row->addLayout(rightCol, 1);
    // Captures the labels themselves, which are children of the card the function is bound to.
    TextBinding::bind(card, [card, progressCaption, pointsCaption, progress = _progress, points = _points] {
        progressCaption->setText(t().chore().progress());
        pointsCaption->setText(t().chore().earnedPoints());
        // A label aligns by its own text's direction: the digits of a value would sit at the
        // other side from their Arabic caption. Captions and values share the leading edge.
        const Qt::Alignment leading = QStyle::visualAlignment(QGuiApplication::layoutDirection(), Qt::AlignLeft) |
                                      Qt::AlignAbsolute | Qt::AlignVCenter;
        // visualAlignment has already turned left into right for a right-to-left layout, and
        // AlignAbsolute keeps the label from mirroring it a second time.
        for (QLabel *label : {progressCaption, pointsCaption, progress, points}) label->setAlignment(leading);
        card->update();
    });
    return card;
}

// Makes a new view at each call, with the text in the language of that moment.
QWidget *ChoreTaskTab::emptyView() {
    auto *empty = new EmptyView(t().chore().noChores(), u"check_circle_outline"_s, EmptyView::Sizes{64, 16}, this);
    empty->setObjectName(u"choreEmptyView"_s);
    return empty;
}

QString ChoreTaskTab::progressText() const { return _progress->text(); }
QString ChoreTaskTab::pointsText() const { return _points->text(); }

// In display order, and including "heading" and "overdue" for the two header rows. Empty while a
// loading or error view stands in for the list.
QStringList ChoreTaskTab::rowIds() const {
    QStringList ids;
    if (!_list) return ids;
    for (const VirtualList::Item &item : _list->items()) ids.append(item.id);
    return ids;
}

// Returns nullptr without a list or when the list has no row for the id. Pass the id of a chore: a
// row that shows a heading also carries a card, but a hidden one.
ChoreCard *ChoreTaskTab::card(const QString &choreId) const {
    if (!_list) return nullptr;
    auto *row = static_cast<TaskRow *>(_list->rowFor(choreId));
    return row ? row->card : nullptr;
}

// Renders at once, so the section opens in the same turn as the click. An unchanged state costs no
// render.
void ChoreTaskTab::setOverdueOpen(bool open) {
    if (_overdueOpen == open) return;
    _overdueOpen = open;
    renderChores();
}

// The flag lets several changes in one turn of the event loop share a render: the first call
// queues it and later ones return. With `this` as context, the queued call is dropped if the tab
// is destroyed first.
void ChoreTaskTab::renderSoon() {
    if (_renderQueued) return;
    _renderQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A direct renderChores in the meantime clears the flag, as it has already drawn the
            // newest data; the queued call then has nothing left to do.
            if (_renderQueued) renderChores();
        },
        Qt::QueuedConnection);
}

// Today's list is checked before the pending one, and the first that has failed or has no usable
// value decides what is shown. The list is built only when both pass.
void ChoreTaskTab::renderChores() {
    _renderQueued = false;
    const auto &today = _ref.read(todayChoresProvider);
    const auto &pending = _ref.read(pendingChoresProvider);
    // While a list loads again after a refresh, what is on show stays.
    for (const auto *value : {&today, &pending}) {
        // An error counts once loading has ended. While a new attempt runs, the check below
        // decides between the value still held and the loading view.
        if (value->hasError() && !value->isLoading()) {
            auto *error = new ErrorView(value->errorText(), this);
            error->setObjectName(u"choreErrorView"_s);
            showInPlaceOfList(error);
            return;
        }
        // A value that is loading again but not isReloading goes on to the list and is drawn from
        // the data held.
        if (!value->valueOrNull() || value->isReloading()) {
            // A loading view already on show is kept rather than replaced at each render; it is
            // recognised by the object name given below.
            if (_listStandIn && _listStandIn->objectName() == u"choreLoadingView"_s) return;
            auto *loading = new LoadingView(this);
            loading->setObjectName(u"choreLoadingView"_s);
            showInPlaceOfList(loading);
            return;
        }
    }
    const QList<Chore> todays = ChoreView::sortedToday(*today.valueOrNull());
    const QList<Chore> overdue = ChoreView::overdue(*pending.valueOrNull(), AppClock::today());
    // Worked out from today's chores alone, so overdue ones change neither the progress nor the
    // points.
    const ChoreView::Summary summary = ChoreView::summarize(todays);
    _progress->setText(t().chore().progressCount({.completed = summary.done, .total = summary.total}));
    _points->setText(QString::number(summary.points) + u" pt"_s);

    // `entries` and `items` grow together and share their indexes. Headers take up rows as well,
    // so `choreSlots` records the row of each shown chore: with two chores today and one overdue
    // in an open section, the slots are 1, 2 and 4.
    QList<RowEntry> entries;
    QList<VirtualList::Item> items;
    // A chore whose content hash (worked out when it was read) matches the one shown keeps its
    // revision: one number per chore, where comparing every field of thousands held up the window.
    QList<Chore> shownChores;
    QList<qsizetype> choreSlots;
    const auto addChore = [&](const Chore &chore) {
        entries.append({RowKind::card, chore.id(), chore, 0});
        // Taken before the append, when the size is still the index of the row about to be added.
        // The revision 0 given next is a placeholder, replaced once the real revisions are known.
        choreSlots.append(items.size());
        items.append({chore.id(), 0});
        shownChores.append(chore);
    };
    if (!todays.isEmpty()) {
        entries.append({RowKind::heading, u"heading"_s, std::nullopt, static_cast<int>(todays.size())});
        // The heading shows just the count, so the count serves as its revision.
        items.append({u"heading"_s, static_cast<size_t>(todays.size())});
        for (const Chore &chore : todays) addChore(chore);
    }
    if (!overdue.isEmpty()) {
        entries.append({RowKind::overdueHeader, u"overdue"_s, std::nullopt, static_cast<int>(overdue.size())});
        // Count and fold state share one number: three overdue chores give 6 folded and 7 open,
        // four give 8 and 9. No two states collide, so a change of either one yields a new
        // revision.
        items.append({u"overdue"_s, static_cast<size_t>(overdue.size()) * 2 + (_overdueOpen ? 1 : 0)});
        if (_overdueOpen) {
            for (const Chore &chore : overdue) addChore(chore);
        }
    }
    if (!_list) {
        delete _listStandIn;
        _listStandIn = nullptr;
        _list = new VirtualList(_rows.get(), this);
        _list->setObjectName(u"choreList"_s);
        _list->setContentMargins(QMargins(20, 16, 20, 16));
        _list->setSpacing(8);
        // The summary card leads the list, 24 above its first row, and shows also when there is no
        // chore at all; the empty view then follows it.
        _list->setHeader(_summary, 24);
        _list->setFooter(emptyView());
        _listArea->addWidget(_list);
    }
    // Tests the overdue chores themselves and not the rows, so a folded section still counts as
    // content and the empty view stays away.
    _list->setFooterShown(todays.isEmpty() && overdue.isEmpty());
    const QList<VirtualList::Item> revised = _revisions.items(
        shownChores, [](const Chore &chore) -> const QString & { return chore.id(); },
        [](const Chore &a, const Chore &b) { return a.contentHash() == b.contentHash(); });
    // The revisions come in the order of `shownChores`, which is also that of `choreSlots`, so
    // index i leads to the right row. Header rows keep the revisions set above.
    for (qsizetype i = 0; i < revised.size(); ++i) items[choreSlots.at(i)].revision = revised.at(i).revision;
    // The new entries go in before setItems, because the list may ask the delegate for heights and
    // rows by the new indexes as soon as it has the items.
    QList<RowEntry> previous = std::exchange(_rows->entries, std::move(entries));
    _list->setItems(std::move(items));
    // The rows shown before may hold the last references to thousands of chores: they are freed
    // on a worker thread, so that it does not hold up the repaint.
    releaseElsewhere(std::move(previous));
}

void ChoreTaskTab::showInPlaceOfList(QWidget *view) {
    if (_list) {
        // The summary shows with the list only: kept aside while a view stands in for it.
        _summary->hide();
        // Moved back under the tab before the list is deleted, so that it is not destroyed along
        // with it; the next list gets the same card as its header.
        _summary->setParent(this);
    }
    delete _list;
    _list = nullptr;
    // Cleared after the list is gone, so no row can ask for an entry that no longer exists. The
    // revisions go too, since the next list starts without any rows to compare with.
    _rows->entries.clear();
    _revisions.clear();
    delete _listStandIn;
    _listStandIn = view;
    _listArea->addWidget(view);
}

// --- actions ------------------------------------------------------------------------------------

void ChoreTaskTab::toggle(const Chore &chore) {
    // A tap on a done chore asks to undo it, and on another it opens the completion dialog. The
    // card is not changed here; it follows when the providers deliver new data.
    if (chore.status() == ChoreStatus::done) {
        launch(undo(this, chore), u"ChoreTaskTab"_s);
    } else {
        open(chore);
    }
}

void ChoreTaskTab::open(const Chore &chore) {
    // A done chore can't be completed again from here; its way back is toggle().
    if (chore.status() == ChoreStatus::done) return;
    launch(showChoreCompletionDialog(window(), _ref.container(), chore), u"ChoreTaskTab"_s);
}

void ChoreTaskTab::skip(const Chore &chore) { launch(skipChore(this, chore.id()), u"ChoreTaskTab"_s); }

void ChoreTaskTab::remove(const Chore &chore) { launch(deleteChore(this, chore), u"ChoreTaskTab"_s); }

// The chore is taken by value, because the row that started this may be bound to another one while
// the question is open. Declining, or losing the tab meanwhile, ends it without a write.
QCoro::Task<void> ChoreTaskTab::undo(ChoreTaskTab *self, Chore chore) {
    ObjectGuard guard(self);
    const bool yes = co_await ConfirmDialog::ask(self->window(), t().chore().history().undoConfirmTitle(),
                                                 t().chore().history().undoConfirmMessage(chore.title()),
                                                 t().chore().history().undo());
    if (!guard || !yes) co_return;
    // Copied while the tab is known to exist, so the call below does not reach through `self`.
    const WidgetRef ref = self->_ref;
    // The completion shown is the one undone: once it is gone, a second undo takes back nothing.
    co_await ref.notifier(choreNotifierProvider).undoChoreCompletion(chore.id(), chore.completedAt());
    if (!guard) co_return;
    invalidateAfterCompletion(ref);
}

// Skips without asking first. The id is held by value, so it stays valid until the write is done.
QCoro::Task<void> ChoreTaskTab::skipChore(ChoreTaskTab *self, QString id) {
    ObjectGuard guard(self);
    const WidgetRef ref = self->_ref;
    co_await ref.notifier(choreNotifierProvider).skipChore(id);
    if (!guard) co_return;
    // The lists are invalidated after the write, so that the reload sees its result.
    ref.invalidate(todayChoresProvider);
    ref.invalidate(pendingChoresProvider);
}

// Asks, writes, then reloads, checking the guard after both waits. If the tab disappears during
// the write, the deletion is not taken back; just the reload from here is left out.
QCoro::Task<void> ChoreTaskTab::deleteChore(ChoreTaskTab *self, Chore chore) {
    ObjectGuard guard(self);
    const bool yes = co_await ConfirmDialog::ask(self->window(), t().chore().duty().delete_(),
                                                 t().chore().duty().deleteConfirm(chore.title()), t().common().delete_());
    if (!guard || !yes) co_return;
    const WidgetRef ref = self->_ref;
    co_await ref.notifier(choreNotifierProvider).deleteChore(chore.id());
    if (!guard) co_return;
    // The chore may have been shown among today's or the overdue ones, so both sources are
    // reloaded.
    ref.invalidate(todayChoresProvider);
    ref.invalidate(pendingChoresProvider);
}

} // namespace kivelo
