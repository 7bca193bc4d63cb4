/*
 * Shows one album at a time, with its pictures and child albums on two tabs, and carries out the
 * edits, uploads and deletions started there. The panel keeps a stack of albums from the root to
 * the open one; the stack methods end in render(), which passes the last entry to both tabs. Each
 * tab watches a provider keyed by the album's id and fills a virtual list from its state. Work
 * that waits for a dialog or the server runs in coroutines or callbacks that hold guarded pointers
 * and test them again afterwards, because the widgets can be gone by then.
 */
#include "ui/widget/album/album_detail_panel.h"

#include "data/service/media_file_check.h"
#include "design_system/app_theme.h"
#include "design_system/theme_binding.h"
#include "foundation/core/exception.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "model/core/album/album_media_row.h"
#include "state/album/album_state.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/loading_view.h"
#include "ui/widget/album/album_creation_dialog.h"
#include "ui/widget/album/album_download.h"
#include "ui/widget/album/album_tiles.h"
#include "widgets/transition_set.h"
#include "ui/widget/album/media_preview_dialog.h"
#include "ui/widget/album/upload_progress_dialog.h"
#include "ui/components/ui_kit.h"
#include "i18n/translation_provider.h"
#include "widgets/progress_ring.h"
#include "widgets/snack_bar.h"
#include "widgets/virtual_list.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

#include <cmath>
#include <QTabBar>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// Id of the extra item after the last picture, which holds the loading ring.
// AlbumPhotosTab::render() recognises the item by this id and leaves it out when it counts the
// pictures already listed, so no real row may carry the same id.
const QString kMoreId = u"__more__"_s;

// A centred state: an icon, a line and a smaller hint under it, in the given text colours.
QWidget *stateView(const QString &icon, int iconSize, AppColorSlot iconSlot, std::function<QString()> title,
                   AppColorSlot titleSlot, std::function<QString()> hint, QWidget *parent) {
    // The texts come as functions, not strings, so the binding can ask for them again in another
    // language. An empty `hint` leaves out the second label, and the bound lambda then has to test
    // `second` before it touches it.
    auto *view = new QWidget(parent);
    auto *layout = new QVBoxLayout(view);
    layout->addStretch();
    layout->addWidget(UiKit::icon(icon, iconSize, iconSlot, view), 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    auto *first = UiKit::label(QString(), 14, QFont::Normal, titleSlot, view);
    first->setAlignment(Qt::AlignCenter);
    layout->addWidget(first);
    QLabel *second = nullptr;
    if (hint) {
        layout->addSpacing(8);
        second = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::quaternaryLabel, view);
        second->setAlignment(Qt::AlignCenter);
        second->setWordWrap(true);
        layout->addWidget(second);
    }
    layout->addStretch();
    TextBinding::bind(view, [first, second, title, hint] {
        first->setText(title());
        if (second) second->setText(hint());
    });
    return view;
}

// Tiles at most `maxTile` wide, as many to a line as that needs, filling the width exactly.
// The chosen tab's line takes this long to slide to another tab.
constexpr int kTabChangeMs = 300;

// The column count is the width divided by `maxTile + spacing`, rounded up, and the tiles then
// share what the gaps leave. For a width of 868, a `maxTile` of 200 and a spacing of 8: 868 / 208
// rounds up to 5 columns, and (868 - 32) / 5 gives 167 px, with one pixel left over. Callers
// subtract their margins first, so the width can be negative before the first layout; the lower
// bounds of 1 and 40 keep the result usable then.
QSize tileFor(int width, int maxTile, int spacing, double heightOverWidth) {
    const int available = std::max(1, width);
    const int columns = std::max(1, (available + spacing + maxTile - 1) / (maxTile + spacing));
    const int tile = std::max(40, (available - (columns - 1) * spacing) / columns);
    return QSize(tile, int(tile * heightOverWidth));
}

// One picker for the whole process, empty until setFilePicker() fills it. It is returned by
// reference because the setter assigns through the same function that pickFiles() reads from.
AlbumDetailPanel::FilePicker &filePicker() {
    static AlbumDetailPanel::FilePicker picker;
    return picker;
}

// A picker that has been set replaces the system's file dialog altogether. The system dialog
// blocks here while events go on being handled, so the caller must check that its own object still
// exists afterwards. A cancelled dialog gives an empty list.
QStringList pickFiles(QWidget *parent) {
    if (filePicker()) return filePicker()(parent);
    QStringList patterns;
    for (const QString &extension : AlbumDataSource::uploadExtensions()) {
        // Both cases: file systems that tell case apart would hide "IMG_1.JPG" otherwise.
        patterns << u"*."_s + extension << u"*."_s + extension.toUpper();
    }
    // Qt reads the patterns from the brackets of the filter, separated by spaces, as in "Name
    // (*.jpg *.JPG)".
    return QFileDialog::getOpenFileNames(parent, t().album().addMedia(), QString(),
                                         t().album().addMedia() + u" ("_s + patterns.join(u' ') + u")"_s);
}

} // namespace

// --- photos tab -----------------------------------------------------------------------------------

class AlbumPhotosTab::Tiles : public VirtualList::Delegate {
public:
    // Builds and fills the cells of the photo grid. It reads the rows and the selection straight
    // from the tab, which owns it, so the back pointer stays valid for as long as this object
    // exists.
    explicit Tiles(AlbumPhotosTab *tab) : _tab(tab) {}

    // Each cell is a stack of two pages: page 0 is a picture tile and page 1 the loading ring.
    // With both built up front, bindRow() can turn a cell from one kind into the other by
    // switching pages. The actions use the row handed to them at the click and capture none, so
    // they stay right when a cell is bound to another picture.
    QWidget *createRow(QWidget *parent) override {
        AlbumMediaTile::Actions actions;
        actions.open = [tab = _tab](const QJsonObject &row) {
            const QString id = AlbumMediaRow::id(row);
            if (tab->onRowSelected) tab->onRowSelected(id);
            // The position is looked up by id at the time of the click, since the rows may have
            // changed since the cell was bound. A row no longer listed is still reported as
            // selected but opens no preview.
            const qsizetype index = tab->_rows.indexOf(id);
            if (index >= 0) tab->openPreview(int(index));
        };
        actions.download = [tab = _tab](const QJsonObject &row) { tab->download(row); };
        actions.remove = [tab = _tab](const QJsonObject &row) {
            launch(remove(QPointer<AlbumPhotosTab>(tab), row), u"AlbumPhotosTab"_s);
        };
        auto *holder = new QStackedWidget(parent);
        holder->addWidget(new AlbumMediaTile(_tab->_container.read(albumDataSourceProvider), std::move(actions), holder));
        auto *more = new QWidget(holder);
        auto *moreLayout = new QVBoxLayout(more);
        moreLayout->addWidget(new ProgressRing(24, 2, AppColorSlot::tertiaryLabel, more), 0, Qt::AlignCenter);
        holder->addWidget(more);
        return holder;
    }
    // An index past the last picture belongs to the kMoreId item. With 50 pictures loaded and more
    // to come, the grid has 51 items, and index 50 gets the ring page. The ring is visible only
    // while a page loads; otherwise the cell stays blank.
    void bindRow(QWidget *row, int index) override {
        auto *holder = static_cast<QStackedWidget *>(row);
        if (index >= _tab->_rows.size()) {
            holder->setCurrentIndex(1);
            holder->widget(1)->findChild<ProgressRing *>()->setVisible(_loading);
            return;
        }
        holder->setCurrentIndex(0);
        const QJsonObject data = _tab->_rows.at(index);
        // The selection is compared by id and not by index, so the mark stays with its picture
        // when rows before it are added or removed.
        static_cast<AlbumMediaTile *>(holder->widget(0))
            ->setRow(data, _tab->_selected && *_tab->_selected == AlbumMediaRow::id(data));
    }
    // Cell sizes are given to the grid through setTileSize() in fitTiles(), so no height is worked
    // out here.
    int rowHeight(int, int) override { return 0; }

    // Copied from the provider's state by render() before it hands over the items, because
    // bindRow() reads it for the ring.
    bool _loading = false;

private:
    AlbumPhotosTab *_tab;
};

// The initialiser list makes the delegate before the body runs, so it already exists when the grid
// receives its raw pointer. The four pages of `_stack` are the grid, the error, the loading view
// and the empty state; render() decides which one shows.
AlbumPhotosTab::AlbumPhotosTab(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), _container(container), _ref(container, this), _tiles(std::make_unique<Tiles>(this)) {
    setObjectName(u"albumPhotosTab"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _stack = new QStackedWidget(this);
    layout->addWidget(_stack);

    _grid = new VirtualList(_tiles.get(), _stack);
    _grid->setObjectName(u"albumPhotoGrid"_s);
    _grid->setFrameShape(QFrame::NoFrame);
    _grid->setContentMargins(QMargins(16, 16, 16, 16));
    _grid->setSpacing(8);
    // A starting size that holds until fitTiles() first computes one from the real width.
    _grid->setTileSize(QSize(160, 160));
    // The grid fills its own background in the panel's colour (the tiles draw their corners in it
    // too): an opaque view scrolls by moving what it shows and repaints only the rows scrolled in,
    // where a see-through one repaints every tile and the panel behind them at every step.
    _grid->viewport()->setBackgroundRole(QPalette::Window);
    _grid->viewport()->setAutoFillBackground(true);
    // The viewport can change its width without the tab being resized, for instance when the
    // scroll bar appears, so its own resize events are watched as well.
    _grid->viewport()->installEventFilter(this);
    // Scrolling is one way to get near the end; a change of the scroll range is the other. A
    // taller window or a changed list can leave the position close to the end without any
    // scrolling, and the second connection covers that.
    connect(_grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { maybeLoadMore(); });
    connect(_grid->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { maybeLoadMore(); });

    _error = new QWidget(_stack);
    auto *errorLayout = new QVBoxLayout(_error);
    errorLayout->addStretch();
    errorLayout->addWidget(UiKit::icon(u"error_outline"_s, 48, AppColorSlot::red, _error), 0, Qt::AlignHCenter);
    errorLayout->addSpacing(16);
    auto *errorTitle = UiKit::label(QString(), 14, QFont::Normal, AppColorSlot::label, _error);
    errorTitle->setAlignment(Qt::AlignCenter);
    errorLayout->addWidget(errorTitle);
    errorLayout->addSpacing(8);
    // Filled by render() with the text of the current error, while the title and the button are
    // bound to the translations below.
    _errorText = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::tertiaryLabel, _error);
    _errorText->setAlignment(Qt::AlignCenter);
    _errorText->setWordWrap(true);
    errorLayout->addWidget(_errorText);
    errorLayout->addSpacing(16);
    auto *retry = UiKit::textButton(QString(), QString(), AppColorSlot::accent, _error);
    retry->setObjectName(u"albumPhotosRetry"_s);
    errorLayout->addWidget(retry, 0, Qt::AlignHCenter);
    errorLayout->addStretch();
    TextBinding::bind(_error, [errorTitle, retry] {
        errorTitle->setText(t().album().imageLoadFailed());
        retry->setText(t().common().retry());
    });
    connect(retry, &QPushButton::clicked, this, [this] {
        if (onRetry) onRetry();
    });
    _loading = new LoadingView(_stack);
    _empty = stateView(u"photo"_s, 64, AppColorSlot::quaternaryLabel, [] { return t().album().noPhotosInAlbum(); },
                       AppColorSlot::tertiaryLabel, [] { return t().album().noPhotosHint(); }, _stack);
    _empty->setObjectName(u"albumPhotosEmpty"_s);
    _stack->addWidget(_grid);
    _stack->addWidget(_error);
    _stack->addWidget(_loading);
    _stack->addWidget(_empty);
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, [this] { _grid->viewport()->update(); });
}

// The grid holds a raw pointer to the delegate in `_tiles`. Left to Qt, the grid would be deleted
// as a child in the base class destructor, after the members and with them the delegate are
// already gone. Deleting it here keeps the delegate alive until the grid is finished with it.
AlbumPhotosTab::~AlbumPhotosTab() { delete _grid; }

// A call with the same id only replaces the stored album: the provider depends on the id alone, so
// the watch, the rows and the scroll position stay. For another album the old watch has to go
// before `_album` is overwritten, since its key is made from the old id.
void AlbumPhotosTab::setAlbum(const Album &album) {
    if (_album && _album->id() == album.id()) {
        _album = album;
        return;
    }
    if (_album) _ref.unwatch(paginatedAlbumImagesProvider(_album->id()));
    _album = album;
    _ref.watch(paginatedAlbumImagesProvider(album.id()), [this] { render(); });
    // The one grid serves every album shown in this tab, so the position reached in the previous
    // album must not carry over.
    _grid->verticalScrollBar()->setValue(0);
    render();
}

// Marks the cells that exist now by setting each tile's own row again with the new flag. Cells
// bound later get theirs from bindRow(), which reads `_selected`.
void AlbumPhotosTab::setSelectedRowId(const std::optional<QString> &id) {
    _selected = id;
    for (QWidget *row : _grid->rows()) {
        auto *holder = static_cast<QStackedWidget *>(row);
        auto *tile = static_cast<AlbumMediaTile *>(holder->widget(0));
        tile->setRow(tile->row(), _selected && *_selected == AlbumMediaRow::id(tile->row()));
    }
}

// Picks the page in a fixed order: an error comes first and hides even pictures already loaded,
// then an empty list shows either the loading view or the empty state, and otherwise the grid is
// filled. `_rows` is replaced before any of this, so the delegate and the preview work from the
// latest state.
void AlbumPhotosTab::render() {
    if (!_album) return;
    const PaginatedAlbumImagesState &state = _ref.read(paginatedAlbumImagesProvider(_album->id()));
    _rows = state.images;
    if (state.error) {
        _errorText->setText(state.errorText());
        _stack->setCurrentWidget(_error);
        return;
    }
    if (_rows.isEmpty()) {
        _stack->setCurrentWidget(state.isLoading ? _loading : _empty);
        return;
    }
    // A further page (or the loading mark at the end) leaves the rows already listed as they are:
    // only what follows them is listed anew, so a page costs what its own rows cost however many
    // are loaded. A row is identified by its id alone, so equal ids mean an equal row.
    const QList<VirtualList::Item> &listed = _grid->items();
    // The number of pictures now in the grid, without the ring item. With 50 pictures and the ring
    // there are 51 items and `keep` is 50; if the state then holds 100 pictures, only those from
    // index 50 on are built and put in place of the old tail.
    qsizetype keep = listed.size() - (!listed.isEmpty() && listed.last().id == kMoreId ? 1 : 0);
    const auto idAt = [this](qsizetype i) { return _rows.idAt(i); };
    // The listed rows may stay if they belong to the same album, are no more than the new rows,
    // and agree with them in the first and the last kept id. The ids between are not compared, so
    // this relies on them not changing while both ends stay equal. After one of 50 pictures is
    // deleted, `keep` is 50 but only 49 rows remain, so the whole list is set again.
    const bool grows = _gridAlbumId == _album->id() && keep > 0 && keep <= _rows.size() &&
                       listed.first().id == idAt(0) && listed.at(keep - 1).id == idAt(keep - 1);
    // With 0 the loop below starts at the first row and the reserved size covers the full list.
    if (!grows) keep = 0;
    QList<VirtualList::Item> items;
    items.reserve(_rows.size() - keep + 1);
    for (qsizetype i = keep; i < _rows.size(); ++i) {
        const QString id = idAt(i);
        items.append({id, qHash(id)});
    }
    // Has to be set before the items are handed over, as cells bound from then on read it to show
    // or hide the ring.
    _tiles->_loading = state.isLoading;
    // The second value switches between 0 and 1 with the loading state while the id stays the
    // same, which lets the grid tell that the ring item has changed.
    if (state.hasMore) items.append({kMoreId, size_t(state.isLoading ? 1 : 0)});
    if (grows) {
        _grid->setTail(int(keep), std::move(items));
    } else {
        _grid->setItems(std::move(items));
    }
    // Remembered apart from `_album`, which setAlbum() changes before the grid is filled. Until
    // this line the two can differ, and that difference is what makes the next render() list a new
    // album from the start.
    _gridAlbumId = _album->id();
    _stack->setCurrentWidget(_grid);
    fitTiles();
}

void AlbumPhotosTab::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitTiles();
}

bool AlbumPhotosTab::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _grid->viewport() && event->type() == QEvent::Resize) fitTiles();
    return QWidget::eventFilter(watched, event);
}

// 32 stands for the 16 px margins on both sides, and 8 is the spacing set in the constructor;
// these numbers must change together. A viewport of 900 px leaves 868 and gives tiles of 167 px.
// An unchanged size is not set again, which also ends the round where a new tile size shows the
// scroll bar and so resizes the viewport.
void AlbumPhotosTab::fitTiles() {
    const QSize tile = tileFor(_grid->viewport()->width() - 32, 200, 8, 1.0);
    if (tile != _tileSize) {
        _tileSize = tile;
        _grid->setTileSize(tile);
    }
}

// Near the end of what is loaded (or when what is loaded does not fill the view), ask for the next
// page; the notifier itself ignores the call while a page loads or when none is left.
void AlbumPhotosTab::maybeLoadMore() {
    // The scroll bar also signals while another page is on top; no page is requested then.
    if (!_album || _stack->currentWidget() != _grid) return;
    const QScrollBar *bar = _grid->verticalScrollBar();
    // Near the end means within 300 px of it: with a maximum of 1000, loading starts at 700. If
    // everything fits the view, the maximum is 0 and the limit -300, so the test passes without
    // any scrolling.
    if (bar->value() < bar->maximum() - 300) return;
    const PaginatedAlbumImagesState &state = _ref.read(paginatedAlbumImagesProvider(_album->id()));
    // Tested here as well so that a scroll step near the end does not start a coroutine that would
    // have nothing to do.
    if (state.isLoading || !state.hasMore) return;
    launch(_ref.notifier(paginatedAlbumImagesProvider(_album->id())).loadMore(), u"AlbumPhotosTab"_s);
}

// `index` counts within `_rows` as it is at this moment, so the caller must look it up right
// before the call.
void AlbumPhotosTab::openPreview(int index) {
    auto *preview = new MediaPreviewDialog(_container, _rows, index, window());
    preview->open();
}

void AlbumPhotosTab::download(const QJsonObject &row) {
    launch(AlbumDownload::run(this, _container.read(albumDataSourceProvider), row, u"image"_s), u"AlbumPhotosTab"_s);
}

// The parameters are taken by value because the coroutine goes on after the click handler has
// returned. The tab can be destroyed during each wait, so `tab` is tested after every co_await
// before it is used again.
QCoro::Task<void> AlbumPhotosTab::remove(QPointer<AlbumPhotosTab> tab, QJsonObject row) {
    if (!tab) co_return;
    const bool confirmed = co_await ConfirmDialog::ask(tab->window(), t().common().delete_(),
                                                       t().album().deleteImageConfirm(), t().common().delete_());
    if (!tab || !confirmed || !tab->_album) co_return;
    // Fixed before the request is sent: the tab may show another album when the answer arrives,
    // and the picture must leave the list it was deleted from.
    const QString albumId = tab->_album->id();
    const QString id = AlbumMediaRow::id(row);
    auto repository = tab->_container.read(albumRepositoryProvider);
    QString failure;
    try {
        // Thrown inside the try block so that a row without an id ends in the same error message
        // as a failed request, and nothing is sent.
        if (id.isEmpty()) throw Exception(u"Missing row id"_s);
        co_await repository->removeImageFromAlbum(id);
    } catch (const std::exception &e) {
        failure = Exception::textOf(e);
    }
    if (!tab) co_return;
    if (!failure.isEmpty()) {
        SnackBar::show(tab, t().error().deleteFailed(failure), UiKit::error());
        co_return;
    }
    // Reached only after the server has deleted the picture. The album's own list drops the row
    // without loading again, the id is added to the shared deleted ids, and the recent photos are
    // marked to be read anew.
    tab->_container.notifier(paginatedAlbumImagesProvider(albumId)).removeImage(id);
    tab->_container.notifier(deletedImageIdsProvider).addDeletedId(id);
    tab->_container.invalidate(recentPhotosProvider);
    SnackBar::show(tab, t().album().imageDeleted(), UiKit::success());
}

// --- child albums tab -----------------------------------------------------------------------------

class AlbumChildrenTab::Cards : public VirtualList::Delegate {
public:
    // Builds and fills the cards of the child album grid. The tap handler looks up `onAlbumTap` at
    // the time of the tap, so the callback may be set after the cards are made.
    explicit Cards(AlbumChildrenTab *tab) : _tab(tab) {}

    // The albums in the order of the grid's items. bindRow() indexes it without a range check, so
    // it must be replaced before the grid gets a new list.
    QList<Album> albums;

    QWidget *createRow(QWidget *parent) override {
        return new ChildAlbumCard(_tab->_container.read(albumRepositoryProvider),
                                  [tab = _tab](const Album &album) {
                                      if (tab->onAlbumTap) tab->onAlbumTap(album);
                                  },
                                  parent);
    }
    void bindRow(QWidget *row, int index) override { static_cast<ChildAlbumCard *>(row)->setAlbum(albums.at(index)); }
    int rowHeight(int, int) override { return 0; }

private:
    AlbumChildrenTab *_tab;
};

// The header with the count and the Create button stands outside `_stack`, so it stays in view
// above both the grid and the empty state, and render() can hide it separately.
AlbumChildrenTab::AlbumChildrenTab(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), _container(container), _ref(container, this), _cards(std::make_unique<Cards>(this)) {
    setObjectName(u"albumChildrenTab"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _header = new QWidget(this);
    auto *header = new QHBoxLayout(_header);
    header->setContentsMargins(16, 16, 16, 8);
    _count = UiKit::label(QString(), 16, QFont::DemiBold, AppColorSlot::label, _header);
    _count->setObjectName(u"childAlbumsCount"_s);
    auto *create = UiKit::filledButton(u"add"_s, QString(), AppColorSlot::accent, _header);
    create->setObjectName(u"childAlbumCreate"_s);
    TextBinding::bind(create, [create] { create->setText(t().common().create()); });
    header->addWidget(_count, 1);
    header->addWidget(create);
    layout->addWidget(_header);
    _stack = new QStackedWidget(this);
    layout->addWidget(_stack, 1);
    _grid = new VirtualList(_cards.get(), _stack);
    _grid->setObjectName(u"childAlbumGrid"_s);
    _grid->setFrameShape(QFrame::NoFrame);
    // Each card keeps room around its box for its hover shadow: the boxes stand 16 px apart and
    // 16 px from the sides (8 px from the header) all the same.
    constexpr int m = ChildAlbumCard::kShadowMargin;
    // Each tile is larger than its box by m on every side, and the margins and the spacing shrink
    // by the same amount. With an m of 6, say, tiles would be 172 px wide and 4 px apart, and the
    // boxes 6 + 4 + 6 = 16 px apart. An m above 8 would make the top margin and the spacing
    // negative.
    _grid->setContentMargins(QMargins(16 - m, 8 - m, 16 - m, 16 - m));
    _grid->setSpacing(16 - 2 * m);
    _grid->setTileSize(QSize(160 + 2 * m, 188 + 2 * m));
    _grid->viewport()->installEventFilter(this);
    _empty = stateView(u"folder_open"_s, 64, AppColorSlot::quaternaryLabel, [] { return t().album().noChildAlbums(); },
                       AppColorSlot::tertiaryLabel, [] { return t().album().noChildAlbumsHint(); }, _stack);
    _empty->setObjectName(u"childAlbumsEmpty"_s);
    _errorText = UiKit::label(QString(), 14, QFont::Normal, AppColorSlot::secondaryLabel, _stack);
    _errorText->setAlignment(Qt::AlignCenter);
    _errorText->setWordWrap(true);
    _loading = new LoadingView(_stack);
    _stack->addWidget(_grid);
    _stack->addWidget(_empty);
    _stack->addWidget(_errorText);
    _stack->addWidget(_loading);
    connect(create, &QPushButton::clicked, this, [this] { openCreateDialog(); });
    // The count and the error message are put together from data in render() and have no text
    // binding, so a change of language has to run render() again.
    if (auto *translations = TranslationProvider::instance()) {
        connect(translations, &TranslationProvider::translationsChanged, this, [this] { render(); });
    }
}

// As in the photos tab, the grid has to go before the delegate it points to.
AlbumChildrenTab::~AlbumChildrenTab() { delete _grid; }

// Without the unwatch, changes to the previous album's children would go on calling render(). The
// same id keeps the existing watch and only stores the newer album data.
void AlbumChildrenTab::setAlbum(const Album &album) {
    if (_album && _album->id() == album.id()) {
        _album = album;
        return;
    }
    if (_album) _ref.unwatch(childAlbumsProvider(_album->id()));
    _album = album;
    _ref.watch(childAlbumsProvider(album.id()), [this] { render(); });
    render();
}

// One branch each for the list, an error and loading. The header shows only when the list is
// known, and an empty list keeps it, so the first child album can be created from there.
void AlbumChildrenTab::render() {
    if (!_album) return;
    const AsyncValue<QList<Album>> &value = _ref.read(childAlbumsProvider(_album->id()));
    value.when(
        [&](const QList<Album> &albums) {
            _header->show();
            _count->setText(t().album().childAlbumsCount(QString::number(albums.size())));
            if (albums.isEmpty()) {
                _stack->setCurrentWidget(_empty);
                return;
            }
            // Comes before setItems(), since the cards bound from the new items take their album
            // from this list.
            _cards->albums = albums;
            // The id says which album an item is, and the hash says what it shows: a renamed album
            // keeps its id but gets a new hash, so the change can be seen by comparing items.
            QList<VirtualList::Item> items;
            // A card shows the album's fields, as its text form lists them.
            for (const Album &album : albums) items.append({album.id(), qHash(album.toString())});
            _grid->setItems(items);
            _stack->setCurrentWidget(_grid);
            fitCards();
        },
        [&](const std::exception_ptr &) {
            // Only the message: no count and no Create while the list is unknown.
            _header->hide();
            _errorText->setText(t().error().generic(value.errorText()));
            _stack->setCurrentWidget(_errorText);
        },
        [&] {
            _header->hide();
            _stack->setCurrentWidget(_loading);
        });
}

void AlbumChildrenTab::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitCards();
}

bool AlbumChildrenTab::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _grid->viewport() && event->type() == QEvent::Resize) fitCards();
    return QWidget::eventFilter(watched, event);
}

// The size is worked out for the visible box with 16 px between boxes, and the shadow room is
// added afterwards. A viewport of 900 px leaves 868; divided by 216 and rounded up this makes 5
// columns, boxes of (868 - 64) / 5 = 160 px and a height of 160 / 0.85 = 188 px.
void AlbumChildrenTab::fitCards() {
    const QSize card = tileFor(_grid->viewport()->width() - 32, 200, 16, 1 / 0.85) +
                       QSize(2 * ChildAlbumCard::kShadowMargin, 2 * ChildAlbumCard::kShadowMargin);
    if (card != _cardSize) {
        _cardSize = card;
        _grid->setTileSize(card);
    }
}

// The parent's id is copied because the tab may show another album when the dialog reports
// success; the list to read again is still that of the album the dialog was opened for. The dialog
// belongs to the window and not to the tab, hence the guard.
void AlbumChildrenTab::openCreateDialog() {
    if (!_album) return;
    const QString parentId = _album->id();
    QPointer<AlbumChildrenTab> guard(this);
    auto *dialog = new AlbumCreationDialog(_container, parentId,
                                           [guard, parentId](const Album &album) {
                                               if (!guard) return;
                                               guard->_ref.invalidate(childAlbumsProvider(parentId));
                                               if (guard->onAlbumCreated) guard->onAlbumCreated(album);
                                           },
                                           window());
    dialog->open();
}

// --- panel ----------------------------------------------------------------------------------------

void AlbumDetailPanel::setFilePicker(FilePicker picker) { filePicker() = std::move(picker); }

// Builds the breadcrumb row, the header, the tab bar and the two tab views from top to bottom, and
// connects them. No album is set yet, so the views stay without content until setAlbum().
AlbumDetailPanel::AlbumDetailPanel(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), _container(container), _ref(container, this) {
    setObjectName(u"albumDetailPanel"_s);
    setAutoFillBackground(true);
    ThemeBinding::bindColor(this, QPalette::Window, AppColorSlot::secondaryBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    _breadcrumb = new QWidget(this);
    _breadcrumb->setObjectName(u"albumBreadcrumb"_s);
    _breadcrumb->setAutoFillBackground(true);
    ThemeBinding::bindColor(_breadcrumb, QPalette::Window, AppColorSlot::background);
    auto *crumbRow = new QHBoxLayout(_breadcrumb);
    crumbRow->setContentsMargins(16, 8, 16, 8);
    auto *back = UiKit::iconButton(u"arrow_back"_s, 20, AppColorSlot::label, _breadcrumb);
    back->setObjectName(u"albumBack"_s);
    back->setMinimumSize(32, 32);
    TextBinding::bind(back, [back] { back->setToolTip(t().album().back()); });
    connect(back, &QPushButton::clicked, this, [this] { navigateBack(); });
    crumbRow->addWidget(back);
    crumbRow->addSpacing(8);
    // A deep path scrolls sideways inside a fixed height of 32 px, so long titles neither widen
    // the panel nor make the row taller.
    auto *scroll = new QScrollArea(_breadcrumb);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(32);
    auto *crumbHost = new QWidget(scroll);
    crumbHost->setAutoFillBackground(false);
    _crumbs = new QHBoxLayout(crumbHost);
    _crumbs->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(crumbHost);
    scroll->viewport()->setAutoFillBackground(false);
    crumbRow->addWidget(scroll, 1);
    layout->addWidget(_breadcrumb);

    auto *header = new QWidget(this);
    header->setAutoFillBackground(true);
    ThemeBinding::bindColor(header, QPalette::Window, AppColorSlot::background);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 16, 16, 16);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(4);
    _title = UiKit::label(QString(), 18, QFont::DemiBold, AppColorSlot::label, header);
    _title->setObjectName(u"albumTitle"_s);
    _description = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, header);
    _description->setObjectName(u"albumDescription"_s);
    _description->setWordWrap(true);
    // Limits a long description to about two lines, with 2 px to spare, so it cannot push the tabs
    // down.
    _description->setMaximumHeight(_description->fontMetrics().lineSpacing() * 2 + 2);
    alignToLeadingEdge(_title);
    alignToLeadingEdge(_description);
    texts->addWidget(_title);
    texts->addWidget(_description);
    headerRow->addLayout(texts, 1);
    auto *add = UiKit::iconButton(u"add_photo_alternate"_s, 20, AppColorSlot::accent, header);
    add->setObjectName(u"albumUpload"_s);
    auto *edit = UiKit::iconButton(u"edit"_s, 20, AppColorSlot::secondaryLabel, header);
    edit->setObjectName(u"albumEdit"_s);
    auto *refreshButton = UiKit::iconButton(u"refresh"_s, 20, AppColorSlot::secondaryLabel, header);
    refreshButton->setObjectName(u"albumRefresh"_s);
    headerRow->addWidget(add);
    headerRow->addWidget(edit);
    headerRow->addWidget(refreshButton);
    TextBinding::bind(header, [add, edit, refreshButton] {
        add->setToolTip(t().album().addMedia());
        edit->setToolTip(t().album().editAlbum());
        refreshButton->setToolTip(t().common().update());
    });
    connect(add, &QPushButton::clicked, this, [this] { upload(); });
    connect(edit, &QPushButton::clicked, this, [this] { editAlbum(); });
    connect(refreshButton, &QPushButton::clicked, this, [this] { refresh(); });
    layout->addWidget(header);

    _tabs = new QTabBar(this);
    _tabs->setObjectName(u"albumTabs"_s);
    _tabs->setExpanding(false);
    _tabs->setUsesScrollButtons(false);
    _tabs->setElideMode(Qt::ElideNone);
    _tabs->setDrawBase(false);
    _tabs->addTab(QString());
    _tabs->addTab(QString());
    QFont tabFont = _tabs->font();
    tabFont.setPixelSize(14);
    _tabs->setFont(tabFont);
    TextBinding::bind(_tabs, [tabs = _tabs] {
        tabs->setTabText(0, t().album().photos());
        tabs->setTabText(1, t().album().childAlbums());
        // Room for both labels whatever the language: the bar never scrolls its tabs.
        int width = 0;
        // Each tab needs its text plus the 16 px padding on both sides from the style sheet below;
        // the 40 covers these 32 px and leaves 8 spare. A larger padding there needs a larger
        // number here.
        for (int i = 0; i < tabs->count(); ++i) width += tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)) + 40;
        tabs->setMinimumWidth(width);
    });
    ThemeBinding::bind(_tabs, [tabs = _tabs] {
        const AppColors c = UiKit::colors();
        tabs->setStyleSheet(QStringLiteral(
            "QTabBar { background: %1; border-bottom: 1px solid %2; }"
            "QTabBar::tab { background: transparent; color: %3; padding: 10px 16px; "
            "border: none; border-bottom: 2px solid transparent; }"
            "QTabBar::tab:selected { color: %4; }")
                                .arg(UiKit::hex(c.background()), UiKit::hex(c.separator()),
                                     UiKit::hex(c.secondaryLabel()), UiKit::hex(c.label())));
    });
    // The accent line under the chosen tab slides to the tab chosen next.
    _tabIndicator = new QWidget(_tabs);
    _tabIndicator->setObjectName(u"albumTabIndicator"_s);
    // The line lies on top of the tabs, so clicks on it have to pass through to the tab below.
    _tabIndicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    _tabIndicator->setAutoFillBackground(true);
    ThemeBinding::bindColor(_tabIndicator, QPalette::Window, AppColorSlot::accent);
    // The value named "second" tells where the line stands: 0 under the first tab, 1 under the
    // second, and in between during a slide. The callback places the line anew as the value moves.
    _tabSlide = new TransitionSet(kTabChangeMs, QEasingCurve::OutCubic, [this] { placeTabIndicator(); }, this);
    _tabSlide->setTarget(u"second"_s, false);
    _tabs->installEventFilter(this);
    connect(_tabs, &QTabBar::currentChanged, this, [this](int index) {
        _tabSlide->setTarget(u"second"_s, index == 1);
        placeTabIndicator();
    });
    auto *tabRow = new QWidget(this);
    tabRow->setAutoFillBackground(true);
    ThemeBinding::bindColor(tabRow, QPalette::Window, AppColorSlot::background);
    auto *tabLayout = new QHBoxLayout(tabRow);
    tabLayout->setContentsMargins(8, 0, 8, 0);
    tabLayout->addWidget(_tabs);
    tabLayout->addStretch();
    layout->addWidget(tabRow);
    layout->addWidget(UiKit::separator(this));

    _views = new QStackedWidget(this);
    _photos = new AlbumPhotosTab(container, _views);
    _children = new AlbumChildrenTab(container, _views);
    _views->addWidget(_photos);
    _views->addWidget(_children);
    layout->addWidget(_views, 1);
    // The pages were added in the order of the tabs, so a tab's index is also the index of its
    // view.
    connect(_tabs, &QTabBar::currentChanged, _views, &QStackedWidget::setCurrentIndex);

    // The panel keeps the selected id itself and passes it back to the tab, which marks the tile.
    // render() hands over the same id again after each change of album.
    _photos->onRowSelected = [this](const QString &id) {
        _selectedRowId = id;
        _photos->setSelectedRowId(id);
    };
    // The album is looked up at the click, so a retry concerns the one open then and not the one
    // open when the callback was set.
    _photos->onRetry = [this] { _ref.notifier(paginatedAlbumImagesProvider(currentAlbum().id())).refresh(); };
    _children->onAlbumTap = [this](const Album &album) { navigateToChild(album); };
    _children->onAlbumCreated = [](const Album &) {};
    _breadcrumb->hide();
}

// Compares with the root of the stack and not with the open album, so newer data for the root does
// not throw the user out of a child. With A and B on the stack, a new version of A replaces the
// first entry and its crumb while B stays open. Any other album starts a new stack on the photos
// tab.
void AlbumDetailPanel::setAlbum(const Album &album) {
    if (!_stack.isEmpty() && _stack.first().id() == album.id()) {
        // The same album, perhaps edited: show its new title and description at once.
        _stack.first() = album;
        render();
        return;
    }
    _stack = {album};
    chooseTabAtOnce(0);
    render();
}

// The last entry of the stack is the open album, so appending is enough to open it. A child starts
// on the photos tab, whereas going back leaves the chosen tab as it is.
void AlbumDetailPanel::navigateToChild(const Album &album) {
    _stack.append(album);
    chooseTabAtOnce(0);
    render();
}

// Moves the line without a slide. The running transition is dropped and the target set before the
// index changes, so the handler of currentChanged finds the target already in place. The line is
// placed explicitly as well, because no signal comes when the tab was already the current one.
void AlbumDetailPanel::chooseTabAtOnce(int index) {
    _tabSlide->keepOnly({});
    _tabSlide->setTarget(u"second"_s, index == 1);
    _tabs->setCurrentIndex(index);
    placeTabIndicator();
}

// Position and width are blended between the two tabs. With the first tab at x 0 and 90 px wide,
// the second at x 90 and 120 px wide, and a value of 0.5, the line starts at 45 and is 105 px
// wide.
void AlbumDetailPanel::placeTabIndicator() {
    const QRect first = _tabs->tabRect(0);
    const QRect second = _tabs->tabRect(1);
    const double v = _tabSlide->value(u"second"_s);
    const int x = int(std::lround(first.x() + (second.x() - first.x()) * v));
    const int width = int(std::lround(first.width() + (second.width() - first.width()) * v));
    _tabIndicator->setGeometry(x, _tabs->height() - 2, width, 2);
    _tabIndicator->raise();
}

// New labels or a new size move the edges of the tabs without a change of tab, so the line has to
// be placed again. The event itself is passed on.
bool AlbumDetailPanel::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _tabs && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        placeTabIndicator();
    }
    return QWidget::eventFilter(watched, event);
}

// The root is not removed here, so the stack does not become empty by going back.
void AlbumDetailPanel::navigateBack() {
    if (_stack.size() <= 1) return;
    _stack.removeLast();
    render();
}

// Drops everything above the chosen level: with A, B and C on the stack, index 0 leaves A. An
// index outside the stack is ignored.
void AlbumDetailPanel::navigateToIndex(int index) {
    if (index < 0 || index >= _stack.size()) return;
    while (_stack.size() > index + 1) _stack.removeLast();
    render();
}

// Brings the header, both tabs and the breadcrumb in line with the stack, and so has to follow
// every change to it. With an empty stack nothing is touched.
void AlbumDetailPanel::render() {
    if (_stack.isEmpty()) return;
    const Album &album = currentAlbum();
    _title->setText(album.title());
    const QString description = album.description().value_or(QString());
    _description->setText(description);
    _description->setVisible(!description.isEmpty());
    _photos->setAlbum(album);
    _photos->setSelectedRowId(_selectedRowId);
    _children->setAlbum(album);

    // takeAt() hands over the layout item but does not delete the widget in it, so both are
    // deleted here. The closing stretch has no widget, and deleting its null pointer does nothing.
    while (QLayoutItem *item = _crumbs->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    _breadcrumb->setVisible(_stack.size() > 1);
    // For A, B and C this makes two enabled crumbs in the accent colour and a disabled, bolder C,
    // with a chevron before B and before C.
    for (int i = 0; i < _stack.size(); ++i) {
        if (i > 0) _crumbs->addWidget(UiKit::icon(u"chevron_right"_s, 16, AppColorSlot::tertiaryLabel));
        const bool last = i == _stack.size() - 1;
        auto *crumb = UiKit::textButton(QString(), _stack.at(i).title(),
                                         last ? AppColorSlot::label : AppColorSlot::accent);
        crumb->setObjectName(u"albumCrumb%1"_s.arg(i));
        QFont font = crumb->font();
        font.setPixelSize(12);
        font.setWeight(last ? QFont::DemiBold : QFont::Normal);
        crumb->setFont(font);
        crumb->setEnabled(!last);
        // The index can be captured by value because the crumbs are rebuilt whenever the stack
        // changes, so it still matches its level at the click.
        if (!last) connect(crumb, &QPushButton::clicked, this, [this, i] { navigateToIndex(i); });
        _crumbs->addWidget(crumb);
    }
    _crumbs->addStretch();
}

// Reloads the pictures and the child albums of the open album. Its title and description come from
// the stack and are not fetched again here.
void AlbumDetailPanel::refresh() {
    const QString id = currentAlbum().id();
    _ref.notifier(paginatedAlbumImagesProvider(id)).refresh();
    _ref.invalidate(childAlbumsProvider(id));
}

// An empty list means that the user is asked for files; given paths skip the dialog. Both go
// through the same check of the file type below.
void AlbumDetailPanel::upload(const QStringList &chosenPaths) {
    QPointer<AlbumDetailPanel> guard(this);
    const QStringList picked = chosenPaths.isEmpty() ? pickFiles(window()) : chosenPaths;
    // The file dialog handles events while it is open, so the panel may have been destroyed in the
    // meantime.
    if (!guard) return;
    // Files that are no picture or video are named and left out before anything is sent.
    QStringList paths;
    QStringList refused;
    for (const QString &path : picked) {
        if (path.isEmpty()) continue;
        if (const auto problem = MediaFileCheck::problem(path, MediaFileCheck::Accept::picturesAndVideos)) {
            refused.append(*problem);
        } else {
            paths.append(path);
        }
    }
    // Refused files do not stop the others: of three files with one refused, that one is named in
    // the message and two are uploaded. If none is left, no upload dialog opens.
    if (!refused.isEmpty()) SnackBar::show(this, t().error().generic(refused.join(u"; "_s)), UiKit::error());
    if (paths.isEmpty()) return;
    const QString albumId = currentAlbum().id();
    // The album id is fixed so that the pictures are refreshed for the album that received them,
    // even after a move to another one. The container is captured by pointer, since it is used
    // even when the panel is gone, so it must outlive this dialog.
    auto *dialog = new UploadProgressDialog(
        _container, albumId, paths,
        [guard, albumId, container = &_container] {
            // The dashboard's recent pictures include the new ones, also when this panel is gone.
            container->invalidate(recentPhotosProvider);
            if (!guard) return;
            guard->_ref.notifier(paginatedAlbumImagesProvider(albumId)).refresh();
            guard->_ref.invalidate(albumListPageNotifierProvider);
        },
        window());
    dialog->open();
}

// Works on a copy of the album, so Save and Delete concern the album the dialog was opened for.
void AlbumDetailPanel::editAlbum() {
    const Album album = currentAlbum();
    QPointer<AlbumDetailPanel> guard(this);
    // The actions need the dialog they belong to, which exists only after they are made.
    auto opened = std::make_shared<QPointer<QWidget>>();
    // Both actions share `opened`, which is still null while they are made and is filled before
    // the dialog opens. As it holds a guarded pointer, it becomes null again when the dialog is
    // destroyed, and save() and remove() test for that.
    auto *dialog = new AlbumEditDialog(
        album,
        [guard, album, opened](QString title, std::optional<QString> description) {
            if (guard) launch(save(guard, *opened, album, title, description), u"AlbumDetailPanel"_s);
        },
        [guard, album, opened] {
            if (guard) launch(remove(guard, *opened, album), u"AlbumDetailPanel"_s);
        },
        window());
    *opened = dialog;
    dialog->open();
}

// `panel` must not be null at the start, as it is used before the first test; the caller checks
// its guard right before. The other arguments are copies, since they have to last through the
// request.
QCoro::Task<void> AlbumDetailPanel::save(QPointer<AlbumDetailPanel> panel, QPointer<QWidget> dialog, Album album,
                                         QString title, std::optional<QString> description) {
    auto repository = panel->_container.read(albumRepositoryProvider);
    QString failure;
    std::optional<Album> updated;
    try {
        updated = co_await repository->updateAlbum(album.id(), UpdateAlbum({.title = title, .description = description}));
    } catch (const std::exception &e) {
        failure = Exception::textOf(e);
    }
    if (!panel) co_return;
    // `updated` stays empty when the request throws. The dialog is then left open with its input,
    // and the message appears on it, or on the panel if the dialog is already gone.
    if (!updated) {
        SnackBar::show(dialog ? dialog.data() : panel.data(), t().album().updateFailed(failure), UiKit::error());
        co_return;
    }
    panel->_ref.invalidate(albumListPageNotifierProvider);
    // The open album (perhaps a child) shows its new title at once.
    panel->_stack.last() = *updated;
    panel->render();
    // The cast holds because editAlbum() stores nothing but an AlbumEditDialog there. The dialog
    // closes once the panel shows the new data, and the owner is told last.
    if (dialog) static_cast<QDialog *>(dialog.data())->accept();
    if (panel->onAlbumUpdated) panel->onAlbumUpdated(*updated);
}

// The question is asked over the window of the edit dialog, or of the panel if that dialog is
// gone. A refusal returns with the edit dialog still open.
QCoro::Task<void> AlbumDetailPanel::remove(QPointer<AlbumDetailPanel> panel, QPointer<QWidget> dialog, Album album) {
    QWidget *anchor = dialog ? dialog.data() : panel.data();
    const bool confirmed = co_await ConfirmDialog::ask(anchor->window(), t().album().deleteAlbum(),
                                                       t().album().deleteConfirm(), t().common().delete_());
    if (!panel || !confirmed) co_return;
    auto repository = panel->_container.read(albumRepositoryProvider);
    QString failure;
    try {
        co_await repository->deleteAlbum(album.id());
    } catch (const std::exception &e) {
        failure = Exception::textOf(e);
    }
    if (!panel) co_return;
    if (!failure.isEmpty()) {
        SnackBar::show(dialog ? dialog.data() : panel.data(), t().error().deleteFailed(failure), UiKit::error());
        co_return;
    }
    // The album is taken out of the list directly instead of having the list loaded again. The
    // panel's own stack is left as it is; what to show next is up to `onAlbumDeleted`.
    panel->_ref.notifier(albumListPageNotifierProvider).removeAlbum(album.id());
    if (dialog) static_cast<QDialog *>(dialog.data())->accept();
    if (panel->onAlbumDeleted) panel->onAlbumDeleted();
}

} // namespace kivelo
