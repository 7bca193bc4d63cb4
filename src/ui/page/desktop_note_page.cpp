/*
 * Builds the notes page from a folder panel, a list of the chosen folder's notes and an editor,
 * and carries out what the member does in them. The selection lives in providers: a click starts a
 * coroutine that asks about unsaved changes, waits, and then writes the new folder or note, and
 * the watches redraw the columns. watchList moves the list's subscription to the selected folder,
 * and renderList turns that folder's state into rows. Rows feeds the virtual list and remembers
 * what was last shown, so a further page can be appended without touching the earlier rows.
 * Coroutines check an ObjectGuard after waiting, since the page may be gone by then.
 */
#include "ui/page/desktop_note_page.h"

#include "design_system/app_theme.h"
#include "i18n/locale_settings.h"
#include "foundation/core/exception.h"
#include "ui/widget/note/note_folder_dialog.h"
#include "design_system/theme_binding.h"
#include "i18n/text_binding.h"
#include "i18n/translation_provider.h"
#include "state/note/listed_notes.h"
#include "state/note/note_state.h"
#include "ui/components/category_side_panel.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/empty_view.h"
#include "ui/components/error_view.h"
#include "ui/components/loading_view.h"
#include "ui/components/menu_entry.h"
#include "ui/components/picker_dialog.h"
#include "ui/widget/note/note_editor_panel.h"
#include "ui/widget/note/note_search_dialog.h"
#include "ui/components/ui_kit.h"
#include "widgets/bounded_text.h"
#include "widgets/clickable.h"
#include "widgets/network_image_cache.h"
#include "widgets/progress_ring.h"
#include "widgets/virtual_list.h"
#include "foundation/core/app_clock.h"
#include "foundation/core/household_zone.h"
#include "design_system/material_icon.h"

#include <QtMath>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

#include <qcoro/qcorosignal.h>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// The item id of the progress row, which stands in the same list as the note ids and so must
// differ from them.
const QString kMoreRow = u"__more__"_s;
constexpr int kRowHeight = 68;

QString folderEmoji(const std::optional<QString> &emoji) {
    return emoji && !emoji->isEmpty() ? *emoji : u"📁"_s;
}

constexpr int kCoverSide = 48;

// The pixels a row's 48 x 48 cover takes: the image cache decodes the note's picture just large
// enough for it, so a list of photos keeps copies of a few kilobytes, not the photos.
QSize coverPixels(qreal ratio) {
    // Rounded up so that the decoded picture is not smaller than the pixels it fills: a ratio of
    // 1.5 gives 72, and 1.1 gives 52.8 and so 53.
    const int side = qCeil(kCoverSide * ratio);
    return {side, side};
}

// Draws `picture` to cover `box`: its middle, not distorted.
void drawCover(QPainter &p, const QRect &box, const QImage &picture) {
    // The larger ratio wins, so the box is filled and the excess is cut off evenly. A 96 x 48
    // picture in a 48 x 48 box has the ratios 0.5 and 1: the scale is 1, the part shown is 48 x
    // 48, and it starts at x = 24. The picture must not be null, as its size is a divisor;
    // paintEvent checks that first.
    const qreal scale = qMax(box.width() / qreal(picture.width()), box.height() / qreal(picture.height()));
    const QSizeF shown(box.width() / scale, box.height() / scale);
    const QRectF source(QPointF((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2), shown);
    p.drawImage(QRectF(box), picture, source);
}

constexpr int kMoreRingSide = 20;

// One painted row of the note list: the thumbnail, the title and the short date. The last row
// while more may follow shows a small spinning ring instead.
class NoteRow : public QWidget {
public:
    // Both callbacks are set once by Rows::createRow. They receive the note bound at the time of
    // the click, so they need no change when the row is bound to another one.
    std::function<void(const QString &)> open;
    std::function<void(const Note &)> menu;

    explicit NoteRow(QWidget *parent) : QWidget(parent), _ring(new ProgressRing(kMoreRingSide, 2, AppColorSlot::secondaryLabel, this)) {
        setCursor(Qt::PointingHandCursor);
        _ring->setObjectName(u"noteListMoreRing"_s);
        _ring->hide();
        connect(&NetworkImageCache::instance(), &NetworkImageCache::scaledImageReady, this,
                [this](const QString &key, int, const QImage &) {
                    // The cache is shared and reports pictures of other rows too, hence the
                    // comparison. The delivered image is not kept: the repaint asks the cache for
                    // it again.
                    if (key == _thumbKey) update();
                });
        // A picture that cannot be had is not asked for again on every paint of its row.
        connect(&NetworkImageCache::instance(), &NetworkImageCache::imageFailed, this, [this](const QString &key) {
            if (key != _thumbKey) return;
            _thumbFailed = true;
            update();
        });
    }

    bool thumbnailFailed() const { return _thumbFailed; }

    // A row widget is bound again and again to different notes, so all that depends on the note is
    // reset here. An empty optional turns it into the progress row, which shows the ring and
    // paints nothing itself.
    void bind(const std::optional<Note> &note, bool selected) {
        _note = note;
        _selected = selected;
        const QString shownKey = _thumbKey;
        _thumbKey.clear();
        _thumbUrl.clear();
        // A note without pictures, or whose first picture has no URL, leaves the key empty.
        // paintEvent then draws no thumbnail box and starts the text at the edge.
        if (_note && !_note->noteImages().isEmpty() && _note->noteImages().first().appImage().url()) {
            _thumbKey = u"note-picture:"_s + _note->noteImages().first().appImage().id();
            _thumbUrl = *_note->noteImages().first().appImage().url();
        }
        // Binding the same picture again, for example when just the selection changed, keeps the
        // failure mark. Another picture gets a fresh try.
        if (_thumbKey != shownKey) _thumbFailed = false;
        setObjectName(_note ? u"noteRow_"_s + _note->id() : u"noteRowMore"_s);
        _ring->setVisible(!_note);
        update();
    }

protected:
    void resizeEvent(QResizeEvent *) override {
        // Centred by hand, as the row has no layout: in a row of 280 x 36 the ring sits at (130,
        // 8).
        _ring->move((width() - kMoreRingSide) / 2, (height() - kMoreRingSide) / 2);
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors c = AppTheme::colors();
        if (!_note) return; // the ring spins on its own
        if (_selected) {
            QColor wash = c.primary();
            wash.setAlphaF(0.1);
            p.fillRect(rect(), wash);
        }
        // Drawn after the selection wash, so the line at the bottom keeps its colour on a selected
        // row.
        p.fillRect(QRect(0, height() - 1, width(), 1), c.separator());
        // Positions are worked out as if for left-to-right, and visualRect mirrors the finished
        // rectangles for right-to-left layouts.
        int x = 16;
        const int textRight = width() - 16;
        if (!_thumbKey.isEmpty()) {
            const QRect box = QStyle::visualRect(layoutDirection(), rect(),
                                                 QRect(x, (height() - kCoverSide) / 2, kCoverSide, kCoverSide));
            QPainterPath clip;
            clip.addRoundedRect(box, 6, 6);
            // The rounded clip is meant for the thumbnail alone. Without the matching restore, the
            // title and the date would be clipped to it as well.
            p.save();
            p.setClipPath(clip);
            // A null image is no error here: the box is filled with a plain colour, and the ready
            // signal connected in the constructor repaints the row once the picture has arrived.
            const QImage cover = _thumbFailed ? QImage()
                                              : NetworkImageCache::instance().request(_thumbKey, QUrl(_thumbUrl),
                                                                                      coverPixels(devicePixelRatioF()));
            if (!cover.isNull()) {
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                drawCover(p, box, cover);
            } else {
                p.fillRect(box, c.fill());
                if (_thumbFailed) {
                    const QPointF mid = QRectF(box).center();
                    MaterialIcon::paint(p, QRectF(mid.x() - 12, mid.y() - 12, 24, 24), u"broken_image"_s,
                                        c.tertiaryLabel());
                }
            }
            p.restore();
            // With a thumbnail the text starts at 16 + 48 + 12 = 76, without one at 16.
            x += kCoverSide + 12;
        }
        const QRect textBox = QStyle::visualRect(layoutDirection(), rect(), QRect(x, 12, textRight - x, height() - 24));
        QFont titleFont = font();
        titleFont.setPixelSize(14);
        titleFont.setWeight(QFont::DemiBold);
        p.setFont(titleFont);
        p.setPen(_selected ? c.primary() : c.label());
        const QString title = _note->title().isEmpty() ? t().note().untitled() : BoundedText::clip(_note->title(), 300);
        const Qt::Alignment lead = Qt::AlignLeading | Qt::AlignAbsolute;
        // The alignment is mirrored along with the box, so a right-to-left title starts at the
        // right edge of its rectangle.
        const int align = int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft));
        Q_UNUSED(lead);
        p.drawText(QRect(textBox.x(), textBox.y(), textBox.width(), 20), align | Qt::AlignVCenter,
                   BoundedText::elided(title, titleFont, textBox.width()));
        if (_note->updatedAt()) {
            QFont small = font();
            small.setPixelSize(12);
            p.setFont(small);
            p.setPen(c.secondaryLabel());
            // The age is worked out at paint time, so a label such as "today" is brought up to
            // date by the next repaint and not by a timer.
            p.drawText(QRect(textBox.x(), textBox.y() + 22, textBox.width(), 18), align | Qt::AlignVCenter,
                       DesktopNotePage::formatDate(*_note->updatedAt(), AppClock::now()));
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        // The progress row does not react to clicks, and a release outside the row cancels the
        // press.
        if (!_note || !rect().contains(event->position().toPoint())) return;
        // A copy, because the callback may change the selection and so lead to this row being
        // bound again, which replaces the member it came from.
        const Note note = *_note;
        if (event->button() == Qt::LeftButton && open) open(note.id());
        if (event->button() == Qt::RightButton && menu) menu(note);
    }

private:
    std::optional<Note> _note;
    bool _selected = false;
    QString _thumbKey;
    QString _thumbUrl;
    bool _thumbFailed = false;
    ProgressRing *_ring;
};

// The folder choice for "Move to folder": "No folder" and the group's folders, as read once.
class MoveFolderDialog : public PickerDialog {
public:
    MoveFolderDialog(const AsyncValue<NoteFolderWithTotalNote> &folders, const Note &note,
                     std::function<void(std::optional<QString>)> choose, QWidget *parent)
        : PickerDialog(t().note().moveFolder(), parent) {
        const auto *value = folders.valueOrNull();
        if (!value) {
            showLoading();
            return;
        }
        clearEntries();
        auto *none = UiKit::label(u"📋"_s, 16, QFont::Normal, AppColorSlot::label, this);
        // This entry is marked when the note lies in no folder. Picking it still calls choose,
        // with an empty id, and runMoveNote tells that apart from closing the dialog without a
        // choice.
        addEntry(none, t().note().folder().noFolder(), !note.folderId(), [choose] { choose(std::nullopt); },
                 u"noteMoveNone"_s);
        for (const NoteFolder &folder : value->noteFolders()) {
            auto *emoji = UiKit::label(folderEmoji(folder.emoji()), 16, QFont::Normal, AppColorSlot::label, this);
            // The callback is kept beyond this loop, so it captures its own copy of the id.
            const QString id = folder.id();
            addEntry(emoji, folder.name(), note.folderId() == id, [choose, id] { choose(id); },
                     u"noteMove_"_s + id);
        }
    }
};

} // namespace

class DesktopNotePage::Rows : public VirtualList::Delegate {
public:
    // The page owns this object and the virtual list uses it through a plain pointer, so it must
    // outlive the list.
    explicit Rows(DesktopNotePage *page) : _page(page) {}

    ListedNotes notes;
    // Each shown note's hash, taken once when its page arrived: a further page hashes only its own.
    QList<size_t> hashes;
    // True while a progress row follows the notes. The last index is then notes.size(), one past
    // the last note.
    bool more = false;
    std::optional<QString> selected;

    QWidget *createRow(QWidget *parent) override {
        auto *row = new NoteRow(parent);
        row->open = [page = _page](const QString &id) { page->selectNote(id); };
        row->menu = [page = _page](const Note &note) { page->showNoteMenu(note); };
        return row;
    }
    void bindRow(QWidget *row, int index) override {
        auto *r = static_cast<NoteRow *>(row);
        // An index past the notes is the progress row. With 40 notes and more to come, index 40
        // lands here.
        if (index >= notes.size()) {
            r->bind(std::nullopt, false);
            return;
        }
        // An empty selection equals no id, so no row is marked then.
        r->bind(notes.at(index), selected == notes.at(index).id());
    }
    int rowHeight(int index, int) override { return index >= notes.size() ? 36 : kRowHeight; }

private:
    DesktopNotePage *_page;
};

DesktopNotePage::DesktopNotePage(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), _ref(container, this), _rows(std::make_unique<Rows>(this)) {
    setObjectName(u"desktopNotePage"_s);
    setAutoFillBackground(true);
    ThemeBinding::bindColor(this, QPalette::Window, AppColorSlot::background);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildFolderPanel());
    row->addWidget(UiKit::separator(this, true));
    row->addWidget(buildListPanel());
    row->addWidget(UiKit::separator(this, true));
    row->addWidget(buildEditorArea(), 1);

    // A new page has no editor holding changes yet (the flag may still be set from a page that
    // was left after the member agreed to drop its changes).
    _ref.set(hasUnsavedNoteChangesProvider, false);
    // A new folder selection needs both calls: renderFolders moves the mark in the panel, and
    // watchList subscribes to the other folder's notes.
    _ref.watch(noteFoldersProvider, [this] { renderFolders(); });
    _ref.watch(selectedNoteFolderIdProvider, [this] {
        renderFolders();
        watchList();
    });
    // A change of note alone redraws just the list here, to move the highlight. The editor has its
    // own watch on selectedNoteProvider.
    _ref.watch(selectedNoteIdProvider, [this] {
        renderList();
    });
    _ref.watch(selectedNoteProvider, [this] { renderEditor(); });
    renderFolders();
    watchList();
    renderEditor();

    // The folder panel builds its entries again by itself.
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, [this] {
        // The rows read the theme colours while painting, so a repaint is enough and nothing has
        // to be bound again.
        if (_list) _list->viewport()->update();
    });
    if (auto *translations = TranslationProvider::instance()) {
        connect(translations, &TranslationProvider::translationsChanged, this, [this] {
            if (_list) _list->refreshRows();
        });
    }
}

// The list is a child widget, and the base class would delete it after the members are gone. By
// then _rows, which it uses as its delegate, would already be destroyed, so the list goes first.
DesktopNotePage::~DesktopNotePage() { delete _list; }

QString DesktopNotePage::formatDate(const Timestamp &updatedAt, const QDateTime &now) {
    const QDateTime local = HouseholdZone::toLocal(updatedAt.toDateTime());
    // Counts calendar days in the household's zone, not spans of 24 hours: a note changed at 23:50
    // and viewed at 00:10 is one day old. A time that lies ahead gives a negative count, which is
    // raised to 0 and shown as today.
    const qint64 days = std::max<qint64>(0, local.date().daysTo(HouseholdZone::dateOf(now)));
    if (days == 0) return t().common().today() + u" "_s + local.toString(u"H:mm"_s);
    if (days == 1) return t().common().yesterday();
    // Six days still read as "days ago". From seven on the date is written out without padding, so
    // 5 March ends in 3/5.
    if (days < 7) return t().common().daysAgo(int(days));
    return u"%1/%2/%3"_s.arg(local.date().year()).arg(local.date().month()).arg(local.date().day());
}

// --- folder panel -------------------------------------------------------------------------------

QWidget *DesktopNotePage::buildFolderPanel() {
    // Title and tooltip are handed over as functions and not as text, so the panel can ask for
    // them again in the language then in use.
    CategorySidePanel::Config config;
    config.itemNames = u"noteFolder"_s;
    config.width = 200;
    config.background = AppColorSlot::groupedBackground;
    config.title = [] { return t().note().folder().title(); };
    config.buttonIcon = u"add"_s;
    config.buttonName = u"noteAddFolder"_s;
    config.buttonTooltip = [] { return t().note().folder().add(); };
    config.onButton = [this] { launch(showAddNoteFolderDialog(this, _ref.container()), u"NotePage"_s); };
    config.select = [this](const std::optional<QString> &id) { selectFolder(id); };
    _folders = new CategorySidePanel(std::move(config), this);
    _folders->setObjectName(u"noteFolderPanel"_s);
    QWidget *panel = _folders;
    // The search entry: a box in the fill colour that opens the search dialog.
    auto *holder = new QWidget(panel);
    auto *holderRow = new QHBoxLayout(holder);
    holderRow->setContentsMargins(12, 10, 12, 10);
    auto *search = new Clickable([this] { openSearch(); }, holder);
    search->setObjectName(u"noteSearchEntry"_s);
    search->setCursor(Qt::PointingHandCursor);
    // A plain QWidget subclass does not paint a style sheet background by itself. Without this
    // attribute the rounded box would not show.
    search->setAttribute(Qt::WA_StyledBackground);
    ThemeBinding::bind(search, [search] {
        search->setStyleSheet(u"#noteSearchEntry { background: %1; border-radius: 8px; }"_s.arg(
            UiKit::hex(AppTheme::colors().fill())));
    });
    auto *searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(10, 8, 10, 8);
    searchRow->setSpacing(6);
    searchRow->addWidget(UiKit::icon(u"search"_s, 18, AppColorSlot::secondaryLabel, search));
    auto *searchText = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, search);
    TextBinding::bind(searchText, [searchText] { searchText->setText(t().common().search()); });
    searchRow->addWidget(searchText, 1);
    holderRow->addWidget(search);
    _folders->footer()->addWidget(holder);
    return panel;
}

void DesktopNotePage::renderFolders() {
    _folders->showEntries(
        _ref.read(noteFoldersProvider), _ref.read(selectedNoteFolderIdProvider), {},
        [this](const NoteFolderWithTotalNote &value) {
            // The first entry has no id and shows the total number of notes. It gets no menu, so
            // it cannot be edited or deleted like the folders after it.
            QList<CategorySidePanel::Item> items{CategorySidePanel::Item::of(std::nullopt, QString())};
            items.last().emoji = u"📋"_s;
            items.last().figure = QString::number(value.totalNote());
            for (const NoteFolder &folder : value.noteFolders()) {
                auto item = CategorySidePanel::Item::of(folder.id(), folder.name());
                item.emoji = folderEmoji(folder.emoji());
                item.figure = QString::number(folder.noteCount());
                item.menu = [this, folder] { showFolderMenu(folder); };
                items.append(std::move(item));
            }
            return items;
        },
        true);
}

// Opens the menu and returns at once. The choice arrives later through the triggered signals, when
// the folder passed by reference may have been replaced, so the handlers capture copies.
void DesktopNotePage::showFolderMenu(const NoteFolder &folder) {
    auto *menu = new QMenu(this);
    menu->setObjectName(u"noteFolderMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString id = folder.id();
    const QString name = folder.name();
    const NoteFolder f = folder;
    QAction *edit = addMenuEntry(menu, u"edit"_s, t().common().edit(), AppColorSlot::label, AppColorSlot::label);
    edit->setObjectName(u"noteFolderMenuEdit"_s);
    connect(edit, &QAction::triggered, this, [this, f] {
        // The zero timer starts the dialog from the event loop, after the menu's own handling of
        // the click has returned. With the page as context, the call is dropped if the page is
        // destroyed first.
        QTimer::singleShot(0, this, [this, f] { launch(showEditNoteFolderDialog(this, _ref.container(), f), u"NotePage"_s); });
    });
    QAction *remove = addMenuEntry(menu, u"delete"_s, t().common().delete_(), AppColorSlot::red, AppColorSlot::red);
    remove->setObjectName(u"noteFolderMenuDelete"_s);
    connect(remove, &QAction::triggered, this, [this, id, name] {
        QTimer::singleShot(0, this, [this, id, name] { launch(runDeleteFolder(this, id, name), u"NotePage"_s); });
    });
    QWidget *w = window();
    // A place relative to the window, not to the mouse: in a window of 1200 x 900 the menu opens
    // at (300, 300) from its corner.
    menu->popup(w->mapToGlobal(QPoint(w->width() / 4, w->height() / 3)));
}

QCoro::Task<void> DesktopNotePage::runDeleteFolder(DesktopNotePage *self, QString id, QString name) {
    ObjectGuard guard(self);
    const bool yes = co_await ConfirmDialog::ask(self, t().note().folder().delete_(),
                                                 t().note().folder().deleteConfirm(name), t().common().delete_());
    if (!guard || !yes) co_return;
    // Taken while the page is known to exist. After the next wait just the container is used, so
    // the refresh still takes place when the page was closed in the meantime; the container must
    // outlive this coroutine.
    ProviderContainer &container = self->_ref.container();
    co_await container.notifier(noteFolderNotifierProvider).deleteFolder(id);
    // Reached after the deletion has ended without an exception; one thrown by it skips these
    // steps and leaves the folders, the list and the selection as they were.
    container.invalidate(noteFoldersProvider);
    refreshSelectedNoteList(container);
    // Deleting the open folder would leave the list on a folder that is gone, so the selection
    // falls back to the entry without an id.
    if (container.read(selectedNoteFolderIdProvider) == id) {
        container.set(selectedNoteFolderIdProvider, std::optional<QString>());
    }
}

void DesktopNotePage::selectFolder(const std::optional<QString> &folderId) {
    launch(runSelectFolder(this, folderId), u"NotePage"_s);
}

QCoro::Task<void> DesktopNotePage::runSelectFolder(DesktopNotePage *self, std::optional<QString> folderId) {
    ObjectGuard guard(self);
    // Clicking the current folder again ends here, before any question about unsaved changes is
    // asked.
    if (self->_ref.read(selectedNoteFolderIdProvider) == folderId) co_return;
    // The question comes first and the guard after it, because the page may vanish while the
    // dialog is open. A refusal leaves the folder, the note and the flag untouched.
    if (!co_await askToLeave(self, false) || !guard) co_return;
    // The flag is cleared before the selection changes, so whatever reacts to the change no longer
    // sees the dropped edits as pending.
    self->_ref.set(hasUnsavedNoteChangesProvider, false);
    self->_ref.set(selectedNoteFolderIdProvider, folderId);
    // The open note belonged to the former view, so it is closed and the editor area returns to
    // its empty page.
    self->_ref.set(selectedNoteIdProvider, std::optional<QString>());
}

// --- note list ----------------------------------------------------------------------------------

QWidget *DesktopNotePage::buildListPanel() {
    auto *panel = new QWidget(this);
    panel->setObjectName(u"noteListPanel"_s);
    panel->setFixedWidth(280);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *header = new QWidget(panel);
    header->setAutoFillBackground(true);
    ThemeBinding::bindColor(header, QPalette::Window, AppColorSlot::groupedBackground);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 8, 12, 8);
    auto *title = UiKit::label(QString(), 15, QFont::Bold, AppColorSlot::label, header);
    headerRow->addWidget(title, 1);
    auto *add = UiKit::filledButton(u"add"_s, QString(), AppColorSlot::accent, header);
    add->setObjectName(u"noteNewButton"_s);
    connect(add, &QPushButton::clicked, this, [this] { createNewNote(); });
    headerRow->addWidget(add);
    TextBinding::bind(header, [title, add] {
        title->setText(t().note().title());
        add->setText(t().note().newNote());
    });
    layout->addWidget(header);
    layout->addWidget(UiKit::separator(panel));
    _listArea = new QVBoxLayout();
    _listArea->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(_listArea, 1);
    return panel;
}

// Moves the subscription from the former folder to the selected one and draws the result.
// _watching is needed beside _watchedFolder because an empty folder id is a valid choice and
// cannot mean that nothing is watched yet.
void DesktopNotePage::watchList() {
    const std::optional<QString> folder = _ref.read(selectedNoteFolderIdProvider);
    if (_watching && _watchedFolder == folder) return;
    if (_watching) _ref.unwatch(paginatedNotesProvider(_watchedFolder));
    _watchedFolder = folder;
    _watching = true;
    _ref.watch(paginatedNotesProvider(folder), [this] { renderList(); });
    // The lists are kept for the session: one whose first page failed (an outage) is read again
    // when the member brings it up, instead of showing that failure until a restart.
    const PaginatedNotesState &state = _ref.read(paginatedNotesProvider(folder));
    if (state.error && !state.isLoading && state.notes.isEmpty()) refreshSelectedNoteList(_ref.container());
    renderList();
}

// Takes over the view and deletes whatever stood in its place. Along with the list go its items
// and scroll position, so the next renderList that has notes creates a new list and fills it in
// full.
void DesktopNotePage::showInPlaceOfList(QWidget *view) {
    delete _list;
    _list = nullptr;
    delete _listStandIn;
    _listStandIn = view;
    _listArea->addWidget(view);
}

void DesktopNotePage::renderList() {
    // A watch may call this during construction, before watchList has chosen a folder to read.
    if (!_watching) return;
    const PaginatedNotesState &state = _ref.read(paginatedNotesProvider(_watchedFolder));
    if (state.notes.isEmpty()) {
        if (state.error && !state.isLoading) {
            auto *error = new ErrorView(Exception::textOf(state.error), this);
            error->setObjectName(u"noteListError"_s);
            showInPlaceOfList(error);
        } else if (state.isLoading) {
            auto *loading = new LoadingView(this);
            loading->setObjectName(u"noteListLoading"_s);
            showInPlaceOfList(loading);
        } else {
            auto *empty = new EmptyView(t().note().noNotes(), u"note"_s, t().note().addNote(),
                                        [this] { createNewNote(); }, this);
            empty->setObjectName(u"noteListEmpty"_s);
            showInPlaceOfList(empty);
        }
        return;
    }
    if (!_list) {
        delete _listStandIn;
        _listStandIn = nullptr;
        _list = new VirtualList(_rows.get(), this);
        _list->setObjectName(u"noteList"_s);
        connect(_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { maybeLoadMore(); });
        // The range has to be followed too: in a list too short to scroll the value does not
        // change, and no further page would be asked for.
        connect(_list->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { maybeLoadMore(); });
        _listArea->addWidget(_list);
    }
    const std::optional<QString> selected = _ref.read(selectedNoteIdProvider);
    // The number stands for the note's hash and its selected state together. When the selection
    // moves from one note to another, these two rows get a new revision and the others keep
    // theirs.
    const auto revision = [&](qsizetype i) {
        return _rows->hashes.at(i) ^ (selected == state.notes.at(i).id() ? 0x9e37u : 0u);
    };
    // A further page leaves the notes on show as they are: only its own rows are added (and the
    // progress row at the end follows), so the hundredth page costs what the first did.
    const bool sameNotes = _rowsFolder == _watchedFolder && state.notes.extends(_rows->notes) &&
                           _list->items().size() >= _rows->notes.size();
    // Old hashes are kept if the folder is the same, the new notes continue the old ones and the
    // list really holds those rows. A list just created fails the last test. With 40 notes shown
    // and 60 in the state, 40 hashes stay and the loop below takes those at 40 to 59.
    if (!sameNotes) _rows->hashes.clear();
    const qsizetype shown = _rows->hashes.size();
    _rows->hashes.reserve(state.notes.size());
    for (qsizetype i = shown; i < state.notes.size(); ++i) _rows->hashes.append(qHash(state.notes.at(i)));
    // A changed selection alters the revisions of rows already shown, so it needs the full list of
    // items. The hashes are still reused in that case.
    const bool grows = sameNotes && selected == _rows->selected;
    if (grows && shown == state.notes.size() && state.hasMore == _rows->more) return; // a load starts or fails
    // The delegate's data is replaced before the list receives its items, because the list asks
    // the delegate for heights and contents by index. With the old data a new index would look
    // like the progress row.
    _rowsFolder = _watchedFolder;
    _rows->notes = state.notes;
    _rows->more = state.hasMore;
    _rows->selected = selected;
    QList<VirtualList::Item> items;
    const qsizetype from = grows ? shown : 0;
    // The extra place is for the progress row.
    items.reserve(state.notes.size() - from + 1);
    for (qsizetype i = from; i < state.notes.size(); ++i) items.append({state.notes.at(i).id(), revision(i)});
    if (state.hasMore) items.append({kMoreRow, 0});
    // The tail starts at the first new note and so also replaces the former progress row: going
    // from 40 to 60 notes, index 40 changes from the ring to a note, and a new ring may follow at
    // index 60.
    if (grows) _list->setTail(int(shown), std::move(items));
    else _list->setItems(std::move(items));
    // The wish to show a newly created note is kept until the list contains it, which may take a
    // reload. It is then cleared, so later updates do not pull the scroll position back.
    if (_revealNoteId && _list->indexOf(*_revealNoteId) >= 0) {
        _list->ensureVisible(*_revealNoteId);
        _revealNoteId.reset();
    }
}

void DesktopNotePage::maybeLoadMore() {
    if (!_list || !_watching) return;
    QScrollBar *bar = _list->verticalScrollBar();
    // Asks for more once less than 200 px remain. With a maximum of 0 the limit is -200, so a list
    // that does not fill its area passes as well and goes on loading.
    if (bar->value() < bar->maximum() - 200) return;
    const PaginatedNotesState &state = _ref.read(paginatedNotesProvider(_watchedFolder));
    // Scroll signals arrive in quick succession. The loading flag keeps them from starting the
    // same page twice.
    if (!state.hasMore || state.isLoading) return;
    launch(_ref.notifier(paginatedNotesProvider(_watchedFolder)).loadMore(), u"NotePage"_s);
}

void DesktopNotePage::showNoteMenu(const Note &note) {
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(u"noteMenu"_s);
    QAction *move = addMenuEntry(menu, u"folder"_s, t().note().moveFolder(), AppColorSlot::label, AppColorSlot::label);
    move->setObjectName(u"noteMenuMove"_s);
    // The handlers hold their own copy of the note, since the row that opened the menu may be
    // bound to another note before an entry is picked.
    connect(move, &QAction::triggered, this, [this, note] {
        QTimer::singleShot(0, this, [this, note] { launch(runMoveNote(this, note), u"NotePage"_s); });
    });
    QAction *remove = addMenuEntry(menu, u"delete"_s, t().common().delete_(), AppColorSlot::red, AppColorSlot::red);
    remove->setObjectName(u"noteMenuDelete"_s);
    connect(remove, &QAction::triggered, this, [this, note] {
        QTimer::singleShot(0, this, [this, note] { launch(runDeleteNote(this, note), u"NotePage"_s); });
    });
    QWidget *w = window();
    menu->popup(w->mapToGlobal(QPoint(w->width() / 3, w->height() / 3)));
}

QCoro::Task<void> DesktopNotePage::runMoveNote(DesktopNotePage *self, Note note) {
    ObjectGuard guard(self);
    ProviderContainer &container = self->_ref.container();
    // The outer optional tells whether a choice was made, the inner one which folder it was.
    // Closing the dialog leaves the outer one empty and nothing is moved, while "No folder" sets
    // it to an empty id.
    std::optional<std::optional<QString>> chosen;
    auto *dialog = new MoveFolderDialog(container.read(noteFoldersProvider), note,
                                        [&chosen](std::optional<QString> id) { chosen = id; }, self);
    dialog->open();
    co_await qCoro(dialog, &QDialog::finished);
    if (!guard || !chosen) co_return;
    co_await container.notifier(noteNotifierProvider).moveNoteToFolder(*chosen, note.id());
    // A move can change both the notes in the current list and the counts in the folder panel, so
    // both are read again.
    refreshSelectedNoteList(container);
    container.invalidate(noteFoldersProvider);
}

QCoro::Task<void> DesktopNotePage::runDeleteNote(DesktopNotePage *self, Note note) {
    ObjectGuard guard(self);
    const QString title = note.title().isEmpty() ? t().note().untitled() : note.title();
    const bool yes = co_await ConfirmDialog::ask(self, t().note().deleteNote(), t().note().deleteConfirm(title),
                                                 t().common().delete_());
    if (!guard || !yes) co_return;
    // As in runDeleteFolder, the steps after the deletion use the container alone and do not
    // depend on the page still being there.
    ProviderContainer &container = self->_ref.container();
    // The editor closes before the deletion starts; what it held unsaved stays marked, so the next
    // pick of a note or a new note asks once more.
    if (container.read(selectedNoteIdProvider) == note.id()) {
        container.set(selectedNoteIdProvider, std::optional<QString>());
    }
    co_await container.notifier(noteNotifierProvider).deleteNote(note.id());
    refreshSelectedNoteList(container);
    container.invalidate(noteFoldersProvider);
}

// --- selection and creation ---------------------------------------------------------------------

bool DesktopNotePage::hasUnsavedInput() const { return _ref.read(hasUnsavedNoteChangesProvider); }

QCoro::Task<bool> DesktopNotePage::confirmLeave() { return askToLeave(this, false); }

// Answers true without a dialog when nothing is unsaved. It does not clear the flag: callers that
// go on to leave the note do that themselves. forNewNote changes the wording and nothing else, and
// self is not used after the wait.
QCoro::Task<bool> DesktopNotePage::askToLeave(DesktopNotePage *self, bool forNewNote) {
    if (!self->_ref.read(hasUnsavedNoteChangesProvider)) co_return true;
    const bool yes = co_await ConfirmDialog::ask(
        self, t().note().unsavedChanges(), forNewNote ? t().note().discardNewNote() : t().note().discardChanges(),
        forNewNote ? t().note().discardAndCreate() : t().note().discardAndMove());
    co_return yes;
}

void DesktopNotePage::selectNote(const QString &id) { launch(runSelectNote(this, id), u"NotePage"_s); }

QCoro::Task<void> DesktopNotePage::runSelectNote(DesktopNotePage *self, QString id) {
    ObjectGuard guard(self);
    // Clicking the open note again changes nothing, so its unsaved edits are not put in question.
    if (self->_ref.read(selectedNoteIdProvider) == id) co_return;
    if (!co_await askToLeave(self, false) || !guard) co_return;
    // The selection is written last because it sets off the redraw. By then the mark of a newly
    // created note is gone, and renderEditor opens the picked note outside edit mode.
    self->_ref.set(newlyCreatedNoteIdProvider, std::optional<QString>());
    self->_ref.set(hasUnsavedNoteChangesProvider, false);
    self->_ref.set(selectedNoteIdProvider, std::optional<QString>(id));
}

void DesktopNotePage::createNewNote() { launch(runCreate(this), u"NotePage"_s); }

QCoro::Task<void> DesktopNotePage::runCreate(DesktopNotePage *self) {
    ObjectGuard guard(self);
    if (!co_await askToLeave(self, true) || !guard) co_return;
    ProviderContainer &container = self->_ref.container();
    const std::optional<QString> folderId = container.read(selectedNoteFolderIdProvider);
    const std::optional<QString> id = co_await container.notifier(noteNotifierProvider).createNote(folderId);
    // Without an id no note was created, so the open note, its unsaved flag and the list stay as
    // they are.
    if (!id) co_return;
    // The reveal request is a field of the page and so needs the guard. The steps after it write
    // to the container and run even if the page has been closed.
    if (guard) self->_revealNoteId = id;
    container.set(hasUnsavedNoteChangesProvider, false);
    // Set before the selection, because renderEditor compares the two ids to decide on edit mode.
    // The refresh afterwards brings the note into the list, where renderList scrolls to it.
    container.set(newlyCreatedNoteIdProvider, id);
    container.set(selectedNoteIdProvider, id);
    refreshSelectedNoteList(container);
    container.invalidate(noteFoldersProvider);
}

void DesktopNotePage::openSearch() {
    // A pick in the search dialog passes the same question as a click in the list. The lambda is
    // no coroutine itself: it returns the task of askToLeave, which holds the page pointer as its
    // own parameter, so the task does not depend on the lambda's capture.
    launch(showNoteSearchDialog(this, _ref.container(),
                                [this](const Note &) -> QCoro::Task<bool> { return askToLeave(this, false); }),
           u"NotePage"_s);
}

// --- editor area --------------------------------------------------------------------------------

QWidget *DesktopNotePage::buildEditorArea() {
    // renderEditor picks the pages by number, so the order in which they are added here is fixed:
    // empty, loading, not found, editor.
    _editorArea = new QStackedWidget(this);
    auto *empty = new QWidget(_editorArea);
    empty->setObjectName(u"noteEditorEmpty"_s);
    auto *column = new QVBoxLayout(empty);
    column->addStretch();
    auto *icon = UiKit::icon(u"note"_s, 64, AppColorSlot::tertiaryLabel, empty);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *text = UiKit::label(QString(), 14, QFont::Normal, AppColorSlot::secondaryLabel, empty);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    auto *create = UiKit::filledButton(u"add"_s, QString(), AppColorSlot::accent, empty);
    create->setObjectName(u"noteCreateButton"_s);
    connect(create, &QPushButton::clicked, this, [this] { createNewNote(); });
    column->addWidget(create, 0, Qt::AlignHCenter);
    column->addStretch();
    TextBinding::bind(empty, [text, create] {
        text->setText(t().note().selectNote());
        create->setText(t().note().createNote());
    });
    _editorArea->addWidget(empty);                    // 0
    _editorArea->addWidget(new LoadingView(_editorArea)); // 1
    _editorMessage = new QWidget(_editorArea);
    auto *messageColumn = new QVBoxLayout(_editorMessage);
    auto *message = UiKit::label(QString(), 14, QFont::Normal, AppColorSlot::secondaryLabel, _editorMessage);
    message->setAlignment(Qt::AlignCenter);
    TextBinding::bind(message, [message] { message->setText(t().note().notFound()); });
    messageColumn->addWidget(message);
    _editorArea->addWidget(_editorMessage);           // 2
    // One editor is created and kept for the life of the page. Another note is handed to it
    // through setNote.
    _editor = new NoteEditorPanel(_ref.container(), _editorArea);
    _editorArea->addWidget(_editor);                  // 3
    return _editorArea;
}

void DesktopNotePage::renderEditor() {
    const std::optional<QString> id = _ref.read(selectedNoteIdProvider);
    if (!id) {
        _editorArea->setCurrentIndex(0);
        return;
    }
    const auto &note = _ref.read(selectedNoteProvider);
    // Two levels are tested: the pointer tells whether the provider has a value, and the optional
    // behind it whether the note was found. While a value is being reloaded it is passed over and
    // the loading page shows, so the former content is not offered for editing.
    if (const auto *value = note.valueOrNull(); value && !note.isReloading()) {
        if (*value) {
            const Note &opened = **value;
            // Edit mode is for the note that runCreate has just made. Picking another note clears
            // that id, so coming back to this one later does not open it in edit mode.
            const bool editMode = _ref.read(newlyCreatedNoteIdProvider) == opened.id();
            _editor->setNote(opened, editMode);
            _editorArea->setCurrentIndex(3);
        } else {
            _editorArea->setCurrentIndex(2);
        }
        return;
    }
    _editorArea->setCurrentIndex(1);
}

} // namespace kivelo
