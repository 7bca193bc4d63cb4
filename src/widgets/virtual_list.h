#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QMargins>
#include <QSize>
#include <QString>

#include <utility>

namespace kivelo {

// A scrolling list (or grid of equal tiles) of records that builds row widgets only for what is
// visible, plus a margin above and below. Rows are kept by their record's id: a new list of
// records rebinds only the rows whose record changed, moves the rest, and keeps the scroll
// position (anchored on the first visible record) and the keyboard focus.
//
// The owner describes records by id and revision (anything that changes when the record's
// content does, e.g. its hash) and supplies a Delegate that makes, fills and measures rows.
// Rows leaving the view are hidden and reused for other records, so bindRow() must show the
// given record completely. Only the rows that come into view (with the margin) are measured: the
// others take the height they had before (another width, an earlier text) or the average of the
// rows measured so far, and are corrected when they come into view, the first visible row keeping
// its place on screen. Rows read their colours when painting; call refreshRows() when
// their texts change (a language change) and heights may have changed.
class VirtualList : public QAbstractScrollArea {
    Q_OBJECT

public:
    struct Item {
        QString id;
        size_t revision = 0;
    };

    class Delegate {
    public:
        virtual ~Delegate() = default;
        // A new, empty row; the list parents and places it.
        virtual QWidget *createRow(QWidget *parent) = 0;
        // Shows the record at `index` in the row (a fresh one, one reused from another record, or
        // the record's own row after its revision changed).
        virtual void bindRow(QWidget *row, int index) = 0;
        // The row's height at the width (list mode; tiles have the tile size). Asked when the row
        // comes into view, and again only when the record's revision or the width changes, or
        // after refreshRows().
        virtual int rowHeight(int index, int width) = 0;
    };

    // How much work the rows took since the last resetStats() (for tests and benchmarks).
    struct Stats {
        int created = 0;
        int bound = 0;
        int measured = 0;
        int indexed = 0; // records put into the id index
    };

    explicit VirtualList(Delegate *delegate, QWidget *parent = nullptr);
    ~VirtualList() override;

    void setItems(QList<Item> items);
    // The same records in the same order, only these changed (index and new revision): costs what
    // those rows cost, whatever the length of the list.
    struct Change {
        int index = 0;
        size_t revision = 0;
    };
    void setChanged(const QList<Change> &changes);
    // Keeps the first `keep` records as they are and lists `tail` after them in place of the rest:
    // a list that grows at its end (a further page) costs what the new records cost, however long
    // it already is. The rows above stay where they are.
    void setTail(int keep, QList<Item> tail);
    const QList<Item> &items() const { return _items; }
    int indexOf(const QString &id) const { return _index.value(id, -1); }

    // Space around the rows and between them; in grid mode between tiles in both directions.
    void setContentMargins(const QMargins &margins);
    void setSpacing(int spacing);
    // Grid mode: tiles of this size, as many to a line as fit, mirrored right to left. An invalid
    // size (the default) is list mode: rows as wide as the view.
    void setTileSize(const QSize &size);
    bool gridMode() const { return _tile.isValid(); }
    QSize tileSize() const { return _tile; }
    // How far beyond the view rows are built, in pixels above and below.
    void setOverscan(int pixels);
    // A widget above the first row (a summary), as wide as the rows and scrolling with them, `gap`
    // above the first row; the list takes it over.
    void setHeader(QWidget *header, int gap);
    QWidget *header() const { return _header; }
    // A widget below the last row (a "load more" button), centred, scrolling with the rows, shown
    // while setFooterShown(true); the list takes it over.
    void setFooter(QWidget *footer);
    void setFooterShown(bool shown);
    QWidget *footer() const { return _footer; }

    // Rebinds and measures every record again (texts of the rows changed).
    void refreshRows();

    // The row showing the record, or nullptr when it is not built.
    QWidget *rowFor(const QString &id) const;
    // The built rows in record order (visible ones, the margin, and a row that holds the focus).
    QList<QWidget *> rows() const;
    // Where the record's row lies in the content (scrolled position not applied); a row not yet
    // in view has an estimated height.
    QRect itemRect(int index) const;
    // Scrolls as little as needed to show the record whole.
    void ensureVisible(const QString &id);

    const Stats &stats() const { return _stats; }
    void resetStats() { _stats = {}; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;

private:
    struct Built {
        QWidget *row = nullptr;
        size_t revision = 0;
    };
    struct Height {
        size_t revision = 0;
        int width = -1;
        int height = 0;
        bool exact = true; // false: the texts changed since (refreshRows), a guess until measured again
    };
    // How sure a row's height in the layout is.
    enum RowHeight : quint8 { estimated, guessed, measured };

    int columns() const;
    int footerRoom() const;
    void placeFooter(int scroll);
    int headerHeight() const;
    // Where the first row starts: the top margin and the header's room.
    int contentTop() const;
    void placeHeader(int scroll);
    void relayout();
    void relayoutRows(const QList<int> &changed);
    void stackRows(qsizetype from, int top, int width);
    void restackFrom(qsizetype from);
    std::pair<int, RowHeight> knownHeight(const Item &item, int width) const;
    int measure(qsizetype index, int width);
    int estimate() const;
    void measureShown();
    void place();
    void updateScrollBar();
    QWidget *takeRow();
    void release(const QString &id);
    int firstIndexAt(int y) const;
    QString idOfRowHolding(const QWidget *widget) const;
    void setScroll(int value);
    struct Anchor {
        QString id;
        QString before;
        QString after;
        int delta = 0;
    };
    Anchor anchor() const;
    void restore(const Anchor &anchor);

    Delegate *_delegate;
    QList<Item> _items;
    QHash<QString, int> _index;
    QHash<QString, Built> _built;
    QHash<QString, Height> _heights;
    QList<QWidget *> _pool;
    QList<int> _tops; // list mode: top of each row, then the end of the content
    QList<int> _rowHeights; // list mode: each row's height as laid out
    QList<RowHeight> _rowKnown; // list mode: how each of those heights was found
    qint64 _measuredSum = 0; // the rows measured at the layout's width, for the estimate
    int _measuredCount = 0;
    int _stackedEstimate = 0; // the estimate the rows not measured were laid out with
    QMargins _margins;
    int _spacing = 0;
    QSize _tile;
    int _overscan = 200;
    int _contentHeight = 0;
    int _layoutWidth = -1;
    bool _placing = false;
    QWidget *_header = nullptr;
    int _headerGap = 0;
    QWidget *_footer = nullptr;
    bool _footerShown = false;
    static constexpr int kFooterGap = 12;
    Stats _stats;
};

} // namespace kivelo
