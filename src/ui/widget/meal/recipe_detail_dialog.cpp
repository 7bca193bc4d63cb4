/*
 * Shows one recipe in a dialog whose sections are rebuilt from provider state, and lets the user
 * favourite, edit, delete, plan or shop for it. A change of the recipe, its roles or its cuisines
 * goes through render(), which lays out empty hosts and fills them; pictures, ingredients and
 * steps each refill their own host when their provider changes. The chosen servings, picture index
 * and step picture links live in the dialog, so they outlast these rebuilds. Work that waits is
 * written as coroutines which check an ObjectGuard before touching the dialog again. A second
 * dialog turns the scaled ingredients into shopping list items.
 */
#include "ui/widget/meal/recipe_detail_dialog.h"
#include "widgets/plain_tool_tip.h"

#include "data/meal_data_source.h"
#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "design_system/theme_binding.h"
#include "foundation/core/exception.h"
#include "i18n/locale_settings.h"
#include "state/meal/meal_state.h"
#include "state/meal/recipe_notifier.h"
#include "state/shopping/shopping_notifiers.h"
#include "state/shopping/shopping_state.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/error_view.h"
#include "ui/components/loading_view.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/meal/add_to_meal_plan_dialog.h"
#include "ui/widget/meal/meal_picture.h"
#include "ui/widget/meal/recipe_form_dialog.h"
#include "ui/widget/meal/recipe_dialog_parts.h"
#include "widgets/clickable.h"
#include "widgets/flow_layout.h"
#include "widgets/snack_bar.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace kivelo {

namespace {
Q_LOGGING_CATEGORY(lcRecipeDetail, "kivelo.ui.meal")

constexpr int kArrow = 36;

// A source link is opened only as a web page: a file, a network share or another program's
// scheme in a shared recipe must not reach the desktop's URL handler.
std::optional<QUrl> webLink(const QString &text) {
    // fromUserInput() adds http to a bare host name, so a link typed without a scheme still
    // passes. An absolute file path becomes a file URL without a host and stops at the host test;
    // a file URL that does name a host stops at the scheme test.
    const QUrl url = QUrl::fromUserInput(text.trimmed());
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
    return url;
}

// A section's value before it has one: the common error view with the failure's text, else the
// loading view.
template<typename T>
QWidget *pendingView(const AsyncValue<T> &value, QWidget *parent) {
    // Loading wins over an error, so a retry after a failure shows the loading view and not the
    // old error text. Callers come here only once valueOrNull() has given nothing.
    if (value.hasError() && !value.isLoading()) return new ErrorView(value.errorText(), parent);
    return new LoadingView(parent);
}

QWidget *sectionTitle(const QString &text, QWidget *parent) {
    return UiKit::label(text, 16, QFont::Bold, AppColorSlot::label, parent);
}

// The object name doubles as the style sheet's selector, which keeps the background and border off
// the child widgets. It must therefore be a plain identifier. WA_StyledBackground has Qt paint the
// style sheet's background even for a widget class whose own painting would leave it out.
void styleBox(QWidget *box, const QString &name, bool border) {
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground);
    // The colours are read inside the closure, so each run takes those of the theme in force then.
    // Reading them outside would freeze the first theme's colours into the box.
    ThemeBinding::bind(box, [box, name, border] {
        const AppColors c = AppTheme::colors();
        box->setStyleSheet(QStringLiteral("#%1{background:%2;border-radius:8px;border:%3;}")
                               .arg(name, UiKit::hex(border ? c.background() : c.secondaryGroupedBackground()),
                                    border ? QStringLiteral("1px solid ") + UiKit::hex(c.separator())
                                           : QStringLiteral("none")));
    });
}

} // namespace

// The large picture with its arrows and dots (two pictures or more).
class PictureCarousel : public MealPicture {
public:
    // `onIndex` receives the index the user asks for. The carousel does not move by itself: the
    // owner answers by calling setPictures() with the new index.
    PictureCarousel(std::function<void(int)> onIndex, QWidget *parent)
        : MealPicture(parent), _onIndex(std::move(onIndex)) {
        setCornerRadius(12);
        setFailureIcon(QStringLiteral("restaurant"), 48);
    }
    // QStringList::value() yields an empty string for an index outside the list, so an empty list
    // or a stale index does not assert here. The arrows and dots depend on the count and index as
    // well as on the picture, hence the explicit update().
    void setPictures(const QStringList &urls, int index) {
        _count = urls.size();
        _index = index;
        setUrl(urls.value(index));
        update();
    }
    // previousRect() is the left place and nextRect() the right one, whatever the layout
    // direction. Painting and hit testing swap them for right-to-left layouts. At a height of 366
    // the arrows start at y = (366 - 36) / 2 = 165.
    QRect previousRect() const { return QRect(8, (height() - kArrow) / 2, kArrow, kArrow); }
    QRect nextRect() const { return QRect(width() - 8 - kArrow, (height() - kArrow) / 2, kArrow, kArrow); }
    // The ends do not wrap around: of three pictures, index 0 offers only the next one, index 1
    // both and index 2 only the previous one. A single picture offers neither.
    bool hasPrevious() const { return _count >= 2 && _index > 0; }
    bool hasNext() const { return _count >= 2 && _index < _count - 1; }

protected:
    int heightForWidth(int w) const override { return w * 9 / 16; }
    bool hasHeightForWidth() const override { return true; }
    // Draws on top of the picture, and nothing at all for fewer than two pictures.
    void paintOverlay(QPainter &p) override {
        if (_count < 2) return;
        const QColor shade(0, 0, 0, 138);
        const auto arrow = [&](const QRect &r, const QString &icon) {
            p.setPen(Qt::NoPen);
            p.setBrush(shade);
            p.drawEllipse(r);
            MaterialIcon::paint(p, QRectF(r).adjusted(6, 6, -6, -6), icon, Qt::white);
        };
        // In a right-to-left layout "previous" sits on the right and points right.
        // mouseReleaseEvent() makes the same swap, and the two must stay in step or a click would
        // go the opposite way to the arrow under it.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        if (hasPrevious()) arrow(rtl ? nextRect() : previousRect(), rtl ? QStringLiteral("chevron_right") : QStringLiteral("chevron_left"));
        if (hasNext()) arrow(rtl ? previousRect() : nextRect(), rtl ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"));
        // Dots: the current one wider and white.
        const int dot = 8;
        const int wide = 20;
        const int gap = 6;
        // Each narrow dot brings one gap and the wide dot brings none, which gives exactly one gap
        // between neighbours. Three pictures take 2 * (8 + 6) + 20 = 48 px, so at a width of 652
        // the row starts at x = 302.
        int total = (_count - 1) * (dot + gap) + wide;
        int x = (width() - total) / 2;
        // The dots are 8 px high, so this leaves 8 px free below them.
        const int y = height() - 16;
        for (int i = 0; i < _count; ++i) {
            const int w = i == _index ? wide : dot;
            p.setPen(Qt::NoPen);
            p.setBrush(i == _index ? QColor(Qt::white) : QColor(255, 255, 255, 128));
            p.drawRoundedRect(QRectF(x, y, w, dot), dot / 2.0, dot / 2.0);
            // The step uses the width just drawn, because the current dot is wider than its
            // neighbours.
            x += w + gap;
        }
    }
    // A release on an arrow that is not shown, or anywhere else on the picture, does nothing. The
    // callback leads to renderPictures(), which clears the layout holding this very carousel, so
    // no member may be used after the call.
    void mouseReleaseEvent(QMouseEvent *event) override {
        const QPoint at = event->position().toPoint();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRect back = rtl ? nextRect() : previousRect();
        const QRect forward = rtl ? previousRect() : nextRect();
        if (hasPrevious() && back.contains(at)) {
            _onIndex(_index - 1);
        } else if (hasNext() && forward.contains(at)) {
            _onIndex(_index + 1);
        }
    }

private:
    std::function<void(int)> _onIndex;
    int _count = 0;
    // The index last handed in by setPictures(); clicks read it but never change it.
    int _index = 0;
};

// The stack holds two pages: a centred message for loading, failure or a recipe that does not
// exist, and the content page. The content page stays empty until render() first has a recipe,
// which is why the section renderers return early while their host is missing.
RecipeDetailDialog::RecipeDetailDialog(ProviderContainer &container, QString recipeId, QWidget *parent)
    : DialogFrame(700, parent), _ref(container, this), _recipeId(std::move(recipeId)) {
    setObjectName(QStringLiteral("recipeDetailDialog"));
    setCardMaximumHeight(800);
    auto *layout = cardLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    auto *stackHost = new QWidget(card());
    _stack = new QStackedLayout(stackHost);
    _message = UiKit::label(QString(), 15, QFont::Normal, AppColorSlot::secondaryLabel, stackHost);
    _message->setObjectName(QStringLiteral("recipeDetailMessage"));
    _message->setAlignment(Qt::AlignCenter);
    _message->setWordWrap(true);
    // Keeps the dialog from shrinking to a single line of text while only the message is shown.
    _message->setMinimumHeight(240);
    _stack->addWidget(_message);
    _content = new QWidget(stackHost);
    _contentLayout = new QVBoxLayout(_content);
    _contentLayout->setContentsMargins(0, 0, 0, 0);
    _contentLayout->setSpacing(0);
    _stack->addWidget(_content);
    layout->addWidget(stackHost, 1);

    const auto rerender = [this] { render(); };
    // A new recipe value redraws everything, because the header, facts, memo and source link all
    // come from it. Roles and cuisines also go through the full redraw, as their names appear only
    // in the facts chips built there.
    _ref.watch(recipeByIdProvider(_recipeId), rerender);
    // The three narrow callbacks rebuild just their own section, so ingredients that arrive late
    // do not disturb the header or the pictures.
    _ref.watch(recipeIngredientsProvider(_recipeId), [this] { renderIngredients(); });
    _ref.watch(recipeStepsProvider(_recipeId), [this] { renderSteps(); });
    _ref.watch(recipeDetailImagesProvider(_recipeId), [this] { renderPictures(); });
    _ref.watch(recipeRolesProvider, rerender);
    _ref.watch(recipeCuisinesProvider, rerender);
    // Draws whatever the providers hold at this point, so the dialog has a page to show before any
    // of them reports a change.
    render();
}

// The dialog is parented to the top-level window of `parent`, so it belongs to the whole window
// and not to the widget that was clicked. open() returns at once, and the caller gets the pointer
// while the dialog is still showing.
RecipeDetailDialog *showRecipeDetailDialog(QWidget *parent, ProviderContainer &container, const QString &recipeId) {
    auto *dialog = new RecipeDetailDialog(container, recipeId, parent ? parent->window() : nullptr);
    dialog->open();
    return dialog;
}

// The user's choice comes first, then the recipe's own servings, and 0 while there is no recipe.
// There are two levels to test: the pointer is null when the provider has no value, and the
// optional behind it is empty when the recipe was not found.
int RecipeDetailDialog::targetServings() const {
    if (_target) return *_target;
    const auto &recipe = _ref.read(recipeByIdProvider(_recipeId));
    return recipe.valueOrNull() && *recipe.valueOrNull() ? (*recipe.valueOrNull())->servings() : 0;
}

// Only the ingredients depend on the target, so only they are rebuilt. The value is stored as
// given; the lower limit of 1 comes from the minus button, which is disabled there.
void RecipeDetailDialog::setTargetServings(int target) {
    _target = target;
    renderIngredients();
}

// Only the lower bound is applied here. The upper one needs the current list of pictures, so
// renderPictures() applies it.
void RecipeDetailDialog::setPictureIndex(int index) {
    _pictureIndex = std::max(0, index);
    renderPictures();
}

// Picks the message page or rebuilds the whole content page. An existing value is shown whatever
// the loading or error state says, since those are consulted only when there is no value.
void RecipeDetailDialog::render() {
    const auto &value = _ref.read(recipeByIdProvider(_recipeId));
    const std::optional<Recipe> *recipe = value.valueOrNull();
    if (!recipe) {
        _message->setText(value.hasError() && !value.isLoading() ? value.errorText() : t().common().loading());
        _stack->setCurrentWidget(_message);
        return;
    }
    // Here the provider did answer, but with an empty optional: there is no recipe under this id.
    if (!*recipe) {
        _message->setText(t().meal().recipe().notFound());
        _stack->setCurrentWidget(_message);
        return;
    }
    const Recipe &r = **recipe;
    // The target is taken from the recipe once, on the first successful render. Later renders keep
    // it, so a user who went from 2 to 4 servings still sees 4 after marking the recipe as a
    // favourite.
    if (!_target) _target = r.servings();
    // Read before the layout is cleared, because the scroll area that holds the position is
    // replaced below. The last line of this method puts the position back.
    const int scroll = _scroll ? _scroll->verticalScrollBar()->value() : 0;
    clearRebuiltLayout(_contentLayout);
    _contentLayout->addWidget(buildHeader(r));
    _scroll = new QScrollArea(_content);
    _scroll->setObjectName(QStringLiteral("recipeDetailScroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    auto *body = new QWidget();
    body->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(20);
    // The pictures, ingredients and steps each get an empty host with its own layout. The hosts
    // fix the order of the sections, so one can be emptied and refilled later without moving the
    // others.
    _pictures = new QWidget(body);
    _pictures->setObjectName(QStringLiteral("recipePictures"));
    new QVBoxLayout(_pictures);
    _pictures->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_pictures);
    column->addWidget(buildBasicInfo(r));
    _ingredients = new QWidget(body);
    _ingredients->setObjectName(QStringLiteral("recipeIngredients"));
    new QVBoxLayout(_ingredients);
    _ingredients->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_ingredients);
    _steps = new QWidget(body);
    _steps->setObjectName(QStringLiteral("recipeSteps"));
    new QVBoxLayout(_steps);
    _steps->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_steps);
    // The memo and the source link come straight from the recipe and have no provider of their
    // own, so they are built once per render and left out entirely when empty.
    if (r.memo() && !r.memo()->isEmpty()) column->addWidget(buildMemoSection(*r.memo()));
    if (r.sourceUrl() && !r.sourceUrl()->isEmpty()) column->addWidget(buildSourceUrlSection(*r.sourceUrl()));
    auto *plan = UiKit::filledButton(QStringLiteral("calendar_today"), t().meal().plan().addToMealPlan(),
                                     AppColorSlot::primary, body);
    plan->setObjectName(QStringLiteral("addToMealPlan"));
    plan->setMinimumHeight(44);
    connect(plan, &QPushButton::clicked, this, [this] { showAddToMealPlan(); });
    column->addWidget(plan);
    column->addStretch(1);
    _scroll->setWidget(body);
    body->setAutoFillBackground(false); // setWidget() turned it on: the card shows through
    // The cap of 640 leaves 160 px for the header within the card's maximum of 800; a longer
    // recipe scrolls.
    _scroll->setMinimumHeight(std::min(body->sizeHint().height(), 640));
    _contentLayout->addWidget(_scroll, 1);
    _stack->setCurrentWidget(_content);
    // The hosts exist only from here on. Each renderer reads its own provider, so one section can
    // show its loading view while another is already filled.
    renderPictures();
    renderIngredients();
    renderSteps();
    _scroll->verticalScrollBar()->setValue(scroll);
}

// Builds the title block and the row of action buttons. It is made anew on each render, which is
// how the heart changes its icon, colour and tooltip.
QWidget *RecipeDetailDialog::buildHeader(const Recipe &recipe) {
    auto *header = new QWidget(_content);
    auto *outer = new QVBoxLayout(header);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *row = new QHBoxLayout();
    row->setContentsMargins(24, 16, 12, 12);
    row->setSpacing(4);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(4);
    auto *title = UiKit::label(recipe.title(), 20, QFont::Bold, AppColorSlot::label, header);
    title->setObjectName(QStringLiteral("recipeTitle"));
    title->setWordWrap(true);
    texts->addWidget(title);
    if (recipe.description() && !recipe.description()->isEmpty()) {
        auto *description = UiKit::label(*recipe.description(), 14, QFont::Normal, AppColorSlot::secondaryLabel, header);
        description->setWordWrap(true);
        texts->addWidget(description);
    }
    row->addLayout(texts, 1);
    const bool favorite = recipe.isFavorite();
    auto *heart = favorite ? UiKit::iconButton(QStringLiteral("favorite"), 24, AppColorSlot::red, header)
                           : UiKit::iconButton(QStringLiteral("favorite_border"), 24, AppColorSlot::secondaryLabel, header);
    heart->setObjectName(QStringLiteral("favoriteButton"));
    heart->setToolTip(favorite ? t().meal().recipe().removeFromFavorite() : t().meal().recipe().addToFavorite());
    const QString id = recipe.id();
    // The click asks for the opposite of the state shown when the button was built, not for a
    // blind toggle. Two quick clicks before the next render thus request the same state twice and
    // do not cancel each other out.
    connect(heart, &QPushButton::clicked, this, [this, id, favorite] {
        launch(_ref.notifier(recipeNotifierProvider).toggleFavorite(id, !favorite), QStringLiteral("RecipeDetailDialog"));
    });
    row->addWidget(heart, 0, Qt::AlignTop);
    auto *edit = UiKit::iconButton(QStringLiteral("edit"), 22, AppColorSlot::secondaryLabel, header);
    edit->setObjectName(QStringLiteral("editButton"));
    edit->setToolTip(t().common().edit());
    connect(edit, &QPushButton::clicked, this, [this] { editRecipe(); });
    row->addWidget(edit, 0, Qt::AlignTop);
    auto *remove = UiKit::iconButton(QStringLiteral("delete"), 22, AppColorSlot::secondaryLabel, header);
    remove->setObjectName(QStringLiteral("deleteButton"));
    remove->setToolTip(t().common().delete_());
    connect(remove, &QPushButton::clicked, this, [this] { confirmDelete(); });
    row->addWidget(remove, 0, Qt::AlignTop);
    auto *close = DialogFrame::closeButton(header, [this] { reject(); });
    close->setObjectName(QStringLiteral("closeButton"));
    row->addWidget(close, 0, Qt::AlignTop);
    outer->addLayout(row);
    outer->addWidget(UiKit::separator(header));
    return header;
}

// Rebuilds the carousel and, from three pictures on, the thumbnail strip. It runs for a new list
// of pictures as well as for a new index, so the highlighted thumbnail and the carousel always
// come from the same _pictureIndex.
void RecipeDetailDialog::renderPictures() {
    if (!_pictures) return;
    const auto &value = _ref.read(recipeDetailImagesProvider(_recipeId));
    // While the list loads or after it failed the recipe shows as one without pictures.
    const QStringList urls = value.valueOrNull() && !value.isLoading() ? *value.valueOrNull() : QStringList();
    QLayout *layout = _pictures->layout();
    clearRebuiltLayout(layout);
    // A hidden host takes no part in the column, so a recipe without pictures does not leave an
    // extra 20 px gap at the top.
    _pictures->setVisible(!urls.isEmpty());
    // The return also protects the clamp below: for an empty list its upper bound would be -1,
    // under the lower bound 0, which std::clamp does not allow. With three pictures left, an index
    // of 4 becomes 2.
    if (urls.isEmpty()) return;
    // An edit may leave fewer pictures: show the last one then.
    _pictureIndex = std::clamp(_pictureIndex, 0, int(urls.size()) - 1);
    auto *carousel = new PictureCarousel([this](int index) { setPictureIndex(index); }, _pictures);
    carousel->setObjectName(QStringLiteral("pictureCarousel"));
    carousel->setMinimumHeight(200);
    // The dialog is 700 wide and the column keeps 24 px on each side, which leaves 652; at 16:9
    // that makes 366 px in whole numbers. A change to the dialog width or to the column margins
    // has to be repeated here.
    carousel->setFixedHeight((700 - 48) * 9 / 16);
    carousel->setPictures(urls, _pictureIndex);
    layout->addWidget(carousel);
    // With two pictures the arrows and dots are enough to reach both.
    if (urls.size() >= 3) {
        auto *strip = new QScrollArea(_pictures);
        strip->setObjectName(QStringLiteral("thumbnailStrip"));
        strip->setFrameShape(QFrame::NoFrame);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setWidgetResizable(true);
        // The 60 px thumbnail, the 8 px margin above it and the height of the horizontal scroll
        // bar, so that the bar does not cover the thumbnails when it appears.
        strip->setFixedHeight(60 + 8 + strip->horizontalScrollBar()->sizeHint().height());
        strip->viewport()->setAutoFillBackground(false);
        auto *thumbs = new QWidget();
        auto *row = new QHBoxLayout(thumbs);
        row->setContentsMargins(0, 8, 0, 0);
        row->setSpacing(8);
        const QColor accent = AppTheme::colors().primary();
        for (int i = 0; i < urls.size(); ++i) {
            auto *thumb = new MealPicture(thumbs);
            thumb->setObjectName(QStringLiteral("thumbnail%1").arg(i));
            thumb->setFixedSize(80, 60);
            thumb->setShowsSpinner(false);
            thumb->setFailureIcon(QStringLiteral("image"), 20);
            thumb->setUrl(urls.at(i));
            thumb->setCursor(Qt::PointingHandCursor);
            // The frame needs no later update: choosing another picture rebuilds the whole strip.
            if (i == _pictureIndex) thumb->setFrameColor(accent);
            connect(thumb, &MealPicture::clicked, this, [this, i] { setPictureIndex(i); });
            row->addWidget(thumb);
        }
        row->addStretch(1);
        strip->setWidget(thumbs);
        // As for the body in render(), this has to come after setWidget(), which turns the filling
        // on.
        thumbs->setAutoFillBackground(false);
        layout->addWidget(strip);
    }
}

// The chip has no parent yet; the flow layout it is added to takes care of that. Several chips
// share one object name without harm, since each carries its own style sheet.
QWidget *RecipeDetailDialog::buildInfoChip(const QString &icon, const QString &text) {
    auto *chip = new QWidget();
    chip->setObjectName(QStringLiteral("infoChip"));
    chip->setAttribute(Qt::WA_StyledBackground);
    ThemeBinding::bind(chip, [chip] {
        chip->setStyleSheet(QStringLiteral("#infoChip{background:%1;border-radius:14px;}")
                                .arg(UiKit::hex(AppTheme::colors().secondaryGroupedBackground())));
    });
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(10, 5, 12, 5);
    row->setSpacing(6);
    row->addWidget(UiKit::icon(icon, 16, AppColorSlot::secondaryLabel, chip));
    auto *label = UiKit::label(text, 13, QFont::Normal, AppColorSlot::label, chip);
    label->setObjectName(QStringLiteral("infoChipText"));
    row->addWidget(label);
    return chip;
}

// The servings chip is always there. The cooking time, role and cuisine chips appear only when the
// recipe has that value.
QWidget *RecipeDetailDialog::buildBasicInfo(const Recipe &recipe) {
    auto *box = new QWidget();
    box->setObjectName(QStringLiteral("recipeFacts"));
    auto *flow = new FlowLayout(8, 8, box);
    flow->setContentsMargins(0, 0, 0, 0);
    if (recipe.cookingTimeMinutes()) {
        flow->addWidget(buildInfoChip(QStringLiteral("schedule"),
                                      t().meal().form().cookingTimeMinutes(*recipe.cookingTimeMinutes())));
    }
    flow->addWidget(buildInfoChip(QStringLiteral("people"), t().meal().form().servingsCount(recipe.servings())));
    const auto &roles = _ref.read(recipeRolesProvider);
    // The recipe stores only the role's id, and the name comes from a separate list. While that
    // list is missing, or when it has no such id, the chip is left out; the watch on the list
    // triggers a render once it changes. The cuisine below works the same way.
    if (recipe.roleId() && roles.valueOrNull()) {
        for (const RecipeRole &role : *roles.valueOrNull()) {
            if (role.id() == *recipe.roleId()) {
                flow->addWidget(buildInfoChip(QStringLiteral("category"), role.name()));
                break;
            }
        }
    }
    const auto &cuisines = _ref.read(recipeCuisinesProvider);
    if (recipe.cuisineId() && cuisines.valueOrNull()) {
        for (const RecipeCuisine &cuisine : *cuisines.valueOrNull()) {
            if (cuisine.id() == *recipe.cuisineId()) {
                flow->addWidget(buildInfoChip(QStringLiteral("restaurant"), cuisine.name()));
                break;
            }
        }
    }
    return box;
}

// Returned without a parent, for the caller to add to a section's layout, which then gives it one.
QWidget *RecipeDetailDialog::buildEmptyPlaceholder(const QString &text) {
    auto *box = new QWidget();
    styleBox(box, QStringLiteral("emptyPlaceholder"), false);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(16, 20, 16, 20);
    auto *label = UiKit::label(text, 14, QFont::Normal, AppColorSlot::secondaryLabel, box);
    label->setAlignment(Qt::AlignCenter);
    row->addWidget(label);
    return box;
}

// Rebuilds the servings row and the amounts. The provider's watch can call this before the first
// successful render, when there is no host yet.
void RecipeDetailDialog::renderIngredients() {
    if (!_ingredients) return;
    QLayout *layout = _ingredients->layout();
    clearRebuiltLayout(layout);
    const auto &recipeValue = _ref.read(recipeByIdProvider(_recipeId));
    // The amounts are scaled from the recipe's own servings, so nothing can be drawn without the
    // recipe, even if the ingredients are already here.
    if (!recipeValue.valueOrNull() || !*recipeValue.valueOrNull()) return;
    // `base` is what the amounts were written for and `target` what the user wants. For a recipe
    // for 2, two clicks on plus give base 2 and target 4.
    const int base = (*recipeValue.valueOrNull())->servings();
    const int target = targetServings();

    auto *titleRow = new QHBoxLayout();
    titleRow->setSpacing(8);
    titleRow->addWidget(sectionTitle(t().meal().ingredient().title(), _ingredients));
    auto *people = UiKit::label(t().meal().ingredient().forPeople(target), 14, QFont::Medium, AppColorSlot::primary,
                                _ingredients);
    people->setObjectName(QStringLiteral("forPeople"));
    titleRow->addWidget(people);
    titleRow->addStretch(1);
    auto *minus = UiKit::iconButton(QStringLiteral("remove_circle_outline"), 24, AppColorSlot::primary, _ingredients);
    minus->setObjectName(QStringLiteral("servingsMinus"));
    // One serving is the least that can be chosen. Both buttons read targetServings() at the
    // moment of the click and not the value captured here; plus has no upper limit.
    minus->setEnabled(target > 1);
    connect(minus, &QPushButton::clicked, this, [this] { setTargetServings(targetServings() - 1); });
    auto *plus = UiKit::iconButton(QStringLiteral("add_circle_outline"), 24, AppColorSlot::primary, _ingredients);
    plus->setObjectName(QStringLiteral("servingsPlus"));
    connect(plus, &QPushButton::clicked, this, [this] { setTargetServings(targetServings() + 1); });
    titleRow->addWidget(minus);
    titleRow->addWidget(plus);
    auto *titleHost = new QWidget(_ingredients);
    titleHost->setLayout(titleRow);
    // A layout set on a widget takes the style's default margins, which would push the title out
    // of line with the other sections.
    titleRow->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(titleHost);

    const auto &value = _ref.read(recipeIngredientsProvider(_recipeId));
    // The title and the servings buttons are already in place, so the target can be changed while
    // the ingredients are still loading.
    if (!value.valueOrNull()) {
        layout->addWidget(pendingView(value, _ingredients));
        return;
    }
    // A QList copy shares its data, so it is cheap, and the references taken in the loop do not
    // hang on the provider's own value.
    const QList<RecipeIngredient> ingredients = *value.valueOrNull();
    if (ingredients.isEmpty()) {
        layout->addWidget(buildEmptyPlaceholder(t().meal().ingredient().noIngredients()));
        return;
    }
    auto *box = new QWidget(_ingredients);
    styleBox(box, QStringLiteral("ingredientBox"), true);
    auto *rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (int i = 0; i < ingredients.size(); ++i) {
        const RecipeIngredient &ingredient = ingredients.at(i);
        auto *row = new QHBoxLayout();
        row->setContentsMargins(14, 10, 14, 10);
        auto *name = UiKit::label(ingredient.name(), 14, QFont::Normal, AppColorSlot::label, box);
        name->setWordWrap(true);
        row->addWidget(name, 1);
        // Each rebuild scales the stored amount afresh from `base`, never an amount that was
        // scaled before, so going up and down in servings does not pile up rounding.
        auto *amount = UiKit::label(ingredient.getScaledAmount(base, target), 14, QFont::Normal,
                                    AppColorSlot::secondaryLabel, box);
        amount->setObjectName(QStringLiteral("ingredientAmount%1").arg(i));
        row->addWidget(amount);
        rows->addLayout(row);
        // Lines go between the rows only: three ingredients get two.
        if (i + 1 < ingredients.size()) rows->addWidget(UiKit::separator(box));
    }
    layout->addWidget(box);
    // Reached only with at least one ingredient, so the shopping dialog does not open with an
    // empty list from here.
    auto *toList = UiKit::textButton(QStringLiteral("shopping_cart"), t().meal().ingredient().addToShoppingList(),
                                     AppColorSlot::primary, _ingredients);
    toList->setObjectName(QStringLiteral("addToShoppingList"));
    connect(toList, &QPushButton::clicked, this, [this] { showAddToShoppingList(); });
    layout->addWidget(toList);
    layout->setAlignment(toList, Qt::AlignHCenter);
}

// Draws the steps at once and starts the lookup of their pictures on the side; when links are
// found, the lookup calls this method again to add them.
void RecipeDetailDialog::renderSteps() {
    if (!_steps) return;
    QLayout *layout = _steps->layout();
    clearRebuiltLayout(layout);
    layout->addWidget(sectionTitle(t().meal().step().title(), _steps));
    const auto &value = _ref.read(recipeStepsProvider(_recipeId));
    if (!value.valueOrNull()) {
        layout->addWidget(pendingView(value, _steps));
        return;
    }
    const QList<RecipeStep> steps = *value.valueOrNull();
    // This comparison breaks a loop: resolveStepPictures() ends by calling renderSteps(), which
    // would otherwise start the next lookup. _resolvedFor is set before the launch, so a rebuild
    // during the lookup does not start a second one. A changed list does start a new one, while an
    // empty list is only remembered.
    if (steps != _resolvedFor) {
        _resolvedFor = steps;
        if (!steps.isEmpty()) launch(resolveStepPictures(this, steps), QStringLiteral("RecipeDetailDialog"));
    }
    if (steps.isEmpty()) {
        layout->addWidget(buildEmptyPlaceholder(t().meal().step().noSteps()));
        return;
    }
    for (int i = 0; i < steps.size(); ++i) {
        const RecipeStep &step = steps.at(i);
        auto *block = new QWidget(_steps);
        block->setObjectName(QStringLiteral("step%1").arg(i));
        auto *column = new QVBoxLayout(block);
        column->setContentsMargins(0, 6, 0, 6);
        column->setSpacing(8);
        auto *row = new QHBoxLayout();
        row->setSpacing(12);
        // The visible number is the step's own, whereas the object name of the block counts
        // positions from 0.
        auto *number = UiKit::label(QString::number(step.stepNumber()), 14, QFont::Bold, AppColorSlot::primary, block);
        number->setObjectName(QStringLiteral("stepNumber"));
        number->setAlignment(Qt::AlignCenter);
        number->setFixedSize(28, 28);
        ThemeBinding::bind(number, [number] {
            QColor tint = AppTheme::colors().primary();
            tint.setAlphaF(0.1);
            // The radius of 14 is half the fixed size of 28, which makes the tinted background a
            // circle.
            number->setStyleSheet(QStringLiteral("QLabel#stepNumber{background:%1;border-radius:14px;color:%2;}")
                                      .arg(UiKit::hex(tint), UiKit::hex(AppTheme::colors().primary())));
        });
        row->addWidget(number, 0, Qt::AlignTop);
        auto *instruction = UiKit::label(step.instruction(), 14, QFont::Normal, AppColorSlot::label, block);
        instruction->setWordWrap(true);
        row->addWidget(instruction, 1);
        column->addLayout(row);
        // value() gives an empty string for a step whose link is not known, or not known yet; such
        // a step is drawn without a picture.
        const QString url = _stepPictures.value(step.id());
        if (!url.isEmpty()) {
            auto *picture = new MealPicture(block);
            picture->setObjectName(QStringLiteral("stepPicture"));
            picture->setFixedSize(200, 200);
            picture->setFailureIcon(QStringLiteral("broken_image"), 32);
            picture->setUrl(url);
            auto *indent = new QHBoxLayout();
            // 40 px is the 28 px number plus the 12 px spacing of the row above, so the picture
            // starts flush with the instruction.
            indent->setContentsMargins(40, 0, 0, 0);
            indent->addWidget(picture);
            indent->addStretch(1);
            column->addLayout(indent);
        }
        layout->addWidget(block);
    }
}

// Looks up the picture links by step id and redraws the steps with them. The list is taken by
// value because the coroutine keeps using it after the caller has returned.
QCoro::Task<void> RecipeDetailDialog::resolveStepPictures(RecipeDetailDialog *self, QList<RecipeStep> steps) {
    // Must be set up before the first co_await, while the dialog certainly exists; afterwards it
    // tells whether `self` may still be used.
    ObjectGuard guard(self);
    QCoro::Task<QHash<QString, QString>> lookups =
        recipeStepPictureUrls(self->_ref.read(mealDataSourceProvider), std::move(steps), self);
    const QHash<QString, QString> found = co_await lookups;
    // The guard is tested first, since `self` may have been destroyed during the wait. An empty
    // result leaves the present links and widgets as they are.
    if (!guard || found.isEmpty()) co_return;
    self->_stepPictures = found;
    self->renderSteps();
}

QWidget *RecipeDetailDialog::buildMemoSection(const QString &memo) {
    auto *section = new QWidget();
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(sectionTitle(t().meal().form().memo(), section));
    auto *box = new QWidget(section);
    styleBox(box, QStringLiteral("memoBox"), false);
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(14, 12, 14, 12);
    auto *text = UiKit::label(memo, 14, QFont::Normal, AppColorSlot::label, box);
    text->setObjectName(QStringLiteral("memoText"));
    text->setWordWrap(true);
    // Lets the user select the memo with the mouse to copy parts of it.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    inner->addWidget(text);
    column->addWidget(box);
    return section;
}

// The text is always shown, but it looks and acts like a link only when webLink() accepts it.
// Otherwise it stays grey, is not underlined, keeps the normal cursor, and a click does nothing.
QWidget *RecipeDetailDialog::buildSourceUrlSection(const QString &url) {
    auto *section = new QWidget();
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(sectionTitle(t().meal().form().sourceUrl(), section));
    const std::optional<QUrl> link = webLink(url);
    // The click handler holds its own copy of the checked link, so the raw text from the recipe
    // never reaches openUrl().
    auto *box = new Clickable(
        [link] {
            if (link) QDesktopServices::openUrl(*link);
        },
        section);
    styleBox(box, QStringLiteral("sourceBox"), true);
    if (link) box->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(UiKit::icon(QStringLiteral("link"), 18, link ? AppColorSlot::primary : AppColorSlot::secondaryLabel, box));
    auto *text = UiKit::label(QString(), 14, QFont::Normal, link ? AppColorSlot::primary : AppColorSlot::secondaryLabel, box);
    text->setObjectName(QStringLiteral("sourceText"));
    QFont f = text->font();
    f.setUnderline(link.has_value());
    text->setFont(f);
    // Without an explicit minimum, the label's own minimum would be the width of its whole text,
    // and a long address would hold the dialog wide.
    text->setMinimumWidth(100);
    // Measured after the font is set, so the cut is worked out with the font actually drawn. Text
    // beyond 560 px ends in an ellipsis, and the tooltip carries the full address.
    text->setText(text->fontMetrics().elidedText(url, Qt::ElideRight, 560));
    text->setToolTip(plainToolTip(url));
    row->addWidget(text, 1);
    column->addWidget(box);
    return section;
}

void RecipeDetailDialog::editRecipe() { launch(runEdit(this), QStringLiteral("RecipeDetailDialog")); }

// Waits for the edit form and then has the changed data fetched anew. It does not update any
// widget itself: the watches set up in the constructor do that.
QCoro::Task<void> RecipeDetailDialog::runEdit(RecipeDetailDialog *self) {
    ObjectGuard guard(self);
    ProviderContainer *container = &self->_ref.container();
    const QString id = self->_recipeId;
    QCoro::Task<std::optional<bool>> form = showRecipeFormDialog(self, *container, id);
    const std::optional<bool> saved = co_await form;
    // `saved` is an optional, and comparing it with true treats both an empty result and false as
    // "nothing was saved".
    if (!guard || saved != true) co_return;
    try {
        // The form may have changed any of the four parts, so all are invalidated under the same
        // id. If one call throws, the ones after it are skipped as well; that is only logged, and
        // the dialog stays open.
        container->invalidate(recipeByIdProvider(id));
        container->invalidate(recipeIngredientsProvider(id));
        container->invalidate(recipeStepsProvider(id));
        container->invalidate(recipeDetailImagesProvider(id));
    } catch (const std::exception &e) {
        qCDebug(lcRecipeDetail).noquote() << "[RecipeDetailDialog] Invalidation skipped:" << Exception::textOf(e);
    }
}

// The question names the recipe, so without a loaded recipe there is nothing to ask and the click
// is ignored.
void RecipeDetailDialog::confirmDelete() {
    const auto &value = _ref.read(recipeByIdProvider(_recipeId));
    if (!value.valueOrNull() || !*value.valueOrNull()) return;
    launch(runDelete(this, (*value.valueOrNull())->title()), QStringLiteral("RecipeDetailDialog"));
}

// The title is passed by value: it was read from the provider's recipe, which may be replaced
// while the question is open.
QCoro::Task<void> RecipeDetailDialog::runDelete(RecipeDetailDialog *self, QString title) {
    ObjectGuard guard(self);
    const QString heading = t().meal().recipe().delete_();
    const QString question = t().meal().recipe().deleteConfirm(title);
    const QString confirm = t().common().delete_();
    QCoro::Task<bool> ask = ConfirmDialog::ask(self, heading, question, confirm);
    const bool yes = co_await ask;
    if (!guard || !yes) co_return;
    // The deletion is started while `self` is known to exist, and accept() follows without waiting
    // for its outcome. The dialog thus closes at once and cannot itself report a failure.
    launch(self->_ref.notifier(recipeNotifierProvider).deleteRecipe(self->_recipeId), QStringLiteral("RecipeDetailDialog"));
    self->accept();
}

void RecipeDetailDialog::showAddToMealPlan() {
    const auto &value = _ref.read(recipeByIdProvider(_recipeId));
    if (!value.valueOrNull() || !*value.valueOrNull()) return;
    auto *dialog = new AddToMealPlanDialog(_ref.container(), _recipeId, (*value.valueOrNull())->title(), this);
    dialog->open();
}

// Hands over the ingredients together with both servings numbers, so the second dialog can scale
// to the target chosen here. It needs the recipe and the ingredients; while either is missing the
// click does nothing.
void RecipeDetailDialog::showAddToShoppingList() {
    const auto &recipe = _ref.read(recipeByIdProvider(_recipeId));
    const auto &ingredients = _ref.read(recipeIngredientsProvider(_recipeId));
    if (!recipe.valueOrNull() || !*recipe.valueOrNull() || !ingredients.valueOrNull()) return;
    auto *dialog = new AddToShoppingListDialog(_ref.container(), *ingredients.valueOrNull(),
                                               (*recipe.valueOrNull())->servings(), targetServings(), this);
    dialog->open();
}

// Offers the ingredients as a list of ticked boxes and writes the ones still ticked to the
// shopping list. It works on its own copy of the ingredients, so a change in the recipe while it
// is open does not alter what is offered.
AddToShoppingListDialog::AddToShoppingListDialog(ProviderContainer &container, QList<RecipeIngredient> ingredients,
                                                 int baseServings, int targetServings, QWidget *parent)
    : DialogFrame(448, parent), _ref(container, this), _ingredients(std::move(ingredients)), _base(baseServings),
      _target(targetServings) {
    setObjectName(QStringLiteral("addToShoppingListDialog"));
    auto *layout = cardLayout();
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(10);
    layout->addWidget(UiKit::label(t().meal().ingredient().addToShoppingList(), 18, QFont::Bold, AppColorSlot::label, card()));
    layout->addWidget(UiKit::label(t().meal().ingredient().selectToAdd(), 14, QFont::Normal,
                                   AppColorSlot::secondaryLabel, card()));
    auto *selection = new QHBoxLayout();
    auto *all = UiKit::textButton(QString(), t().meal().ingredient().selectAll(), AppColorSlot::primary, card());
    all->setObjectName(QStringLiteral("selectAll"));
    auto *none = UiKit::textButton(QString(), t().meal().ingredient().deselectAll(), AppColorSlot::primary, card());
    none->setObjectName(QStringLiteral("deselectAll"));
    selection->addWidget(all);
    selection->addWidget(none);
    selection->addStretch(1);
    layout->addLayout(selection);
    layout->addWidget(UiKit::separator(card()));

    auto *scroll = new QScrollArea(card());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // A long recipe scrolls inside the list, so the buttons below stay within reach.
    scroll->setMaximumHeight(300);
    scroll->viewport()->setAutoFillBackground(false);
    auto *list = new QWidget();
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    for (const RecipeIngredient &ingredient : _ingredients) {
        auto *row = new QWidget(list);
        auto *column = new QVBoxLayout(row);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *check = new QCheckBox(ingredient.name(), row);
        // Everything starts ticked: the user takes out what is already at home.
        check->setChecked(true);
        ThemeBinding::bind(check, [check] {
            check->setStyleSheet(QStringLiteral("QCheckBox{color:%1;font-size:14px;}").arg(UiKit::hex(AppTheme::colors().label())));
        });
        column->addWidget(check);
        const QString amount = ingredient.getScaledAmount(_base, _target);
        // An ingredient without an amount gets no second line, and add() likewise passes no amount
        // for it.
        if (!amount.isEmpty()) {
            auto *sub = UiKit::label(amount, 12, QFont::Normal, AppColorSlot::secondaryLabel, row);
            sub->setContentsMargins(24, 0, 0, 0);
            column->addWidget(sub);
        }
        // Box i belongs to ingredient i, and add() relies on that. Skipping or sorting rows here
        // would tie the ticks to the wrong ingredients.
        _checks.append(check);
        rows->addWidget(row);
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    list->setAutoFillBackground(false);
    layout->addWidget(scroll);
    connect(all, &QPushButton::clicked, this, [this] {
        // std::as_const keeps the loop from detaching the QList; the boxes themselves can still be
        // changed through their pointers.
        for (QCheckBox *c : std::as_const(_checks)) c->setChecked(true);
    });
    connect(none, &QPushButton::clicked, this, [this] {
        for (QCheckBox *c : std::as_const(_checks)) c->setChecked(false);
    });

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto *cancel = UiKit::textButton(QString(), t().common().cancel(), AppColorSlot::label, card());
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    _add = UiKit::filledButton(QString(), t().common().add(), AppColorSlot::primary, card());
    _add->setObjectName(QStringLiteral("addButton"));
    connect(_add, &QPushButton::clicked, this, [this] { launch(add(this), QStringLiteral("AddToShoppingListDialog")); });
    buttons->addWidget(_add);
    layout->addLayout(buttons);
}

// Collects the ticked ingredients, writes them in one call and then either closes with a message
// or stays open for another try. Everything up to the co_await runs directly within the click.
QCoro::Task<void> AddToShoppingListDialog::add(AddToShoppingListDialog *self) {
    QList<ShoppingText::Piece> pieces;
    for (int i = 0; i < self->_ingredients.size(); ++i) {
        if (!self->_checks.at(i)->isChecked()) continue;
        const RecipeIngredient &ingredient = self->_ingredients.at(i);
        const QString amount = ingredient.getScaledAmount(self->_base, self->_target);
        // An empty amount becomes "no value", so the item is created with its name alone.
        pieces.append({ingredient.name(), amount.isEmpty() ? std::nullopt : std::optional<QString>(amount)});
    }
    // With nothing ticked the dialog closes as if cancelled, and neither a write nor a message
    // follows.
    if (pieces.isEmpty()) {
        self->reject();
        co_return;
    }
    ObjectGuard guard(self);
    // Stops a second click from adding the same items again while the first write is under way.
    self->_add->setEnabled(false);
    // Fetched before the wait, because afterwards the dialog may be gone while the container is
    // still needed. The container must therefore outlive this coroutine.
    ProviderContainer *container = &self->_ref.container();
    // The message has to appear on the widget behind, as this dialog is closed by then. The
    // QPointer turns null if that widget is destroyed during the wait.
    QPointer<QWidget> anchor = self->parentWidget();
    const int count = int(pieces.size());
    // Each ingredient goes as its own item, name and amount as they are: no text splitting.
    QCoro::Task<bool> write = container->notifier(shoppingListNotifierProvider).createItemPieces(pieces);
    const bool ok = co_await write;
    // Comes before the guard test on purpose: the shopping list must be refreshed even if the user
    // has closed the dialog meanwhile. It also runs after a failed write.
    container->invalidate(shoppingListItemsProvider);
    if (!guard) co_return;
    if (ok) {
        self->accept();
        SnackBar::show(anchor ? anchor.data() : self, t().meal().recipe().addedToShoppingList(count), UiKit::success());
        co_return;
    }
    // After a failure the dialog stays open with its ticks unchanged, so the user can press the
    // button again. The reason shown is the one the notifier's state holds.
    self->_add->setEnabled(true);
    SnackBar::show(self, t().error().saveFailed(container->read(shoppingListNotifierProvider).errorText()),
                   UiKit::error());
}

} // namespace kivelo
