/*
 * Shows one mood and keeps its changing parts in step with the providers. The constructor lays out
 * a header, a scrolling body and an input bar once; later only the header buttons and the comment
 * list are drawn again, by renderHeaderButtons() and renderComments(). Writes run as static
 * coroutines that call a notifier and then invalidate the provider concerned, so the dialog shows
 * what is read again rather than a local edit. The dialog may be destroyed while a coroutine
 * waits, so the guard is tested after each co_await before `self` is touched.
 */
#include "ui/widget/mood/mood_detail_dialog.h"
#include "ui/widget/mood/mood_dialog_parts.h"

#include "i18n/locale_settings.h"
#include "design_system/material_icon.h"
#include "design_system/theme_binding.h"
#include "i18n/text_binding.h"
#include "state/mood/mood_notifiers.h"
#include "state/mood/mood_state.h"
#include "ui/components/avatar_image.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/mood/mood_form_dialog.h"
#include "ui/widget/mood/mood_icon.h"
#include "ui/widget/mood/mood_picture_tile.h"
#include "widgets/progress_ring.h"
#include "widgets/snack_bar.h"
#include "foundation/core/household_zone.h"
#include "foundation/core/uuid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// The mood's picture, painted.
class MoodPicture : public QWidget {
public:
    MoodPicture(int moodType, int size, QWidget *parent) : QWidget(parent), _moodType(moodType) {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        MoodIcon::paint(p, QRectF(rect()), _moodType);
    }

private:
    int _moodType;
};

// No user, a user without a name and an empty name all end in the translated word for an unknown
// user. That word is fetched at the time of the call, so a label filled from here has to be filled
// again when the language changes.
QString nameOf(const std::optional<User> &user) {
    if (user && user->name() && !user->name()->isEmpty()) return *user->name();
    return t().common().unknownUser();
}

// The text comes as a function, not as a string, so that the binding can ask for it again in the
// new language. The label starts empty and gets its words from the binding alone.
QWidget *sectionTitle(const QString &icon, std::function<QString()> text, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(UiKit::icon(icon, 18, AppColorSlot::label, row));
    auto *label = UiKit::label(QString(), 14, QFont::Bold, AppColorSlot::label, row);
    TextBinding::bind(label, [label, text] { label->setText(text()); });
    layout->addWidget(label, 1);
    return row;
}

} // namespace

MoodDetailDialog::MoodDetailDialog(ProviderContainer &container, DailyMood mood, QWidget *parent)
    : DialogFrame(560, parent, 16), _ref(container, this), _mood(std::move(mood)) {
    setObjectName(u"moodDetailDialog"_s);
    setCardMaximumHeight(700);
    // The text is trimmed as in submitComment(), so an input of spaces only, which could not be
    // sent, does not count as unsaved either.
    setUnsavedInputCheck([this] { return !_input->text().trimmed().isEmpty(); });
    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(UiKit::separator(this));
    QScrollArea *scroll = moodBodyScroll(buildBody(), this);
    scroll->setObjectName(u"moodDetailScroll"_s);
    layout->addWidget(scroll, 1);
    layout->addWidget(UiKit::separator(this));
    layout->addWidget(buildInput());

    // The build calls above have to come before the watches and bindings: the render functions use
    // _bookmark, _edit and _comments without a null check.
    _ref.watch(moodCommentsProvider(_mood.id()), [this] { renderComments(); });
    _ref.watch(bookmarkedMoodIdsProvider, [this] { renderHeaderButtons(); });
    _ref.watch(myMemberIdProvider, [this](const AsyncValue<std::optional<QString>> &id) {
        // Two levels are folded into one here: the provider may have no value yet, and its value
        // may be an empty optional. Both leave _myMemberId empty, which hides the edit button and
        // the delete buttons.
        _myMemberId = id.valueOrNull() ? *id.valueOrNull() : std::nullopt;
        renderHeaderButtons();
        renderComments();
    });
    // An id that is already loaded is taken over here, so that it is in place before the bindings
    // below are set up.
    if (const auto *id = _ref.read(myMemberIdProvider).valueOrNull()) _myMemberId = *id;
    // Tooltips, the fallback for unknown names and the line for an empty list are set as plain
    // strings by the render functions, so a change of language has to run both again.
    TextBinding::bind(this, [this] {
        renderHeaderButtons();
        renderComments();
    });
    // The bookmark icon is a pixmap drawn in a theme colour and cannot follow the theme by itself;
    // it has to be made anew.
    ThemeBinding::bind(this, [this] { renderHeaderButtons(); });
}

QWidget *MoodDetailDialog::buildHeader() {
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    row->addWidget(new AvatarImage(_mood.user(), 40, header));
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto *name = UiKit::label(QString(), 16, QFont::Bold, AppColorSlot::label, header);
    name->setObjectName(u"moodDetailAuthor"_s);
    auto *when = UiKit::label(QString(), 11, QFont::Normal, AppColorSlot::secondaryLabel, header);
    when->setObjectName(u"moodDetailWhen"_s);
    const Timestamp at = Timestamp::fromDateTime(_mood.recordedAtLocal());
    // Both labels share one binding because both depend on the language: the name through its
    // fallback, the time through its date format. The moment itself is worked out once, since the
    // dialog's mood stays the same.
    TextBinding::bind(name, [this, name, when, at] {
        name->setText(nameOf(_mood.user()));
        when->setText(UiKit::formatDate(at, u"yMMMEd"_s) + u" "_s + UiKit::formatDate(at, u"Hm"_s));
    });
    texts->addWidget(name);
    texts->addWidget(when);
    row->addLayout(texts, 1);
    _bookmark = new QPushButton(header);
    _bookmark->setObjectName(u"moodDetailBookmark"_s);
    _bookmark->setFlat(true);
    _bookmark->setCursor(Qt::PointingHandCursor);
    _bookmark->setIconSize(QSize(22, 22));
    _bookmark->setStyleSheet(u"QPushButton { border: none; padding: 4px; }"_s);
    connect(_bookmark, &QPushButton::clicked, this, [this] { toggleBookmark(); });
    row->addWidget(_bookmark);
    _edit = UiKit::iconButton(u"edit"_s, 22, AppColorSlot::secondaryLabel, header);
    _edit->setObjectName(u"moodDetailEdit"_s);
    // Hidden until renderHeaderButtons() finds that the mood belongs to the signed-in member, so
    // it does not show while that member's id is still loading.
    _edit->hide();
    connect(_edit, &QPushButton::clicked, this, [this] {
        // The form replaces this dialog; it does not come back after the form.
        ProviderContainer &container = _ref.container();
        // What the form needs is taken out before accept(), so the call after it no longer reads
        // this dialog's members. The form gets this dialog's parent as its owner; as a child of
        // the dialog it would be destroyed together with it.
        QWidget *owner = parentWidget();
        const DailyMood mood = _mood;
        accept();
        showMoodFormDialog(container, owner, mood);
    });
    row->addWidget(_edit);
    auto *close = UiKit::iconButton(u"close"_s, 22, AppColorSlot::secondaryLabel, header);
    close->setObjectName(u"moodDetailClose"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    return header;
}

// The private badge, the diary and the pictures are decided once, here, and a part that is missing
// leaves out its spacing too. Only the comment list is filled later.
QWidget *MoodDetailDialog::buildBody() {
    // Created without a parent: the scroll area made in moodBodyScroll() takes ownership through
    // setWidget().
    auto *body = new QWidget();
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 16, 24, 0);
    layout->setSpacing(0);
    layout->addWidget(new MoodPicture(_mood.moodType(), 56, body), 0, Qt::AlignHCenter);
    if (_mood.isPrivate()) {
        layout->addSpacing(4);
        auto *badge = new QWidget(body);
        badge->setObjectName(u"moodDetailPrivate"_s);
        // The selector names the badge by its object name, so the fill and the rounded corners do
        // not pass on to the icon and the label inside it. The name set above and the selector
        // have to stay the same.
        moodPanelFill(badge, u"#moodDetailPrivate"_s, 4);
        auto *badgeRow = new QHBoxLayout(badge);
        badgeRow->setContentsMargins(8, 2, 8, 2);
        badgeRow->setSpacing(4);
        badgeRow->addWidget(UiKit::icon(u"lock"_s, 12, AppColorSlot::secondaryLabel, badge));
        auto *text = UiKit::label(QString(), 11, QFont::Normal, AppColorSlot::secondaryLabel, badge);
        TextBinding::bind(text, [text] { text->setText(t().mood().private_()); });
        badgeRow->addWidget(text);
        layout->addWidget(badge, 0, Qt::AlignHCenter);
    }
    layout->addSpacing(24);
    if (_mood.diaryText() && !_mood.diaryText()->isEmpty()) {
        auto *diary = UiKit::label(*_mood.diaryText(), 14, QFont::Normal, AppColorSlot::label, body);
        diary->setObjectName(u"moodDetailDiary"_s);
        diary->setWordWrap(true);
        diary->setTextInteractionFlags(Qt::TextSelectableByMouse);
        diary->setContentsMargins(16, 16, 16, 16);
        moodPanelFill(diary, u"QLabel#moodDetailDiary"_s, 12);
        layout->addWidget(diary);
        layout->addSpacing(24);
    }
    const QList<AppImage> pictures = _mood.images();
    if (!pictures.isEmpty()) {
        layout->addWidget(sectionTitle(u"photo_library"_s, [] { return t().mood().photo(); }, body));
        layout->addSpacing(12);
        auto *strip = new QWidget();
        auto *stripRow = new QHBoxLayout(strip);
        stripRow->setContentsMargins(0, 0, 0, 0);
        stripRow->setSpacing(8);
        for (const AppImage &image : pictures) {
            auto *tile = new MoodPictureTile(image, 100, strip);
            tile->setObjectName(u"moodDetailPicture"_s);
            // The image is captured by value, because the local list that the loop runs over is
            // gone by the time a tile is clicked.
            tile->setOnOpen([this, image] { showMoodPictureViewer(image, this); });
            stripRow->addWidget(tile);
        }
        stripRow->addStretch();
        // The fixed height of 112 also has to hold the horizontal scroll bar; with tiles made at
        // 100, that leaves 12 for it.
        layout->addWidget(moodPictureStripScroll(strip, 112, body));
        layout->addSpacing(24);
    }
    layout->addWidget(sectionTitle(u"chat_bubble_outline"_s, [] { return t().comment().title(); }, body));
    layout->addSpacing(12);
    auto *comments = new QWidget(body);
    comments->setObjectName(u"moodDetailComments"_s);
    // Left empty here for renderComments(), which also finds the parent for its new widgets
    // through this layout.
    _comments = new QVBoxLayout(comments);
    _comments->setContentsMargins(0, 0, 0, 0);
    _comments->setSpacing(12);
    layout->addWidget(comments);
    layout->addSpacing(16);
    // The body is stretched to at least the height of the scroll area; this takes up the spare
    // height, so that a short mood stays at the top instead of being spread out.
    layout->addStretch();
    return body;
}

QWidget *MoodDetailDialog::buildInput() {
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(8);
    _input = new QLineEdit(bar);
    _input->setObjectName(u"moodDetailCommentInput"_s);
    TextBinding::bind(_input, [this] { _input->setPlaceholderText(t().comment().placeholder()); });
    ThemeBinding::bind(_input, [this] {
        const AppColors c = UiKit::colors();
        _input->setStyleSheet(u"QLineEdit { background: %1; color: %2; border: none; border-radius: 18px; "
                              "padding: 8px 16px; font-size: 14px; }"_s.arg(UiKit::hex(c.tertiaryFill()), UiKit::hex(c.label())));
        // The style sheet colours the typed text but has no rule for the placeholder, whose colour
        // is therefore set through the palette.
        QPalette palette = _input->palette();
        palette.setColor(QPalette::PlaceholderText, c.tertiaryLabel());
        _input->setPalette(palette);
    });
    connect(_input, &QLineEdit::returnPressed, this, [this] { submitComment(); });
    row->addWidget(_input, 1);
    _send = UiKit::iconButton(u"send"_s, 22, AppColorSlot::accent, bar);
    _send->setObjectName(u"moodDetailSend"_s);
    connect(_send, &QPushButton::clicked, this, [this] { submitComment(); });
    row->addWidget(_send);
    return bar;
}

void MoodDetailDialog::renderHeaderButtons() {
    const auto *ids = _ref.read(bookmarkedMoodIdsProvider).valueOrNull();
    // While the ids are not loaded the mood counts as not bookmarked; the watch on the ids draws
    // the button again once they arrive.
    const bool bookmarked = ids && ids->contains(_mood.id());
    const AppColors c = UiKit::colors();
    _bookmark->setIcon(QIcon(MaterialIcon::pixmap(bookmarked ? u"bookmark"_s : u"bookmark_border"_s, 22,
                                                  bookmarked ? c.accent() : c.secondaryLabel(), 2.0)));
    _bookmark->setToolTip(bookmarked ? t().bookmark().remove() : t().bookmark().add());
    _bookmark->setProperty("bookmarked", bookmarked);
    _edit->setToolTip(t().common().edit());
    _edit->setVisible(_myMemberId && *_myMemberId == _mood.userId());
}

// Empties the list and builds it anew on each call, so it can be called at any time and as often
// as needed. It ends in one of four states: failed, loading, empty or the comments.
void MoodDetailDialog::renderComments() {
    while (QLayoutItem *item = _comments->takeAt(0)) {
        // takeAt() only takes the item out of the layout, so item and widget both have to be freed
        // here. The widget goes through deleteLater(), so that one still handling an event is not
        // destroyed in the middle of it.
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    QWidget *host = _comments->parentWidget();
    const AsyncValue<QList<MoodComment>> &value = _ref.read(moodCommentsProvider(_mood.id()));
    const auto centred = [&](const QString &text, AppColorSlot slot, int size) {
        auto *label = UiKit::label(text, size, QFont::Normal, slot, host);
        label->setAlignment(Qt::AlignCenter);
        label->setContentsMargins(0, 16, 0, 16);
        _comments->addWidget(label);
        return label;
    };
    const QList<MoodComment> *list = value.valueOrNull();
    // An error is shown only when there is no list to show instead: if a new read fails while the
    // value still holds three comments, those three are drawn. With neither a list nor an error,
    // the value is still loading.
    if (value.hasError() && !list) {
        centred(t().error().loadFailed(), AppColorSlot::red, 13);
        return;
    }
    if (!list) {
        _comments->addWidget(new ProgressRing(20, 2, AppColorSlot::accent, host), 0, Qt::AlignHCenter);
        return;
    }
    if (list->isEmpty()) {
        centred(t().comment().empty(), AppColorSlot::tertiaryLabel, 12)->setObjectName(u"moodDetailNoComments"_s);
        return;
    }
    for (const MoodComment &comment : *list) {
        auto *item = new QWidget(host);
        item->setObjectName(u"moodDetailComment"_s);
        auto *row = new QHBoxLayout(item);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(new AvatarImage(comment.user(), 32, item), 0, Qt::AlignTop);
        auto *column = new QVBoxLayout();
        column->setSpacing(4);
        auto *head = new QHBoxLayout();
        head->setSpacing(8);
        head->addWidget(UiKit::label(nameOf(comment.user()), 12, QFont::DemiBold, AppColorSlot::label, item));
        // The pattern is fixed and does not follow the language: nine in the morning on 5 March
        // reads "3/5 09:00".
        head->addWidget(UiKit::label(HouseholdZone::toLocal(comment.createdAt().toDateTime()).toString(u"M/d HH:mm"_s), 11,
                                     QFont::Normal, AppColorSlot::tertiaryLabel, item));
        head->addStretch();
        column->addLayout(head);
        auto *content = UiKit::label(comment.content(), 14, QFont::Normal, AppColorSlot::label, item);
        content->setWordWrap(true);
        content->setObjectName(u"moodDetailCommentText"_s);
        column->addWidget(content);
        row->addLayout(column, 1);
        // Only the comment's author deletes it (the backend holds the same rule).
        if (_myMemberId && *_myMemberId == comment.userId()) {
            auto *remove = UiKit::iconButton(u"delete_outline"_s, 18, AppColorSlot::tertiaryLabel, item);
            remove->setObjectName(u"moodDetailDeleteComment"_s);
            remove->setMinimumSize(32, 32);
            remove->setToolTip(t().common().delete_());
            // Copied, because `comment` refers into the provider's list, which may have been
            // replaced by the time the button is clicked.
            const QString id = comment.id();
            connect(remove, &QPushButton::clicked, this, [this, id] { deleteComment(id); });
            row->addWidget(remove, 0, Qt::AlignTop);
        }
        _comments->addWidget(item);
    }
}

// Changes the flag and the button together. The flag is what stops a second sending, since Enter
// in the input does not pass through the disabled button.
void MoodDetailDialog::setSending(bool sending) {
    _sending = sending;
    _send->setEnabled(!sending);
    _send->setIcon(sending ? QIcon() : QIcon(MaterialIcon::pixmap(u"send"_s, 22, UiKit::colors().accent(), 2.0)));
    _send->setText(sending ? u"…"_s : QString());
}

void MoodDetailDialog::submitComment() {
    // Enter while a comment is on its way sends nothing more.
    if (_sending) return;
    const QString content = _input->text().trimmed();
    if (content.isEmpty()) return;
    // A comment whose sending failed may still have been stored (its answer lost): sent again as
    // it was, it keeps its id and is stored once.
    if (_unsentId.isEmpty() || content != _unsentText) {
        // If "hello" fails under one id, sending "hello" again skips this block and uses the same
        // id; changed to "hello!", it is a different comment and gets a new one.
        _unsentText = content;
        _unsentId = Uuid::v4();
    }
    launch(runSubmit(this, content, _unsentId), u"MoodDetailDialog"_s);
}

// The text and the id are taken by value, so the coroutine keeps its own copies while it waits,
// whatever happens to the caller's strings and to _unsentId.
QCoro::Task<void> MoodDetailDialog::runSubmit(MoodDetailDialog *self, QString content, QString commentId) {
    ObjectGuard guard(self);
    self->setSending(true);
    const bool ok = co_await self->_ref.notifier(moodCommentNotifierProvider)
                        .createComment(content, self->_mood.id(), commentId);
    if (!guard) co_return;
    // Done after a failure as well, because the comment may have been stored although the call
    // reported an error; the new read then shows it.
    self->_ref.invalidate(moodCommentsProvider(self->_mood.id()));
    if (ok) {
        self->_input->clear();
        // The id has to be forgotten once the comment is stored. Otherwise the same words typed a
        // second time would go out under the old id instead of as a new comment.
        self->_unsentText.clear();
        self->_unsentId.clear();
    } else {
        // What was typed stays, so it can be sent again.
        SnackBar::show(self, moodWriteFailedText(self->_ref.read(moodCommentNotifierProvider).errorText()),
                       UiKit::colors().red());
    }
    self->setSending(false);
}

void MoodDetailDialog::deleteComment(const QString &commentId) {
    launch(runDeleteComment(this, commentId), u"MoodDetailDialog"_s);
}

// The id is taken by value because the caller's string may belong to the delete button's click
// handler, and renderComments() can remove that button while the question is open.
QCoro::Task<void> MoodDetailDialog::runDeleteComment(MoodDetailDialog *self, QString commentId) {
    ObjectGuard guard(self);
    const bool yes = co_await ConfirmDialog::ask(self, t().comment().delete_(), t().comment().deleteConfirm(),
                                                 t().common().delete_());
    // The guard comes first: the dialog may have gone while the question was open, and then the
    // answer no longer matters.
    if (!guard || !yes) co_return;
    // A failed delete leaves the notifier in error; the list read again still shows the comment.
    co_await self->_ref.notifier(moodCommentNotifierProvider).deleteComment(commentId);
    if (!guard) co_return;
    self->_ref.invalidate(moodCommentsProvider(self->_mood.id()));
}

void MoodDetailDialog::toggleBookmark() {
    // A second click during a write is dropped. The ids read below would still be the old ones, so
    // the same change would be asked for twice.
    if (_toggling) return;
    const auto *ids = _ref.read(bookmarkedMoodIdsProvider).valueOrNull();
    launch(runToggleBookmark(this, ids && ids->contains(_mood.id())), u"MoodDetailDialog"_s);
}

QCoro::Task<void> MoodDetailDialog::runToggleBookmark(MoodDetailDialog *self, bool isBookmarked) {
    ObjectGuard guard(self);
    // A QCoro task runs at once up to its first wait, so the flag is already set when
    // toggleBookmark() returns to the click handler.
    self->_toggling = true;
    // A failed toggle leaves the notifier in error; the set read again shows the mark unchanged.
    co_await self->_ref.notifier(moodBookmarkNotifierProvider).toggleBookmark(self->_mood.id(), isBookmarked);
    if (!guard) co_return;
    // Reset after success and failure alike; left set, it would make the bookmark button ignore
    // further clicks.
    self->_toggling = false;
    self->_ref.invalidate(bookmarkedMoodIdsProvider);
}

// open() does not wait for the dialog to be closed, unlike exec(), so the caller gets the pointer
// while the dialog is still showing.
MoodDetailDialog *showMoodDetailDialog(ProviderContainer &container, QWidget *parent, const DailyMood &mood) {
    auto *dialog = new MoodDetailDialog(container, mood, parent);
    dialog->open();
    return dialog;
}

} // namespace kivelo
