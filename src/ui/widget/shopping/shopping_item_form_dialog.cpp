/*
 * Builds and runs the form that adds shopping items or edits one. Whether `_item` is set fixes the
 * mode for the dialog's life: adding has a multi-line name field and a notify box, editing a
 * single-line name, memo, pictures and a delete button. Category and picture choices stay in
 * members (`_categoryId`, `_newFiles`, `_toDelete`) from which the widgets are redrawn, and reach
 * storage only in `save`. Loading, saving and deleting are coroutines that take the dialog as
 * `self` and check an `ObjectGuard` after each wait, since the dialog may be gone by then.
 */
#include "ui/widget/shopping/shopping_item_form_dialog.h"

#include "data/image_data_source.h"
#include "design_system/theme_binding.h"
#include "i18n/text_binding.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "state/shopping/shopping_notifiers.h"
#include "state/shopping/shopping_state.h"
#include "ui/components/confirm_dialog.h"
#include "ui/widget/shopping/shopping_thumbnail.h"
#include "ui/components/ui_kit.h"
#include "widgets/progress_ring.h"
#include "design_system/material_icon.h"

#include <QStyle>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcItemDialog, "ShoppingItemFormDialog")

constexpr int kTile = 80;

// One picker for the whole process, handed out by reference so that `setFilePicker` can replace
// it. It starts as the platform's file dialog, which returns an empty list when cancelled.
ShoppingItemFormDialog::FilePicker &filePicker() {
    static ShoppingItemFormDialog::FilePicker picker = [](QWidget *parent) {
        return QFileDialog::getOpenFileNames(parent, QString(), QString(),
                                             u"Images (*.bmp *.gif *.jpeg *.jpg *.png *.webp)"_s);
    };
    return picker;
}

// Reads the colours at the time of the call, so it has to be called again for a new theme; the
// constructor therefore calls it inside a theme binding.
QString fieldStyle() {
    const AppColors c = UiKit::colors();
    return u"QLineEdit, QPlainTextEdit, QComboBox { background: %1; color: %2; border: 1px solid %3; "
           "border-radius: 8px; padding: 8px; font-size: 14px; }"
           // The drop-down part inside the rounded frame, without a frame of its own (the
           // platform's one was clipped by the rounded corner and showed dark).
           "QComboBox::drop-down { border: none; width: 28px; }"
           "QComboBox::down-arrow { image: url(:/layout/icons/chevron-down.svg); width: 14px; height: 14px; }"_s
        .arg(UiKit::hex(c.secondaryBackground()), UiKit::hex(c.label()), UiKit::hex(c.separator()));
}

// The round remove badge in a picture tile's corner: a white cross on a dark translucent circle.
class RemoveBadge : public QPushButton {
public:
    explicit RemoveBadge(QWidget *parent) : QPushButton(parent) {
        setFixedSize(20, 20);
        setCursor(Qt::PointingHandCursor);
        setFlat(true);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Alpha 138 of 255 leaves the circle about 54% opaque, so the picture shows through.
        p.setBrush(QColor(0, 0, 0, 138));
        p.drawEllipse(rect());
        // The inset of 2 on each side leaves a 16 by 16 box for the cross inside the 20 by 20
        // badge.
        MaterialIcon::paint(p, QRectF(rect()).adjusted(2, 2, -2, -2), u"close"_s, Qt::white);
    }
};

// A plain-text field that grows with its lines between `minLines` and `maxLines`.
void growWithLines(QPlainTextEdit *field, int minLines, int maxLines) {
    const auto fit = [field, minLines, maxLines] {
        // The hint counts only while the field is empty. A hint with two line breaks gives 3
        // lines; once something is typed this value drops to 1 and the text decides.
        const int placeholder = field->toPlainText().isEmpty() ? int(field->placeholderText().count(u'\n')) + 1 : 1;
        // Blocks are paragraphs, so a long line that wraps still counts as one. With limits 1 and
        // 5, seven typed lines give 5 and the rest scrolls.
        const int lines = qBound(minLines, qMax(placeholder, int(field->document()->blockCount())), maxLines);
        // Padding, border and the document's own margin around the lines.
        field->setFixedHeight(QFontMetrics(field->font()).lineSpacing() * lines + 30);
    };
    // The field is also the context object, so the connection ends with it and `fit` never runs on
    // a deleted field. Changing the placeholder does not emit `textChanged`.
    QObject::connect(field, &QPlainTextEdit::textChanged, field, fit);
    fit();
}

} // namespace

// Applies to dialogs already open as well, because the picker is looked up at each click. It must
// not be an empty function, as the click calls it unchecked.
void ShoppingItemFormDialog::setFilePicker(FilePicker picker) { filePicker() = std::move(picker); }

ShoppingItemFormDialog::ShoppingItemFormDialog(ProviderContainer &container, std::optional<ShoppingListItem> item,
                                               std::optional<ShoppingListCategory> defaultCategory, QWidget *parent)
    : DialogFrame(528, parent), _ref(container, this), _item(std::move(item)) {
    setObjectName(u"shoppingItemFormDialog"_s);
    // The item's own category wins over the default. An item in category A opened with default B
    // starts at A; an item without one, or a new item, starts at B; with neither, no category is
    // chosen.
    _categoryId = _item && _item->categoryId() ? _item->categoryId()
                  : defaultCategory              ? std::optional<QString>(defaultCategory->id())
                                                 : std::nullopt;

    QVBoxLayout *outer = cardLayout();
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    setCardMaximumHeight(720);
    auto *titleRow = new QHBoxLayout();
    titleRow->setContentsMargins(24, 20, 24, 12);
    auto *title = UiKit::label(QString(), 18, QFont::Bold, AppColorSlot::label, this);
    titleRow->addWidget(title);
    outer->addLayout(titleRow);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll = scroll;
    auto *body = new QWidget(scroll);
    _body = body;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 4, 24, 8);
    layout->setSpacing(0);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    // The style sits on the body and reaches the fields by type selectors, so widgets added later,
    // such as the category box, get it too.
    ThemeBinding::bind(body, [body] { body->setStyleSheet(fieldStyle()); });

    // Captions are created empty; the text binding further down fills them, so that all wording is
    // set in one place.
    const auto caption = [body](QWidget *) {
        return UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, body);
    };

    // Name(s).
    auto *nameCaption = caption(body);
    layout->addWidget(nameCaption);
    layout->addSpacing(8);
    if (_item) {
        _name = new QLineEdit(_item->content(), body);
        _name->setObjectName(u"shoppingItemNameField"_s);
        layout->addWidget(_name);
    } else {
        _names = new QPlainTextEdit(body);
        _names->setObjectName(u"shoppingItemNamesField"_s);
        // Tab moves on to the next field instead of typing a tab character into the text.
        _names->setTabChangesFocus(true);
        layout->addWidget(_names);
    }
    QLabel *help = nullptr;
    if (!_item) {
        layout->addSpacing(8);
        help = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, body);
        help->setWordWrap(true);
        layout->addWidget(help);
    }
    layout->addSpacing(16);

    // Memo.
    QLabel *memoCaption = nullptr;
    if (_item) {
        memoCaption = caption(body);
        layout->addWidget(memoCaption);
        layout->addSpacing(8);
        _memo = new QPlainTextEdit(_item->memo().value_or(QString()), body);
        _memo->setObjectName(u"shoppingItemMemoField"_s);
        _memo->setTabChangesFocus(true);
        growWithLines(_memo, 1, 3);
        layout->addWidget(_memo);
        layout->addSpacing(16);
    }

    // Category.
    auto *categoryCaption = caption(body);
    layout->addWidget(categoryCaption);
    layout->addSpacing(8);
    // An empty slot in the form: `renderCategories` puts the box, a progress ring or an error text
    // here without disturbing the layout around it.
    _categoryArea = new QVBoxLayout();
    _categoryArea->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(_categoryArea);
    layout->addSpacing(16);

    // Pictures.
    QLabel *imageCaption = nullptr;
    // Both stay null when adding, and the text binding tests them before use.
    QPushButton *addImage = nullptr;
    if (_item) {
        imageCaption = caption(body);
        layout->addWidget(imageCaption);
        layout->addSpacing(8);
        // Exists only when editing. `renderPictures` takes a null area as the sign that the form
        // has no picture strip.
        _pictureArea = new QVBoxLayout();
        _pictureArea->setContentsMargins(0, 0, 0, 0);
        layout->addLayout(_pictureArea);
        layout->addSpacing(8);
        addImage = UiKit::textButton(u"add_photo_alternate"_s, QString(), AppColorSlot::primary, body);
        addImage->setObjectName(u"shoppingItemAddImage"_s);
        ThemeBinding::bind(addImage, [addImage] {
            addImage->setStyleSheet(addImage->styleSheet() +
                                    u"QPushButton { border: 1px solid %1; border-radius: 8px; padding: 6px 12px; }"_s
                                        .arg(UiKit::hex(UiKit::colors().separator())));
        });
        // The picker runs at the click and its result goes straight to `addFiles`, which ignores
        // the empty list of a cancelled choice.
        connect(addImage, &QPushButton::clicked, this, [this] { addFiles(filePicker()(this)); });
        layout->addWidget(addImage, 0, Qt::AlignLeading);
        layout->addSpacing(16);
    } else {
        _notify = new QCheckBox(body);
        _notify->setObjectName(u"shoppingItemNotify"_s);
        _notify->setChecked(true);
        layout->addWidget(_notify);
    }
    layout->addStretch();

    auto *errorRow = new QHBoxLayout();
    errorRow->setContentsMargins(24, 4, 24, 0);
    _error = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::red, this);
    _error->setObjectName(u"shoppingItemError"_s);
    _error->setWordWrap(true);
    _error->hide();
    errorRow->addWidget(_error);
    outer->addLayout(errorRow);

    auto *buttons = new QHBoxLayout();
    buttons->setContentsMargins(16, 8, 16, 16);
    if (_item) {
        // Created only when editing, so `deleteItem` can rely on `_item` being set.
        _delete = UiKit::textButton(QString(), QString(), AppColorSlot::red, this);
        _delete->setObjectName(u"shoppingItemDelete"_s);
        connect(_delete, &QPushButton::clicked, this, [this] { launch(deleteItem(this), u"ShoppingItemFormDialog"_s); });
        buttons->addWidget(_delete);
    }
    buttons->addStretch();
    _cancel = UiKit::textButton(QString(), QString(), AppColorSlot::label, this);
    _cancel->setObjectName(u"shoppingItemCancel"_s);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(_cancel);
    buttons->addSpacing(8);
    _save = UiKit::filledButton(QString(), QString(), AppColorSlot::primary, this);
    _save->setObjectName(u"shoppingItemSave"_s);
    _save->setMinimumWidth(88);
    // `setSaving` finds this ring by its type among the button's children, so it must stay the
    // only `ProgressRing` in there.
    auto *ring = new ProgressRing(16, 2, Qt::white, _save);
    ring->hide();
    auto *ringLayout = new QHBoxLayout(_save);
    ringLayout->setContentsMargins(0, 0, 0, 0);
    ringLayout->addWidget(ring, 0, Qt::AlignCenter);
    connect(_save, &QPushButton::clicked, this, [this] { launch(save(this), u"ShoppingItemFormDialog"_s); });
    buttons->addWidget(_save);
    outer->addLayout(buttons);

    // The local widget pointers are captured by value because the callback can run after the
    // constructor has returned. The binding comes after the widgets are made, since it writes to
    // nearly all of them and `renderCategories` needs `_categoryArea`.
    TextBinding::bind(this, [=, this] {
        title->setText(_item ? t().shopping().item().edit() : t().shopping().item().add());
        setWindowTitle(title->text());
        nameCaption->setText(_item ? t().shopping().item().name() : t().shopping().item().nameMultiple());
        if (_names) {
            _names->setPlaceholderText(t().shopping().item().nameHint());
        }
        if (help) help->setText(t().shopping().item().inputHelp());
        if (memoCaption) memoCaption->setText(t().common().memo());
        if (_memo) _memo->setPlaceholderText(t().shopping().item().detailPlaceholder());
        categoryCaption->setText(t().common().category());
        if (imageCaption) imageCaption->setText(t().shopping().item().image());
        if (addImage) addImage->setText(t().shopping().item().addImage());
        if (_notify) _notify->setText(t().shopping().item().notifyMembers());
        if (_delete) _delete->setText(t().common().delete_());
        _cancel->setText(t().common().cancel());
        // During a save the button shows the ring in place of its text; a language change must not
        // bring the text back under it. `setSaving(false)` restores it.
        if (!_saving) _save->setText(_item ? t().common().save() : t().common().add());
        // The "uncategorized" row and the error text are translated too, so the category part is
        // drawn again.
        renderCategories();
    });
    // Comes after the binding that sets the hint, because the height of an empty field is worked
    // out from the hint's lines.
    if (_names) growWithLines(_names, 1, 5);

    // Escape or a click outside never throws away what was typed or picked.
    setUnsavedInputCheck([this] { return hasUnsavedInput(); });
    _ref.watch(shoppingCategoriesProvider, [this] { renderCategories(); });
    if (_item) {
        // Draws the strip once before the load starts; `loadPictures` then swaps in a ring and
        // later the pictures.
        renderPictures();
        launch(loadPictures(this), u"ShoppingItemFormDialog"_s);
    }
    fitBody();
    nameField()->setFocus();
}

void ShoppingItemFormDialog::fitBody() {
    // The card shows the whole form when the window allows; beyond that the body scrolls.
    _body->adjustSize();
    // The 8 is slack above the size hint and 560 the cap: a body of 400 asks for 408, a body of
    // 700 for 560 and scrolls.
    _scroll->setMinimumHeight(qMin(_body->sizeHint().height() + 8, 560));
}

// Exactly one of the two name fields exists, depending on the mode. The casts give both branches
// the common type that the conditional needs.
QWidget *ShoppingItemFormDialog::nameField() const {
    return _name ? static_cast<QWidget *>(_name) : static_cast<QWidget *>(_names);
}

// When adding, this is the whole multi-line text, untrimmed and not split into items; `save`
// passes it on in that form.
QString ShoppingItemFormDialog::nameText() const { return _name ? _name->text() : _names->toPlainText(); }

// `isHidden` tells whether the label itself was hidden. `isVisible` would also be false while the
// dialog is not on screen, and a set error would then read as empty.
QString ShoppingItemFormDialog::errorText() const { return _error->isHidden() ? QString() : _error->text(); }

bool ShoppingItemFormDialog::hasUnsavedInput() const {
    // A running save counts as unsaved input, whatever the fields hold.
    if (_saving) return true;
    // When adding, only a name that is more than blanks counts; a chosen category or a changed
    // notify box alone does not.
    if (!_item) return !nameText().trimmed().isEmpty();
    // Compared without trimming, so a single trailing space already counts as a change. A missing
    // memo equals an empty field.
    return nameText() != _item->content() || (_memo && _memo->toPlainText() != _item->memo().value_or(QString())) ||
           _categoryId != _item->categoryId() || !_newFiles.isEmpty() || !_toDelete.isEmpty();
}

// Draws one of three states: the box when a list is there, an error text, or a ring while waiting.
// The choice lives in `_categoryId`, not in the box, so it survives each redraw and may be set
// before the list has arrived.
void ShoppingItemFormDialog::renderCategories() {
    const auto &categories = _ref.read(shoppingCategoriesProvider);
    const QList<ShoppingListCategory> *list = categories.valueOrNull();
    delete _categoryStandIn;
    _categoryStandIn = nullptr;
    if (!list) {
        // Hidden rather than deleted: the box and its connection are used again once a list is
        // back.
        if (_category) _category->hide();
        if (categories.hasError()) {
            auto *text = UiKit::label(t().error().generic(categories.errorText()), 13, QFont::Normal,
                                       AppColorSlot::red, this);
            text->setWordWrap(true);
            _categoryStandIn = text;
        } else {
            _categoryStandIn = new ProgressRing(20, 2, AppColorSlot::primary, this);
        }
        _categoryArea->addWidget(_categoryStandIn, 0, Qt::AlignLeading);
        return;
    }
    if (!_category) {
        _category = new QComboBox(this);
        _category->setObjectName(u"shoppingItemCategory"_s);
        // `activated` fires only for a choice made by the user, so filling the box or setting its
        // index below leaves `_categoryId` alone. The "uncategorized" row carries an empty string,
        // which becomes no category here.
        connect(_category, &QComboBox::activated, this, [this](int index) {
            const QVariant value = _category->itemData(index);
            _categoryId = value.isValid() && !value.toString().isEmpty() ? std::optional(value.toString()) : std::nullopt;
        });
        _categoryArea->addWidget(_category);
    }
    _category->show();
    // Clearing and refilling move the current index; blocked signals keep listeners from taking
    // that for a change.
    const QSignalBlocker block(_category);
    _category->clear();
    _category->addItem(t().common().uncategorized(), QString());
    int current = 0;
    for (const ShoppingListCategory &category : *list) {
        _category->addItem(category.name(), category.id());
        // Row 0 is "uncategorized", so categories start at 1: if the second category is the chosen
        // one, the count is 3 when it has been added and `current` becomes 2.
        if (_categoryId == category.id()) current = _category->count() - 1;
    }
    _category->setCurrentIndex(current);
}

// Counts the tiles the strip will show. Three stored pictures with one marked for removal, plus
// two new files, give 4. The conditions must match those in `renderPictures`, which sets the
// strip's height from this number.
int ShoppingItemFormDialog::visiblePictureCount() const {
    int count = int(_newFiles.size());
    for (const auto &image : _existing) {
        const bool removed = std::any_of(_toDelete.begin(), _toDelete.end(),
                                         [&](const auto &d) { return d.imageId() == image.imageId(); });
        if (!removed && image.appImage() && !image.appImage()->filePath().isEmpty()) ++count;
    }
    return count;
}

// Rebuilds the strip from the lists instead of patching it, so each change to `_existing`,
// `_newFiles` or `_toDelete` that should be seen has to be followed by a call. Does nothing when
// adding.
void ShoppingItemFormDialog::renderPictures() {
    if (!_pictureArea) return;
    // Takes the old tiles and badges along as children, and the layout drops a deleted widget by
    // itself.
    delete _pictures;
    _pictures = new QWidget(this);
    _pictures->setObjectName(u"shoppingItemPictures"_s);
    auto *row = new QHBoxLayout(_pictures);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    _pictureArea->addWidget(_pictures);
    // While loading, only the ring is shown. Files added meanwhile stay in `_newFiles` and appear
    // with the redraw that ends the load.
    if (_loadingPictures) {
        row->addWidget(new ProgressRing(20, 2, AppColorSlot::primary, _pictures));
        row->addStretch();
        return;
    }
    const auto tile = [this](ShoppingThumbnail *thumb, std::function<void()> onRemove) {
        auto *holder = new QWidget(_pictures);
        holder->setFixedSize(kTile, kTile);
        // The holder takes ownership of the thumbnail. The badge is created afterwards so that it
        // is stacked above the picture and receives the click.
        thumb->setParent(holder);
        thumb->move(0, 0);
        auto *badge = new RemoveBadge(holder);
        badge->setObjectName(u"shoppingItemRemovePicture"_s);
        // In an 80 pixel tile the badge starts at x 56 and ends 4 pixels short of the right edge.
        // In a right-to-left layout the rectangle is mirrored and starts at x 4.
        badge->move(QStyle::visualRect(layoutDirection(), holder->rect(), QRect(kTile - 24, 4, 20, 20)).topLeft());
        // Queued: the strip (this badge included) is rebuilt by the removal.
        connect(badge, &QPushButton::clicked, this, std::move(onRemove), Qt::QueuedConnection);
        return holder;
    };
    const auto signer = [this](QString path) {
        return _ref.notifier(shoppingImageNotifierProvider).getSignedUrl(std::move(path));
    };
    for (const ShoppingListItemImage &image : std::as_const(_existing)) {
        if (!image.appImage() || image.appImage()->filePath().isEmpty()) continue;
        const bool removed = std::any_of(_toDelete.begin(), _toDelete.end(),
                                         [&](const auto &d) { return d.imageId() == image.imageId(); });
        if (removed) continue;
        auto *thumb = new ShoppingThumbnail(kTile, signer);
        thumb->setImage(image);
        // Copied, because the tile outlives this loop's reference and `_existing` may be replaced
        // before the badge is clicked.
        const QString id = image.imageId();
        row->addWidget(tile(thumb, [this, id] { markForRemoval(id); }));
    }
    for (int i = 0; i < _newFiles.size(); ++i) {
        auto *thumb = new ShoppingThumbnail(kTile, signer);
        thumb->setLocalFile(_newFiles.at(i));
        // The index stays right because `addFiles` and `removeNewFile` redraw the strip, giving
        // each tile a new number.
        row->addWidget(tile(thumb, [this, i] { removeNewFile(i); }));
    }
    row->addStretch();
    // With no tiles the strip collapses to height 0 and takes no room above the add button.
    _pictures->setFixedHeight(visiblePictureCount() > 0 ? kTile : 0);
    if (_body) fitBody();
}

// Only marks the picture: it stays in `_existing` and is merely left out of the strip, so closing
// without saving changes nothing stored.
void ShoppingItemFormDialog::markForRemoval(const QString &imageId) {
    for (const auto &image : std::as_const(_existing)) {
        if (image.imageId() == imageId) {
            _toDelete.append(image);
            break;
        }
    }
    renderPictures();
}

void ShoppingItemFormDialog::removeNewFile(int index) {
    // The click arrives queued, so the list may have become shorter since the tile was made; an
    // index out of range is ignored.
    if (index >= 0 && index < _newFiles.size()) _newFiles.removeAt(index);
    renderPictures();
}

// Adds to the files picked before, and a path picked twice is kept twice.
void ShoppingItemFormDialog::addFiles(const QStringList &paths) {
    if (paths.isEmpty()) return;
    _newFiles.append(paths);
    renderPictures();
}

// The one switch for the busy state. `_saving` also keeps `save` and `deleteItem` from starting a
// second run, so it must be turned off again on each path that leaves the dialog open.
void ShoppingItemFormDialog::setSaving(bool saving) {
    _saving = saving;
    _save->setEnabled(!saving);
    _cancel->setEnabled(!saving);
    if (_delete) _delete->setEnabled(!saving);
    _save->setText(saving ? QString() : (_item ? t().common().save() : t().common().add()));
    _save->findChild<ProgressRing *>()->setVisible(saving);
}

void ShoppingItemFormDialog::showError(const QString &text) {
    _error->setText(text);
    _error->setVisible(!text.isEmpty());
}

// Fetches the stored pictures for the strip. If that throws, the pictures carried by the item
// itself are used, so the strip is filled either way and no error is shown.
QCoro::Task<void> ShoppingItemFormDialog::loadPictures(ShoppingItemFormDialog *self) {
    ObjectGuard guard(self);
    const QString itemId = self->_item->id();
    qCDebug(lcItemDialog).noquote() << "ShoppingItemFormDialog: loading existing images for itemId=" << itemId;
    // Set before the redraw, which looks at this flag to show the ring.
    self->_loadingPictures = true;
    self->renderPictures();
    const auto images = self->_ref.read(imageDataSourceProvider);
    QList<ShoppingListItemImage> loaded;
    try {
        loaded = co_await images->getShoppingListItemImages(itemId);
        if (!guard) co_return;
        qCDebug(lcItemDialog).noquote() << "ShoppingItemFormDialog: loaded" << loaded.size() << "images";
    } catch (const std::exception &e) {
        // The exception can also arrive after a wait, so the guard is checked here too before
        // `self` is touched.
        if (!guard) co_return;
        qCWarning(lcItemDialog).noquote() << "ShoppingItemFormDialog: error loading images:" << e.what()
                                          << ", falling back to item.images";
        loaded = self->_item->images();
    }
    self->_existing = loaded;
    self->_loadingPictures = false;
    self->renderPictures();
}

// Stores the form and closes the dialog on success; on failure it stays open with the reason. When
// editing, the order is item, picture removals, uploads, and the first failure skips what follows.
QCoro::Task<void> ShoppingItemFormDialog::save(ShoppingItemFormDialog *self) {
    if (self->_saving) co_return;
    ObjectGuard guard(self);
    // Name and category are taken before the first wait, so typing during the save does not alter
    // what is being written.
    const QString text = self->nameText();
    const std::optional<QString> categoryId = self->_categoryId;
    qCDebug(lcItemDialog).noquote() << "_saveItem: starting, isEditing=" << self->isEditing()
                                    << ", newImageFiles=" << self->_newFiles.size()
                                    << ", imagesToDelete=" << self->_toDelete.size();
    // A name of blanks: nothing is stored and the dialog stays as it is.
    if (text.trimmed().isEmpty()) co_return;
    self->showError(QString());
    self->setSaving(true);

    if (!self->_item) {
        const bool notify = self->_notify->isChecked();
        auto &list = self->_ref.notifier(shoppingListNotifierProvider);
        QCoro::Task<bool> create = list.createItems(text, categoryId, notify, self->_create.id());
        const bool ok = co_await create;
        if (!guard) co_return;
        // Also done after a failure, so the list is read again whatever the outcome.
        self->_ref.invalidate(shoppingListItemsProvider);
        self->setSaving(false);
        if (!ok) {
            // The write answers only true or false; the reason is read from the notifier's state.
            self->showError(t().error().generic(self->_ref.read(shoppingListNotifierProvider).errorText()));
            co_return;
        }
        self->accept();
        co_return;
    }

    const QString itemId = self->_item->id();
    const QString content = text.trimmed();
    const QString memoText = self->_memo->toPlainText().trimmed();
    std::optional<QString> memo;
    // A memo of blanks is sent as no memo, not as an empty string.
    if (!memoText.isEmpty()) memo = memoText;
    auto &list = self->_ref.notifier(shoppingListNotifierProvider);
    // Arguments are built before the co_await: the compiler mishandles temporaries made inside it.
    QCoro::Task<bool> update = list.updateItem(categoryId, content, itemId, memo);
    bool ok = co_await update;
    if (!guard) co_return;
    // Keeps the reason of the first failed step until the end, where it is shown after the common
    // clean-up.
    QString failure;
    if (!ok) failure = self->_ref.read(shoppingListNotifierProvider).errorText();

    // Pictures change only after the item itself was stored; each one done leaves the lists, so
    // a retry after a failure does only what is left.
    auto &images = self->_ref.notifier(shoppingImageNotifierProvider);
    // Skipped altogether when the item's update failed, as `ok` is then false. If the second of
    // three removals fails, two stay marked and the upload does not start.
    while (ok && !self->_toDelete.isEmpty()) {
        // A copy, since the entry is still needed after the wait and after `removeFirst` has taken
        // it off the list.
        const ShoppingListItemImage image = self->_toDelete.first();
        // An entry without an image record has no file path to delete by; it just leaves the
        // lists.
        if (image.appImage()) {
            const QString imageId = image.imageId();
            const QString filePath = image.appImage()->filePath();
            QCoro::Task<bool> removal = images.deleteImage(imageId, filePath);
            ok = co_await removal;
            if (!guard) co_return;
        }
        if (!ok) {
            failure = self->_ref.read(shoppingImageNotifierProvider).errorText();
            break;
        }
        self->_toDelete.removeFirst();
        // It has to leave `_existing` as well: no longer marked, the picture would otherwise come
        // back in the strip after a later failure.
        self->_existing.removeIf([&](const auto &e) { return e.imageId() == image.imageId(); });
    }
    if (ok && !self->_newFiles.isEmpty()) {
        const QStringList files = self->_newFiles;
        QCoro::Task<bool> upload = images.uploadAndAttachImages(itemId, files);
        ok = co_await upload;
        if (!guard) co_return;
        if (ok) {
            self->_newFiles.clear();
        } else {
            failure = self->_ref.read(shoppingImageNotifierProvider).errorText();
        }
    }
    // Done after a failure too, because the item or some of its pictures may already have been
    // changed.
    self->_ref.invalidate(shoppingListItemsProvider);
    self->setSaving(false);
    if (!ok) {
        // Removals that went through have shortened the lists, so the strip is drawn again from
        // what is left.
        self->renderPictures();
        self->showError(t().error().generic(failure));
        co_return;
    }
    self->accept();
}

QCoro::Task<void> ShoppingItemFormDialog::deleteItem(ShoppingItemFormDialog *self) {
    if (self->_saving) co_return;
    ObjectGuard guard(self);
    // Nothing is locked or changed until the question is answered with yes.
    QCoro::Task<bool> question = ConfirmDialog::ask(self, t().shopping().item().delete_(),
                                                    t().shopping().item().deleteConfirm(), t().common().delete_());
    const bool yes = co_await question;
    if (!guard || !yes) co_return;
    self->setSaving(true);
    const QString itemId = self->_item->id();
    QCoro::Task<bool> removal = self->_ref.notifier(shoppingListNotifierProvider).deleteItem(itemId);
    co_await removal;
    if (!guard) co_return;
    // Closed either way, without a word: after a failed delete the reloaded list still holds the item.
    self->_ref.invalidate(shoppingListItemsProvider);
    self->setSaving(false);
    self->accept();
}

QCoro::Task<void> showShoppingItemFormDialog(QWidget *parent, ProviderContainer &container,
                                             std::optional<ShoppingListItem> item,
                                             std::optional<ShoppingListCategory> defaultCategory) {
    // The parent may destroy the dialog while this coroutine waits; the `QPointer` then turns null
    // and the clean-up is skipped.
    QPointer<ShoppingItemFormDialog> dialog =
        new ShoppingItemFormDialog(container, std::move(item), std::move(defaultCategory), parent);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    // Deleted later rather than at once, because the coroutine may be resuming from the dialog's
    // own `finished` signal.
    if (dialog) dialog->deleteLater();
}

} // namespace kivelo
