#include "ui/page/desktop_shopping_page.h"

#include "design_system/app_theme.h"
#include "design_system/theme_binding.h"
#include "i18n/text_binding.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "reactive/elsewhere.h"
#include "reactive/object_guard.h"
#include "state/shopping/shopping_notifiers.h"
#include "state/shopping/shopping_state.h"
#include "ui/components/category_side_panel.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/error_view.h"
#include "ui/components/loading_view.h"
#include "ui/widget/shopping/shopping_category_manage_dialog.h"
#include "ui/widget/shopping/shopping_item_form_dialog.h"
#include "ui/components/ui_kit.h"
#include "widgets/bounded_text.h"
#include "widgets/clickable.h"
#include "widgets/record_rows.h"
#include "widgets/virtual_list.h"
#include "foundation/list_alignment.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// From this many items on, the page's first list is built on a worker (a busy household's list
// of tens of thousands would hold the window while each entry is made and named).
constexpr qsizetype kFirstEntriesElsewhereFrom = 4096;

// The page's empty state: a large cart, the message and the hint.
QWidget *emptyState(QWidget *parent) {
    auto *view = new QWidget(parent);
    view->setObjectName(u"shoppingEmptyView"_s);
    auto *layout = new QVBoxLayout(view);
    layout->addStretch();
    auto *icon = UiKit::icon(u"shopping_cart"_s, 64, AppColorSlot::tertiaryLabel, view);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    auto *message = UiKit::label(QString(), 15, QFont::Normal, AppColorSlot::secondaryLabel, view);
    message->setAlignment(Qt::AlignCenter);
    layout->addWidget(message);
    auto *hint = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::tertiaryLabel, view);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addStretch();
    TextBinding::bind(view, [message, hint] {
        message->setText(t().shopping().empty());
        hint->setText(t().shopping().emptyDescription());
    });
    return view;
}

// Items are told apart by their content hashes, worked out when they were read: a reload of
// thousands compares one number per item.
bool sameEntry(const ShoppingItemRow::Entry &a, const ShoppingItemRow::Entry &b) {
    if (a.kind != b.kind || a.lastInSection != b.lastInSection || a.busy != b.busy || a.gap != b.gap ||
        a.text != b.text || a.item.has_value() != b.item.has_value()) {
        return false;
    }
    // An item's hash covers its id; headings and gaps are a few, compared by id.
    return a.item ? a.item->contentHash() == b.item->contentHash() : a.id == b.id;
}

// The list's entries: the groups' open items (under their headings unless all are in one),
// then the completed section. Item entries get their ids afterwards. Built in `entries`' storage.
QList<ShoppingItemRow::Entry> shoppingEntries(QList<ShoppingItemRow::Entry> entries,
                                              const QList<ShoppingOrdering::Group> &groups,
                                              const QList<ShoppingListItem> &done, const QSet<QString> &busy,
                                              const QString &completedHeading) {
    entries.clear();
    qsizetype count = done.size() + groups.size() + 3;
    for (const auto &group : groups) count += group.items.size();
    entries.reserve(count);
    const auto addSection = [&](const QList<ShoppingListItem> &items) {
        for (qsizetype i = 0; i < items.size(); ++i) {
            ShoppingItemRow::Entry e;
            e.kind = ShoppingItemRow::Kind::item;
            e.item = items[i];
            e.lastInSection = i == items.size() - 1;
            e.busy = !busy.isEmpty() && busy.contains(items[i].id());
            entries.append(std::move(e));
        }
    };
    for (const auto &group : groups) {
        if (group.items.isEmpty()) continue;
        // The group named "all" is drawn as a section alone, also a category of that name.
        if (!group.all && group.name != u"all"_s) {
            ShoppingItemRow::Entry heading;
            heading.kind = ShoppingItemRow::Kind::heading;
            heading.id = (group.uncategorized ? u"none:"_s : u"group:"_s) + group.name;
            heading.text = group.name;
            entries.append(std::move(heading));
        }
        addSection(group.items);
    }
    if (!done.isEmpty()) {
        ShoppingItemRow::Entry gap;
        gap.kind = ShoppingItemRow::Kind::gap;
        gap.id = u"gap:completed"_s;
        gap.gap = 24;
        entries.append(gap);
        ShoppingItemRow::Entry heading;
        heading.kind = ShoppingItemRow::Kind::completedHeading;
        heading.id = u"completed"_s;
        heading.text = completedHeading;
        entries.append(heading);
        gap.id = u"gap:completedBelow"_s;
        gap.gap = 8;
        entries.append(gap);
        addSection(done);
    }
    return entries;
}

// An item entry's id in the list, made where the entry has none yet.
void nameShoppingEntry(ShoppingItemRow::Entry &entry) {
    if (entry.kind == ShoppingItemRow::Kind::item && entry.id.isEmpty()) entry.id = u"item:"_s + entry.item->id();
}

} // namespace

// The list's rows: headings, items and the completed section's header.
class DesktopShoppingPage::Rows : public RecordRows<ShoppingItemRow, ShoppingItemRow::Entry> {
public:
    explicit Rows(DesktopShoppingPage *page)
        : RecordRows(
              [page](QWidget *parent) {
                  ShoppingItemRow::Actions actions;
                  actions.open = [page](const ShoppingListItem &item) { page->showItemDialog(item); };
                  actions.toggle = [page](const ShoppingListItem &item) {
                      launch(toggle(page, item), u"DesktopShoppingPage"_s);
                  };
                  actions.deleteCompleted = [page] { launch(deleteCompleted(page), u"DesktopShoppingPage"_s); };
                  actions.signer = [page](QString filePath) {
                      return page->_ref.notifier(shoppingImageNotifierProvider).getSignedUrl(std::move(filePath));
                  };
                  return new ShoppingItemRow(std::move(actions), parent);
              },
              &ShoppingItemRow::setEntry) {}
};

DesktopShoppingPage::DesktopShoppingPage(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), _ref(container, this), _rows(std::make_unique<Rows>(this)) {
    setObjectName(u"desktopShoppingPage"_s);
    buildCategoryPanel();
    _listArea = _categories->layOutPage(this, buildHeader());

    _ref.watch(shoppingListSortTypeProvider, [this] { renderSortOptions(); });
    // The three values settle one after another within a turn of the event loop: the list is
    // built once they have, not three times.
    _ref.watch(uncompletedShoppingItemsProvider, [this] { scheduleRender(); });
    _ref.watch(completedShoppingItemsProvider, [this] { scheduleRender(); });
    _ref.watch(groupedShoppingItemsProvider, [this] { scheduleRender(); });
    // After an invalidation the previous entries stay until the new ones arrive.
    _categories->follow(container, shoppingCategoriesProvider, selectedShoppingCategoryIdProvider,
                        {CategorySidePanel::allItem()}, CategorySidePanel::namedItems<ShoppingListCategory>);
    renderSortOptions();
    renderContent();

    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, [this] {
        renderSortOptions();
        if (_list) _list->viewport()->update();
    });
    if (auto *translations = TranslationProvider::instance()) {
        connect(translations, &TranslationProvider::translationsChanged, this, [this] {
            renderSortOptions();
            renderContent();
            if (_list) _list->refreshRows();
        });
    }
}

DesktopShoppingPage::~DesktopShoppingPage() {
    // The rows call back into the page: they go first.
    delete _list;
}

ShoppingItemRow *DesktopShoppingPage::rowFor(const QString &itemId) const {
    return _list ? qobject_cast<ShoppingItemRow *>(_list->rowFor(u"item:"_s + itemId)) : nullptr;
}

// --- category panel -----------------------------------------------------------------------------

QWidget *DesktopShoppingPage::buildCategoryPanel() {
    CategorySidePanel::Config config;
    config.itemNames = u"shoppingCategoryItem"_s;
    // A chosen entry shows by its wash, colours and weight alone.
    config.selectionBar = false;
    config.title = [] { return t().common().category(); };
    config.buttonName = u"shoppingManageCategories"_s;
    config.buttonTooltip = [] { return t().common().categoryManagement(); };
    config.onButton = [this] {
        launch(showShoppingCategoryManageDialog(this, _ref.container()), u"DesktopShoppingPage"_s);
    };
    // The lists are worked out from the items read before: after an outage, a use of the panel
    // reads what failed again rather than showing the old failure for the new choice.
    config.select = [this](const std::optional<QString> &id) {
        _ref.set(selectedShoppingCategoryIdProvider, id);
        _ref.container().readFailedAgain();
    };
    _categories = new CategorySidePanel(std::move(config), this);
    _categories->setObjectName(u"shoppingCategoryPanel"_s);
    _sortItems = new QVBoxLayout();
    _sortItems->setContentsMargins(0, 8, 0, 8);
    _sortItems->setSpacing(0);
    _categories->footer()->addLayout(_sortItems);
    return _categories;
}

void DesktopShoppingPage::renderSortOptions() {
    delete _sortContent;
    _sortContent = new QWidget();
    auto *layout = new QVBoxLayout(_sortContent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const AppColors c = UiKit::colors();
    auto *caption = UiKit::label(t().shopping().sort().title(), 12, QFont::Normal, c.secondaryLabel(), _sortContent);
    caption->setContentsMargins(16, 4, 16, 4);
    layout->addWidget(caption);
    const ShoppingListSortType current = _ref.read(shoppingListSortTypeProvider);
    const std::pair<ShoppingListSortType, QString> options[] = {
        {ShoppingListSortType::createdAt, t().shopping().sort().createdAt()},
        {ShoppingListSortType::category, t().shopping().sort().category()},
        {ShoppingListSortType::kana, t().shopping().sort().kana()}};
    for (const auto &[type, label] : options) {
        const bool on = type == current;
        auto *option = new Clickable([this, type = type] {
            _ref.set(shoppingListSortTypeProvider, type);
            _ref.container().readFailedAgain();
        });
        option->setObjectName(u"shoppingSort_"_s + toWire(type));
        option->setProperty("selected", on);
        auto *row = new QHBoxLayout(option);
        row->setContentsMargins(16, 6, 16, 6);
        row->setSpacing(10);
        row->addWidget(UiKit::icon(on ? u"radio_button_checked"_s : u"radio_button_unchecked"_s, 18,
                                    on ? c.primary() : c.secondaryLabel(), option));
        row->addWidget(UiKit::label(label, 13, QFont::Normal, c.label(), option), 1);
        layout->addWidget(option);
    }
    _sortItems->addWidget(_sortContent);
}

// --- header and content -------------------------------------------------------------------------

QWidget *DesktopShoppingPage::buildHeader() {
    return CategorySidePanel::pageHeader(
        this, [] { return t().shopping().title(); }, [] { return t().shopping().add(); }, u"shoppingAddButton"_s, [this] { showItemDialog(std::nullopt); });
}

void DesktopShoppingPage::showItemDialog(std::optional<ShoppingListItem> item) {
    std::optional<ShoppingListCategory> defaultCategory;
    if (!item) {
        const std::optional<QString> selected = _ref.read(selectedShoppingCategoryIdProvider);
        if (const auto *categories = _ref.read(shoppingCategoriesProvider).valueOrNull(); categories && selected) {
            for (const ShoppingListCategory &category : *categories) {
                if (category.id() == *selected) {
                    defaultCategory = category;
                    break;
                }
            }
        }
    }
    launch(showShoppingItemFormDialog(this, _ref.container(), std::move(item), std::move(defaultCategory)),
           u"DesktopShoppingPage"_s);
}

void DesktopShoppingPage::scheduleRender() {
    if (_renderQueued) return;
    _renderQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            _renderQueued = false;
            renderContent();
        },
        Qt::QueuedConnection);
}

void DesktopShoppingPage::renderContent() {
    // Whatever this render shows replaces a first list still being built elsewhere.
    ++_renderGeneration;
    const auto &open = _ref.read(uncompletedShoppingItemsProvider);
    const auto &done = _ref.read(completedShoppingItemsProvider);
    const auto &groups = _ref.read(groupedShoppingItemsProvider);
    // A value read again because what it derives from changed is loading: the loading view stands
    // in for the list until it has arrived. One refreshed by itself keeps what it had meanwhile.
    const auto loads = [](const auto &value) {
        return value.isLoading() && !(value.isRefreshing() && (value.hasValue() || value.hasError()));
    };
    const auto *openList = open.valueOrNull();
    const auto *doneList = done.valueOrNull();
    const auto *groupList = groups.valueOrNull();
    if (loads(open) || loads(done) || loads(groups) || (!open.hasError() && !openList) ||
        (!done.hasError() && !doneList) || (!groups.hasError() && !groupList)) {
        if (_listStandIn && _listStandIn->objectName() == u"shoppingLoadingView"_s) return;
        auto *loading = new LoadingView(this);
        loading->setObjectName(u"shoppingLoadingView"_s);
        showInPlaceOfList(loading);
        return;
    }
    if (open.hasError() || done.hasError() || groups.hasError()) {
        const auto &broken = open.hasError() ? open : (done.hasError() ? done : open);
        auto *error = new ErrorView(broken.hasError() ? broken.errorText() : groups.errorText(), this);
        error->setObjectName(u"shoppingErrorView"_s);
        showInPlaceOfList(error);
        return;
    }
    // The three values settle one after another; draw once they agree.
    qsizetype grouped = 0;
    for (const auto &group : *groupList) grouped += group.items.size();
    if (grouped != openList->size()) return;

    if (openList->isEmpty() && doneList->isEmpty()) {
        if (_listStandIn && _listStandIn->objectName() == u"shoppingEmptyView"_s) return;
        showInPlaceOfList(emptyState(this));
        return;
    }

    const QString completedHeading = doneList->isEmpty() ? QString() : t().shopping().completed(int(doneList->size()));
    const qsizetype count = openList->size() + doneList->size();
    if (!_list && count >= kFirstEntriesElsewhereFrom) {
        // Nothing is shown yet, so there is nothing to line the entries up with: tens of thousands
        // of them, each with an id of its own, are made on a worker and the loading view stays
        // until they are.
        launch(showFirstEntries(this, *groupList, *doneList, completedHeading), u"DesktopShoppingPage"_s);
        return;
    }
    // Built in the storage of entries shown before (see showEntries).
    QList<ShoppingItemRow::Entry> entries =
        shoppingEntries(std::exchange(_spareEntries, {}), *groupList, *doneList, _busy, completedHeading);
    const bool sharesItems = nameItemEntries(entries);
    showEntries(std::move(entries), sharesItems);
}

QCoro::Task<void> DesktopShoppingPage::showFirstEntries(DesktopShoppingPage *self, QList<ShoppingOrdering::Group> groups,
                                                        QList<ShoppingListItem> done, QString completedHeading) {
    ObjectGuard guard(self);
    const quint64 generation = self->_renderGeneration;
    // Arguments are built before the co_await: the compiler mishandles temporaries made inside it.
    auto build = [groups = std::move(groups), done = std::move(done), busy = self->_busy,
                  completedHeading = std::move(completedHeading)] {
        QList<ShoppingItemRow::Entry> entries = shoppingEntries({}, groups, done, busy, completedHeading);
        for (ShoppingItemRow::Entry &entry : entries) nameShoppingEntry(entry);
        return entries;
    };
    QList<ShoppingItemRow::Entry> entries = co_await computeElsewhere(std::move(build));
    // A later render (new values, an error, the language) has shown or started something else.
    if (!guard || self->_renderGeneration != generation || self->_list) {
        releaseElsewhere(std::move(entries));
        co_return;
    }
    self->showEntries(std::move(entries), false);
}

void DesktopShoppingPage::showInPlaceOfList(QWidget *view) {
    delete _list;
    _list = nullptr;
    _rows->records.clear();
    _revisions.clear();
    delete _listStandIn;
    _listStandIn = view;
    _listArea->addWidget(view);
}

bool DesktopShoppingPage::nameItemEntries(QList<ShoppingItemRow::Entry> &entries) const {
    // A reload shares the unchanged items' instances with the list shown (the shopping state
    // keeps them), so the entries shown before are lined up with the new ones by instance: an
    // item entry that stays takes its id from there, and only the few new ones make theirs.
    const QList<ShoppingItemRow::Entry> &shown = _rows->records;
    const auto same = [&](qsizetype i, qsizetype j) {
        const ShoppingItemRow::Entry &a = shown.at(i);
        const ShoppingItemRow::Entry &b = entries.at(j);
        if (a.kind != b.kind) return false;
        if (a.kind != ShoppingItemRow::Kind::item) return a.id == b.id;
        return a.item && &a.item->fields() == &b.item->fields();
    };
    const auto name = [&](qsizetype j) { nameShoppingEntry(entries[j]); };
    const auto runs = alignFewEdits(shown.size(), entries.size(), same, kFewListEdits);
    qsizetype at = 0;
    if (runs) {
        for (const ListRun &run : *runs) {
            for (; at < run.to; ++at) name(at);
            for (qsizetype i = 0; i < run.length; ++i, ++at) {
                if (entries.at(at).kind == ShoppingItemRow::Kind::item) entries[at].id = shown.at(run.from + i).id;
            }
        }
    }
    for (; at < entries.size(); ++at) name(at);
    return runs.has_value();
}

void DesktopShoppingPage::showEntries(QList<ShoppingItemRow::Entry> entries, bool sharesItems) {
    if (!_list) {
        delete _listStandIn;
        _listStandIn = nullptr;
        _list = new VirtualList(_rows.get(), this);
        _list->setObjectName(u"shoppingList"_s);
        _list->setContentMargins(QMargins(20, 8, 20, 16));
        _list->setSpacing(0);
        _listArea->addWidget(_list);
    }
    const auto idOf = [](const ShoppingItemRow::Entry &entry) -> const QString & { return entry.id; };
    // The same entries in the same order (an item marked busy, a reload that changed nothing in
    // place): the list hears of the changed rows alone.
    const auto changes = _revisions.changesInPlace(entries, idOf, &sameEntry);
    QList<VirtualList::Item> items;
    if (!changes) items = _revisions.items(entries, idOf, &sameEntry);
    QList<ShoppingItemRow::Entry> previous = std::exchange(_rows->records, std::move(entries));
    if (changes) {
        _list->setChanged(*changes);
    } else {
        _list->setItems(std::move(items));
    }
    if (sharesItems && previous.isDetached()) {
        // The items are still shown: letting go of the entries only counts references down, and
        // their storage is kept for the next render (a list of thousands allocated anew costs
        // its page faults on every render).
        previous.clear();
        _spareEntries = std::move(previous);
    } else {
        // The entries shown before may hold the last references to thousands of items: they are
        // freed on a worker thread, so that it does not hold up the repaint.
        releaseElsewhere(std::move(previous));
    }
}

// --- writes -------------------------------------------------------------------------------------

QCoro::Task<void> DesktopShoppingPage::toggle(DesktopShoppingPage *self, ShoppingListItem item) {
    ObjectGuard guard(self);
    if (self->_busy.contains(item.id())) co_return;
    self->_busy.insert(item.id());
    self->renderContent();
    // Arguments are built before the co_await: the compiler mishandles temporaries made inside it.
    const QString id = item.id();
    const std::optional<QString> stock = item.inventoryItemId();
    QCoro::Task<bool> write = self->_ref.notifier(shoppingListNotifierProvider)
                                  .toggleCompletion(id, !item.isCompleted(), stock, item.quantity().value_or(1));
    co_await write;
    if (!guard) co_return;
    self->_busy.remove(id);
    // Whatever the outcome, the reloaded list shows what the backend holds; a failure, kept in
    // the notifier, is not reported.
    self->_ref.invalidate(shoppingListItemsProvider);
}

QCoro::Task<void> DesktopShoppingPage::deleteCompleted(DesktopShoppingPage *self) {
    ObjectGuard guard(self);
    const std::optional<QString> categoryId = self->_ref.read(selectedShoppingCategoryIdProvider);
    const QString message = categoryId ? t().shopping().deleteCompletedInCategoryConfirm()
                                       : t().shopping().deleteCompletedConfirm();
    QCoro::Task<bool> question =
        ConfirmDialog::ask(self, t().shopping().deleteCompletedTitle(), message, t().common().delete_());
    const bool yes = co_await question;
    if (!guard || !yes) co_return;
    QCoro::Task<bool> write = self->_ref.notifier(shoppingListNotifierProvider).deleteCompletedItems(categoryId);
    co_await write;
    if (!guard) co_return;
    // The reloaded list shows what the backend holds: a failed deletion leaves the items on show.
    self->_ref.invalidate(shoppingListItemsProvider);
}

} // namespace kivelo
