/*
 * Builds the dialogs that create and edit an album, with shared field styling and description
 * handling. Creation runs inside its dialog: a click starts the create() coroutine, which checks
 * the name, locks the buttons, awaits the repository and then closes or reports the failure.
 * Editing does no storage work; it validates the name and passes the values to callbacks, which
 * are also left to close the dialog. Labels start empty and receive their text in a TextBinding
 * callback, and both dialogs register a check for unsaved input.
 */
#include "ui/widget/album/album_creation_dialog.h"

#include "design_system/theme_binding.h"
#include "foundation/core/exception.h"
#include "i18n/text_binding.h"
#include "i18n/locale_settings.h"
#include "reactive/reactive.h"
#include "state/album/album_state.h"
#include "ui/components/ui_kit.h"
#include "widgets/progress_ring.h"
#include "widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

// Colours are looked up inside the callback, not captured, so each run styles the field with the
// current theme.
void styleAlbumField(QWidget *field) {
    ThemeBinding::bind(field, [field] {
        const AppColors c = UiKit::colors();
        field->setStyleSheet(QStringLiteral("background: %1; color: %2; border: none; border-radius: 8px; "
                                            "padding: 8px; font-size: 14px;")
                                 .arg(UiKit::hex(c.fill()), UiKit::hex(c.label())));
    });
}

namespace {

QPlainTextEdit *descriptionEdit(QWidget *parent) {
    auto *edit = new QPlainTextEdit(parent);
    // Tab would otherwise insert a tab character and hold keyboard users in the field.
    edit->setTabChangesFocus(true);
    // At most three lines tall; longer text scrolls.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 3 + 24);
    styleAlbumField(edit);
    return edit;
}

// Blank text becomes no value, so a description is not passed on as an empty string: " a " gives
// "a", three spaces give none.
std::optional<QString> trimmedOrNone(const QString &text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

AlbumCreationDialog::AlbumCreationDialog(ProviderContainer &container, std::optional<QString> parentAlbumId,
                                         std::function<void(const Album &)> onCreated, QWidget *parent)
    : DialogFrame(400, parent), _container(container), _parentAlbumId(std::move(parentAlbumId)),
      _onCreated(std::move(onCreated)) {
    setObjectName(u"albumCreationDialog"_s);
    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(8);
    auto *title = UiKit::label(QString(), 18, QFont::DemiBold, AppColorSlot::label, this);
    auto *nameLabel = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, this);
    _name = new QLineEdit(this);
    _name->setObjectName(u"albumNameField"_s);
    styleAlbumField(_name);
    auto *descriptionLabel = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, this);
    _description = descriptionEdit(this);
    _description->setObjectName(u"albumDescriptionField"_s);
    layout->addWidget(title);
    layout->addSpacing(12);
    layout->addWidget(nameLabel);
    layout->addWidget(_name);
    layout->addSpacing(8);
    layout->addWidget(descriptionLabel);
    layout->addWidget(_description);
    layout->addSpacing(12);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    _cancel = UiKit::textButton(QString(), QString(), AppColorSlot::secondaryLabel, this);
    _cancel->setObjectName(u"albumCreateCancel"_s);
    _create = UiKit::filledButton(QString(), QString(), AppColorSlot::accent, this);
    _create->setObjectName(u"albumCreateButton"_s);
    _create->setMinimumWidth(96);
    // The ring is a child of the button, centred in it by a layout, and stands in for the label
    // while the album is being created; setCreating() finds it by type.
    auto *ring = new ProgressRing(18, 2, Qt::white, _create);
    ring->hide();
    auto *ringLayout = new QHBoxLayout(_create);
    ringLayout->setContentsMargins(0, 0, 0, 0);
    ringLayout->addWidget(ring, 0, Qt::AlignCenter);
    buttons->addWidget(_cancel);
    buttons->addSpacing(8);
    buttons->addWidget(_create);
    layout->addLayout(buttons);

    const bool child = _parentAlbumId.has_value();
    TextBinding::bind(this, [=, this] {
        title->setText(child ? t().album().childAlbumCreate() : t().album().newAlbumCreate());
        nameLabel->setText(t().album().albumName());
        _name->setPlaceholderText(t().album().albumNameHint());
        descriptionLabel->setText(t().album().descriptionOptional());
        _description->setPlaceholderText(t().album().descriptionHint());
        _cancel->setText(t().common().cancel());
        // While the ring shows, the button text must stay empty, so a text update during creation
        // leaves it alone; setCreating(false) sets the current text afterwards.
        if (!_create->findChild<ProgressRing *>()->isVisible()) _create->setText(t().common().create());
    });
    // Typed input is not thrown away by Escape or a stray click outside.
    setUnsavedInputCheck([this] { return !_name->text().isEmpty() || !_description->toPlainText().isEmpty(); });
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_create, &QPushButton::clicked, this, [this] { launch(create(this), u"AlbumCreationDialog"_s); });
    _name->setFocus();
}

// Disabling both buttons stops a second click from starting another creation and Cancel from
// closing the dialog meanwhile.
void AlbumCreationDialog::setCreating(bool creating) {
    _create->setEnabled(!creating);
    _cancel->setEnabled(!creating);
    _create->setText(creating ? QString() : t().common().create());
    _create->findChild<ProgressRing *>()->setVisible(creating);
}

// Static, with a QPointer beside the raw pointer, because the dialog can be destroyed while the
// request is awaited. Code before the co_await may use the dialog freely; code after it must first
// pass the guard.
QCoro::Task<void> AlbumCreationDialog::create(AlbumCreationDialog *dialog) {
    QPointer<AlbumCreationDialog> guard(dialog);
    const QString name = dialog->_name->text().trimmed();
    // A name of spaces only counts as empty, and the check runs before the buttons are locked, so
    // nothing has to be undone.
    if (name.isEmpty()) {
        SnackBar::show(dialog, t().validation().enterAlbumName(), UiKit::error());
        co_return;
    }
    dialog->setCreating(true);
    // The input is a local built from the fields, so it lives in the coroutine frame and does not
    // change while the request runs.
    const CreateAlbum input({.parentAlbumId = dialog->_parentAlbumId,
                             .title = name,
                             .description = trimmedOrNone(dialog->_description->toPlainText()),
                             .coverImageId = std::nullopt,
                             .sortOrder = 0});
    auto repository = dialog->_container.read(albumRepositoryProvider);
    QString failure;
    std::optional<Album> created;
    // The catch block only records the text, so that success and failure both reach the guard
    // below before any widget is touched.
    try {
        created = co_await repository->createAlbum(input, dialog->_newAlbum.id());
    } catch (const std::exception &e) {
        failure = Exception::textOf(e);
    }
    if (!guard) co_return;
    if (created) {
        // The callback is copied first because accept() may lead to the dialog's destruction;
        // after that call no member is read.
        auto onCreated = dialog->_onCreated;
        dialog->accept();
        if (onCreated) onCreated(*created);
        co_return;
    }
    // The fields keep what was typed, so the user can press the button again.
    dialog->setCreating(false);
    SnackBar::show(dialog, t().album().createFailed(failure), UiKit::error());
}

AlbumEditDialog::AlbumEditDialog(const Album &album,
                                 std::function<void(QString title, std::optional<QString> description)> onSave,
                                 std::function<void()> onDelete, QWidget *parent)
    : DialogFrame(400, parent, 16) {
    setObjectName(u"albumEditDialog"_s);
    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(8);
    auto *title = UiKit::label(QString(), 18, QFont::DemiBold, AppColorSlot::label, this);
    auto *nameLabel = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, this);
    _title = new QLineEdit(album.title(), this);
    _title->setObjectName(u"albumTitleField"_s);
    styleAlbumField(_title);
    auto *descriptionLabel = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, this);
    _description = descriptionEdit(this);
    _description->setObjectName(u"albumDescriptionField"_s);
    // A missing description is shown as an empty field; trimmedOrNone() turns it back into none on
    // save.
    _description->setPlainText(album.description().value_or(QString()));
    layout->addWidget(title);
    layout->addSpacing(16);
    layout->addWidget(nameLabel);
    layout->addWidget(_title);
    layout->addSpacing(8);
    layout->addWidget(descriptionLabel);
    layout->addWidget(_description);
    layout->addSpacing(16);
    auto *buttons = new QHBoxLayout();
    _delete = UiKit::textButton(QString(), QString(), AppColorSlot::red, this);
    _delete->setObjectName(u"albumDeleteButton"_s);
    auto *cancel = UiKit::textButton(QString(), QString(), AppColorSlot::secondaryLabel, this);
    _save = UiKit::filledButton(QString(), QString(), AppColorSlot::accent, this);
    _save->setObjectName(u"albumSaveButton"_s);
    buttons->addWidget(_delete);
    // The stretch keeps Delete at the left, apart from Cancel and Save.
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addSpacing(12);
    buttons->addWidget(_save);
    layout->addLayout(buttons);
    TextBinding::bind(this, [=, this] {
        title->setText(t().album().editAlbum());
        nameLabel->setText(t().album().albumName());
        descriptionLabel->setText(t().album().description());
        _delete->setText(t().common().delete_());
        cancel->setText(t().common().cancel());
        _save->setText(t().common().save());
    });
    // Copies of the starting values, since the album reference may not outlive the constructor.
    const QString original = album.title();
    const QString originalDescription = album.description().value_or(QString());
    // Compares the raw text: typing and then restoring the original counts as unchanged, while an
    // added space counts as a change.
    setUnsavedInputCheck([this, original, originalDescription] {
        return _title->text() != original || _description->toPlainText() != originalDescription;
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_delete, &QPushButton::clicked, this, [onDelete] {
        if (onDelete) onDelete();
    });
    // An empty name keeps the dialog open and calls nothing. A name such as "  Trip " is passed on
    // as "Trip".
    connect(_save, &QPushButton::clicked, this, [this, onSave] {
        const QString name = _title->text().trimmed();
        if (name.isEmpty()) {
            SnackBar::show(this, t().validation().enterAlbumName(), UiKit::error());
            return;
        }
        if (onSave) onSave(name, trimmedOrNone(_description->toPlainText()));
    });
    _title->setFocus();
}

} // namespace kivelo
