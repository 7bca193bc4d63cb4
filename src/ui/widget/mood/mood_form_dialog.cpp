/*
 * Builds the dialog that records a new mood or edits a stored one, and runs its save, delete and
 * date picking as coroutines. The constructor takes the starting values from the given mood or
 * from defaults, builds header, body and actions, and only then writes the values into the
 * widgets. User actions change plain fields such as the date, the mood type and the picture lists,
 * and the render methods copy those into the widgets. A submit or delete locks the buttons, awaits
 * the notifier and ends in finishWrite, which closes the dialog or unlocks it. The coroutines test
 * a guard after their waits, because the dialog may be gone by then.
 */
#include "ui/widget/mood/mood_form_dialog.h"
#include "ui/widget/mood/mood_dialog_parts.h"

#include "data/service/media_file_check.h"
#include "design_system/material_icon.h"
#include "i18n/locale_settings.h"
#include "design_system/theme_binding.h"
#include "foundation/core/timestamp.h"
#include "foundation/core/uuid.h"
#include "i18n/text_binding.h"
#include "state/mood/mood_notifiers.h"
#include "state/mood/mood_state.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/mood/mood_emoji_selector.h"
#include "ui/widget/mood/mood_icon.h"
#include "ui/widget/mood/mood_picture_tile.h"
#include "widgets/date_picker.h"
#include "widgets/snack_bar.h"
#include "foundation/core/app_clock.h"
#include "foundation/core/household_zone.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// The text comes as a function and not as a string, so the binding can ask for it again. The label
// starts empty and is filled only by that binding.
QLabel *caption(QWidget *parent, std::function<QString()> text) {
    auto *label = UiKit::label(QString(), 16, QFont::DemiBold, AppColorSlot::label, parent);
    TextBinding::bind(label, [label, text] { label->setText(text()); });
    return label;
}

// Moves a time outside the allowed days to the nearest allowed one and keeps its time of day: 4
// May 2019 08:30 becomes 1 January 2020 08:30. Only the dates are compared, so a late hour on the
// last day passes unchanged.
QDateTime clampedToRange(const QDateTime &time) {
    if (time.date() < MoodFormDialog::firstDay()) return HouseholdZone::at(MoodFormDialog::firstDay(), time.time());
    if (time.date() > MoodFormDialog::lastDay()) return HouseholdZone::at(MoodFormDialog::lastDay(), time.time());
    return time;
}

} // namespace

// The order of steps matters here: isEditing() reads _mood, so _mood must be set before the title
// and the buttons are built, and the build methods must have created the widgets before the values
// are written into them.
MoodFormDialog::MoodFormDialog(ProviderContainer &container, std::optional<DailyMood> mood,
                               std::optional<QDateTime> initialDate, QWidget *parent)
    : DialogFrame(500, parent, 16), _ref(container, this), _mood(std::move(mood)) {
    setObjectName(u"moodFormDialog"_s);
    setCardMaximumHeight(700);
    // A stored mood keeps its date as it is; only the starting date of a new one is clamped. For a
    // new mood _moodType stays empty, and handleSubmit refuses to save until one is chosen.
    if (_mood) {
        _recordedAt = _mood->recordedAtLocal();
        _moodType = _mood->moodType();
        _existing = _mood->images();
    } else {
        _newMoodId = Uuid::v4();
        _recordedAt = clampedToRange(initialDate.value_or(AppClock::now()));
    }
    TextBinding::bind(this, [this] { setWindowTitle(isEditing() ? t().mood().edit() : t().mood().record()); });
    // Escape or a click outside never throw away what was entered.
    setUnsavedInputCheck([this] { return hasTypedInput(); });

    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(buildHeader());
    QScrollArea *scroll = moodBodyScroll(buildBody(), this);
    // The stretch factor gives the scroll area the height left over, so the header and the buttons
    // stay in view while the body scrolls.
    layout->addWidget(scroll, 1);
    layout->addWidget(buildActions());
    if (_mood && _mood->diaryText()) {
        // Setting the text fires the textChanged handler, which writes to _counter, so this has to
        // come after buildBody.
        _diary->setPlainText(*_mood->diaryText());
    }
    _private->setChecked(_mood && _mood->isPrivate());
    _selector->setSelected(_moodType);
    renderDate();
    renderPictures();
    // Needed although textChanged also renders the counter: a new mood sets no text, so that
    // signal has not fired and the counter would stay blank.
    renderCounter();
    _selector->setFocus();
}

QWidget *MoodFormDialog::buildHeader() {
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *title = UiKit::label(QString(), 20, QFont::Bold, AppColorSlot::label, header);
    title->setObjectName(u"moodFormTitle"_s);
    TextBinding::bind(title, [this, title] { title->setText(isEditing() ? t().mood().edit() : t().mood().record()); });
    row->addWidget(title, 1);
    // Closes at any time, also while a save runs (the save goes on).
    auto *close = UiKit::iconButton(u"close"_s, 22, AppColorSlot::secondaryLabel, header);
    close->setObjectName(u"moodFormClose"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    return header;
}

// The body is created without a parent; the constructor hands it to moodBodyScroll, which puts it
// into the scroll area.
QWidget *MoodFormDialog::buildBody() {
    auto *body = new QWidget();
    body->setObjectName(u"moodFormBody"_s);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    _dateBox = new QPushButton(body);
    _dateBox->setObjectName(u"moodFormDate"_s);
    _dateBox->setCursor(Qt::PointingHandCursor);
    _dateBox->setIconSize(QSize(18, 18));
    // The icon is a pixmap painted in a fixed colour, so a new theme needs a new pixmap as well as
    // a new style sheet. Both are therefore set in the binding.
    ThemeBinding::bind(_dateBox, [this] {
        const AppColors c = UiKit::colors();
        _dateBox->setIcon(QIcon(MaterialIcon::pixmap(u"calendar_today"_s, 18, c.secondaryLabel(), 2.0)));
        _dateBox->setStyleSheet(u"QPushButton { background: %1; color: %2; border: none; border-radius: 8px; "
                                "padding: 8px 12px; font-size: 14px; text-align: left; }"_s
                                    .arg(UiKit::hex(c.tertiaryFill()), UiKit::hex(c.label())));
    });
    connect(_dateBox, &QPushButton::clicked, this, [this] { pickDate(); });
    auto *dateRow = new QHBoxLayout();
    dateRow->addWidget(_dateBox);
    dateRow->addStretch();
    layout->addLayout(dateRow);
    layout->addSpacing(24);

    layout->addWidget(caption(body, [] { return t().mood().question(); }));
    layout->addSpacing(16);
    _selector = new MoodEmojiSelector(48, body);
    _selector->setObjectName(u"moodFormSelector"_s);
    // The choice is copied into _moodType because handleSubmit, runSubmit and hasTypedInput read
    // that field and do not ask the selector.
    connect(_selector, &MoodEmojiSelector::moodChosen, this, [this](int mood) { _moodType = mood; });
    layout->addWidget(_selector);
    layout->addSpacing(24);

    layout->addWidget(caption(body, [] { return t().mood().comment(); }));
    layout->addSpacing(8);
    _diary = new QPlainTextEdit(body);
    _diary->setObjectName(u"moodFormDiary"_s);
    // Tab moves on to the next field instead of putting a tab character into the diary.
    _diary->setTabChangesFocus(true);
    // Room for four lines of text. Of the 36 extra pixels, 24 are the 12 pixel padding that the
    // style sheet puts above and below the text. With a line spacing of 17 the box is 4 * 17 + 36
    // = 104 pixels high.
    _diary->setFixedHeight(4 * _diary->fontMetrics().lineSpacing() + 36);
    TextBinding::bind(_diary, [this] { _diary->setPlaceholderText(t().mood().commentPlaceholder()); });
    ThemeBinding::bind(_diary, [this] {
        const AppColors c = UiKit::colors();
        _diary->setStyleSheet(u"QPlainTextEdit { background: %1; color: %2; border: none; border-radius: 12px; "
                              "padding: 12px; font-size: 14px; }"_s.arg(UiKit::hex(c.tertiaryFill()), UiKit::hex(c.label())));
        // The placeholder takes its colour from the palette, as the style sheet above sets only
        // the colour of typed text.
        QPalette palette = _diary->palette();
        palette.setColor(QPalette::PlaceholderText, c.tertiaryLabel());
        _diary->setPalette(palette);
    });
    // The limit counts what the user sees: an emoji or a letter with its accents is one.
    connect(_diary, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = _diary->toPlainText();
        // Runs after typing and pasting alike. The cut is made at the end of the text: pasting 520
        // characters into an empty diary keeps the first 500, and a letter typed in the middle of
        // a full diary pushes out the last one.
        if (visibleCharacterCount(text) > kDiaryLimit) {
            const QString cut = truncatedToVisibleCharacters(text, kDiaryLimit);
            QTextCursor cursor = _diary->textCursor();
            // The cursor position is saved first, because setPlainText moves the cursor to the
            // start. It is limited to the length of the cut text, since a position past the end
            // cannot be set.
            const int position = std::min<int>(cursor.position(), int(cut.size()));
            // Without the blocker setPlainText would emit textChanged and enter this handler
            // again. It ends with the block, and the counter is rendered once below for both
            // cases.
            QSignalBlocker block(_diary);
            _diary->setPlainText(cut);
            cursor = _diary->textCursor();
            cursor.setPosition(position);
            _diary->setTextCursor(cursor);
        }
        renderCounter();
    });
    layout->addWidget(_diary);
    _counter = UiKit::label(QString(), 11, QFont::Normal, AppColorSlot::tertiaryLabel, body);
    _counter->setObjectName(u"moodFormCounter"_s);
    _counter->setAlignment(Qt::AlignTrailing);
    layout->addWidget(_counter);
    layout->addSpacing(16);

    auto *pictures = new QWidget(body);
    pictures->setObjectName(u"moodFormPictures"_s);
    moodPanelFill(pictures, u"#moodFormPictures"_s, 12);
    auto *picturesLayout = new QVBoxLayout(pictures);
    picturesLayout->setContentsMargins(16, 16, 16, 16);
    picturesLayout->setSpacing(12);
    auto *pictureHead = new QHBoxLayout();
    pictureHead->addWidget(caption(pictures, [] { return t().mood().photo(); }), 1);
    auto *add = UiKit::iconButton(u"add_photo_alternate"_s, 22, AppColorSlot::accent, pictures);
    add->setObjectName(u"moodFormAddPhoto"_s);
    TextBinding::bind(add, [add] { add->setToolTip(t().mood().addPhoto()); });
    connect(add, &QPushButton::clicked, this, [this] { pickImages(); });
    pictureHead->addWidget(add);
    picturesLayout->addLayout(pictureHead);
    _strip = new QWidget(pictures);
    // The height equals the tile size of 80 that renderPictures passes to each picture tile.
    _strip->setFixedHeight(80);
    _stripLayout = new QHBoxLayout(_strip);
    _stripLayout->setContentsMargins(0, 0, 0, 0);
    _stripLayout->setSpacing(8);
    QScrollArea *stripScroll = moodPictureStripScroll(_strip, 92, pictures);
    // The scroll area, its viewport and the strip are transparent so that the fill of the
    // surrounding panel shows through.
    stripScroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    stripScroll->setObjectName(u"moodFormStrip"_s);
    picturesLayout->addWidget(stripScroll);
    layout->addWidget(pictures);
    layout->addSpacing(16);

    auto *privateRow = new QHBoxLayout();
    privateRow->setSpacing(6);
    _private = new QCheckBox(body);
    _private->setObjectName(u"moodFormPrivate"_s);
    privateRow->addWidget(_private);
    auto *privateLabel = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, body);
    TextBinding::bind(privateLabel, [privateLabel] { privateLabel->setText(t().mood().private_()); });
    privateRow->addWidget(privateLabel, 1);
    layout->addLayout(privateRow);
    layout->addStretch();
    return body;
}

// The delete button exists only for a stored mood. For a new one _delete stays null, which is why
// setSaving tests each button before using it.
QWidget *MoodFormDialog::buildActions() {
    auto *actions = new QWidget(this);
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (isEditing()) {
        _delete = UiKit::textButton(QString(), QString(), AppColorSlot::red, actions);
        _delete->setObjectName(u"moodFormDelete"_s);
        TextBinding::bind(_delete, [this] { _delete->setText(t().common().delete_()); });
        connect(_delete, &QPushButton::clicked, this, [this] { handleDelete(); });
        row->addWidget(_delete);
    }
    // The stretch keeps delete at the leading edge and pushes cancel and submit to the trailing
    // edge.
    row->addStretch();
    _cancel = UiKit::textButton(QString(), QString(), AppColorSlot::secondaryLabel, actions);
    _cancel->setObjectName(u"moodFormCancel"_s);
    TextBinding::bind(_cancel, [this] { _cancel->setText(t().common().cancel()); });
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(_cancel);
    _submit = UiKit::filledButton(QString(), QString(), AppColorSlot::accent, actions);
    _submit->setObjectName(u"moodFormSubmit"_s);
    TextBinding::bind(_submit, [this] {
        _submit->setText(isEditing() ? t().common().save() : t().mood().recordButton());
    });
    connect(_submit, &QPushButton::clicked, this, [this] { handleSubmit(); });
    row->addWidget(_submit);
    return actions;
}

// Only the day is shown. The time of day stays in _recordedAt and is sent with the save.
void MoodFormDialog::renderDate() {
    const QString text = UiKit::formatDate(Timestamp::fromDateTime(_recordedAt), u"yMMMEd"_s);
    _dateBox->setText(text + u"  ▾"_s);
}

// Uses the same count as the limit check, so the number shown and the cut agree: a diary of eleven
// letters and one emoji shows 12/500.
void MoodFormDialog::renderCounter() {
    _counter->setText(u"%1/%2"_s.arg(visibleCharacterCount(_diary->toPlainText())).arg(kDiaryLimit));
}

// Rebuilds the whole strip from the lists: first the stored pictures not marked as removed, then
// the new files. Any code that changes one of the lists has to call this afterwards, now or
// deferred.
void MoodFormDialog::renderPictures() {
    // takeAt hands over the layout item but not its widget, so the two are deleted separately. The
    // trailing stretch is an item without a widget, hence the test.
    while (QLayoutItem *item = _stripLayout->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    bool any = false;
    for (const AppImage &image : _existing) {
        // Removed pictures stay in _existing and are filtered out here by id, so _existing remains
        // the full list of what is stored.
        const bool removed = std::any_of(_removed.cbegin(), _removed.cend(),
                                         [&](const AppImage &r) { return r.id() == image.id(); });
        if (removed) continue;
        auto *tile = new MoodPictureTile(image, 80, _strip);
        // The id is copied for the callback, which runs long after the loop's reference to the
        // image has ended.
        const QString id = image.id();
        tile->setOnRemove([this, id] { removeExistingPicture(id); });
        _stripLayout->addWidget(tile);
        any = true;
    }
    for (int i = 0; i < _newFiles.size(); ++i) {
        auto *tile = new MoodPictureTile(_newFiles.at(i), 80, _strip);
        // The index fits the list as it was when the tile was made, so each removal must be
        // followed by a rebuild. With files a, b and c, removing b leaves a and c, and the new
        // tile of c carries index 1.
        tile->setOnRemove([this, i] {
            if (i < _newFiles.size()) _newFiles.removeAt(i);
            // The rebuild waits for the next turn of the event loop, so the strip is not torn down
            // inside the callback of one of its own tiles. Passing the dialog as context drops the
            // call if the dialog is destroyed first.
            QTimer::singleShot(0, this, [this] { renderPictures(); });
        });
        _stripLayout->addWidget(tile);
        any = true;
    }
    _stripLayout->addStretch();
    // The strip's parent is the viewport and the viewport's parent is the scroll area, so this
    // hides the whole scroll area when there is no tile. A further widget placed in between would
    // make it hide the wrong one.
    _strip->parentWidget()->parentWidget()->setVisible(any);
}

// Only marks the picture: nothing is deleted until a save passes _removed to updateMood. An id
// that is not in _existing marks nothing.
void MoodFormDialog::removeExistingPicture(const QString &imageId) {
    for (const AppImage &image : _existing) {
        if (image.id() == imageId) _removed.append(image);
    }
    QTimer::singleShot(0, this, [this] { renderPictures(); });
}

void MoodFormDialog::addPictureFiles(const QStringList &paths) {
    // Checked when picked, so a file that is no picture never shows as a tile nor reaches the upload.
    QStringList refused;
    for (const QString &path : paths) {
        // A result here is the message why the file is refused. One bad file does not stop the
        // others: of three files with one refused, two become tiles and the third is named in the
        // error.
        if (const auto problem = MediaFileCheck::problem(path, MediaFileCheck::Accept::pictures)) {
            refused.append(*problem);
        } else {
            _newFiles.append(path);
        }
    }
    renderPictures();
    if (!refused.isEmpty()) SnackBar::show(this, t().error().generic(refused.join(u"; "_s)), UiKit::error());
}

// Compares the form with the stored mood, or with an empty form for a new one. A missing diary
// counts as an empty text, so opening a mood without a diary is no change.
bool MoodFormDialog::hasTypedInput() const {
    const bool diaryChanged = _diary->toPlainText() != (_mood ? _mood->diaryText().value_or(QString()) : QString());
    // Two optionals are compared, so a new mood counts as changed once any mood is chosen. For a
    // stored mood of 3, choosing 4 is a change and going back to 3 undoes it.
    const bool moodChanged = _moodType != (_mood ? std::optional<int>(_mood->moodType()) : std::nullopt);
    return diaryChanged || moodChanged || !_newFiles.isEmpty() || !_removed.isEmpty();
}

std::optional<QString> MoodFormDialog::diaryToSend() const {
    const QString text = truncatedToVisibleCharacters(_diary->toPlainText(), kDiaryLimit);
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// Keeps the hour and minute and drops the seconds: 3 March 14:37:52 moved to 5 March gives 5 March
// 14:37:00, built in the household's zone.
void MoodFormDialog::applyPickedDate(const QDate &date) {
    const QTime time = _recordedAt.time();
    _recordedAt = HouseholdZone::at(date, QTime(time.hour(), time.minute()));
    renderDate();
}

void MoodFormDialog::pickDate() { launch(runPickDate(this), u"MoodFormDialog"_s); }

QCoro::Task<void> MoodFormDialog::runPickDate(MoodFormDialog *self) {
    ObjectGuard guard(self);
    // The picker ends one day after now, or at lastDay() if that is earlier. On 10 June the last
    // day offered is 11 June.
    const QDate last = std::min(AppClock::now().addSecs(86400).date(), lastDay());
    // A date outside the picker's range is only shown at the nearest day it offers; _recordedAt
    // itself changes only when the user accepts.
    const QDate shown = std::clamp(self->_recordedAt.date(), firstDay(), last);
    // The picker is a child of the dialog and can be destroyed with it during the wait, so it is
    // held by a pointer that turns null.
    QPointer<DatePickerDialog> picker = new DatePickerDialog(shown, firstDay(), last, self);
    picker->open();
    const int result = co_await qCoro(picker.data(), &QDialog::finished);
    if (!guard || !picker) co_return;
    if (result == QDialog::Accepted && picker->selectedDate().isValid()) {
        self->applyPickedDate(picker->selectedDate());
    }
}

namespace {

// One picker shared by all dialogs, kept in a function-local static that is created on first use.
// It stays empty until setFilePicker sets one.
std::function<QStringList(QWidget *)> &moodFilePicker() {
    static std::function<QStringList(QWidget *)> picker;
    return picker;
}

} // namespace

void MoodFormDialog::setFilePicker(std::function<QStringList(QWidget *)> picker) {
    moodFilePicker() = std::move(picker);
}

void MoodFormDialog::pickImages() {
    // A picker that was set replaces the file dialog completely. Both ways treat an empty list, as
    // after a cancel, as nothing to add.
    if (moodFilePicker()) {
        const QStringList files = moodFilePicker()(this);
        if (!files.isEmpty()) addPictureFiles(files);
        return;
    }
    // The filter lists each ending in small and capital letters, since name filters can be case
    // sensitive depending on the platform.
    const QStringList files = QFileDialog::getOpenFileNames(
        this, t().mood().addPhoto(), QString(),
        u"Images (*.png *.PNG *.jpg *.JPG *.jpeg *.JPEG *.gif *.GIF *.webp *.WEBP *.heic *.HEIC)"_s);
    if (!files.isEmpty()) addPictureFiles(files);
}

// Locks or unlocks the three action buttons and whether the dialog can be dismissed. The input
// fields stay enabled, so runSubmit copies what it needs before it waits.
void MoodFormDialog::setSaving(bool saving) {
    _saving = saving;
    for (QPushButton *button : {_delete, _cancel, _submit}) {
        if (button) button->setEnabled(!saving);
    }
    setDismissible(!saving);
}

void MoodFormDialog::handleSubmit() {
    // A second call while a write runs is ignored, which also covers calls that do not come
    // through the disabled button.
    if (_saving) return;
    // runSubmit dereferences _moodType without a test, so the check for a chosen mood has to stay
    // in front of it.
    if (!_moodType) {
        SnackBar::show(this, t().validation().selectMood(), UiKit::colors().red());
        return;
    }
    launch(runSubmit(this), u"MoodFormDialog"_s);
}

void MoodFormDialog::finishWrite(bool ok) {
    // Every mood view reloads, whatever the outcome: a failed write may have changed nothing or,
    // on a lost answer, everything.
    _ref.invalidate(monthlyMoodsProvider);
    _ref.invalidate(filteredMoodsProvider);
    _ref.invalidate(recentMemberMoodsProvider);
    if (ok) {
        accept();
        return;
    }
    // After a failure the form is unlocked with its fields untouched, so the user can try again.
    // The message is read from the notifier's state, as only the success flag is passed in.
    setSaving(false);
    SnackBar::show(this, moodWriteFailedText(_ref.read(moodNotifierProvider).errorText()), UiKit::colors().red());
}

QCoro::Task<void> MoodFormDialog::runSubmit(MoodFormDialog *self) {
    ObjectGuard guard(self);
    self->setSaving(true);
    auto &notifier = self->_ref.notifier(moodNotifierProvider);
    // The values are read once before the wait, so what the user types while the save runs does
    // not change this save.
    const std::optional<QString> diary = self->diaryToSend();
    const bool isPrivate = self->_private->isChecked();
    const int moodType = *self->_moodType;
    const QStringList files = self->_newFiles;
    const QDateTime at = self->_recordedAt;
    MoodSaveResult result;
    if (self->_mood) {
        result = co_await notifier.updateMood(self->_removed, diary, self->_mood->id(), isPrivate, moodType, files, at);
    } else {
        // The same _newMoodId is sent on each attempt of this dialog.
        result = co_await notifier.createMood(diary, isPrivate, moodType, files, at, self->_newMoodId);
    }
    // The wait may outlive the dialog, so self must not be touched once the guard is empty.
    if (!guard) co_return;
    // Runs before finishWrite unlocks the form, so the next submit already starts from the
    // adjusted picture lists.
    if (!result.ok) self->keepStoredPictures(result.storedPictures);
    self->finishWrite(result.ok);
}

void MoodFormDialog::keepStoredPictures(const QList<std::pair<QString, AppImage>> &stored) {
    // Pictures the failed save stored with the mood are shown as stored ones from now on, so the
    // next attempt neither uploads nor links them again.
    for (const auto &[file, image] : stored) {
        // Example: a.png and b.png were picked and only a.png was stored. It moves to _existing,
        // _newFiles keeps b.png, and the next attempt uploads b.png alone. removeOne drops a
        // single entry, so a file picked twice stays once.
        _newFiles.removeOne(file);
        _existing.append(image);
    }
    if (!stored.isEmpty()) renderPictures();
}

void MoodFormDialog::handleDelete() {
    // A new mood has nothing stored to delete, and runDelete reads _mood without testing it.
    if (_saving || !_mood) return;
    launch(runDelete(this), u"MoodFormDialog"_s);
}

QCoro::Task<void> MoodFormDialog::runDelete(MoodFormDialog *self) {
    ObjectGuard guard(self);
    // The form is locked only after the user agrees, so a declined question leaves it as it was.
    // The guard is tested after this wait and again after the delete.
    const bool yes = co_await ConfirmDialog::ask(self, t().mood().delete_(), t().mood().deleteConfirm(),
                                                 t().common().delete_());
    if (!guard || !yes) co_return;
    self->setSaving(true);
    const bool ok = co_await self->_ref.notifier(moodNotifierProvider).deleteMood(self->_mood->id());
    if (!guard) co_return;
    self->finishWrite(ok);
}

MoodFormDialog *showMoodFormDialog(ProviderContainer &container, QWidget *parent, std::optional<DailyMood> mood,
                                   std::optional<QDateTime> initialDate) {
    auto *dialog = new MoodFormDialog(container, std::move(mood), std::move(initialDate), parent);
    // open() shows the dialog modally but returns at once, so the caller gets the pointer while
    // the form is still on screen.
    dialog->open();
    return dialog;
}

} // namespace kivelo
