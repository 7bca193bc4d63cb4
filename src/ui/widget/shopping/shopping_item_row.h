#pragma once

#include "model/core/shopping/shopping_list_item.h"
#include "ui/widget/shopping/shopping_thumbnail.h"

#include <QAbstractButton>
#include <QList>
#include <QRect>
#include <QWidget>

#include <functional>

class QPushButton;

namespace kivelo {

// The round completion mark of a shopping item: an empty circle with a border in the secondary
// text colour when open; filled with the primary colour and a white check when done.
class ShoppingCheck : public QAbstractButton {
    Q_OBJECT

public:
    explicit ShoppingCheck(QWidget *parent = nullptr);
    void setDone(bool done);
    bool isDone() const { return _done; }
    QSize sizeHint() const override { return QSize(24, 24); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool _done = false;
};

// An item's pictures in a row that scrolls sideways (a sideways wheel, or the wheel with Shift)
// when there are more than the row's width shows.
class ThumbnailStrip : public QWidget {
    Q_OBJECT

public:
    explicit ThumbnailStrip(QWidget *parent = nullptr);
    // Lays out the first `count` tiles from the start; the strip starts at its beginning when it
    // shows another item.
    void setTiles(const QList<ShoppingThumbnail *> &tiles, int count, bool fromStart);
    int offset() const { return _offset; }
    int contentWidth() const;

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    QList<ShoppingThumbnail *> _tiles;
    int _count = 0;
    int _offset = 0;
};

// One line of the shopping page's list: a group heading, an item of a section, the heading of the
// completed section (with its Delete All button) or a gap. One painted widget; real children only
// for the completion mark, the thumbnails and the button. Its geometry comes from one layout
// function that also gives the height, so the list measures rows without building them.
class ShoppingItemRow : public QWidget {
    Q_OBJECT

public:
    enum class Kind { heading, item, completedHeading, gap };

    struct Entry {
        Kind kind = Kind::item;
        QString id;                             // unique in the list
        QString text;                           // heading text, or the gap's height as a number
        std::optional<ShoppingListItem> item;   // items only
        bool lastInSection = false;
        bool busy = false;                      // a completion change of this item is under way
        int gap = 0;
    };

    struct Actions {
        std::function<void(const ShoppingListItem &)> open;
        std::function<void(const ShoppingListItem &)> toggle;
        std::function<void()> deleteCompleted;
        ShoppingThumbnail::Signer signer;
    };

    explicit ShoppingItemRow(Actions actions, QWidget *parent = nullptr);

    void setEntry(const Entry &entry);
    const Entry &entry() const { return _entry; }
    static int heightFor(const Entry &entry, int width);

    // For tests: what the row shows.
    QString firstLine() const;
    ShoppingCheck *check() const { return _check; }
    QList<ShoppingThumbnail *> thumbnails() const;
    ThumbnailStrip *strip() const { return _strip; }
    QPushButton *deleteCompletedButton() const { return _deleteCompleted; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Geometry {
        QRect check;
        QRect title;
        QRect badge;
        QRect memo;
        QRect strip;
        int height = 0;
        QString title_;
        QString badgeText;
        QStringList memoLines;
    };
    static Geometry layout(const Entry &entry, int width, Qt::LayoutDirection direction);
    void place();

    Actions _actions;
    Entry _entry;
    Geometry _geometry;
    ShoppingCheck *_check;
    QPushButton *_deleteCompleted;
    ThumbnailStrip *_strip;
    QList<ShoppingThumbnail *> _thumbnails;
};

} // namespace kivelo
