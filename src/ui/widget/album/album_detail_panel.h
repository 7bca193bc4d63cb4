#pragma once

#include "model/core/album/album.h"
#include "model/core/album/album_media_rows.h"
#include "reactive/reactive.h"

#include <QJsonArray>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace kivelo {

class TransitionSet;

class VirtualList;

// The photos and videos of an album and of its direct child albums: a paged grid of tiles, with
// the error, loading and empty states. Tapping a tile selects it and opens the preview.
class AlbumPhotosTab : public QWidget {
    Q_OBJECT

public:
    AlbumPhotosTab(ProviderContainer &container, QWidget *parent);
    ~AlbumPhotosTab() override;

    void setAlbum(const Album &album);
    void setSelectedRowId(const std::optional<QString> &id);
    std::function<void(const QString &rowId)> onRowSelected;
    std::function<void()> onRetry;

    VirtualList *grid() const { return _grid; }
    const AlbumMediaRows &rows() const { return _rows; }
    // Opens the preview over the rows loaded now, on `index`.
    void openPreview(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Tiles;
    void render();
    void fitTiles();
    void maybeLoadMore();
    void download(const QJsonObject &row);
    static QCoro::Task<void> remove(QPointer<AlbumPhotosTab> tab, QJsonObject row);

    ProviderContainer &_container;
    WidgetRef _ref;
    std::optional<Album> _album;
    std::optional<QString> _selected;
    AlbumMediaRows _rows;
    QString _gridAlbumId; // the album whose rows the grid lists
    std::unique_ptr<Tiles> _tiles;
    QStackedWidget *_stack;
    VirtualList *_grid;
    QWidget *_error;
    QLabel *_errorText;
    QWidget *_loading;
    QWidget *_empty;
    QSize _tileSize;
};

// The child albums of an album as a grid of cards, with their count and a Create button.
class AlbumChildrenTab : public QWidget {
    Q_OBJECT

public:
    AlbumChildrenTab(ProviderContainer &container, QWidget *parent);
    ~AlbumChildrenTab() override;

    void setAlbum(const Album &album);
    std::function<void(const Album &)> onAlbumTap;
    std::function<void(const Album &)> onAlbumCreated;

    VirtualList *grid() const { return _grid; }
    void openCreateDialog();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Cards;
    void render();
    void fitCards();

    ProviderContainer &_container;
    WidgetRef _ref;
    std::optional<Album> _album;
    std::unique_ptr<Cards> _cards;
    QStackedWidget *_stack;
    QLabel *_count;
    QWidget *_header;
    VirtualList *_grid;
    QWidget *_empty;
    QLabel *_errorText;
    QWidget *_loading;
    QSize _cardSize;
};

// The right-hand side of the album page for the album chosen in the list: a breadcrumb down into
// child albums and back, the open album's title and description with upload, edit and refresh,
// and the photos and child albums tabs.
class AlbumDetailPanel : public QWidget {
    Q_OBJECT

public:
    AlbumDetailPanel(ProviderContainer &container, QWidget *parent);

    // The album chosen in the list; another id resets the breadcrumb and shows the photos tab.
    void setAlbum(const Album &album);
    std::function<void()> onAlbumDeleted;
    std::function<void(const Album &)> onAlbumUpdated;

    const QList<Album> &stack() const { return _stack; }
    const Album &currentAlbum() const { return _stack.last(); }
    QTabBar *tabs() const { return _tabs; }
    // The accent line under the chosen tab, which slides to a newly chosen one.
    QWidget *tabIndicator() const { return _tabIndicator; }
    const TransitionSet *tabTransition() const { return _tabSlide; }
    AlbumPhotosTab *photosTab() const { return _photos; }
    AlbumChildrenTab *childrenTab() const { return _children; }

    void navigateToChild(const Album &album);
    void navigateBack();
    void navigateToIndex(int index);
    // Picks files (the dialog, unless given) and opens the upload dialog for the open album.
    void upload(const QStringList &chosenPaths = {});
    void editAlbum();
    void refresh();

    // The file picker of the upload (tests replace it); empty: cancelled.
    using FilePicker = std::function<QStringList(QWidget *parent)>;
    static void setFilePicker(FilePicker picker);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeTabIndicator();
    // Chooses a tab without the slide (opening another album starts on its photos).
    void chooseTabAtOnce(int index);
    void render();
    static QCoro::Task<void> save(QPointer<AlbumDetailPanel> panel, QPointer<QWidget> dialog, Album album,
                                  QString title, std::optional<QString> description);
    static QCoro::Task<void> remove(QPointer<AlbumDetailPanel> panel, QPointer<QWidget> dialog, Album album);

    ProviderContainer &_container;
    WidgetRef _ref;
    QList<Album> _stack;
    std::optional<QString> _selectedRowId;
    QWidget *_breadcrumb;
    QHBoxLayout *_crumbs;
    QLabel *_title;
    QLabel *_description;
    QTabBar *_tabs;
    QWidget *_tabIndicator;
    TransitionSet *_tabSlide;
    QStackedWidget *_views;
    AlbumPhotosTab *_photos;
    AlbumChildrenTab *_children;
};

} // namespace kivelo
