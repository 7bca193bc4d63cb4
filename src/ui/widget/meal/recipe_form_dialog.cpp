/*
 * Builds the form that creates or edits a recipe, together with the two small dialogs that enter
 * one ingredient or one step. Edits are held in the form's own lists and maps (step pictures by
 * step id), and the matching part is rendered again after a change; the small dialogs hand their
 * result back through a callback. For an existing recipe, load() fills the form and turns Save on
 * at its end. Saving copies the form into a draft, runs it through the saver, invalidates the
 * recipe's state and then closes the form.
 */
#include "ui/widget/meal/recipe_form_dialog.h"

#include "data/preferences_service.h"
#include "design_system/app_theme.h"
#include "design_system/theme_binding.h"
#include "foundation/core/exception.h"
#include "foundation/core/uuid.h"
#include "i18n/locale_settings.h"
#include "repository/meal_repository.h"
#include "state/meal/meal_state.h"
#include "state/meal/recipe_notifier.h"
#include "state/meal/recipe_save.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/meal/meal_picture.h"
#include "ui/widget/meal/recipe_dialog_parts.h"
#include "widgets/clickable.h"
#include "widgets/progress_ring.h"
#include "widgets/snack_bar.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

#include <qcoro/qcorosignal.h>

namespace kivelo {

namespace {
Q_LOGGING_CATEGORY(lcRecipeForm, "kivelo.ui.meal")

RecipeFormDialog::FilePicker &filePicker() {
    // One picker for the whole process, empty until setFilePicker() fills it. It is returned by
    // reference so that the setter can replace it in place.
    static RecipeFormDialog::FilePicker picker;
    return picker;
}

// %1 stands twice in the pattern, so a type of QLineEdit gives one rule for the normal state and
// one for :focus. The second swaps the border colour and keeps the 1px width, so the field does
// not change size when it gets the focus.
QString fieldStyle(const AppColors &c, const QString &type) {
    return QStringLiteral("%1{background:%2;color:%3;border:1px solid %4;border-radius:8px;padding:8px;font-size:14px;}"
                          "%1:focus{border:1px solid %5;}")
        .arg(type, UiKit::hex(c.background()), UiKit::hex(c.label()), UiKit::hex(c.separator()),
             UiKit::hex(c.primary()));
}

// The sheet is put together inside the bound callback, so a run reads the colours of the moment
// instead of those from when the field was made.
void styleField(QWidget *field, const QString &type) {
    ThemeBinding::bind(field, [field, type] { field->setStyleSheet(fieldStyle(AppTheme::colors(), type)); });
}

QLineEdit *lineField(const QString &name, const QString &hint, QWidget *parent) {
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    styleField(field, QStringLiteral("QLineEdit"));
    return field;
}

QPlainTextEdit *textField(const QString &name, const QString &hint, int lines, QWidget *parent) {
    auto *field = new QPlainTextEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    // Tab moves on to the next field instead of typing a tab character into the text.
    field->setTabChangesFocus(true);
    // The height follows the font: with a line spacing of 17, a field of 3 lines becomes 17 * 3 +
    // 22 = 73 pixels high, and longer text scrolls.
    field->setFixedHeight(field->fontMetrics().lineSpacing() * lines + 22);
    styleField(field, QStringLiteral("QPlainTextEdit"));
    return field;
}

// Digits only, also in pasted text ("12a3" becomes "123"); the cursor stays where it was.
void digitsOnly(QLineEdit *field) {
    QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString &text) {
        QString digits;
        int cursor = field->cursorPosition();
        // Only the ASCII digits 0 to 9 pass; signs, points and digits of other scripts are
        // dropped, so what is left is a run of digits or nothing.
        for (int i = 0; i < text.size(); ++i) {
            const QChar ch = text.at(i);
            if (ch >= u'0' && ch <= u'9') {
                digits.append(ch);
            } else if (i < field->cursorPosition()) {
                // A character dropped before the cursor pulls it one place to the left: "12a3"
                // with the cursor at 4 becomes "123" with the cursor at 3.
                --cursor;
            }
        }
        // setText() moves the cursor to the end, so it is put back afterwards. It does not emit
        // textEdited, so this handler does not call itself. Text that needs no change is left
        // alone, which keeps the field's undo history.
        if (digits != text) {
            field->setText(digits);
            field->setCursorPosition(std::max(0, cursor));
        }
    });
}

// The footer of the ingredient and step dialogs: Cancel, and Add (Update for an edited entry)
// named `okName`, running `confirm`.
QHBoxLayout *confirmButtons(DialogFrame *dialog, const QString &okName, bool editing, std::function<void()> confirm) {
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto *cancel = UiKit::textButton(QString(), t().common().cancel(), AppColorSlot::label, dialog->card());
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons->addWidget(cancel);
    auto *ok = UiKit::filledButton(QString(), editing ? t().common().update() : t().common().add(), AppColorSlot::primary,
                                   dialog->card());
    ok->setObjectName(okName);
    // The button does not close the dialog itself: `confirm` calls accept() once the input is
    // valid, so a blank name or instruction keeps the dialog open.
    QObject::connect(ok, &QPushButton::clicked, dialog, std::move(confirm));
    buttons->addWidget(ok);
    return buttons;
}

// Empties the ingredient or step list before its rows are built again; an empty one shows the
// grey `placeholder` line instead, and false says no rows follow.
bool startRecipeList(QWidget *list, bool empty, const QString &placeholder) {
    // The old rows go in both cases, so a list that has just become empty does not keep its last
    // row above the placeholder.
    clearRebuiltLayout(list->layout());
    if (!empty) return true;
    auto *line = UiKit::label(placeholder, 14, QFont::Normal, AppColorSlot::secondaryLabel, list);
    line->setAlignment(Qt::AlignCenter);
    line->setMinimumHeight(48);
    list->layout()->addWidget(line);
    return false;
}

// The edit and delete buttons at the end of an ingredient or step row ("edit<what>",
// "delete<what>").
void addEditAndRemove(QHBoxLayout *line, QWidget *row, const QString &what, Qt::Alignment alignment,
                      const std::function<void()> &edit, const std::function<void()> &remove) {
    auto *editButton = UiKit::iconButton(QStringLiteral("edit"), 18, AppColorSlot::secondaryLabel, row);
    editButton->setObjectName(QStringLiteral("edit") + what);
    editButton->setToolTip(t().common().edit());
    QObject::connect(editButton, &QPushButton::clicked, row, edit);
    auto *removeButton = UiKit::iconButton(QStringLiteral("delete_outline"), 18, AppColorSlot::secondaryLabel, row);
    removeButton->setObjectName(QStringLiteral("delete") + what);
    removeButton->setToolTip(t().common().delete_());
    // The clicked button sits inside the row that `remove` takes away, and the list is rebuilt
    // while the click is still running. That works because clearRebuiltLayout() frees the old rows
    // later.
    QObject::connect(removeButton, &QPushButton::clicked, row, remove);
    line->addWidget(editButton, 0, alignment);
    line->addWidget(removeButton, 0, alignment);
}

// Text of nothing but white space counts as not given: "  " gives none, while " soup " gives
// "soup".
std::optional<QString> trimmedOrNone(const QString &text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// A small round button over a picture: white icon on black at 54 %.
QPushButton *overlayButton(const QString &icon, const QString &text, int iconSize, QWidget *parent) {
    auto *button = UiKit::textButton(icon, text, QColor(Qt::white), parent);
    button->setStyleSheet(QStringLiteral("QPushButton{background:rgba(0,0,0,138);color:white;border:none;"
                                         "border-radius:14px;padding:4px 8px;}"));
    button->setIconSize(QSize(iconSize, iconSize));
    return button;
}

// The "Add Image" tap area.
Clickable *addImageArea(int height, int iconSize, int textSize, std::function<void()> onTap, QWidget *parent) {
    auto *area = new Clickable(std::move(onTap), parent);
    area->setObjectName(QStringLiteral("addImageArea"));
    // A class derived from QWidget needs this attribute for the background and border of its style
    // sheet to be drawn.
    area->setAttribute(Qt::WA_StyledBackground);
    area->setFixedHeight(height);
    area->setCursor(Qt::PointingHandCursor);
    ThemeBinding::bind(area, [area] {
        const AppColors c = AppTheme::colors();
        QColor fill = c.fill();
        // Scales the theme's own alpha rather than replacing it: a fill at 0.2 ends up at 0.06.
        fill.setAlphaF(fill.alphaF() * 0.3);
        // The #addImageArea selector keeps fill and border off the icon and label inside; a sheet
        // without a selector would apply to them as well.
        area->setStyleSheet(QStringLiteral("#addImageArea{background:%1;border:1px solid %2;border-radius:12px;}")
                                .arg(UiKit::hex(fill), UiKit::hex(c.separator())));
    });
    auto *column = new QVBoxLayout(area);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(6);
    column->addWidget(UiKit::icon(QStringLiteral("add_photo_alternate"), iconSize, AppColorSlot::secondaryLabel, area), 0,
                      Qt::AlignHCenter);
    column->addWidget(UiKit::label(t().meal().form().addImage(), textSize, QFont::Normal, AppColorSlot::secondaryLabel, area),
                      0, Qt::AlignHCenter);
    return area;
}

// The wait for `finished` begins when this is called, since a QCoro task runs at once up to its
// first suspension. The dialog was made with `new` and is freed here after it closes. An accepted
// form gives true and a cancelled one gives none; false is not returned.
QCoro::Task<std::optional<bool>> awaitForm(RecipeFormDialog *opened) {
    QPointer<RecipeFormDialog> dialog(opened);
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog) dialog->deleteLater();
    co_return result == QDialog::Accepted ? std::optional<bool>(true) : std::nullopt;
}

} // namespace

// The order matters: buildBody() and buildFooter() create the widgets that the render calls below
// fill, so those calls have to come after them. When editing, the form first appears empty and is
// filled by load(), which is started last.
RecipeFormDialog::RecipeFormDialog(ProviderContainer &container, std::optional<QString> recipeId, QWidget *parent)
    : DialogFrame(600, parent), _ref(container, this), _recipeId(std::move(recipeId)),
      _saver(std::make_shared<RecipeSave>(container.read(mealRepositoryProvider)->dataSource())) {
    setObjectName(QStringLiteral("recipeFormDialog"));
    setCardMaximumHeight(700);
    setUnsavedInputCheck([this] { return hasTypedInput(); });
    auto *layout = cardLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout();
    header->setContentsMargins(24, 16, 12, 12);
    header->addWidget(UiKit::label(isEditing() ? t().meal().recipe().edit() : t().meal().recipe().create(), 18,
                                   QFont::Bold, AppColorSlot::label, card()),
                      1);
    header->addWidget(DialogFrame::closeButton(card(), [this] { reject(); }));
    layout->addLayout(header);
    layout->addWidget(UiKit::separator(card()));
    layout->addWidget(buildBody(), 1);
    layout->addWidget(UiKit::separator(card()));
    layout->addWidget(buildFooter());

    // Either callback refills both boxes. The direct call after the two watches fills them with
    // whatever the providers hold by now, which may be no list yet.
    _ref.watch(recipeRolesProvider, [this] { renderDropdowns(); });
    _ref.watch(recipeCuisinesProvider, [this] { renderDropdowns(); });
    renderDropdowns();
    renderMainImage();
    renderIngredients();
    renderSteps();
    // A new recipe has nothing to wait for and can be saved right away; an edit keeps Save off
    // until load() has read everything. This has to be set before renderSaveButton() reads it.
    _loaded = !isEditing();
    renderSaveButton();
    if (isEditing()) launch(load(this, *_recipeId), QStringLiteral("RecipeFormDialog"));
}

RecipeFormDialog::~RecipeFormDialog() = default;

// Passing an empty function brings the file dialog back, as pickImageFile() tests whether a picker
// is set.
void RecipeFormDialog::setFilePicker(FilePicker picker) { filePicker() = std::move(picker); }

std::optional<QString> RecipeFormDialog::pickImageFile(QWidget *parent) {
    if (filePicker()) return filePicker()(parent);
    // The call returns when the file dialog has closed. Cancelling gives an empty path, which
    // becomes none, and the callers then leave their picture as it was.
    const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(),
                                                      QStringLiteral("Images (*.jpg *.jpeg *.png *.gif *.webp *.heic)"));
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

// A required label is rich text because of its red star, so its own text is escaped first; a name
// with < or & in it then shows as written instead of being parsed. The label has no parent yet and
// gets one from the layout it is added to.
QLabel *RecipeFormDialog::buildLabel(const QString &text, bool required) {
    auto *label = UiKit::label(QString(), 14, QFont::DemiBold, AppColorSlot::label, nullptr);
    if (required) {
        label->setTextFormat(Qt::RichText);
        label->setText(text.toHtmlEscaped() + QStringLiteral(" <span style=\"color:%1\">*</span>")
                                                  .arg(UiKit::hex(AppTheme::colors().red())));
    } else {
        label->setText(text);
    }
    return label;
}

// The row is made without a parent and is adopted through the layout that receives it. `addName`
// becomes the button's object name, which tells the ingredient button from the step button.
QWidget *RecipeFormDialog::buildSectionHeader(const QString &title, const QString &addName, std::function<void()> onAdd) {
    auto *row = new QWidget();
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(UiKit::label(title, 16, QFont::Bold, AppColorSlot::label, row), 1);
    auto *add = UiKit::textButton(QStringLiteral("add"), t().common().add(), AppColorSlot::primary, row);
    add->setObjectName(addName);
    connect(add, &QPushButton::clicked, this, std::move(onAdd));
    line->addWidget(add);
    return row;
}

// Lays out the fields from top to bottom in a scroll area. The parts whose content varies (main
// picture, ingredients, steps) get an empty holder with a layout here. The render methods fill and
// refill those holders, so the text fields around them are not rebuilt and keep what was typed.
QWidget *RecipeFormDialog::buildBody() {
    auto *scroll = new QScrollArea(card());
    scroll->setFrameShape(QFrame::NoFrame);
    // The body takes the width of the viewport, so long texts wrap to it; the horizontal scroll
    // bar is switched off to match.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget();
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(8);

    // Hidden until load() finds no recipe or fails; it then explains why Save stays off.
    _loadMessage = UiKit::label(QString(), 13, QFont::Normal, AppColorSlot::red, body);
    _loadMessage->setObjectName(QStringLiteral("loadMessage"));
    _loadMessage->setWordWrap(true);
    _loadMessage->hide();
    column->addWidget(_loadMessage);

    column->addWidget(buildLabel(t().meal().recipe().name(), true));
    _title = lineField(QStringLiteral("titleInput"), t().meal().recipe().nameHint(), body);
    column->addWidget(_title);
    column->addSpacing(8);
    column->addWidget(buildLabel(t().meal().form().mainImage()));
    _mainImage = new QWidget(body);
    _mainImage->setObjectName(QStringLiteral("mainImage"));
    // The layout installs itself on the widget it is given; renderMainImage() gets it back through
    // layout().
    new QVBoxLayout(_mainImage);
    _mainImage->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_mainImage);
    column->addSpacing(8);
    column->addWidget(buildLabel(t().meal().form().description()));
    _description = textField(QStringLiteral("descriptionInput"), t().meal().form().descriptionHint(), 2, body);
    column->addWidget(_description);
    column->addSpacing(8);

    // One of two fields side by side: the label on top, below it the field with an optional suffix
    // to its right. The layout of the box is the outer column, so a widget added to it later lands
    // under the field, which is where the role and cuisine status lines go.
    const auto half = [&](QLabel *label, QWidget *field, QLabel *suffix) {
        auto *box = new QWidget(body);
        auto *inner = new QVBoxLayout(box);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(8);
        inner->addWidget(label);
        auto *row = new QHBoxLayout();
        row->setSpacing(6);
        row->addWidget(field, 1);
        if (suffix) row->addWidget(suffix);
        inner->addLayout(row);
        return box;
    };
    auto *numbers = new QHBoxLayout();
    numbers->setSpacing(16);
    _cookingTime = lineField(QStringLiteral("cookingTimeInput"), t().meal().form().cookingTimeHint(), body);
    digitsOnly(_cookingTime);
    _servings = lineField(QStringLiteral("servingsInput"), t().meal().form().servingsHint(), body);
    // Preset for a new recipe, and the same number runSave() falls back to when the field holds no
    // usable one. load() replaces it with the stored servings.
    _servings->setText(QStringLiteral("2"));
    digitsOnly(_servings);
    numbers->addWidget(half(buildLabel(t().meal().form().cookingTime()), _cookingTime,
                            UiKit::label(t().meal().form().cookingTimeUnit(), 14, QFont::Normal,
                                         AppColorSlot::secondaryLabel, body)),
                       1);
    numbers->addWidget(half(buildLabel(t().meal().form().servings()), _servings,
                            UiKit::label(t().meal().form().servingsUnit(), 14, QFont::Normal,
                                         AppColorSlot::secondaryLabel, body)),
                       1);
    column->addLayout(numbers);
    column->addSpacing(8);

    auto *labels = new QHBoxLayout();
    labels->setSpacing(16);
    // `box`, `state` and `selected` refer to members: the first two are set here, the third is
    // written when the user chooses. The handler keeps a reference to `selected`, which stays
    // valid because the connection ends with the dialog that owns the member.
    const auto dropdown = [&](const QString &name, QComboBox *&box, QLabel *&state, std::optional<QString> &selected) {
        box = new QComboBox(body);
        box->setObjectName(name);
        state = UiKit::label(QString(), 13, QFont::Normal, AppColorSlot::secondaryLabel, body);
        // `activated` reports a choice by the user and not a change made by code, so refilling the
        // box in renderDropdowns() does not overwrite the selected id.
        connect(box, &QComboBox::activated, this, [box, &selected](int index) {
            // The first entry, "unset", carries an empty id, which is stored as none.
            const QString id = box->itemData(index).toString();
            selected = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
        });
    };
    dropdown(QStringLiteral("roleInput"), _role, _roleState, _roleId);
    dropdown(QStringLiteral("cuisineInput"), _cuisine, _cuisineState, _cuisineId);
    auto *roleBox = half(buildLabel(t().meal().form().role()), _role, nullptr);
    roleBox->layout()->addWidget(_roleState);
    auto *cuisineBox = half(buildLabel(t().meal().form().cuisine()), _cuisine, nullptr);
    cuisineBox->layout()->addWidget(_cuisineState);
    labels->addWidget(roleBox, 1);
    labels->addWidget(cuisineBox, 1);
    column->addLayout(labels);
    column->addSpacing(12);

    column->addWidget(buildSectionHeader(t().meal().ingredient().title(), QStringLiteral("addIngredient"),
                                         [this] { showIngredientDialog(std::nullopt); }));
    // The holders of the ingredient and step rows.
    const auto rowsHolder = [body](const QString &name, int spacing) {
        auto *holder = new QWidget(body);
        holder->setObjectName(name);
        auto *rows = new QVBoxLayout(holder);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(spacing);
        return holder;
    };
    _ingredientList = rowsHolder(QStringLiteral("ingredientList"), 0);
    column->addWidget(_ingredientList);
    column->addSpacing(12);
    column->addWidget(buildSectionHeader(t().meal().step().title(), QStringLiteral("addStep"),
                                         [this] { showStepDialogWithImage(std::nullopt); }));
    _stepList = rowsHolder(QStringLiteral("stepList"), 6);
    column->addWidget(_stepList);
    column->addSpacing(12);
    column->addWidget(buildLabel(t().meal().form().memo()));
    _memo = textField(QStringLiteral("memoInput"), t().meal().form().memoHint(), 3, body);
    column->addWidget(_memo);
    column->addStretch(1);
    scroll->setWidget(body);
    body->setAutoFillBackground(false); // setWidget() turned it on: the card shows through
    scroll->setMinimumHeight(540);
    return scroll;
}

QWidget *RecipeFormDialog::buildFooter() {
    auto *footer = new QWidget(card());
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(24, 12, 24, 16);
    row->addStretch(1);
    auto *cancel = UiKit::textButton(QString(), t().common().cancel(), AppColorSlot::label, footer);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(cancel);
    _save = UiKit::filledButton(QString(), isEditing() ? t().common().update() : t().common().save(),
                                AppColorSlot::primary, footer);
    _save->setObjectName(QStringLiteral("saveButton"));
    // Keeps the button at least this wide when its text is cleared to make room for the ring.
    _save->setMinimumWidth(96);
    // The ring sits in a layout inside the button, centred where the text is; renderSaveButton()
    // shows one or the other.
    auto *ringRow = new QHBoxLayout(_save);
    ringRow->setContentsMargins(0, 0, 0, 0);
    _ring = new ProgressRing(20, 2, Qt::white, _save);
    ringRow->addWidget(_ring, 0, Qt::AlignCenter);
    _ring->hide();
    connect(_save, &QPushButton::clicked, this, [this] { saveRecipe(); });
    row->addWidget(_save);
    return footer;
}

// The answer behind setUnsavedInputCheck(). For a new recipe, a title, description or memo counts
// once it holds more than spaces, and so does an ingredient, a step or a chosen main picture. An
// edit that is still loading, or that failed to load, has nothing to lose.
bool RecipeFormDialog::hasTypedInput() const {
    if (isEditing()) return _loaded; // an edit may have changed anything
    return !_title->text().trimmed().isEmpty() || !_description->toPlainText().trimmed().isEmpty() ||
           !_memo->toPlainText().trimmed().isEmpty() || !_ingredients.isEmpty() || !_steps.isEmpty() ||
           !_mainFile.isEmpty();
}

// Save works when the form is loaded and no save is running. Code that changes `_loaded` or
// `_saving` has to call this afterwards, since the button does not follow them by itself.
void RecipeFormDialog::renderSaveButton() {
    _save->setEnabled(_loaded && !_saving);
    _save->setText(_saving ? QString() : (isEditing() ? t().common().update() : t().common().save()));
    _ring->setVisible(_saving);
}

// Fills a box and its status line from the state of a provider. With a list the box shows; without
// one the line takes its place and says either that loading failed or that it is under way.
void RecipeFormDialog::renderDropdowns() {
    const auto fill = [](QComboBox *box, QLabel *state, const auto &value, const std::optional<QString> &selected) {
        box->clear();
        box->addItem(t().common().unset(), QString());
        if (value.valueOrNull()) {
            for (const auto &label : *value.valueOrNull()) box->addItem(label.name(), label.id());
        }
        // findData() gives -1 for an id that is not in the list, and max() turns that into row 0,
        // the unset entry. The selected id itself is not changed, so one set by load() before the
        // list arrives is picked when this runs again.
        box->setCurrentIndex(selected ? std::max(0, box->findData(*selected)) : 0);
        // An error counts as failed when there is no list to show and no new attempt running; a
        // list that is still held is shown in spite of the error.
        const bool failed = !value.valueOrNull() && value.hasError() && !value.isLoading();
        box->setVisible(value.valueOrNull() != nullptr);
        state->setText(failed ? t().meal().form().loadError() : t().common().loading());
        state->setVisible(!value.valueOrNull());
    };
    fill(_role, _roleState, _ref.read(recipeRolesProvider), _roleId);
    fill(_cuisine, _cuisineState, _ref.read(recipeCuisinesProvider), _cuisineId);
}

// A newly chosen file goes before the stored picture, of which the first URL is used. With
// neither, the tap area for adding one fills the holder.
void RecipeFormDialog::renderMainImage() {
    QLayout *layout = _mainImage->layout();
    clearRebuiltLayout(layout);
    if (_mainFile.isEmpty() && _mainUrls.isEmpty()) {
        layout->addWidget(addImageArea(150, 48, 14, [this] { pickMainImage(); }, _mainImage));
        return;
    }
    auto *stack = new QWidget(_mainImage);
    auto *grid = new QGridLayout(stack);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *picture = new MealPicture(stack);
    picture->setObjectName(QStringLiteral("mainPicture"));
    picture->setFixedHeight(200);
    picture->setCornerRadius(12);
    picture->setFailureIcon(QStringLiteral("broken_image"), 48);
    if (!_mainFile.isEmpty()) {
        picture->setFile(_mainFile);
    } else {
        picture->setUrl(_mainUrls.first());
    }
    // Picture and buttons share cell 0,0: the alignment moves the buttons into the corners, and as
    // later children of `stack` they are drawn over the picture.
    grid->addWidget(picture, 0, 0);
    auto *remove = overlayButton(QStringLiteral("close"), QString(), 18, stack);
    remove->setObjectName(QStringLiteral("removeMainImage"));
    connect(remove, &QPushButton::clicked, this, [this] { removeMainImage(); });
    grid->addWidget(remove, 0, 0, Qt::AlignTop | Qt::AlignRight);
    auto *change = overlayButton(QStringLiteral("photo_camera"), t().meal().form().changeImage(), 18, stack);
    change->setObjectName(QStringLiteral("changeMainImage"));
    connect(change, &QPushButton::clicked, this, [this] { pickMainImage(); });
    grid->addWidget(change, 0, 0, Qt::AlignBottom | Qt::AlignRight);
    remove->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    stack->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack);
}

// A cancelled choice changes nothing. `_mainRemoved` may still be set from an earlier removal;
// that has no effect next to a file, as runSave() looks at the file first and replaces the
// picture.
void RecipeFormDialog::pickMainImage() {
    if (const auto file = pickImageFile(this)) {
        _mainFile = *file;
        renderMainImage();
    }
}

// Drops the chosen file and the stored picture together: after choosing a replacement and pressing
// remove, the form shows no picture rather than going back to the old one. `_mainRemoved` is set
// when the recipe had a stored picture, so a new recipe asks for no removal.
void RecipeFormDialog::removeMainImage() {
    _mainFile.clear();
    if (!_mainUrls.isEmpty() || _existingImages > 0) {
        _mainUrls.clear();
        _mainRemoved = true;
    }
    renderMainImage();
}

// Free text wins over the stored number. Without text, quantity and unit are both needed, or the
// row shows no amount. A quantity that is infinite or not a number leaves just the unit.
QString RecipeFormDialog::ingredientRowAmount(const RecipeIngredient &ingredient) {
    if (ingredient.amount()) return *ingredient.amount();
    if (!ingredient.quantity() || !ingredient.unit()) return {};
    const double quantity = *ingredient.quantity();
    if (!std::isfinite(quantity)) return *ingredient.unit();
    // Plain digits except for the very large and the very small, which read better as powers of ten.
    const double size = std::abs(quantity);
    // 1.5 with the unit g gives "1.5g". 0.0000001 lies below 1e-6 and gives "1e-07g". Zero is kept
    // out of that branch and gives "0.0g".
    const bool exponent = size != 0 && (size < 1e-6 || size >= 1e21);
    QString digits = QString::number(quantity, exponent ? 'g' : 'f', QLocale::FloatingPointShortest);
    // A whole number gets a decimal place: 200 becomes "200.0". The test for `e` stops the ".0"
    // from being put behind a power of ten.
    if (!digits.contains(u'.') && !digits.contains(u'e')) digits += QStringLiteral(".0");
    return digits + *ingredient.unit();
}

// The buttons of a row keep the index it had when it was built. That holds because the methods
// that change the list call this afterwards and the rows are made anew; changing `_ingredients`
// without it would leave buttons pointing at the wrong entry.
void RecipeFormDialog::renderIngredients() {
    if (!startRecipeList(_ingredientList, _ingredients.isEmpty(), t().meal().ingredient().addPlaceholder())) return;
    QLayout *layout = _ingredientList->layout();
    for (int i = 0; i < _ingredients.size(); ++i) {
        const RecipeIngredient &ingredient = _ingredients.at(i);
        auto *row = new QWidget(_ingredientList);
        row->setObjectName(QStringLiteral("ingredientRow%1").arg(i));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(4, 6, 0, 6);
        auto *texts = new QVBoxLayout();
        texts->setSpacing(2);
        auto *name = UiKit::label(ingredient.name(), 14, QFont::Normal, AppColorSlot::label, row);
        name->setWordWrap(true);
        texts->addWidget(name);
        const QString amount = ingredientRowAmount(ingredient);
        if (!amount.isEmpty()) {
            auto *sub = UiKit::label(amount, 12, QFont::Normal, AppColorSlot::secondaryLabel, row);
            sub->setObjectName(QStringLiteral("ingredientAmount"));
            texts->addWidget(sub);
        }
        line->addLayout(texts, 1);
        addEditAndRemove(line, row, QStringLiteral("Ingredient"), {}, [this, i] { showIngredientDialog(i); },
                         [this, i] { removeIngredient(i); });
        layout->addWidget(row);
        // A line goes between two rows and not after the last: three rows get two lines.
        if (i + 1 < _ingredients.size()) layout->addWidget(UiKit::separator(_ingredientList));
    }
}

// The remaining entries keep their old sortOrder for now; runSave() numbers them 0, 1, 2 by their
// place in the list.
void RecipeFormDialog::removeIngredient(int index) {
    if (index < 0 || index >= _ingredients.size()) return;
    _ingredients.removeAt(index);
    renderIngredients();
}

// The stored URL stays in `_stepUrls` after a removal and is merely hidden here, so the removal
// mark decides. A step without a known URL gives an empty string as well.
QString RecipeFormDialog::stepImageUrl(const QString &stepId) const {
    return _removedStepIds.contains(stepId) ? QString() : _stepUrls.value(stepId);
}

// Builds a box per step: number, instruction, buttons and, where there is a picture, a thumbnail
// underneath. load() calls this twice, first for the steps and again once their picture URLs are
// known.
void RecipeFormDialog::renderSteps() {
    if (!startRecipeList(_stepList, _steps.isEmpty(), t().meal().step().addPlaceholder())) return;
    QLayout *layout = _stepList->layout();
    for (int i = 0; i < _steps.size(); ++i) {
        const RecipeStep &step = _steps.at(i);
        auto *box = new QWidget(_stepList);
        box->setObjectName(QStringLiteral("stepRow%1").arg(i));
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(4, 6, 0, 6);
        auto *line = new QHBoxLayout();
        auto *number = UiKit::label(QString::number(step.stepNumber()), 13, QFont::Bold, AppColorSlot::primary, box);
        number->setObjectName(QStringLiteral("stepNumber"));
        number->setFixedSize(24, 24);
        number->setAlignment(Qt::AlignCenter);
        line->addWidget(number, 0, Qt::AlignTop);
        auto *instruction = UiKit::label(step.instruction(), 14, QFont::Normal, AppColorSlot::label, box);
        instruction->setWordWrap(true);
        // A long instruction is cut to about two lines in the list; the step dialog holds the
        // whole text.
        instruction->setMaximumHeight(instruction->fontMetrics().lineSpacing() * 2 + 4);
        line->addWidget(instruction, 1);
        const QString file = _stepFiles.value(step.id());
        const QString url = stepImageUrl(step.id());
        // A file chosen in this form goes before the stored picture, whose URL is empty if it was
        // removed or could not be had.
        const bool hasPicture = !file.isEmpty() || !url.isEmpty();
        if (hasPicture) line->addWidget(UiKit::icon(QStringLiteral("image"), 16, AppColorSlot::secondaryLabel, box));
        addEditAndRemove(line, box, QStringLiteral("Step"), Qt::AlignTop, [this, i] { showStepDialogWithImage(i); },
                         [this, i] { removeStep(i); });
        column->addLayout(line);
        if (hasPicture) {
            auto *thumb = new MealPicture(box);
            thumb->setObjectName(QStringLiteral("stepThumbnail"));
            thumb->setFixedSize(80, 60);
            thumb->setShowsSpinner(false);
            thumb->setFailureIcon(QStringLiteral("broken_image"), 16);
            if (!file.isEmpty()) {
                thumb->setFile(file);
            } else {
                thumb->setUrl(url);
            }
            auto *indent = new QHBoxLayout();
            indent->setContentsMargins(32, 0, 0, 0);
            indent->addWidget(thumb);
            indent->addStretch(1);
            column->addLayout(indent);
        }
        ThemeBinding::bind(box, [box, number] {
            const AppColors c = AppTheme::colors();
            QColor tint = c.primary();
            tint.setAlphaF(0.12);
            // The selector uses the box's own name, such as #stepRow0, so the border stays off the
            // labels inside. The number becomes a tinted circle, as its radius of 12 is half of
            // its 24 pixels.
            box->setStyleSheet(QStringLiteral("#%1{border:1px solid %2;border-radius:8px;}QLabel#stepNumber{"
                                              "background:%3;border-radius:12px;}")
                                   .arg(box->objectName(), UiKit::hex(c.separator()), UiKit::hex(tint)));
            Q_UNUSED(number);
        });
        box->setAttribute(Qt::WA_StyledBackground);
        layout->addWidget(box);
    }
}

// Step numbers follow the places in the list: removing the second of 1, 2, 3 leaves 1, 3, which
// become 1, 2. Entries of the removed step in `_stepFiles` and `_removedStepIds` may stay behind,
// since runSave() looks up just the ids of the steps that are left.
void RecipeFormDialog::removeStep(int index) {
    if (index < 0 || index >= _steps.size()) return;
    _steps.removeAt(index);
    for (int i = 0; i < _steps.size(); ++i) {
        _steps[i] = _steps.at(i).copyWith([i](RecipeStep::Fields &f) { f.stepNumber = i + 1; });
    }
    renderSteps();
}

// Opens the dialog on a copy and returns while it is still open; the list changes when the result
// reaches applyIngredient(). An index outside the list is treated as none: the dialog then adds an
// entry, with the size of the list as its position.
DialogFrame *RecipeFormDialog::showIngredientDialog(std::optional<int> index) {
    std::optional<RecipeIngredient> edited;
    if (index && *index >= 0 && *index < _ingredients.size()) edited = _ingredients.at(*index);
    auto *dialog = new IngredientDialog(edited, index && edited ? *index : int(_ingredients.size()),
                                        [this, index = edited ? index : std::nullopt](const RecipeIngredient &result) {
                                            applyIngredient(index, result);
                                        },
                                        this);
    dialog->open();
    return dialog;
}

// The index is checked again because the list may have changed while the dialog was open. One that
// no longer fits leads to an append, so the input is not lost.
void RecipeFormDialog::applyIngredient(std::optional<int> index, const RecipeIngredient &ingredient) {
    if (index && *index >= 0 && *index < _ingredients.size()) {
        _ingredients[*index] = ingredient;
    } else {
        _ingredients.append(ingredient);
    }
    renderIngredients();
}

// Besides the step, the dialog gets its picture in three parts: stored URL, chosen file and
// removal mark. The URL is passed even for a removed picture, as the dialog decides from the mark
// what to show. Step numbers count from 1: index 0 is step 1, and a new step after three others is
// step 4.
DialogFrame *RecipeFormDialog::showStepDialogWithImage(std::optional<int> index) {
    std::optional<RecipeStep> edited;
    if (index && *index >= 0 && *index < _steps.size()) edited = _steps.at(*index);
    const QString id = edited ? edited->id() : QString();
    std::optional<QString> file;
    if (edited && _stepFiles.contains(id)) file = _stepFiles.value(id);
    auto *dialog = new StepDialog(
        edited, edited ? *index + 1 : int(_steps.size()) + 1, edited ? _stepUrls.value(id) : QString(), file,
        edited && _removedStepIds.contains(id),
        [this, index = edited ? index : std::nullopt](const RecipeStep &step, const std::optional<QString> &chosen,
                                                     bool removed) { applyStep(index, step, chosen, removed); },
        this);
    dialog->open();
    return dialog;
}

void RecipeFormDialog::applyStep(std::optional<int> index, const RecipeStep &step, const std::optional<QString> &file,
                                 bool removed) {
    if (index && *index >= 0 && *index < _steps.size()) {
        _steps[*index] = step;
    } else {
        _steps.append(step);
    }
    // A chosen file cancels an earlier removal, and a removal drops an earlier chosen file. With
    // neither, both records stay as they were, so editing just the text keeps the picture. The key
    // is the step's id, which a new step got when its dialog opened.
    if (file) {
        _stepFiles.insert(step.id(), *file);
        _removedStepIds.remove(step.id());
    } else if (removed) {
        _stepFiles.remove(step.id());
        _removedStepIds.insert(step.id());
    }
    renderSteps();
}

// Reads the recipe, ingredients, steps, step pictures and main pictures in turn and shows them as
// they arrive. The dialog may be closed during a wait, so `guard` is checked before `self` is used
// again. Save is turned on after the last read; an earlier end or an exception leaves it off.
QCoro::Task<void> RecipeFormDialog::load(RecipeFormDialog *self, QString id) {
    ObjectGuard guard(self);
    const auto repository = self->_ref.read(mealRepositoryProvider);
    const auto dataSource = repository->dataSource();
    try {
        QCoro::Task<std::optional<Recipe>> readRecipe = repository->fetchRecipeById(id);
        const std::optional<Recipe> recipe = co_await readRecipe;
        if (!guard) co_return;
        if (!recipe) {
            // Nothing to edit: Save stays off, so nothing stored is replaced by an empty form.
            self->_loadMessage->setText(t().meal().recipe().notFound());
            self->_loadMessage->show();
            co_return;
        }
        // runSave() starts from the fields of this copy, so values the form does not show survive
        // an edit.
        self->_stored = recipe;
        self->_title->setText(recipe->title());
        self->_description->setPlainText(recipe->description().value_or(QString()));
        self->_memo->setPlainText(recipe->memo().value_or(QString()));
        self->_cookingTime->setText(recipe->cookingTimeMinutes() ? QString::number(*recipe->cookingTimeMinutes())
                                                                 : QString());
        self->_servings->setText(QString::number(recipe->servings()));
        self->_roleId = recipe->roleId();
        self->_cuisineId = recipe->cuisineId();
        // The boxes do not follow the ids by themselves, and their lists may have arrived before
        // the recipe, so the selection is made again here.
        self->renderDropdowns();

        // These two reads work with local variables alone, so one guard check after both is
        // enough. The rows are shown before the picture look-ups start, so the texts do not wait
        // for them.
        QCoro::Task<QList<RecipeIngredient>> readIngredients = repository->fetchIngredients(id);
        const QList<RecipeIngredient> ingredients = co_await readIngredients;
        QCoro::Task<QList<RecipeStep>> readSteps = repository->fetchSteps(id);
        const QList<RecipeStep> steps = co_await readSteps;
        if (!guard) co_return;
        self->_ingredients = ingredients;
        self->_steps = steps;
        self->renderIngredients();
        self->renderSteps();

        // Passing `self` as the owner ends the look-ups early when the dialog is gone. A picture
        // that fails is missing from the result and does not stop the load.
        QCoro::Task<QHash<QString, QString>> lookups = recipeStepPictureUrls(dataSource, steps, self);
        const QHash<QString, QString> stepUrls = co_await lookups;
        if (!guard) co_return;
        self->_stepUrls = stepUrls;
        self->renderSteps();

        QCoro::Task<QStringList> readUrls = repository->fetchImageUrlsForRecipe(id);
        const QStringList urls = co_await readUrls;
        QCoro::Task<QList<RecipeImage>> readImages = dataSource->fetchImages(id);
        const QList<RecipeImage> images = co_await readImages;
        if (!guard) co_return;
        self->_mainUrls = urls;
        // Counted apart from the URLs for removeMainImage(), which marks a removal also when
        // images are stored but there is no URL to show.
        self->_existingImages = int(images.size());
        self->renderMainImage();
        // Set last: from here on a save replaces the stored lists with those in the form, so they
        // have to be complete.
        self->_loaded = true;
        self->renderSaveButton();
    } catch (const std::exception &e) {
        if (!guard) co_return;
        // Save stays off: stored lists are never replaced by lists that were not read.
        self->_loadMessage->setText(t().error().generic(Exception::textOf(e)));
        self->_loadMessage->show();
    }
}

// Ignores a press while a save is running or the recipe is not loaded. The name is the one field
// that has to be filled; the others have a fallback or may stay empty.
void RecipeFormDialog::saveRecipe() {
    if (_saving || !_loaded) return;
    if (_title->text().trimmed().isEmpty()) {
        SnackBar::show(this, t().validation().enterRecipeName(), UiKit::error());
        _title->setFocus();
        return;
    }
    launch(runSave(this), QStringLiteral("RecipeFormDialog"));
}

// Copies the form into local variables before the first wait, as the dialog may close and take its
// fields with it. From there until the guard check near the end `self` is not used, and new code
// in between has to keep to that.
QCoro::Task<void> RecipeFormDialog::runSave(RecipeFormDialog *self) {
    ObjectGuard guard(self);
    self->_saving = true;
    self->renderSaveButton();
    // Taken now because `_ref` goes with the dialog. The container itself has to outlive the save,
    // which uses it after the waits.
    ProviderContainer *container = &self->_ref.container();
    // The save owns what it needs: it runs to its end even when the dialog is closed meanwhile.
    const std::shared_ptr<RecipeSave> saver = self->_saver;
    QPointer<QWidget> anchor = self->parentWidget();

    Recipe::Fields f;
    // An edit starts from the stored fields and overwrites what the form shows; a new recipe
    // starts from default fields.
    if (self->_stored) f = self->_stored->fields();
    f.title = self->_title->text().trimmed();
    f.description = trimmedOrNone(self->_description->toPlainText());
    f.memo = trimmedOrNone(self->_memo->toPlainText());
    bool ok = false;
    const int minutes = self->_cookingTime->text().toInt(&ok);
    // toInt() fails for an empty field and also for a number too large for int. "30" gives 30; ""
    // gives no cooking time here and 2 for the servings below.
    f.cookingTimeMinutes = ok ? std::optional<int>(minutes) : std::nullopt;
    const int servings = self->_servings->text().toInt(&ok);
    f.servings = ok ? servings : 2;
    f.roleId = self->_roleId;
    f.cuisineId = self->_cuisineId;
    // The empty id marks a new recipe. It is tested again after the save, to decide which id to
    // invalidate and whether the recipe was new.
    if (!self->_stored) {
        f.id.clear();
        f.sourceType = RecipeSourceType::original;
        f.isFavorite = false;
        f.sourceUrl.reset();
    }
    f.createdAt.reset();
    f.updatedAt.reset();
    f.deletedAt.reset();
    RecipeDraft draft;
    // Ingredients are stored in the form's order (their positions, so a delete then an add never
    // gives two the same place).
    for (int i = 0; i < self->_ingredients.size(); ++i) {
        draft.ingredients.append(self->_ingredients.at(i).copyWith([i](RecipeIngredient::Fields &g) { g.sortOrder = i; }));
    }
    // There are three outcomes for a step's picture: a chosen file goes along as newImageFile, a
    // removal clears the step's imageUrl, and otherwise the stored imageUrl stays in the copy as
    // it is.
    for (int i = 0; i < self->_steps.size(); ++i) {
        const RecipeStep &step = self->_steps.at(i);
        RecipeDraft::Step entry{step.copyWith([i](RecipeStep::Fields &g) { g.stepNumber = i + 1; }), std::nullopt};
        if (self->_stepFiles.contains(step.id())) {
            entry.newImageFile = self->_stepFiles.value(step.id());
        } else if (self->_removedStepIds.contains(step.id())) {
            entry.step = entry.step.copyWith([](RecipeStep::Fields &g) { g.imageUrl.reset(); });
        }
        draft.steps.append(entry);
    }
    // Without a new file or a removal, mainPicture keeps the value the draft starts with.
    if (!self->_mainFile.isEmpty()) {
        draft.mainPicture = RecipeDraft::MainPicture::replace;
        draft.mainPictureFile = self->_mainFile;
    } else if (self->_mainRemoved) {
        draft.mainPicture = RecipeDraft::MainPicture::remove;
    }

    std::exception_ptr failure;
    QString savedId;
    try {
        const PreferencesService preferences;
        QCoro::Task<std::optional<QString>> readGroup = preferences.loadGroupId();
        const std::optional<QString> groupId = co_await readGroup;
        QCoro::Task<std::optional<QString>> readMember = preferences.loadUserId();
        const std::optional<QString> memberId = co_await readMember;
        // A missing group is thrown so that it takes the same way out as a failed save: logged,
        // shown as a message, form still open. Nothing has been handed to the saver by then.
        if (!groupId || groupId->isEmpty()) throw Exception(t().error().groupNotSelected());
        f.groupId = *groupId;
        // Editing does not change who created the recipe; the current member is filled in where no
        // creator is set.
        if (!f.createdById) f.createdById = memberId;
        draft.recipe = Recipe(f);
        QCoro::Task<Recipe> run = saver->run(draft);
        const Recipe stored = co_await run;
        savedId = stored.id();
    } catch (const std::exception &e) {
        qCWarning(lcRecipeForm).noquote() << "[Recipe] Error saving recipe:" << Exception::textOf(e);
        // Kept for later, because the guard check and the reset of the Save button below apply to
        // success and failure alike.
        failure = std::current_exception();
    }
    if (failure) {
        // A save that failed part-way may have stored some of it (the recipe row, a new main
        // picture): the detail and library behind the form read it all again, also when the member
        // then cancels.
        RecipeNotifier::invalidateRecipe(*container, f.id.isEmpty() ? saver->recipeId() : f.id);
    } else {
        // This comes before the guard check, so the recipe's state is invalidated even if the form
        // was closed during the save.
        RecipeNotifier::invalidateSavedRecipe(*container, savedId, f.id.isEmpty(), !draft.ingredients.isEmpty(),
                                              !draft.steps.isEmpty());
    }
    if (!guard) co_return;
    // Reset after a failure too, so that Save can be pressed again with the input still in place;
    // the retry uses the same saver object.
    self->_saving = false;
    self->renderSaveButton();
    if (failure) {
        SnackBar::show(self, t().error().saveFailed(Exception::textOf(failure)), UiKit::error());
        co_return;
    }
    Q_UNUSED(anchor);
    // accept() leads to `finished`, on which awaitForm() resumes and gives true to the caller.
    self->accept();
}

// open() shows the form as a modal dialog without blocking, and the returned task ends when the
// form closes. Without a recipeId the form is one for a new recipe.
QCoro::Task<std::optional<bool>> showRecipeFormDialog(QWidget *parent, ProviderContainer &container,
                                                      std::optional<QString> recipeId) {
    auto *dialog = new RecipeFormDialog(container, std::move(recipeId), parent ? parent->window() : nullptr);
    dialog->open();
    return awaitForm(dialog);
}

// Works on its own copy of the ingredient: the form changes when confirm() calls `onConfirm`, so
// cancelling has nothing to undo.
IngredientDialog::IngredientDialog(std::optional<RecipeIngredient> edited, int position,
                                   std::function<void(const RecipeIngredient &)> onConfirm, QWidget *parent)
    : DialogFrame(420, parent), _edited(std::move(edited)), _position(position), _onConfirm(std::move(onConfirm)) {
    setObjectName(QStringLiteral("ingredientDialog"));
    auto *layout = cardLayout();
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(8);
    layout->addWidget(UiKit::label(_edited ? t().meal().ingredient().edit() : t().meal().ingredient().add(), 18,
                                   QFont::Bold, AppColorSlot::label, card()));
    layout->addWidget(UiKit::label(t().meal().ingredient().name(), 14, QFont::DemiBold, AppColorSlot::label, card()));
    _name = lineField(QStringLiteral("ingredientName"), t().meal().ingredient().nameHint(), card());
    layout->addWidget(_name);
    layout->addWidget(UiKit::label(t().meal().ingredient().amount(), 14, QFont::DemiBold, AppColorSlot::label, card()));
    _amount = lineField(QStringLiteral("ingredientAmountInput"), t().meal().ingredient().amountHint(), card());
    layout->addWidget(_amount);
    if (_edited) {
        _name->setText(_edited->name());
        // A stored number with its unit opens as its text, so that confirming keeps it.
        _amountAtOpen = _edited->amount() ? *_edited->amount() : _edited->getScaledAmount(1, 1);
        // The text shown at opening is remembered so that confirm() can tell a typed amount from
        // an untouched one.
        _amount->setText(_amountAtOpen);
    }
    // Enter goes from the name to the amount and, pressed there, confirms.
    connect(_name, &QLineEdit::returnPressed, this, [this] { _amount->setFocus(); });
    connect(_amount, &QLineEdit::returnPressed, this, [this] { confirm(); });
    layout->addLayout(confirmButtons(this, QStringLiteral("confirmIngredient"), _edited.has_value(), [this] { confirm(); }));
    _name->setFocus();
}

// A blank name is refused and the dialog stays open. An edited entry keeps its id and the fields
// not set here; a new one gets a fresh id.
void IngredientDialog::confirm() {
    const QString name = _name->text().trimmed();
    if (name.isEmpty()) return;
    RecipeIngredient::Fields f;
    if (_edited) f = _edited->fields();
    if (!_edited) f.id = Uuid::v4();
    f.name = name;
    f.sortOrder = _position;
    const QString amount = _amount->text().trimmed();
    // A stored 200 with the unit g stays a number while the text is unchanged. Typing "1 cup"
    // stores that text and clears number and unit; emptying the field leaves no amount at all.
    // Both sides are trimmed, so added spaces at the ends do not count as a change.
    if (!_edited || amount != _amountAtOpen.trimmed()) {
        // A new amount is free text; the stored number and unit give way to it.
        f.amount = amount.isEmpty() ? std::nullopt : std::optional<QString>(amount);
        f.quantity.reset();
        f.unit.reset();
    }
    f.createdAt.reset();
    f.updatedAt.reset();
    // The form takes over the result before the dialog closes.
    _onConfirm(RecipeIngredient(f));
    accept();
}

// A new step gets its id on opening, so a picture chosen here can be filed under it before the
// step is stored. `_stepId` is read from the member `_edited`, as the parameter has been moved
// from; `_edited` therefore has to be declared before `_stepId`.
StepDialog::StepDialog(std::optional<RecipeStep> edited, int stepNumber, QString storedUrl, std::optional<QString> file,
                       bool removed, Confirm onConfirm, QWidget *parent)
    : DialogFrame(448, parent), _edited(std::move(edited)), _stepId(_edited ? _edited->id() : Uuid::v4()),
      _stepNumber(stepNumber), _storedUrl(std::move(storedUrl)), _file(std::move(file)), _removed(removed),
      _onConfirm(std::move(onConfirm)) {
    setObjectName(QStringLiteral("stepDialog"));
    auto *layout = cardLayout();
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(8);
    layout->addWidget(UiKit::label(_edited ? t().meal().step().edit() : t().meal().step().add(), 18, QFont::Bold,
                                   AppColorSlot::label, card()));
    layout->addWidget(UiKit::label(t().meal().step().instruction(), 14, QFont::DemiBold, AppColorSlot::label, card()));
    _instruction = textField(QStringLiteral("stepInstruction"), t().meal().step().instructionHint(), 4, card());
    if (_edited) _instruction->setPlainText(_edited->instruction());
    layout->addWidget(_instruction);
    layout->addWidget(UiKit::label(t().meal().form().stepImage(), 14, QFont::DemiBold, AppColorSlot::label, card()));
    _picture = new QWidget(card());
    new QVBoxLayout(_picture);
    _picture->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_picture);
    layout->addLayout(confirmButtons(this, QStringLiteral("confirmStep"), _edited.has_value(), [this] { confirm(); }));
    renderPicture();
    _instruction->setFocus();
}

void StepDialog::renderPicture() {
    clearRebuiltLayout(_picture->layout());
    // A chosen file shows regardless of the removal mark, while the stored picture needs the mark
    // to be unset. An empty URL, as for a new step or a failed look-up, counts as no picture.
    const bool shows = _file.has_value() || (!_storedUrl.isEmpty() && !_removed);
    if (!shows) {
        _picture->layout()->addWidget(addImageArea(100, 32, 12, [this] { pickImage(); }, _picture));
        return;
    }
    auto *stack = new QWidget(_picture);
    auto *grid = new QGridLayout(stack);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *picture = new MealPicture(stack);
    picture->setObjectName(QStringLiteral("stepPicture"));
    picture->setFixedHeight(120);
    picture->setCornerRadius(8);
    if (_file) {
        picture->setFile(*_file);
    } else {
        picture->setUrl(_storedUrl);
    }
    grid->addWidget(picture, 0, 0);
    auto *remove = overlayButton(QStringLiteral("close"), QString(), 18, stack);
    remove->setObjectName(QStringLiteral("removeStepImage"));
    connect(remove, &QPushButton::clicked, this, [this] { removeImage(); });
    grid->addWidget(remove, 0, 0, Qt::AlignTop | Qt::AlignRight);
    _picture->layout()->addWidget(stack);
}

void StepDialog::pickImage() {
    if (const auto file = RecipeFormDialog::pickImageFile(this)) {
        // A new choice takes back an earlier removal; cancelling the file choice leaves both
        // fields alone.
        _file = file;
        _removed = false;
        renderPicture();
    }
}

// Clears the file and hides the stored picture in one go, so dropping a replacement does not bring
// the old picture back. The stored URL itself is kept.
void StepDialog::removeImage() {
    _file.reset();
    _removed = true;
    renderPicture();
}

// A blank instruction is refused and the dialog stays open. Fields of an edited step that are not
// set here, its imageUrl among them, pass through unchanged; the picture travels beside the step,
// as file and removal flag, for applyStep() to record.
void StepDialog::confirm() {
    const QString instruction = _instruction->toPlainText().trimmed();
    if (instruction.isEmpty()) return;
    RecipeStep::Fields f;
    if (_edited) f = _edited->fields();
    f.id = _stepId;
    f.stepNumber = _stepNumber;
    f.instruction = instruction;
    f.createdAt.reset();
    f.updatedAt.reset();
    // File and removal are not reported together: with a file chosen, the flag is false.
    _onConfirm(RecipeStep(f), _file, _removed && !_file);
    accept();
}

} // namespace kivelo
