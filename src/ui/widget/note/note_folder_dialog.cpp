/*
 * Collects an emoji and a name for a note folder and sends them to the folder notifier, as an
 * update when a folder was passed in and as a create otherwise. The emoji button opens the picker,
 * showCategory() refills its grid, and chooseEmoji() sets both the pending emoji and a list of
 * recent ones shared between dialogs. runSave() is a coroutine that locks the buttons while the
 * request runs, then either accepts the dialog or unlocks it for another try.
 */
#include "ui/widget/note/note_folder_dialog.h"

#include "design_system/app_theme.h"
#include "i18n/locale_settings.h"
#include "design_system/theme_binding.h"
#include "foundation/core/exception.h"
#include "i18n/translation_provider.h"
#include "state/note/note_state.h"
#include "ui/components/ui_kit.h"
#include "widgets/snack_bar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// The picker's emoji set: a category icon and its emojis. Recently chosen ones come first.
struct EmojiCategory {
    QString icon;
    QStringList emojis;
};

// Built on the first call. A position in this list is the index that showCategory() takes, so
// reordering the entries also renumbers the object names of the bar's buttons.
const QList<EmojiCategory> &categories() {
    static const QList<EmojiCategory> all{
        {u"😀"_s, {u"😀"_s, u"😃"_s, u"😄"_s, u"😁"_s, u"😆"_s, u"😅"_s, u"😂"_s, u"🙂"_s, u"😉"_s, u"😊"_s, u"😍"_s,
                  u"😘"_s, u"😎"_s, u"🤔"_s, u"😴"_s, u"🥳"_s, u"😇"_s, u"🤗"_s, u"😌"_s, u"😋"_s, u"🤩"_s}},
        {u"🐶"_s, {u"🐶"_s, u"🐱"_s, u"🐭"_s, u"🐰"_s, u"🦊"_s, u"🐻"_s, u"🐼"_s, u"🐨"_s, u"🐯"_s, u"🦁"_s, u"🐮"_s,
                  u"🐷"_s, u"🐸"_s, u"🐵"_s, u"🐔"_s, u"🐧"_s, u"🐦"_s, u"🌱"_s, u"🌸"_s, u"🌻"_s, u"🌳"_s}},
        {u"🍎"_s, {u"🍎"_s, u"🍊"_s, u"🍋"_s, u"🍌"_s, u"🍉"_s, u"🍇"_s, u"🍓"_s, u"🍒"_s, u"🥑"_s, u"🥕"_s, u"🌽"_s,
                  u"🍞"_s, u"🧀"_s, u"🍳"_s, u"🍕"_s, u"🍣"_s, u"🍜"_s, u"🍰"_s, u"☕"_s, u"🍵"_s, u"🍺"_s}},
        {u"⚽"_s, {u"⚽"_s, u"🏀"_s, u"🏈"_s, u"⚾"_s, u"🎾"_s, u"🏐"_s, u"🎱"_s, u"🏓"_s, u"🎨"_s, u"🎬"_s, u"🎤"_s,
                  u"🎧"_s, u"🎹"_s, u"🎸"_s, u"🎮"_s, u"🎲"_s, u"🧩"_s, u"🎯"_s, u"🏆"_s, u"🎁"_s, u"🎉"_s}},
        {u"✈️"_s, {u"✈️"_s, u"🚗"_s, u"🚕"_s, u"🚌"_s, u"🚲"_s, u"🚆"_s, u"🚢"_s, u"🏠"_s, u"🏡"_s, u"🏫"_s, u"🏥"_s,
                   u"🏖️"_s, u"⛰️"_s, u"🗻"_s, u"🏕️"_s, u"🌍"_s, u"🗺️"_s, u"🧳"_s, u"⛺"_s, u"🎡"_s, u"🌃"_s}},
        {u"💡"_s, {u"📁"_s, u"📂"_s, u"📋"_s, u"📝"_s, u"📚"_s, u"📖"_s, u"💼"_s, u"💡"_s, u"🔑"_s, u"🔒"_s, u"📌"_s,
                  u"📎"_s, u"✂️"_s, u"🖊️"_s, u"📅"_s, u"💰"_s, u"💊"_s, u"🛒"_s, u"🧺"_s, u"🧹"_s, u"❤️"_s}},
    };
    return all;
}

// Recently chosen emojis (newest first, up to 28), kept for the session.
QStringList &recents() {
    // A function-local static, so a dialog opened later starts with the emojis chosen in an
    // earlier one.
    static QStringList list;
    return list;
}

} // namespace

// Whether _folder holds a value decides the title, the save caption and, later, which request
// runSave() sends. The picker's grid stays empty until togglePicker() opens it.
NoteFolderDialog::NoteFolderDialog(ProviderContainer &container, std::optional<NoteFolder> folder, QWidget *parent)
    : DialogFrame(400, parent), _container(container), _folder(std::move(folder)) {
    setObjectName(u"noteFolderDialog"_s);
    // A folder with no emoji, or an empty one, starts with 📁, and that default is then saved even
    // if only the name was changed.
    _emoji = _folder && _folder->emoji() && !_folder->emoji()->isEmpty() ? *_folder->emoji() : u"📁"_s;
    const bool editing = _folder.has_value();
    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(UiKit::label(editing ? t().note().folder().edit() : t().note().folder().add(), 18,
                                    QFont::Bold, AppColorSlot::label, this));
    auto *row = new QHBoxLayout();
    _emojiButton = new QPushButton(_emoji, this);
    _emojiButton->setObjectName(u"noteFolderEmoji"_s);
    _emojiButton->setFixedSize(48, 48);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the name
    // field would click one. The other buttons made in this class switch it off for the same
    // reason.
    _emojiButton->setAutoDefault(false);
    ThemeBinding::bind(_emojiButton, [b = _emojiButton] {
        b->setStyleSheet(u"QPushButton { background: %1; border: none; border-radius: 10px; font-size: 24px; }"_s.arg(
            UiKit::hex(AppTheme::colors().fill())));
    });
    connect(_emojiButton, &QPushButton::clicked, this, [this] { togglePicker(); });
    row->addWidget(_emojiButton);
    _name = new QLineEdit(_folder ? _folder->name() : QString(), this);
    _name->setObjectName(u"noteFolderName"_s);
    _name->setPlaceholderText(t().note().folder().folderName());
    ThemeBinding::bind(_name, [field = _name] {
        const AppColors c = AppTheme::colors();
        field->setStyleSheet(u"QLineEdit { background: transparent; color: %1; border: 1px solid %2; border-radius: 8px; "
                             "padding: 8px; font-size: 14px; } QLineEdit:focus { border-color: %3; }"_s.arg(
                                 UiKit::hex(c.label()), UiKit::hex(c.separator()), UiKit::hex(c.accent())));
    });
    row->addWidget(_name, 1);
    layout->addLayout(row);

    // The picker: a category bar above a grid of 7 columns.
    _picker = new QWidget(this);
    _picker->setObjectName(u"noteEmojiPicker"_s);
    _picker->setFixedHeight(280);
    auto *pickerLayout = new QVBoxLayout(_picker);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout();
    // The index goes into both the click handler and the object name: -1 means the recent emojis,
    // 0 the first entry of categories().
    const auto addCategory = [this, bar](const QString &icon, int index) {
        auto *b = new QPushButton(icon, _picker);
        b->setFlat(true);
        b->setAutoDefault(false);
        b->setFixedSize(32, 32);
        b->setObjectName(u"noteEmojiCategory%1"_s.arg(index));
        connect(b, &QPushButton::clicked, this, [this, index] { showCategory(index); });
        bar->addWidget(b);
    };
    addCategory(u"🕘"_s, -1);
    for (int i = 0; i < categories().size(); ++i) addCategory(categories().at(i).icon, i);
    bar->addStretch();
    pickerLayout->addLayout(bar);
    auto *scroll = new QScrollArea(_picker);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _gridHolder = new QWidget(scroll);
    _grid = new QGridLayout(_gridHolder);
    _grid->setSpacing(4);
    scroll->setWidget(_gridHolder);
    ThemeBinding::bind(scroll, [scroll] {
        scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: %1; border-radius: 8px; }"_s.arg(
            UiKit::hex(AppTheme::colors().secondaryBackground())));
    });
    pickerLayout->addWidget(scroll, 1);
    _picker->hide();
    layout->addWidget(_picker);
    layout->addStretch();

    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    _cancel = UiKit::textButton(QString(), t().common().cancel(), AppColorSlot::label, this);
    _cancel->setObjectName(u"noteFolderCancel"_s);
    _save = UiKit::filledButton(QString(), editing ? t().common().save() : t().common().add(), AppColorSlot::accent, this);
    _save->setObjectName(u"noteFolderSave"_s);
    _save->setAutoDefault(false);
    _cancel->setAutoDefault(false);
    buttons->addWidget(_cancel);
    buttons->addWidget(_save);
    layout->addLayout(buttons);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_save, &QPushButton::clicked, this, [this] { launch(runSave(this), u"NoteFolderDialog"_s); });
    // True only while a request is running; text typed but not yet sent does not count here.
    setUnsavedInputCheck([this] { return _saving; });
    // Enter does not save (the Save button does); Escape cancels.
    setEscapeCancels(true);
    _name->setFocus();
}

void NoteFolderDialog::togglePicker() {
    if (_picker->isVisible()) {
        _picker->hide();
        return;
    }
    showCategory(-1); // opens on the recently chosen ones
    _picker->show();
}

// An index below 0 shows the recent emojis. Any other index goes unchecked into categories().at(),
// so it must be smaller than that list's size.
void NoteFolderDialog::showCategory(int index) {
    // takeAt() hands over the layout item but leaves its widget alive under _gridHolder, so both
    // are deleted; otherwise old buttons would linger beneath the new ones. Immediate deletion
    // works because the clicks that lead here come from the category bar or the emoji button, not
    // from a button in the grid.
    while (QLayoutItem *item = _grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QStringList emojis = index < 0 ? recents() : categories().at(index).emojis;
    if (emojis.isEmpty()) {
        auto *none = UiKit::label(u"No Recents"_s, 13, QFont::Normal, AppColorSlot::secondaryLabel, _gridHolder);
        _grid->addWidget(none, 0, 0, 1, 7, Qt::AlignCenter);
        return;
    }
    for (int i = 0; i < emojis.size(); ++i) {
        auto *b = new QPushButton(emojis.at(i), _gridHolder);
        b->setFlat(true);
        b->setAutoDefault(false);
        b->setFixedSize(44, 44);
        b->setStyleSheet(u"font-size: 28px; border: none;"_s);
        b->setObjectName(u"noteEmoji_%1"_s.arg(i));
        const QString emoji = emojis.at(i);
        connect(b, &QPushButton::clicked, this, [this, emoji] { chooseEmoji(emoji); });
        // Fills row by row: i = 9 lands in row 1, column 2, and 28 recent emojis take 4 rows.
        _grid->addWidget(b, i / 7, i % 7);
    }
}

void NoteFolderDialog::chooseEmoji(const QString &emoji) {
    _emoji = emoji;
    _emojiButton->setText(emoji);
    // Removing before prepending moves a repeated choice to the front without a duplicate: from 🐶
    // 🍎 ⚽, choosing ⚽ gives ⚽ 🐶 🍎. A 29th different emoji pushes out the oldest.
    recents().removeAll(emoji);
    recents().prepend(emoji);
    while (recents().size() > 28) recents().removeLast();
    // Only hides the picker, so the button whose click is being handled stays alive. The new order
    // shows when the recent ones are next loaded.
    _picker->hide();
}

// Static with an explicit self, because the dialog may be destroyed during the await; after it,
// self is off limits until the guard has been checked. An empty name returns before any state
// changes, so nothing needs unlocking.
QCoro::Task<void> NoteFolderDialog::runSave(NoteFolderDialog *self) {
    const QString name = self->_name->text().trimmed();
    if (name.isEmpty()) {
        SnackBar::show(self, t().note().folder().inputFolderName(), UiKit::error());
        co_return;
    }
    ObjectGuard guard(self);
    self->_saving = true;
    self->_save->setEnabled(false);
    self->_cancel->setEnabled(false);
    // Taken while self surely exists, so that the container can be used after the await without
    // going through the dialog.
    ProviderContainer &container = self->_container;
    auto &folders = container.notifier(noteFolderNotifierProvider);
    bool ok = false;
    if (self->_folder) {
        ok = co_await folders.updateFolder(self->_emoji, self->_folder->id(), name);
    } else {
        ok = co_await folders.createFolder(self->_emoji, name, self->_create.id());
    }
    // Comes before the guard check and ignores the outcome, so the folder list is invalidated even
    // if the dialog has gone or the save failed.
    container.invalidate(noteFoldersProvider);
    if (!guard) co_return;
    self->_saving = false;
    self->_save->setEnabled(true);
    self->_cancel->setEnabled(true);
    if (!ok) {
        // Stays open with what was typed.
        SnackBar::show(self, t().error().occurred(container.read(noteFolderNotifierProvider).errorText()),
                       UiKit::error());
        co_return;
    }
    self->accept();
}

// open() returns at once, so the coroutine waits for finished, which follows accept and reject
// alike. The caller learns that the dialog closed, not whether a folder was saved.
QCoro::Task<void> showNoteFolderDialog(QWidget *parent, ProviderContainer &container, std::optional<NoteFolder> folder) {
    auto *dialog = new NoteFolderDialog(container, std::move(folder), parent);
    dialog->open();
    co_await qCoro(dialog, &QDialog::finished);
}

// Not a coroutine itself: it passes on the inner task, and the empty optional selects the create
// path.
QCoro::Task<void> showAddNoteFolderDialog(QWidget *parent, ProviderContainer &container) {
    return showNoteFolderDialog(parent, container, std::nullopt);
}

QCoro::Task<void> showEditNoteFolderDialog(QWidget *parent, ProviderContainer &container, NoteFolder folder) {
    return showNoteFolderDialog(parent, container, std::move(folder));
}

} // namespace kivelo
