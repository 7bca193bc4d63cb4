/*
 * Lets the user end the dialog with either one recipe or one memo. Both recipe providers, the
 * search field and the two tabs lead to render(), which filters the chosen source, fills the Cards
 * delegate and the list, and shows either the list or the empty message. A clicked card comes back
 * through Cards to choose(), a typed memo through chooseMemo(), and each stores its result before
 * accepting. Cards holds the recipes and pictures the rows are bound from, so it is filled before
 * the list refreshes and has to outlive it.
 */
#include "ui/widget/meal/recipe_select_dialog.h"

#include "foundation/color_util.h"
#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "design_system/material_icon_view.h"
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
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

namespace kivelo {

// The list is given just ids and hashes; bindRow() finds the recipe by index. The recipes here
// must therefore match the items passed to setItems() in order and number.
class RecipeSelectDialog::Cards : public VirtualList::Delegate {
public:
    explicit Cards(RecipeSelectDialog *dialog) : _dialog(dialog) {}
    QWidget *createRow(QWidget *parent) override {
        // The card reports the recipe itself, so a click needs no row index, which could have
        // shifted after a new search.
        return new RecipeCard([this](const Recipe &r) { _dialog->choose(r); }, parent);
    }
    void bindRow(QWidget *row, int index) override {
        const Recipe &r = recipes.at(index);
        // The cast holds because createRow() makes nothing but RecipeCard. A recipe without a
        // loaded picture gets an empty string from value().
        static_cast<RecipeCard *>(row)->setRecipe(r, pictures.value(r.id()), RecipeCard::Look::choiceCard);
    }
    // The cards take their size from the tile size set in fitChoiceTiles(), so no height is worked
    // out per row.
    int rowHeight(int, int) override { return 0; }

    QList<Recipe> recipes;
    QHash<QString, QString> pictures;

private:
    // Not owned: the dialog owns this delegate and so outlives it.
    RecipeSelectDialog *_dialog;
};

namespace {

constexpr int kChoiceColumns = 3;
// The gap as seen between two card faces, not between the tiles, which also hold the shadow
// margins.
constexpr int kChoiceCardGap = 10;

// The memo of a plan without a recipe: a few lines typed over the select dialog. Add hands over
// the trimmed text and does nothing while that is empty.
class MealMemoDialog : public DialogFrame {
public:
    MealMemoDialog(std::function<void(const QString &)> onAdd, QWidget *parent)
        : DialogFrame(420, parent), _onAdd(std::move(onAdd)) {
        setObjectName(QStringLiteral("mealMemoDialog"));
        auto *layout = cardLayout();
        layout->setContentsMargins(24, 20, 24, 16);
        layout->setSpacing(12);
        auto *title = UiKit::label(QString(), 17, QFont::Bold, AppColorSlot::label, this);
        layout->addWidget(title);
        _field = new QPlainTextEdit(this);
        _field->setObjectName(QStringLiteral("mealMemoField"));
        // Tab moves on to the buttons instead of typing a tab character into the memo.
        _field->setTabChangesFocus(true);
        // Up to three lines show; a longer memo scrolls inside the field.
        _field->setFixedHeight(_field->fontMetrics().lineSpacing() * 3 + 18);
        connect(_field, &QPlainTextEdit::textChanged, this, [this] {
            // Bounded: a pasted book becomes its first page.
            const QString text = _field->toPlainText();
            if (text.size() > RecipeSelectDialog::kMemoMaxLength) {
                // This emits textChanged again and re-enters the handler, which then finds the
                // text at the limit and stops. A paste of 620 characters is cut to 500, and the
                // second pass sees 500 > 500 as false.
                _field->setPlainText(text.left(RecipeSelectDialog::kMemoMaxLength));
                // Replacing the text puts the cursor at the start, so it is moved back to where
                // typing would go on.
                _field->moveCursor(QTextCursor::End);
            }
        });
        // The colours are written into the style sheet as text, so the whole string is built anew
        // for another theme.
        ThemeBinding::bind(_field, [this] {
            const AppColors c = AppTheme::colors();
            _field->setStyleSheet(QStringLiteral("QPlainTextEdit{background:transparent;color:%1;border:1px solid %2;"
                                                 "border-radius:8px;padding:4px 6px;font-size:14px;}"
                                                 "QPlainTextEdit:focus{border:1px solid %3;}")
                                      .arg(UiKit::hex(c.label()), UiKit::hex(c.separator()), UiKit::hex(c.primary())));
        });
        layout->addWidget(_field);
        auto *buttons = new QHBoxLayout();
        buttons->addStretch(1);
        auto *cancel = UiKit::textButton(QString(), QString(), AppColorSlot::secondaryLabel, this);
        cancel->setObjectName(QStringLiteral("mealMemoCancel"));
        auto *add = UiKit::filledButton(QString(), QString(), AppColorSlot::primary, this);
        add->setObjectName(QStringLiteral("mealMemoAdd"));
        buttons->addWidget(cancel);
        buttons->addWidget(add);
        layout->addLayout(buttons);
        TextBinding::bind(this, [this, title, cancel, add] {
            title->setText(t().meal().plan().registerWithMemo());
            _field->setPlaceholderText(t().meal().plan().memoHint());
            cancel->setText(t().common().cancel());
            add->setText(t().common().add());
        });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(add, &QPushButton::clicked, this, [this] {
            const QString memo = _field->toPlainText().trimmed();
            if (memo.isEmpty()) return;
            // The memo is already copied out of the field here. This dialog closes first, and the
            // callback then ends the select dialog beneath it. A memo of just spaces or line
            // breaks has returned above and leaves both open.
            accept();
            _onAdd(memo);
        });
        _field->setFocus();
    }

private:
    std::function<void(const QString &)> _onAdd;
    QPlainTextEdit *_field = nullptr;
};

} // namespace

// The delegate is made in the initializer list because the list takes its pointer below. The
// provider watches and the first showAllRecipes() come last, since render() uses the search field,
// the list and the empty view.
RecipeSelectDialog::RecipeSelectDialog(ProviderContainer &container, QDate day, MealSlot slot, QWidget *parent)
    : DialogFrame(600, parent), _ref(container, this), _cards(std::make_unique<Cards>(this)) {
    setObjectName(QStringLiteral("recipeSelectDialog"));
    setCardMaximumHeight(700);
    auto *outer = cardLayout();
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The header band, tinted with the accent colour, takes the card's rounded top corners.
    auto *band = new QWidget(card());
    band->setObjectName(QStringLiteral("recipeSelectHeader"));
    // Has Qt paint the band from the style sheet set below, rounded corners included.
    band->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(band);
    auto *layout = new QVBoxLayout();
    layout->setContentsMargins(20, 12, 20, 16);
    layout->setSpacing(12);
    outer->addLayout(layout, 1);

    auto *header = new QHBoxLayout(band);
    header->setContentsMargins(20, 14, 12, 14);
    header->setSpacing(12);
    auto *emoji = new QLabel(MealTexts::slotEmoji(slot), card());
    emoji->setObjectName(QStringLiteral("recipeSelectEmoji"));
    emoji->setAlignment(Qt::AlignCenter);
    emoji->setFixedSize(44, 44);
    header->addWidget(emoji);
    auto *titles = new QVBoxLayout();
    titles->setSpacing(2);
    auto *title = UiKit::label(QString(), 16, QFont::Bold, AppColorSlot::label, card());
    _subtitle = UiKit::label(QString(), 14, QFont::Normal, AppColorSlot::secondaryLabel, card());
    _subtitle->setObjectName(QStringLiteral("recipeSelectSubtitle"));
    titles->addWidget(title);
    titles->addWidget(_subtitle);
    header->addLayout(titles, 1);
    header->addWidget(DialogFrame::closeButton(card(), [this] { reject(); }));
    // The day and slot are captured by value, as the binding can run again long after the
    // constructor's parameters are gone.
    TextBinding::bind(title, [this, title, day, slot] {
        title->setText(MealTexts::dayTitle(day) + QStringLiteral(" の ") + MealWeekGrid::slotLabel(slot));
        _subtitle->setText(t().meal().plan().selectRecipeForMealPlan());
    });

    _search = UiKit::searchField(AppColorSlot::secondaryBackground, 12, card());
    _search->setObjectName(QStringLiteral("recipeSelectSearch"));
    TextBinding::bind(_search, [this] { _search->setPlaceholderText(t().meal().recipe().searchHint()); });
    // Filtering works on the recipes already held by the provider, so each edit can render at
    // once.
    connect(_search, &QLineEdit::textChanged, this, [this] { render(); });
    layout->addWidget(_search);

    auto *tabs = new QHBoxLayout();
    _recentTab = new QPushButton(card());
    _allTab = new QPushButton(card());
    for (QPushButton *tab : {_recentTab, _allTab}) {
        tab->setCheckable(true);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the
        // search field could then press a tab.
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
    // A click toggles a checkable button before this runs, so clicking the active tab unchecks it.
    // showAllRecipes() sets both tabs explicitly and thereby checks it again.
    connect(_recentTab, &QPushButton::clicked, this, [this] { showAllRecipes(false); });
    connect(_allTab, &QPushButton::clicked, this, [this] { showAllRecipes(true); });
    layout->addLayout(tabs);

    auto *area = new QWidget(card());
    auto *stack = new QStackedLayout(area);
    // Keeps both pages laid out over the same area, leaving their visibility to render(). The
    // default mode would show the current page and hide the other by itself.
    stack->setStackingMode(QStackedLayout::StackAll);
    _list = new VirtualList(_cards.get(), area);
    _list->setObjectName(QStringLiteral("recipeSelectList"));
    _list->setMinimumHeight(360);
    // Neighbouring tiles each bring a shadow margin into the gap, so both are taken off. With a
    // margin of 4 the spacing would be 2, and 4 + 2 + 4 gives the 10 between the card faces.
    _list->setSpacing(kChoiceCardGap - 2 * RecipeCard::kShadowMargin);
    // The tile size depends on the list's width, which the layout settles later and which changes
    // with the dialog. The call below gives a first size until the resize event arrives.
    _list->installEventFilter(this);
    fitChoiceTiles();
    _empty = new QWidget(area);
    _empty->setObjectName(QStringLiteral("recipeSelectEmpty"));
    auto *emptyColumn = new QVBoxLayout(_empty);
    emptyColumn->addStretch(1);
    auto *emptyIcon = new MaterialIconView(QStringLiteral("restaurant_menu"), 64, QColor(), _empty);
    emptyColumn->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    _emptyText = UiKit::label(QString(), 14, QFont::Normal, AppColorSlot::secondaryLabel, _empty);
    _emptyText->setObjectName(QStringLiteral("recipeSelectEmptyText"));
    _emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(_emptyText);
    emptyColumn->addStretch(1);
    stack->addWidget(_empty);
    stack->addWidget(_list);
    layout->addWidget(area, 1);

    layout->addWidget(UiKit::separator(card()));
    // Outlined: its whole look (icon, label colour, border) is set in one place below, so a theme
    // change cannot leave it with a border and no label colour.
    auto *memo = new QPushButton(card());
    memo->setCursor(Qt::PointingHandCursor);
    memo->setIconSize(QSize(20, 20));
    memo->setObjectName(QStringLiteral("registerWithMemo"));
    TextBinding::bind(memo, [memo] { memo->setText(t().meal().plan().registerWithMemo()); });
    connect(memo, &QPushButton::clicked, this, [this] { openMemoDialog(); });
    layout->addWidget(memo);

    ThemeBinding::bind(this, [this, band, emoji, emptyIcon, memo] {
        const AppColors c = AppTheme::colors();
        QColor light = c.fill();
        // Scales the fill's own transparency instead of replacing it: an alpha of 0.2 becomes
        // 0.06.
        light.setAlphaF(light.alphaF() * 0.3);
        for (QPushButton *tab : {_recentTab, _allTab}) {
            tab->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:8px;padding:8px;color:%1;"
                                              "background:%2;font-size:14px;}QPushButton:checked{color:%3;background:%4;"
                                              "font-weight:600;}")
                                   .arg(UiKit::hex(c.label()), UiKit::hex(light), UiKit::hex(c.onAccent()),
                                        UiKit::hex(c.primary())));
        }
        QColor headerTint = c.primary();
        headerTint.setAlphaF(0.1);
        // The id selector keeps the tint and the rounding on the band itself, away from the
        // widgets inside it.
        band->setStyleSheet(QStringLiteral("#recipeSelectHeader{background:%1;border-top-left-radius:12px;"
                                           "border-top-right-radius:12px;}")
                                .arg(UiKit::hex(headerTint)));
        QColor tint = c.primary();
        tint.setAlphaF(0.2);
        // The default form of name() drops the alpha, which would turn the faint tint into the
        // full primary colour.
        emoji->setStyleSheet(QStringLiteral("QLabel{font-size:24px;border-radius:12px;background:%1;}")
                                 .arg(tint.name(QColor::HexArgb)));
        QColor faded = c.secondaryLabel();
        faded.setAlphaF(0.4);
        emptyIcon->setColor(faded);
        memo->setIcon(QIcon(MaterialIcon::pixmap(QStringLiteral("edit_note"), 20, c.primary(), 2.0)));
        memo->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:transparent;border:1px solid %2;"
                                           "border-radius:8px;padding:8px;}QPushButton:hover{background:%3;}")
                                .arg(UiKit::hex(c.primary()), UiKit::hex(c.separator()),
                                     UiKit::hex(withAlpha(c.fill(), 0.3))));
        _list->viewport()->update();
    });

    // Both sources are watched whichever tab is on; render() reads the one that is chosen, so a
    // change in the other just draws the same cards again.
    _ref.watch(recentlyUsedRecipesProvider, [this] { render(); });
    _ref.watch(recipesProvider, [this] { render(); });
    // Always on the recently used recipes first, whatever they hold.
    showAllRecipes(false);
}

// Members are destroyed before QWidget deletes its children, so the list would outlive the Cards
// it points to. Deleting it here, while _cards still exists, keeps that order right; Qt takes it
// off the parent's child list.
RecipeSelectDialog::~RecipeSelectDialog() { delete _list; }

// Three square cards to a line across the width (the scroll bar's room kept free, so its coming
// and going does not resize the cards).
void RecipeSelectDialog::fitChoiceTiles() {
    const int bar = _list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, _list);
    // Before the first layout the width can be tiny, and the floor of 300 keeps the card size
    // positive: (300 - 20) / 3 gives 93.
    const int room = std::max(300, _list->width() - 2 * _list->frameWidth() - bar - 2 * RecipeCard::kShadowMargin);
    // With a width of 560, no frame, a 16 pixel bar and a shadow margin of 4, the room is 536 and
    // a card (536 - 20) / 3 = 172. The tile is then 180, and three tiles with two spacings of 2
    // take 544, just what the bar leaves.
    const int card = (room - (kChoiceColumns - 1) * kChoiceCardGap) / kChoiceColumns;
    const QSize tile(card + 2 * RecipeCard::kShadowMargin, card + 2 * RecipeCard::kShadowMargin);
    // A resize that changes the height alone leaves the tiles as they are.
    if (_list->tileSize() != tile) _list->setTileSize(tile);
}

bool RecipeSelectDialog::eventFilter(QObject *watched, QEvent *event) {
    // The widget already has its new width when the resize event arrives. The event is passed on,
    // so the list still handles it.
    if (watched == _list && event->type() == QEvent::Resize) fitChoiceTiles();
    return DialogFrame::eventFilter(watched, event);
}

// Serves the tab clicks and outside callers alike. setChecked() does not emit clicked, so this
// does not call itself through the tabs.
void RecipeSelectDialog::showAllRecipes(bool all) {
    _showAll = all;
    _recentTab->setChecked(!all);
    _allTab->setChecked(all);
    render();
}

// Rebuilds the cards from the current tab, search text and provider values. It keeps no partial
// state between calls except _imageKey, the ids whose pictures are being watched.
void RecipeSelectDialog::render() {
    const auto &source = _showAll ? _ref.read(recipesProvider) : _ref.read(recentlyUsedRecipesProvider);
    // Loading or failed counts as empty. The search is a plain substring of the lower-cased
    // title, the text exactly as typed.
    QList<Recipe> shown;
    // Spaces are kept: "pan" finds both "Pancakes" and "Japan curry", while "pan " with a trailing
    // space finds neither.
    const QString needle = _search->text().toLower();
    if (source.valueOrNull()) {
        for (const Recipe &r : *source.valueOrNull()) {
            if (needle.isEmpty() || r.title().toLower().contains(needle)) shown.append(r);
        }
    }
    QStringList ids;
    QList<VirtualList::Item> items;
    for (const Recipe &r : shown) {
        ids.append(r.id());
        // The id names the row and the hash stands for its content, so an edited recipe gives a
        // different item under the same id.
        items.append({r.id(), qHash(r)});
    }
    // The pictures are requested for this exact list of ids in this order. Narrowing a, b, c to a,
    // c replaces the watch; a render with the same ids keeps it. The old key has to be unwatched
    // before it is overwritten, as it names the provider to drop.
    if (ids != _imageKey) {
        if (!_imageKey.isEmpty()) _ref.unwatch(recipeListImagesProvider(_imageKey));
        _imageKey = ids;
        _ref.watch(recipeListImagesProvider(_imageKey), [this](const AsyncValue<QHash<QString, QString>> &v) {
            // While the pictures load or after they fail, the map is empty and the cards are bound
            // without them.
            _cards->pictures = v.valueOrNull() ? *v.valueOrNull() : QHash<QString, QString>();
            _list->refreshRows();
        });
        // Pictures that are already loaded are taken in this same pass; the watch above brings
        // later changes.
        const auto &pictures = _ref.read(recipeListImagesProvider(_imageKey));
        _cards->pictures = pictures.valueOrNull() ? *pictures.valueOrNull() : QHash<QString, QString>();
    }
    // Set before the items, because the list may bind rows by index as soon as it has them.
    _cards->recipes = shown;
    _list->setItems(items);
    // The item hashes do not cover the pictures, so unchanged items can still need their rows
    // bound again.
    _list->refreshRows();
    _list->setVisible(!shown.isEmpty());
    _empty->setVisible(shown.isEmpty());
    _emptyText->setText(_search->text().isEmpty() ? t().meal().recipe().noRecipes()
                                                  : t().meal().plan().noSearchResults());
}

// Goes by the recipes rather than the widget's visibility, which is false for as long as the
// dialog itself is not shown.
QString RecipeSelectDialog::emptyMessage() const { return _cards->recipes.isEmpty() ? _emptyText->text() : QString(); }

QString RecipeSelectDialog::subtitle() const { return _subtitle->text(); }

void RecipeSelectDialog::choose(const Recipe &recipe) {
    // Stored first, because accept() emits signals whose receivers may read chosenRecipe() at
    // once.
    _chosen = recipe;
    accept();
}

// Leaves _chosen unset, so a caller can tell the two outcomes apart by which optional holds a
// value.
void RecipeSelectDialog::chooseMemo(const QString &memo) {
    _memo = memo;
    accept();
}

DialogFrame *RecipeSelectDialog::openMemoDialog() {
    // The callback may run when the select dialog is already gone; the guarded pointer is null
    // then and the memo is dropped.
    QPointer<RecipeSelectDialog> self(this);
    auto *dialog = new MealMemoDialog(
        [self](const QString &memo) {
            if (self) self->chooseMemo(memo);
        },
        this);
    // Returns at once without waiting for an answer; the result arrives through the callback
    // above.
    dialog->open();
    return dialog;
}

} // namespace kivelo
