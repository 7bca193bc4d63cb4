/*
 * Shows the recipe library as a searchable, filterable list or grid of cards. The controls write
 * each choice to a shared provider instead of changing the list themselves. Watchers set up in the
 * constructor then call renderChrome, which restyles the tabs, buttons and chips, or render, which
 * reads the recipes, their count and pictures and decides what the list area shows. The recipe
 * list is watched under the current limit, so watchLimit has to move that watch whenever the limit
 * changes. Cards hands the recipes to the virtual list, and fitTiles sizes the cards in grid mode.
 * The sort menu's entries are small widgets that paint themselves and report a choice by signal.
 */
#include "ui/widget/meal/recipe_library_panel.h"

#include "widgets/popup_placement.h"

#include "foundation/color_util.h"
#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "design_system/material_icon_view.h"
#include "design_system/theme_binding.h"
#include "i18n/text_binding.h"
#include "i18n/translation_provider.h"
#include "i18n/locale_settings.h"
#include "state/meal/meal_state.h"
#include "ui/widget/meal/recipe_card.h"
#include "ui/widget/meal/recipe_detail_dialog.h"
#include "ui/widget/meal/recipe_form_dialog.h"
#include "ui/components/error_view.h"
#include "ui/components/loading_view.h"
#include "ui/components/ui_kit.h"
#include "widgets/virtual_list.h"
#include "reactive/object_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace kivelo {

namespace {
// Grid cards are square, at most this wide, this far apart; the grid fills the width.
constexpr int kRecipeCardMaxWidth = 180;
constexpr int kRecipeCardGap = 12;
constexpr int kSortEntryHeight = 48;

// The library without a recipe (in this tab, under this search and these filters).
QWidget *buildEmptyState(QWidget *parent) {
    // The equal stretches above and below the content keep it vertically centred at any height.
    // Both labels start without text and the icon without a colour; the two bindings further down
    // supply them and follow a change of language or theme.
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("recipeLibraryEmpty"));
    auto *column = new QVBoxLayout(box);
    column->setSpacing(8);
    column->addStretch(1);
    auto *icon = new MaterialIconView(QStringLiteral("restaurant"), 64, QColor(), box);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title = UiKit::label(QString(), 16, QFont::DemiBold, AppColorSlot::secondaryLabel, box);
    title->setObjectName(QStringLiteral("recipeLibraryEmptyTitle"));
    auto *line = UiKit::label(QString(), 14, QFont::Normal, AppColorSlot::secondaryLabel, box);
    line->setObjectName(QStringLiteral("recipeLibraryEmptyLine"));
    for (QLabel *label : {title, line}) {
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    }
    column->addStretch(1);
    TextBinding::bind(box, [title, line] {
        title->setText(t().meal().recipe().noRecipes());
        line->setText(t().meal().recipe().createFirst());
    });
    // The theme colour is faded to 40 % opacity here, on a local copy, so the shared colour set is
    // not changed.
    ThemeBinding::bind(icon, [icon] {
        QColor faded = AppTheme::colors().secondaryLabel();
        faded.setAlphaF(0.4);
        icon->setColor(faded);
    });
    return box;
}
} // namespace

// Feeds the list from plain public fields that render() fills. The positions in the recipes list
// must match the items given to the list, because rows are bound by index.
class RecipeLibraryPanel::Cards : public VirtualList::Delegate {
public:
    explicit Cards(RecipeLibraryPanel *panel) : _panel(panel) {}
    QWidget *createRow(QWidget *parent) override {
        // The card passes in the recipe it holds when it is clicked, so the callback stays right
        // when the row is bound to another recipe later.
        return new RecipeCard([this](const Recipe &r) { _panel->openRecipe(r.id()); }, parent);
    }
    void bindRow(QWidget *row, int index) override {
        // The index is used unchecked: recipes must already hold the new list when the list view
        // asks for rows.
        const Recipe &r = recipes.at(index);
        // The cast relies on createRow making nothing but RecipeCards. A recipe without an entry
        // in pictures gets an empty string, so rows can be bound before the pictures have arrived.
        static_cast<RecipeCard *>(row)->setRecipe(r, pictures.value(r.id()),
                                                  grid ? RecipeCard::Look::gridCard : RecipeCard::Look::listTile);
    }
    int rowHeight(int, int) override { return RecipeCard::kListHeight; }

    QList<Recipe> recipes;
    QHash<QString, QString> pictures;
    bool grid = true;

private:
    RecipeLibraryPanel *_panel;
};

// The parameter is moved into _label, so the accessible name below has to be taken from the
// member: the parameter no longer holds the text by then. Strong focus lets the keyboard reach the
// entry, which keyPressEvent and the focus highlight depend on.
RecipeSortMenuEntry::RecipeSortMenuEntry(RecipeSortType type, QString label, bool marked, bool ascending,
                                         QWidget *parent)
    : QWidget(parent), _type(type), _label(std::move(label)), _marked(marked), _ascending(ascending) {
    setObjectName(QStringLiteral("sortEntry_%1").arg(static_cast<int>(type)));
    setAccessibleName(_label);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

QString RecipeSortMenuEntry::arrowIcon() const {
    if (!_marked) return {};
    return _ascending ? QStringLiteral("arrow_upward") : QStringLiteral("arrow_downward");
}

// The parts before the label, 16 + 16 + 12, add up to the 44 px at which paintEvent starts the
// text, so the two must change together. The label is measured in bold whether marked or not, so
// every entry has room for the heavier weight. A label 80 px wide gives 148 px; painting then
// leaves 148 - 44 - 16 = 88 px for it, and nothing is elided.
QSize RecipeSortMenuEntry::sizeHint() const {
    QFont bold = font();
    bold.setPixelSize(14);
    bold.setBold(true);
    return {16 + 16 + 12 + QFontMetrics(bold).horizontalAdvance(_label) + 24, kSortEntryHeight};
}

void RecipeSortMenuEntry::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors c = AppTheme::colors();
    if (_hovered || hasFocus()) p.fillRect(rect(), c.quaternaryFill());
    // The rectangle is given for left-to-right and mirrored when the layout runs the other way. In
    // an entry 148 px wide the slot starts at x = 16, or at 148 - 16 - 16 = 116 from right to
    // left. The text rectangle below is mirrored the same way, so the two never overlap.
    const QRect slot = QStyle::visualRect(layoutDirection(), rect(), QRect(16, (height() - 16) / 2, 16, 16));
    if (const QString icon = arrowIcon(); !icon.isEmpty()) MaterialIcon::paint(p, QRectF(slot), icon, c.primary());
    QFont f = font();
    f.setPixelSize(14);
    f.setBold(_marked);
    p.setFont(f);
    p.setPen(_marked ? c.primary() : c.label());
    // If the menu makes the entry narrower than its size hint, the label ends in an ellipsis
    // instead of running into the margin.
    const QRect text = QStyle::visualRect(layoutDirection(), rect(), QRect(44, 0, width() - 44 - 16, height()));
    p.drawText(text, Qt::AlignLeading | Qt::AlignVCenter,
               QFontMetrics(f).elidedText(_label, Qt::ElideRight, text.width()));
}

void RecipeSortMenuEntry::mouseReleaseEvent(QMouseEvent *event) {
    // The release decides, not the press: dragging off the entry before letting go chooses
    // nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit chosen();
}

void RecipeSortMenuEntry::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit chosen();
        return;
    }
    // Other keys go to the base class, which leaves them unaccepted, so they travel on to the
    // menu.
    QWidget::keyPressEvent(event);
}

void RecipeSortMenuEntry::enterEvent(QEnterEvent *) {
    _hovered = true;
    update();
}

void RecipeSortMenuEntry::leaveEvent(QEvent *) {
    _hovered = false;
    update();
}

RecipeLibraryPanel::RecipeLibraryPanel(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), _ref(container, this), _cards(std::make_unique<Cards>(this)) {
    setObjectName(QStringLiteral("recipeLibraryPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(10);

    auto *header = new QHBoxLayout();
    auto *title = UiKit::label(QString(), 18, QFont::Bold, AppColorSlot::label, this);
    TextBinding::bind(title, [title] { title->setText(t().meal().recipe().title()); });
    header->addWidget(title, 1);
    auto *create = UiKit::filledButton(QStringLiteral("add"), QString(), AppColorSlot::primary, this);
    create->setObjectName(QStringLiteral("createRecipe"));
    TextBinding::bind(create, [create] { create->setText(t().meal().recipe().create()); });
    connect(create, &QPushButton::clicked, this, [this] { createRecipe(); });
    header->addWidget(create);
    layout->addLayout(header);

    auto *tabs = new QHBoxLayout();
    // The index doubles as the RecipeLibraryTab value, both here and in renderChrome, so the order
    // of the buttons has to follow the order of the enum.
    for (int i = 0; i < 3; ++i) {
        _tabs[i] = new QPushButton(this);
        _tabs[i]->setCheckable(true);
        _tabs[i]->setAutoDefault(false);
        _tabs[i]->setCursor(Qt::PointingHandCursor);
        _tabs[i]->setObjectName(QStringLiteral("libraryTab%1").arg(i));
        tabs->addWidget(_tabs[i]);
        connect(_tabs[i], &QPushButton::clicked, this, [this, i] {
            _ref.set(recipeLibraryTabProvider, static_cast<RecipeLibraryTab>(i));
        });
    }
    tabs->addStretch(1);
    // One binding, tied to the first tab, writes all three labels. It is made after the loop
    // because it needs the other two buttons as well.
    TextBinding::bind(_tabs[0], [this] {
        _tabs[0]->setText(t().meal().tab().all());
        _tabs[1]->setText(t().meal().tab().favorites());
        _tabs[2]->setText(t().meal().tab().recentlyUsed());
    });
    layout->addLayout(tabs);
    // This also sets _search, _sort, _viewToggle and _chipRow, which renderChrome and the end of
    // this constructor use without a null check.
    layout->addWidget(buildToolbar());

    auto *area = new QWidget(this);
    _listArea = new QStackedLayout(area);
    // The list receives a bare pointer while the panel keeps ownership of the delegate; the
    // destructor takes care of the order in which they go.
    _list = new VirtualList(_cards.get(), area);
    _list->setObjectName(QStringLiteral("recipeLibraryList"));
    _list->setSpacing(12);
    // Lets eventFilter see the list's own resizes, after which the tiles are fitted to the new
    // width.
    _list->installEventFilter(this);
    _listArea->addWidget(_list);
    _loading = new LoadingView(area);
    _loading->setObjectName(QStringLiteral("recipeLibraryLoading"));
    _listArea->addWidget(_loading);
    _empty = buildEmptyState(area);
    _listArea->addWidget(_empty);
    layout->addWidget(area, 1);
    // The next page's button ends the list, in the list or under the grid, and scrolls with it.
    _loadMore = new QPushButton();
    _loadMore->setObjectName(QStringLiteral("loadMore"));
    _loadMore->setAutoDefault(false);
    _loadMore->setCursor(Qt::PointingHandCursor);
    // The limit counts from the first recipe, not from the last one shown: pressing at 20 asks for
    // 40, and render then replaces the whole list with that longer one.
    connect(_loadMore, &QPushButton::clicked, this, [this] { watchLimit(_limit + kPageSize); });
    _list->setFooter(_loadMore);

    // Bound only after the toolbar, the list and the button exist, since the callback touches them
    // all. The icon is a pixmap drawn in a theme colour, so it has to be drawn again when the
    // theme changes.
    ThemeBinding::bind(this, [this] {
        renderChrome();
        const AppColors c = AppTheme::colors();
        _loadMore->setIcon(QIcon(MaterialIcon::pixmap(QStringLiteral("expand_more"), 18, c.primary(), devicePixelRatioF())));
        _loadMore->setStyleSheet(QStringLiteral("QPushButton{border:1px solid %1;border-radius:8px;padding:6px 14px;"
                                                "color:%2;background:transparent;}")
                                     .arg(UiKit::hex(c.separator()), UiKit::hex(c.primary())));
        _list->viewport()->update();
    });
    if (auto *translations = TranslationProvider::instance()) {
        // The chips, tooltips and the text of the "Load more" button have no text binding of their
        // own; these two calls renew them in the new language.
        connect(translations, &TranslationProvider::translationsChanged, this, [this] {
            renderChrome();
            render();
        });
    }
    // A change of tab starts again from the first page; a change of the search, a filter or the
    // sort keeps the pages loaded so far (the watched list reloads itself with the same limit).
    // The controls (tabs, filters, sort and view buttons) are restyled only when what they show
    // changes: a keystroke in the search field leaves them alone.
    _ref.watch(recipeLibraryTabProvider, [this] {
        renderChrome();
        watchLimit(kPageSize);
    });
    const auto restyle = [this] { renderChrome(); };
    _ref.watch(selectedRoleIdProvider, restyle);
    _ref.watch(selectedCuisineIdProvider, restyle);
    _ref.watch(recipeSortTypeProvider, restyle);
    _ref.watch(recipeSortAscendingProvider, restyle);
    _ref.watch(recipeViewModeProvider, [this] {
        renderChrome();
        render();
    });
    // The total arrives separately from the recipes, and render needs both to decide whether "Load
    // more" is shown.
    _ref.watch(tabRecipesCountProvider, [this] { render(); });
    // Roles and cuisines can arrive after the first drawing, and the chips are built again from
    // them when they do.
    _ref.watch(recipeRolesProvider, [this] { renderChrome(); });
    _ref.watch(recipeCuisinesProvider, [this] { renderChrome(); });
    // The field shows the search that filters, so a kept search is never hidden.
    _search->setText(_ref.read(recipeSearchQueryProvider));
    // Starts the first watch on the recipes and draws once with whatever is there already.
    watchLimit(kPageSize);
}

// Members are destroyed before QWidget deletes its children. Without this line _cards would be
// gone while the list still held its pointer, so the list is deleted first.
RecipeLibraryPanel::~RecipeLibraryPanel() { delete _list; }

QWidget *RecipeLibraryPanel::buildToolbar() {
    auto *bar = new QWidget(this);
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    _search = UiKit::searchField(AppColorSlot::secondaryBackground, 8, bar);
    _search->setObjectName(QStringLiteral("recipeSearch"));
    TextBinding::bind(_search, [this] { _search->setPlaceholderText(t().meal().recipe().searchHint()); });
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        _ref.set(recipeSearchQueryProvider, text);
    });
    column->addWidget(_search);

    // The filter chips scroll sideways when they outgrow the width; sort and view stay put.
    auto *strip = new QScrollArea(bar);
    strip->setObjectName(QStringLiteral("filterStrip"));
    strip->setFrameShape(QFrame::NoFrame);
    // The row grows to the width of the strip, which gives its trailing stretch something to fill,
    // and scrolls once the chips need more than that.
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    strip->viewport()->setAutoFillBackground(false);
    _chipRow = new QWidget(strip);
    _chipRow->setAutoFillBackground(false);
    auto *chips = new QHBoxLayout(_chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(6);
    strip->setWidget(_chipRow);
    strip->setFixedHeight(44);
    row->addWidget(strip, 1);

    _sort = new QPushButton(bar);
    _sort->setObjectName(QStringLiteral("sortButton"));
    _sort->setAutoDefault(false);
    _sort->setFlat(true);
    connect(_sort, &QPushButton::clicked, this, [this] { showSortMenu(); });
    row->addWidget(_sort);
    _viewToggle = new QPushButton(bar);
    _viewToggle->setObjectName(QStringLiteral("viewToggle"));
    _viewToggle->setAutoDefault(false);
    _viewToggle->setFlat(true);
    connect(_viewToggle, &QPushButton::clicked, this, [this] {
        // Just the provider is written; its watcher then changes the icon and switches the list.
        _ref.set(recipeViewModeProvider, _ref.read(recipeViewModeProvider) == RecipeViewMode::grid
                                             ? RecipeViewMode::list
                                             : RecipeViewMode::grid);
    });
    row->addWidget(_viewToggle);
    column->addLayout(row);
    return bar;
}

void RecipeLibraryPanel::openRecipe(const QString &recipeId) {
    showRecipeDetailDialog(this, _ref.container(), recipeId);
}

void RecipeLibraryPanel::createRecipe() { launch(createThenReload(this), QStringLiteral("RecipeLibraryPanel")); }

// Static, with the panel passed as a pointer, because the panel may be destroyed while the form is
// open. After the await nothing of the panel is used, and the guard is tested first.
QCoro::Task<void> RecipeLibraryPanel::createThenReload(RecipeLibraryPanel *self) {
    ObjectGuard guard(self);
    ProviderContainer *container = &self->_ref.container();
    QCoro::Task<std::optional<bool>> form = showRecipeFormDialog(self, *container, std::nullopt);
    const std::optional<bool> saved = co_await form;
    // Comparing with true treats an empty result and false alike: unless the form reports a save,
    // nothing is reloaded.
    if (!guard || saved != true) co_return;
    // The list stays in place until the reloaded one arrives.
    container->invalidate(recipesProvider);
    container->invalidate(tabRecipesProvider);
    container->invalidate(tabRecipesCountProvider);
}

QMenu *RecipeLibraryPanel::showSortMenu() {
    // A second call while the menu is open returns that same menu. Closing deletes it, which turns
    // the QPointer null, so the next call builds a new one with the current texts, colours and
    // sort order.
    if (_sortMenu) return _sortMenu;
    // Opened without a loop of its own (popup, not exec), so the window stays responsive and a
    // choice lands where every other input does.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("recipeSortMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const AppColors c = AppTheme::colors();
    menu->setStyleSheet(QStringLiteral("QMenu{background:%1;border:1px solid %2;border-radius:8px;padding:4px 0;}")
                            .arg(UiKit::hex(c.secondaryGroupedBackground()), UiKit::hex(c.separator())));
    const RecipeSortType current = _ref.read(recipeSortTypeProvider);
    const bool ascending = _ref.read(recipeSortAscendingProvider);
    // This helper captures by reference because it is used only inside this function. The
    // triggered handler runs later, after the function has returned, and therefore captures
    // copies.
    const auto add = [&](const QString &text, RecipeSortType type) {
        auto *action = new QWidgetAction(menu);
        auto *entry = new RecipeSortMenuEntry(type, text, type == current, ascending, menu);
        action->setDefaultWidget(entry);
        action->setText(text);
        menu->addAction(action);
        // A click on the entry, or Enter on the entry the keyboard reached.
        connect(entry, &RecipeSortMenuEntry::chosen, action, &QAction::trigger);
        connect(action, &QAction::triggered, this, [this, menu, type] {
            // Closing schedules the menu's deletion instead of carrying it out on the spot, so the
            // action is still alive while its handler finishes.
            menu->close();
            chooseSort(type);
        });
    };
    add(t().meal().sort().updatedAt(), RecipeSortType::updatedAt);
    add(t().meal().sort().titleSort(), RecipeSortType::title);
    add(t().meal().sort().cookingTime(), RecipeSortType::cookingTime);
    add(t().meal().sort().lastUsedAt(), RecipeSortType::lastUsedAt);
    _sortMenu = menu;
    // The button sits at the panel's trailing end, at the window's edge: the menu opens towards
    // the inside, whole (it used to run past the window and lose the ends of its labels).
    menu->setLayoutDirection(layoutDirection());
    // Applies the style sheet now, so that the size hint used for the position already includes
    // the border and padding.
    menu->ensurePolished();
    menu->popup(popupPositionInWindow(_sort, menu->sizeHint()));
    return menu;
}

QMenu *RecipeLibraryPanel::sortMenu() const { return _sortMenu; }

QString RecipeLibraryPanel::viewToggleIcon() const {
    return _ref.read(recipeViewModeProvider) == RecipeViewMode::grid ? QStringLiteral("grid_view")
                                                                     : QStringLiteral("view_list");
}

void RecipeLibraryPanel::chooseSort(RecipeSortType type) {
    // With title descending in force, choosing title again makes it ascending; choosing cooking
    // time after that starts descending, whatever the direction was before.
    if (_ref.read(recipeSortTypeProvider) == type) {
        _ref.set(recipeSortAscendingProvider, !_ref.read(recipeSortAscendingProvider));
    } else {
        // A new order starts from its largest (newest, longest, last) value.
        _ref.set(recipeSortTypeProvider, type);
        _ref.set(recipeSortAscendingProvider, false);
    }
}

void RecipeLibraryPanel::watchLimit(int limit) {
    // Drops the watch on the old limit before _limit is overwritten, since the old value is the
    // key to it. Going from 20 to 40 ends the watch for 20. On the first call both are kPageSize,
    // so nothing is unwatched.
    if (limit != _limit) _ref.unwatch(tabRecipesProvider(_limit));
    _limit = limit;
    _ref.watch(tabRecipesProvider(_limit), [this] { render(); });
    // Draws at once from the value under the new limit, without waiting for the watcher to report
    // a change.
    render();
}

// Safe to call again at any time is not required of the order here, except that the chips come
// last and are rebuilt whole, while the tabs and the two buttons are kept and just restyled.
void RecipeLibraryPanel::renderChrome() {
    const AppColors c = AppTheme::colors();
    const auto tab = static_cast<int>(_ref.read(recipeLibraryTabProvider));
    for (int i = 0; i < 3; ++i) {
        _tabs[i]->setChecked(i == tab);
        // The chosen tab: its label semi-bold in the accent colour on a light fill of it.
        QColor tint = c.primary();
        tint.setAlphaF(0.12);
        _tabs[i]->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:8px;padding:6px 12px;color:%1;"
                                               "background:transparent;}"
                                               "QPushButton:checked{color:%2;background:%3;}")
                                    .arg(UiKit::hex(c.label()), UiKit::hex(c.primary()), UiKit::hex(tint)));
        // The weight through the font, so that the button is measured with it.
        QFont font = _tabs[i]->font();
        font.setWeight(i == tab ? QFont::DemiBold : QFont::Normal);
        _tabs[i]->setFont(font);
    }
    // The toggle shows the mode on show; its tooltip names the mode a press leads to.
    const bool grid = _ref.read(recipeViewModeProvider) == RecipeViewMode::grid;
    _viewToggle->setIcon(QIcon(MaterialIcon::pixmap(viewToggleIcon(), 20, c.secondaryLabel(), devicePixelRatioF())));
    _viewToggle->setToolTip(grid ? t().meal().sort().listView() : t().meal().sort().gridView());
    _viewToggle->setAccessibleName(_viewToggle->toolTip());
    _sort->setToolTip(t().meal().sort().title());
    _sort->setAccessibleName(t().meal().sort().title());
    _sort->setIcon(QIcon(MaterialIcon::pixmap(QStringLiteral("sort"), 20, c.secondaryLabel(), devicePixelRatioF())));
    renderChips();
}

void RecipeLibraryPanel::renderChips() {
    const AppColors c = AppTheme::colors();
    auto *row = static_cast<QHBoxLayout *>(_chipRow->layout());
    // Later, not now: the chip whose click got here is still in its click handler.
    while (QLayoutItem *item = row->takeAt(0)) {
        // The stretch at the end of the row has no widget, hence the test. Taking an item out of
        // the layout passes its ownership to this loop, so the item is deleted here; its widget is
        // separate and is hidden at once, so that it does not show among the new chips until it is
        // deleted.
        if (QWidget *old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    const auto chip = [&](const QString &name, const QString &text, bool selected, auto onTap) {
        auto *button = new QPushButton(text, _chipRow);
        button->setObjectName(name);
        button->setCheckable(true);
        button->setChecked(selected);
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        if (selected) button->setIcon(QIcon(MaterialIcon::pixmap(QStringLiteral("check"), 16, c.primary(), devicePixelRatioF())));
        QColor tint = c.primary();
        tint.setAlphaF(0.12);
        // The name with HexArgb keeps the alpha of the tint in the style sheet; a plain six-digit
        // name would paint the fill opaque.
        button->setStyleSheet(QStringLiteral("QPushButton{border:1px solid %1;border-radius:8px;padding:4px 10px;"
                                             "color:%2;background:transparent;font-size:13px;}"
                                             "QPushButton:checked{border-color:%3;color:%3;background:%4;}")
                                  .arg(UiKit::hex(c.separator()), UiKit::hex(c.label()), UiKit::hex(c.primary()),
                                       tint.name(QColor::HexArgb)));
        // Choosing a chip again keeps it chosen: a filter ends only through its "All" chip.
        connect(button, &QPushButton::clicked, this, [button, onTap] {
            // A checkable button has already toggled when clicked arrives, so a press on the
            // chosen chip has just unchecked it. This puts the mark back before the filter is set.
            button->setChecked(true);
            onTap();
        });
        row->addWidget(button);
    };
    const std::optional<QString> role = _ref.read(selectedRoleIdProvider);
    const std::optional<QString> cuisine = _ref.read(selectedCuisineIdProvider);
    // An empty optional means that no role is chosen: it marks this chip as selected, and pressing
    // the chip stores it again.
    chip(QStringLiteral("roleChip"), t().meal().filter().all(), !role,
         [this] { _ref.set(selectedRoleIdProvider, std::optional<QString>()); });
    if (const auto *roles = _ref.read(recipeRolesProvider).valueOrNull()) {
        for (const RecipeRole &r : *roles) {
            // The id is copied into the handler because r refers to an element of the provider's
            // list, which may be replaced while the chip still exists.
            chip(QStringLiteral("roleChip_") + r.id(), r.name(), role == r.id(),
                 [this, id = r.id()] { _ref.set(selectedRoleIdProvider, std::optional<QString>(id)); });
        }
    }
    auto *divider = UiKit::separator(_chipRow, true);
    divider->setFixedHeight(20);
    row->addWidget(divider);
    // With no cuisines (or while they load) there is nothing to choose: no "All cuisines" either.
    const auto *cuisines = _ref.read(recipeCuisinesProvider).valueOrNull();
    if (cuisines && !cuisines->isEmpty()) {
        chip(QStringLiteral("cuisineChip"), t().meal().filter().allCuisines(), !cuisine,
             [this] { _ref.set(selectedCuisineIdProvider, std::optional<QString>()); });
        for (const RecipeCuisine &k : *cuisines) {
            chip(QStringLiteral("cuisineChip_") + k.id(), k.name(), cuisine == k.id(),
                 [this, id = k.id()] { _ref.set(selectedCuisineIdProvider, std::optional<QString>(id)); });
        }
    }
    // Takes up the spare width, so the chips stay together at the leading edge.
    row->addStretch(1);
}

QList<QPushButton *> RecipeLibraryPanel::filterChips() const {
    QList<QPushButton *> chips;
    // Reads the layout and not the children of the row, so old chips still waiting for deletion
    // are left out. The divider and the stretch fail the cast and are skipped.
    for (int i = 0; i < _chipRow->layout()->count(); ++i) {
        if (auto *b = qobject_cast<QPushButton *>(_chipRow->layout()->itemAt(i)->widget())) chips.append(b);
    }
    return chips;
}

// As many square cards to a line as keep each at most 180 px wide, filling the width. The width
// counted leaves room for the scroll bar whether it shows or not, so its coming and going does not
// change the number of columns back and forth.
void RecipeLibraryPanel::fitTiles() {
    if (!_cards->grid) return;
    const int bar = _list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, _list);
    // Before the first layout the list has no width yet: one card's width until it has.
    const int room = std::max(kRecipeCardMaxWidth,
                              _list->width() - 2 * _list->frameWidth() - bar - 2 * RecipeCard::kShadowMargin);
    // Adding 191 before dividing by 192 (card plus gap) rounds up, since room + 12 is the width of
    // the cards with one gap each. A room of 564 gives 767 / 192 = 3 columns of exactly 180 px. At
    // 600 it gives 803 / 192 = 4, and the cards become (600 - 36) / 4 = 141 px; three columns
    // would have made them 192 px, over the maximum.
    const int columns = std::max(1, (room + kRecipeCardGap + kRecipeCardMaxWidth + kRecipeCardGap - 1) /
                                        (kRecipeCardMaxWidth + kRecipeCardGap));
    const int card = std::max(40, (room - (columns - 1) * kRecipeCardGap) / columns);
    // The tile is larger than the visible card by the shadow margin on each side; render takes the
    // same two margins off the spacing.
    const QSize tile(card + 2 * RecipeCard::kShadowMargin, card + 2 * RecipeCard::kShadowMargin);
    // A resize that leads to the same tile ends here, without setting the size again.
    if (_list->gridMode() && _list->tileSize() == tile) return;
    _list->setTileSize(tile);
}

bool RecipeLibraryPanel::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _list && event->type() == QEvent::Resize) fitTiles();
    return QWidget::eventFilter(watched, event);
}

QWidget *RecipeLibraryPanel::listAreaShown() const { return _listArea->currentWidget(); }

void RecipeLibraryPanel::render() {
    const auto &value = _ref.read(tabRecipesProvider(_limit));
    const auto &count = _ref.read(tabRecipesCountProvider);
    const bool grid = _ref.read(recipeViewModeProvider) == RecipeViewMode::grid;
    // The list's own mode is compared too: _cards->grid starts as true before the list has been
    // given a tile size, so that flag alone would miss the first switch to the grid.
    if (grid != _cards->grid || grid != _list->gridMode()) {
        // Must come before fitTiles, which returns at once unless this flag is set.
        _cards->grid = grid;
        // Neighbouring tiles each bring a shadow margin to the gap, so two margins are subtracted
        // and the visible cards end up 12 px apart.
        _list->setSpacing(grid ? kRecipeCardGap - 2 * RecipeCard::kShadowMargin : 8);
        if (grid) {
            fitTiles();
        } else {
            _list->setTileSize(QSize());
        }
    }
    // The list stays on show while a larger page or a reload comes.
    const QList<Recipe> recipes = value.valueOrNull() ? *value.valueOrNull() : QList<Recipe>();
    QStringList ids;
    QList<VirtualList::Item> items;
    for (const Recipe &r : recipes) {
        ids.append(r.id());
        // The mode is mixed into the hash, so the same recipe gets a different value in each view:
        // a hash of 40 stays 40 in the list and becomes 41 in the grid.
        items.append({r.id(), qHash(r) ^ (grid ? 1u : 0u)});
    }
    // The pictures are watched under the exact list of ids, in order, so a new sort order changes
    // the key as well. The old watch is ended while its key is still known. An empty list is never
    // watched, which is why an empty key needs no unwatch.
    if (ids != _imageKey) {
        if (!_imageKey.isEmpty()) _ref.unwatch(recipeListImagesProvider(_imageKey));
        _imageKey = ids;
        if (!ids.isEmpty()) {
            _ref.watch(recipeListImagesProvider(_imageKey), [this](const AsyncValue<QHash<QString, QString>> &v) {
                _cards->pictures = v.valueOrNull() ? *v.valueOrNull() : QHash<QString, QString>();
                _list->refreshRows();
            });
            // Takes the pictures that are already there, so the rows refreshed below can use them
            // without waiting for the callback.
            const auto &pictures = _ref.read(recipeListImagesProvider(_imageKey));
            _cards->pictures = pictures.valueOrNull() ? *pictures.valueOrNull() : QHash<QString, QString>();
        }
    }
    // An unknown total counts as 0, which keeps the button hidden until the count is in. With 20
    // recipes of 45 the button shows; with 45 of 45, or after a failed load, it does not.
    const int total = count.valueOrNull() ? *count.valueOrNull() : 0;
    _loadMore->setText(t().meal().recipe().loadMore({.current = recipes.size(), .total = total}));
    _list->setFooterShown(!recipes.isEmpty() && total > recipes.size() && !(value.hasError() && !value.isLoading()));
    // The delegate gets its recipes before the list gets its items, because a row bound in between
    // would look up its index in the old recipes.
    _cards->recipes = recipes;
    _list->setItems(items);
    _list->refreshRows();
    // The list stays on show while its value reloads; the loading view only when there is none.
    // A failed load shows its error, also over a list loaded earlier for other filters.
    if (value.hasError() && !value.isLoading()) {
        // Each failure gets a new view with its own text, and the earlier one leaves the layout
        // first. After a recovery the last error view stays in the stack, not shown, until the
        // next failure replaces it.
        if (_error) {
            _listArea->removeWidget(_error);
            _error->deleteLater();
        }
        _error = new ErrorView(value.errorText(), _list->parentWidget());
        _error->setObjectName(QStringLiteral("recipeLibraryError"));
        _listArea->addWidget(_error);
        _listArea->setCurrentWidget(_error);
    } else if (!value.valueOrNull()) {
        _listArea->setCurrentWidget(_loading);
    } else if (recipes.isEmpty()) {
        _listArea->setCurrentWidget(_empty);
    } else {
        _listArea->setCurrentWidget(_list);
    }
}

} // namespace kivelo
