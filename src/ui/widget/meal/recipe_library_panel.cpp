#include "ui/widget/meal/recipe_library_panel.h"

#include "foundation/color_util.h"
#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "design_system/theme_binding.h"
#include "i18n/text_binding.h"
#include "i18n/translation_provider.h"
#include "i18n/locale_settings.h"
#include "state/meal/meal_state.h"
#include "ui/widget/meal/recipe_card.h"
#include "ui/widget/meal/recipe_detail_dialog.h"
#include "ui/widget/meal/recipe_form_dialog.h"
#include "ui/components/ui_kit.h"
#include "widgets/virtual_list.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivelo {

namespace {
constexpr QSize kTile(180, 200);
} // namespace

class RecipeLibraryPanel::Cards : public VirtualList::Delegate {
public:
    explicit Cards(RecipeLibraryPanel *panel) : _panel(panel) {}
    QWidget *createRow(QWidget *parent) override {
        return new RecipeCard([this](const Recipe &r) { _panel->openRecipe(r.id()); }, parent);
    }
    void bindRow(QWidget *row, int index) override {
        const Recipe &r = recipes.at(index);
        static_cast<RecipeCard *>(row)->setRecipe(r, pictures.value(r.id()), grid);
    }
    int rowHeight(int, int) override { return RecipeCard::kListHeight; }

    QList<Recipe> recipes;
    QHash<QString, QString> pictures;
    bool grid = true;

private:
    RecipeLibraryPanel *_panel;
};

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
    TextBinding::bind(_tabs[0], [this] {
        _tabs[0]->setText(t().meal().tab().all());
        _tabs[1]->setText(t().meal().tab().favorites());
        _tabs[2]->setText(t().meal().tab().recentlyUsed());
    });
    layout->addLayout(tabs);
    layout->addWidget(buildToolbar());

    _list = new VirtualList(_cards.get(), this);
    _list->setObjectName(QStringLiteral("recipeLibraryList"));
    _list->setSpacing(12);
    layout->addWidget(_list, 1);
    _message = UiKit::label(QString(), 14, QFont::Normal, AppColorSlot::secondaryLabel, this);
    _message->setAlignment(Qt::AlignCenter);
    layout->addWidget(_message);
    _loadMore = new QPushButton(this);
    _loadMore->setObjectName(QStringLiteral("loadMore"));
    _loadMore->setAutoDefault(false);
    connect(_loadMore, &QPushButton::clicked, this, [this] { watchLimit(_limit + kPageSize); });
    layout->addWidget(_loadMore, 0, Qt::AlignHCenter);

    ThemeBinding::bind(this, [this] {
        renderChrome();
        _list->viewport()->update();
    });
    if (auto *translations = TranslationProvider::instance()) {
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
    _ref.watch(tabRecipesCountProvider, [this] { render(); });
    _ref.watch(recipeRolesProvider, [this] { renderChrome(); });
    _ref.watch(recipeCuisinesProvider, [this] { renderChrome(); });
    // The field shows the search that filters, so a kept search is never hidden.
    _search->setText(_ref.read(recipeSearchQueryProvider));
    watchLimit(kPageSize);
}

RecipeLibraryPanel::~RecipeLibraryPanel() { delete _list; }

QWidget *RecipeLibraryPanel::buildToolbar() {
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    _search = new QLineEdit(bar);
    _search->setObjectName(QStringLiteral("recipeSearch"));
    _search->setClearButtonEnabled(true);
    TextBinding::bind(_search, [this] { _search->setPlaceholderText(t().meal().recipe().searchHint()); });
    // The field takes the theme's colours (the platform style would keep it light in dark mode).
    ThemeBinding::bind(_search, [this] {
        const AppColors c = AppTheme::colors();
        _search->setStyleSheet(QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:8px;"
                                              "padding:6px 8px;font-size:14px;}QLineEdit:focus{border:1px solid %4;}")
                                   .arg(UiKit::hex(c.secondaryBackground()), UiKit::hex(c.label()),
                                        UiKit::hex(c.separator()), UiKit::hex(c.primary())));
        QPalette palette = _search->palette();
        palette.setColor(QPalette::PlaceholderText, c.tertiaryLabel());
        _search->setPalette(palette);
    });
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        _ref.set(recipeSearchQueryProvider, text);
    });
    row->addWidget(_search, 1);

    auto *roles = new QComboBox(bar);
    roles->setObjectName(QStringLiteral("roleFilter"));
    auto *cuisines = new QComboBox(bar);
    cuisines->setObjectName(QStringLiteral("cuisineFilter"));
    _chips = bar;
    row->addWidget(roles);
    row->addWidget(cuisines);
    // The filters and their pop-up lists take the theme's colours as well; the style sheet reaches
    // the pop-up, which is the box's child, also while it is open.
    for (QComboBox *box : {roles, cuisines}) {
        ThemeBinding::bind(box, [box] {
            const AppColors c = AppTheme::colors();
            box->setStyleSheet(
                QStringLiteral("QComboBox{background:%1;color:%2;border:1px solid %3;border-radius:8px;"
                               "padding:6px 8px;font-size:14px;}QComboBox:focus{border:1px solid %4;}"
                               "QComboBox QAbstractItemView{background:%1;color:%2;border:1px solid %3;outline:0;"
                               "selection-background-color:%5;selection-color:%2;}")
                    .arg(UiKit::hex(c.secondaryBackground()), UiKit::hex(c.label()), UiKit::hex(c.separator()),
                         UiKit::hex(c.primary()), UiKit::hex(c.tertiaryFill())));
        });
    }
    connect(roles, &QComboBox::activated, this, [this, roles](int index) {
        const QString id = roles->itemData(index).toString();
        _ref.set(selectedRoleIdProvider, id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
    connect(cuisines, &QComboBox::activated, this, [this, cuisines](int index) {
        const QString id = cuisines->itemData(index).toString();
        _ref.set(selectedCuisineIdProvider, id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });

    _sort = new QPushButton(bar);
    _sort->setObjectName(QStringLiteral("sortButton"));
    _sort->setAutoDefault(false);
    connect(_sort, &QPushButton::clicked, this, [this] { showSortMenu(); });
    row->addWidget(_sort);
    _viewToggle = new QPushButton(bar);
    _viewToggle->setObjectName(QStringLiteral("viewToggle"));
    _viewToggle->setAutoDefault(false);
    _viewToggle->setFlat(true);
    connect(_viewToggle, &QPushButton::clicked, this, [this] {
        _ref.set(recipeViewModeProvider, _ref.read(recipeViewModeProvider) == RecipeViewMode::grid
                                             ? RecipeViewMode::list
                                             : RecipeViewMode::grid);
    });
    row->addWidget(_viewToggle);
    return bar;
}

void RecipeLibraryPanel::openRecipe(const QString &recipeId) {
    showRecipeDetailDialog(this, _ref.container(), recipeId);
}

void RecipeLibraryPanel::createRecipe() {
    launch(showRecipeFormDialog(this, _ref.container(), std::nullopt), QStringLiteral("RecipeLibraryPanel"));
}

void RecipeLibraryPanel::showSortMenu() {
    QMenu menu(this);
    const auto add = [&](const QString &text, RecipeSortType type) {
        QAction *a = menu.addAction(text);
        a->setCheckable(true);
        a->setChecked(_ref.read(recipeSortTypeProvider) == type);
        connect(a, &QAction::triggered, this, [this, type] {
            if (_ref.read(recipeSortTypeProvider) == type) {
                _ref.set(recipeSortAscendingProvider, !_ref.read(recipeSortAscendingProvider));
            } else {
                _ref.set(recipeSortTypeProvider, type);
            }
        });
    };
    add(t().meal().sort().updatedAt(), RecipeSortType::updatedAt);
    add(t().meal().sort().titleSort(), RecipeSortType::title);
    add(t().meal().sort().cookingTime(), RecipeSortType::cookingTime);
    add(t().meal().sort().lastUsedAt(), RecipeSortType::lastUsedAt);
    menu.exec(_sort->mapToGlobal(QPoint(0, _sort->height())));
}

void RecipeLibraryPanel::watchLimit(int limit) {
    if (limit != _limit) _ref.unwatch(tabRecipesProvider(_limit));
    _limit = limit;
    _ref.watch(tabRecipesProvider(_limit), [this] { render(); });
    render();
}

void RecipeLibraryPanel::renderChrome() {
    const AppColors c = AppTheme::colors();
    const auto tab = static_cast<int>(_ref.read(recipeLibraryTabProvider));
    for (int i = 0; i < 3; ++i) {
        _tabs[i]->setChecked(i == tab);
        _tabs[i]->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:8px;padding:6px 12px;color:%1;"
                                               "background:transparent;}QPushButton:checked{color:%2;background:%3;}")
                                    .arg(UiKit::hex(c.secondaryLabel()), UiKit::hex(c.onAccent()),
                                         UiKit::hex(fillUnderWhiteText(c.primary()))));
    }
    const bool grid = _ref.read(recipeViewModeProvider) == RecipeViewMode::grid;
    _viewToggle->setIcon(QIcon(MaterialIcon::pixmap(grid ? QStringLiteral("view_list") : QStringLiteral("grid_view"),
                                                    20, c.secondaryLabel(), devicePixelRatioF())));
    _viewToggle->setToolTip(grid ? t().meal().sort().listView() : t().meal().sort().gridView());
    _sort->setText(t().meal().sort().title());
    _sort->setIcon(QIcon(MaterialIcon::pixmap(_ref.read(recipeSortAscendingProvider) ? QStringLiteral("arrow_upward")
                                                                                      : QStringLiteral("arrow_downward"),
                                              16, c.secondaryLabel(), devicePixelRatioF())));
    const auto fill = [](QComboBox *box, const QString &allText, const auto &value,
                         const std::optional<QString> &selected) {
        box->clear();
        box->addItem(allText, QString());
        if (value.valueOrNull()) {
            for (const auto &label : *value.valueOrNull()) box->addItem(label.name(), label.id());
        }
        box->setCurrentIndex(selected ? std::max(0, box->findData(*selected)) : 0);
    };
    auto *roles = _chips->findChild<QComboBox *>(QStringLiteral("roleFilter"));
    auto *cuisines = _chips->findChild<QComboBox *>(QStringLiteral("cuisineFilter"));
    fill(roles, t().meal().filter().all(), _ref.read(recipeRolesProvider), _ref.read(selectedRoleIdProvider));
    fill(cuisines, t().meal().filter().allCuisines(), _ref.read(recipeCuisinesProvider),
         _ref.read(selectedCuisineIdProvider));
}

void RecipeLibraryPanel::render() {
    const auto &value = _ref.read(tabRecipesProvider(_limit));
    const auto &count = _ref.read(tabRecipesCountProvider);
    const bool grid = _ref.read(recipeViewModeProvider) == RecipeViewMode::grid;
    _cards->grid = grid;
    _list->setTileSize(grid ? kTile : QSize());
    // The list stays on show while a larger page or a reload comes.
    const QList<Recipe> recipes = value.valueOrNull() ? *value.valueOrNull() : QList<Recipe>();
    QStringList ids;
    QList<VirtualList::Item> items;
    for (const Recipe &r : recipes) {
        ids.append(r.id());
        items.append({r.id(), qHash(r) ^ (grid ? 1u : 0u)});
    }
    if (ids != _imageKey) {
        if (!_imageKey.isEmpty()) _ref.unwatch(recipeListImagesProvider(_imageKey));
        _imageKey = ids;
        if (!ids.isEmpty()) {
            _ref.watch(recipeListImagesProvider(_imageKey), [this](const AsyncValue<QHash<QString, QString>> &v) {
                _cards->pictures = v.valueOrNull() ? *v.valueOrNull() : QHash<QString, QString>();
                _list->refreshRows();
            });
            const auto &pictures = _ref.read(recipeListImagesProvider(_imageKey));
            _cards->pictures = pictures.valueOrNull() ? *pictures.valueOrNull() : QHash<QString, QString>();
        }
    }
    _cards->recipes = recipes;
    _list->setItems(items);
    _list->refreshRows();
    if (value.hasError() && !value.valueOrNull()) {
        _message->setText(value.errorText());
    } else if (value.valueOrNull() && recipes.isEmpty()) {
        _message->setText(t().meal().recipe().noRecipes());
    } else if (!value.valueOrNull()) {
        _message->setText(t().common().loading());
    } else {
        _message->clear();
    }
    _message->setVisible(!_message->text().isEmpty());
    const int total = count.valueOrNull() ? *count.valueOrNull() : 0;
    _loadMore->setVisible(!recipes.isEmpty() && total > recipes.size());
    _loadMore->setText(t().meal().recipe().loadMore({.current = recipes.size(), .total = total}));
}

} // namespace kivelo
