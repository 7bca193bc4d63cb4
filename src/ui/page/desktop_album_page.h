#pragma once

#include "model/core/album/album.h"
#include "reactive/reactive.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QStackedWidget;

namespace kivelo {

class AlbumDetailPanel;
class ErrorView;
class VirtualList;

// The album page: the group's top-level albums in a list on the leading side (with Create and
// Update), and the detail panel of the album chosen there, or a prompt to choose one.
class DesktopAlbumPage : public QWidget {
    Q_OBJECT

public:
    explicit DesktopAlbumPage(ProviderContainer &container, QWidget *parent = nullptr);
    ~DesktopAlbumPage() override;

    VirtualList *albumList() const { return _list; }
    AlbumDetailPanel *detailPanel() const { return _panel; }
    const std::optional<Album> &selectedAlbum() const { return _selected; }
    void selectAlbum(const std::optional<Album> &album);
    void openCreateDialog();

private:
    class Rows;
    QWidget *buildListPanel();
    void renderList();

    ProviderContainer &_container;
    WidgetRef _ref;
    std::unique_ptr<Rows> _rows;
    std::optional<Album> _selected;
    QStackedWidget *_listStack;
    VirtualList *_list;
    QWidget *_listLoading;
    QWidget *_listEmpty;
    QPointer<ErrorView> _listError;
    QStackedWidget *_detailStack;
    QWidget *_noSelection;
    AlbumDetailPanel *_panel;
};

} // namespace kivelo
