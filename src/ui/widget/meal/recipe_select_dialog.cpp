#include "ui/widget/meal/recipe_select_dialog.h"

#include "foundation/color_util.h"
#include "design_system/app_theme.h"
#include "design_system/theme_binding.h"
#include "i18n/text_binding.h"
#include "i18n/translation_provider.h"
#include "i18n/locale_settings.h"
#include "state/meal/meal_state.h"
#include "ui/widget/meal/meal_texts.h"
#include "ui/widget/meal/meal_week_grid.h"
#include "ui/widget/meal/recipe_card.h"
#include "ui/components/ui_kit.h"
#include "widgets/virtual_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivelo {

class RecipeSelectDialog::Cards : public VirtualList::Delegate {
public:
    explicit Cards(RecipeSelectDialog *dialog) : _dialog(dialog) {}
    QWidget *createRow(QWidget *parent) override {
        return new RecipeCard([this](const Recipe &r) { _dialog->choose(r); }, parent);
    }
    void bindRow(QWidget *row, int index) override {
        const Recipe &r = recipes.at(index);
        static_cast<RecipeCard *>(row)->setRecipe(r, pictures.value(r.id()), true);
    }
    int rowHeight(int, int) override { return 0; }

    QList<Recipe> recipes;
    QHash<QString, QString> pictures;

private:
    RecipeSelectDialog *_dialog;
};

RecipeSelectDialog::RecipeSelectDialog(ProviderContainer &container, QDate day, MealSlot slot, QWidget *parent)
    : DialogFrame(600, parent), _ref(container, this), _cards(std::make_unique<Cards>(this)) {
    setObjectName(QStringLiteral("recipeSelectDialog"));
    setCardMaximumHeight(700);
    auto *layout = cardLayout();
    layout->setContentsMargins(20, 16, 20, 20);
    layout->setSpacing(12);

    auto *header = new QHBoxLayout();
    auto *title = UiKit::label(QString(), 18, QFont::Bold, AppColorSlot::label, card());
    header->addWidget(title, 1);
    header->addWidget(DialogFrame::closeButton(card(), [this] { reject(); }));
    layout->addLayout(header);
    TextBinding::bind(title, [title, day, slot] {
        title->setText(MealTexts::slotEmoji(slot) + u' ' + MealTexts::dayTitle(day) + QStringLiteral(" の ") +
                       MealWeekGrid::slotLabel(slot));
    });

    auto *tabs = new QHBoxLayout();
    _recentTab = new QPushButton(card());
    _allTab = new QPushButton(card());
    for (QPushButton *tab : {_recentTab, _allTab}) {
        tab->setCheckable(true);
        tab->setAutoDefault(false);
        tab->setCursor(Qt::PointingHandCursor);
        tabs->addWidget(tab);
    }
    _recentTab->setObjectName(QStringLiteral("recentTab"));
    _allTab->setObjectName(QStringLiteral("allTab"));
    TextBinding::bind(_recentTab, [this] {
        _recentTab->setText(t().meal().plan().recentlyUsed());
        _allTab->setText(t().meal().plan().allRecipes());
    });
    connect(_recentTab, &QPushButton::clicked, this, [this] { showAllRecipes(false); });
    connect(_allTab, &QPushButton::clicked, this, [this] { showAllRecipes(true); });
    layout->addLayout(tabs);

    _search = new QLineEdit(card());
    _search->setObjectName(QStringLiteral("recipeSelectSearch"));
    _search->setClearButtonEnabled(true);
    TextBinding::bind(_search, [this] { _search->setPlaceholderText(t().meal().recipe().searchHint()); });
    connect(_search, &QLineEdit::textChanged, this, [this] { render(); });
    layout->addWidget(_search);

    _list = new VirtualList(_cards.get(), card());
    _list->setObjectName(QStringLiteral("recipeSelectList"));
    _list->setMinimumHeight(420);
    _list->setTileSize(QSize(176, 190));
    _list->setSpacing(8);
    layout->addWidget(_list, 1);

    ThemeBinding::bind(this, [this] {
        const AppColors c = AppTheme::colors();
        for (QPushButton *tab : {_recentTab, _allTab}) {
            tab->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:8px;padding:8px;color:%1;"
                                              "background:%2;}QPushButton:checked{color:%3;background:%4;}")
                                   .arg(UiKit::hex(c.secondaryLabel()), UiKit::hex(c.fill()),
                                        UiKit::hex(c.onAccent()), UiKit::hex(fillUnderWhiteText(c.primary()))));
        }
        _list->viewport()->update();
    });

    _ref.watch(recentlyUsedRecipesProvider, [this] { render(); });
    _ref.watch(recipesProvider, [this] { render(); });
    // Start on the recently used recipes when there are any.
    const auto &recent = _ref.read(recentlyUsedRecipesProvider);
    showAllRecipes(recent.hasValue() && recent.valueOrNull()->isEmpty());
}

RecipeSelectDialog::~RecipeSelectDialog() { delete _list; }

void RecipeSelectDialog::showAllRecipes(bool all) {
    _showAll = all;
    _recentTab->setChecked(!all);
    _allTab->setChecked(all);
    render();
}

void RecipeSelectDialog::render() {
    const auto &source = _showAll ? _ref.read(recipesProvider) : _ref.read(recentlyUsedRecipesProvider);
    QList<Recipe> shown;
    if (source.hasValue()) {
        const QString needle = _search->text().trimmed();
        for (const Recipe &r : *source.valueOrNull()) {
            if (needle.isEmpty() || r.title().contains(needle, Qt::CaseInsensitive)) shown.append(r);
        }
    }
    QStringList ids;
    QList<VirtualList::Item> items;
    for (const Recipe &r : shown) {
        ids.append(r.id());
        items.append({r.id(), qHash(r)});
    }
    if (ids != _imageKey) {
        if (!_imageKey.isEmpty()) _ref.unwatch(recipeListImagesProvider(_imageKey));
        _imageKey = ids;
        _ref.watch(recipeListImagesProvider(_imageKey), [this](const AsyncValue<QHash<QString, QString>> &v) {
            _cards->pictures = v.valueOrNull() ? *v.valueOrNull() : QHash<QString, QString>();
            _list->refreshRows();
        });
        const auto &pictures = _ref.read(recipeListImagesProvider(_imageKey));
        _cards->pictures = pictures.valueOrNull() ? *pictures.valueOrNull() : QHash<QString, QString>();
    }
    _cards->recipes = shown;
    _list->setItems(items);
    _list->refreshRows();
}

void RecipeSelectDialog::choose(const Recipe &recipe) {
    _chosen = recipe;
    accept();
}

} // namespace kivelo
