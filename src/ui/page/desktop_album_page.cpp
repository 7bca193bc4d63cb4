/*
 * Shows a list of albums beside the detail panel of the chosen one, each side being a stack that
 * displays one state at a time. Provider changes lead to renderList, which copies the provider's
 * state into the row delegate and then picks the loading, error, empty or list view. Row clicks,
 * the detail panel's callbacks and the creation dialog go through selectAlbum, which records the
 * choice, switches the detail side and renders the list again so the highlight follows. The list
 * widget borrows the delegate that the page owns, which fixes the order of construction and of
 * teardown.
 */
#include "ui/page/desktop_album_page.h"

#include "design_system/app_theme.h"
#include "design_system/theme_binding.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "i18n/translation_provider.h"
#include "state/album/album_state.h"
#include "ui/components/error_view.h"
#include "ui/components/loading_view.h"
#include "ui/widget/album/album_creation_dialog.h"
#include "ui/widget/album/album_detail_panel.h"
#include "ui/widget/album/album_tiles.h"
#include "ui/components/ui_kit.h"
#include "widgets/virtual_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

// Builds and fills the list's rows from the state copy that renderList stores here. An index
// passed to bindRow is a position in state.albums, so the items given to the list must come from
// this same copy and in this order.
class DesktopAlbumPage::Rows : public VirtualList::Delegate {
public:
    explicit Rows(DesktopAlbumPage *page) : _page(page) {}

    AlbumListPageState state;

    QWidget *createRow(QWidget *parent) override {
        return new AlbumListRow([page = _page](const Album &album) { page->selectAlbum(album); }, parent);
    }
    void bindRow(QWidget *row, int index) override {
        const Album &album = state.albums.at(index);
        const auto thumbnail = state.thumbnails.contains(album.id())
                                   ? std::optional<QString>(state.thumbnails.value(album.id()))
                                   : std::nullopt;
        auto *listRow = static_cast<AlbumListRow *>(row);
        listRow->setAlbum(album, thumbnail, state.imageCounts.value(album.id(), 0),
                          _page->_selected && _page->_selected->id() == album.id());
        listRow->setDividerBelow(index < state.albums.size() - 1);
    }
    int rowHeight(int, int) override { return AlbumListRow::kHeight; }

private:
    DesktopAlbumPage *_page;
};

namespace {

// Stacks an icon, a title and an optional hint between two stretches, which keep the group in the
// vertical middle. The texts arrive as functions so that the binding can fetch them again in
// another language; an empty hint function leaves out the second label.
QWidget *centredState(const QString &icon, std::function<QString()> title, std::function<QString()> hint,
                      QWidget *parent) {
    auto *view = new QWidget(parent);
    auto *layout = new QVBoxLayout(view);
    layout->addStretch();
    layout->addWidget(UiKit::icon(icon, 64, AppColorSlot::quaternaryLabel, view), 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    auto *first = UiKit::label(QString(), 15, QFont::Normal, AppColorSlot::tertiaryLabel, view);
    first->setAlignment(Qt::AlignCenter);
    first->setWordWrap(true);
    layout->addWidget(first);
    QLabel *second = nullptr;
    if (hint) {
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

} // namespace

// _rows is created in the initialiser list because buildListPanel hands its raw pointer to the
// list. renderList comes after both panels are built and is also called once directly, so the page
// starts from the provider's current state rather than waiting for a change.
DesktopAlbumPage::DesktopAlbumPage(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), _container(container), _ref(container, this), _rows(std::make_unique<Rows>(this)) {
    setObjectName(u"desktopAlbumPage"_s);
    setAutoFillBackground(true);
    ThemeBinding::bindColor(this, QPalette::Window, AppColorSlot::secondaryBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildListPanel());
    row->addWidget(UiKit::separator(this, true));

    _detailStack = new QStackedWidget(this);
    _noSelection = centredState(u"touch_app"_s, [] { return t().album().selectAlbum(); }, {}, _detailStack);
    _noSelection->setObjectName(u"albumNoSelection"_s);
    _panel = new AlbumDetailPanel(container, _detailStack);
    _panel->onAlbumDeleted = [this] { selectAlbum(std::nullopt); };
    _panel->onAlbumUpdated = [this](const Album &album) { selectAlbum(album); };
    _detailStack->addWidget(_noSelection);
    _detailStack->addWidget(_panel);
    row->addWidget(_detailStack, 1);

    _ref.watch(albumListPageNotifierProvider, [this] { renderList(); });
    renderList();
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, [this] { _list->viewport()->update(); });
    if (auto *translations = TranslationProvider::instance()) {
        connect(translations, &TranslationProvider::translationsChanged, this, [this] { _list->refreshRows(); });
    }
}

// Members are destroyed before the QWidget base deletes its children, so without this the list
// would outlive _rows while still holding the pointer to it. Deleting the list here also removes
// it from its parent, which then does not delete it again.
DesktopAlbumPage::~DesktopAlbumPage() {
    // The rows call back into the page: they go first.
    delete _list;
}

QWidget *DesktopAlbumPage::buildListPanel() {
    auto *panel = new QWidget(this);
    panel->setObjectName(u"albumListPanel"_s);
    panel->setFixedWidth(320);
    panel->setAutoFillBackground(true);
    ThemeBinding::bindColor(panel, QPalette::Window, AppColorSlot::background);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *header = new QHBoxLayout();
    header->setContentsMargins(16, 14, 12, 14);
    header->addWidget(UiKit::icon(u"photo_library"_s, 22, AppColorSlot::label, panel));
    header->addSpacing(8);
    auto *title = UiKit::label(QString(), 18, QFont::DemiBold, AppColorSlot::label, panel);
    header->addWidget(title, 1);
    auto *create = UiKit::iconButton(u"add"_s, 22, AppColorSlot::label, panel);
    create->setObjectName(u"albumCreate"_s);
    auto *refresh = UiKit::iconButton(u"refresh"_s, 22, AppColorSlot::secondaryLabel, panel);
    refresh->setObjectName(u"albumListRefresh"_s);
    header->addWidget(create);
    header->addWidget(refresh);
    TextBinding::bind(panel, [title, create, refresh] {
        title->setText(t().album().title());
        create->setToolTip(t().album().createNewAlbum());
        refresh->setToolTip(t().common().update());
    });
    connect(create, &QPushButton::clicked, this, [this] { openCreateDialog(); });
    connect(refresh, &QPushButton::clicked, this, [this] {
        launch(_ref.notifier(albumListPageNotifierProvider).refresh(), u"DesktopAlbumPage"_s);
    });
    layout->addLayout(header);
    layout->addWidget(UiKit::separator(panel));

    _listStack = new QStackedWidget(panel);
    _list = new VirtualList(_rows.get(), _listStack);
    _list->setObjectName(u"albumList"_s);
    _list->setFrameShape(QFrame::NoFrame);
    _listLoading = new LoadingView(_listStack);
    _listEmpty = centredState(u"photo_library"_s, [] { return t().album().noAlbums(); },
                              [] { return t().album().noAlbumsHint(); }, _listStack);
    _listEmpty->setObjectName(u"albumListEmpty"_s);
    _listStack->addWidget(_list);
    _listStack->addWidget(_listLoading);
    _listStack->addWidget(_listEmpty);
    layout->addWidget(_listStack, 1);
    return panel;
}

// The order of the checks decides what wins: loading hides even albums already present, an error
// takes over the list side only when there are no albums, and the empty view needs no albums and
// no error text. With albums and an error together, the albums stay on view.
void DesktopAlbumPage::renderList() {
    _rows->state = _ref.read(albumListPageNotifierProvider);
    const AlbumListPageState &state = _rows->state;
    if (state.isLoading) {
        _listStack->setCurrentWidget(_listLoading);
        return;
    }
    if (state.albums.isEmpty() && !state.errorText.isEmpty()) {
        // Unreachable: say so, rather than an empty list that looks like "no albums".
        if (!_listError || _listError->message() != state.errorText) {
            // Built anew for a different message, and reused when the same failure is reported
            // again. The QPointer is null the first time, and deleting null does nothing.
            delete _listError;
            _listError = new ErrorView(state.errorText, _listStack);
            _listError->setObjectName(u"pageErrorView"_s);
            _listStack->addWidget(_listError);
        }
        _listStack->setCurrentWidget(_listError);
        return;
    }
    if (state.albums.isEmpty()) {
        _listStack->setCurrentWidget(_listEmpty);
        return;
    }
    QList<VirtualList::Item> items;
    for (const Album &album : state.albums) {
        const bool last = &album == &state.albums.last(); // the one row without a divider below
        // What the row shows of the album: its fields, as its text form lists them.
        size_t revision = qHash(album.toString());
        // Thumbnail, image count, selection and divider are shown by the row but lie outside the
        // album, so they are mixed into the revision as well; anything new that bindRow displays
        // belongs here too. The flags are weighted apart: for 2 images the second term is 62, plus
        // 7 when selected and 13 when last, so 62, 69, 75 or 82.
        revision ^= qHash(state.thumbnails.value(album.id())) + 0x9e3779b9 + (revision << 6);
        revision ^= size_t(state.imageCounts.value(album.id())) * 31 +
                    (_selected && _selected->id() == album.id() ? 7 : 0) + (last ? 13 : 0);
        items.append({album.id(), revision});
    }
    _list->setItems(items);
    _listStack->setCurrentWidget(_list);
}

// _selected is set before renderList because both the revisions and bindRow compare against it.
// Passing nullopt goes back to the prompt and leaves the panel's album as it was.
void DesktopAlbumPage::selectAlbum(const std::optional<Album> &album) {
    _selected = album;
    if (album) {
        _panel->setAlbum(*album);
        _detailStack->setCurrentWidget(_panel);
    } else {
        _detailStack->setCurrentWidget(_noSelection);
    }
    renderList();
}

void DesktopAlbumPage::openCreateDialog() {
    // The dialog is parented to the window, not to the page, so it can outlive the page; the guard
    // makes a late callback do nothing.
    QPointer<DesktopAlbumPage> guard(this);
    auto *dialog = new AlbumCreationDialog(_container, std::nullopt,
                                           [guard](const Album &album) {
                                               if (!guard) return;
                                               guard->_ref.notifier(albumListPageNotifierProvider).addAlbum(album);
                                               guard->selectAlbum(album);
                                           },
                                           window());
    dialog->open();
}

} // namespace kivelo
