#include "widgets/virtual_list.h"

#include "widgets/list_alignment.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QSet>
#include <QStyle>

#include <algorithm>
#include <cstdlib>

namespace kivelo {

VirtualList::VirtualList(Delegate *delegate, QWidget *parent) : QAbstractScrollArea(parent), _delegate(delegate) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(48);
    // A row that takes the focus (Tab into it) scrolls into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now == nullptr || !viewport()->isAncestorOf(now)) return;
        const QString id = idOfRowHolding(now);
        if (!id.isEmpty()) ensureVisible(id);
    });
}

VirtualList::~VirtualList() = default;

void VirtualList::setContentMargins(const QMargins &margins) {
    _margins = margins;
    relayout();
    place();
}

void VirtualList::setHeader(QWidget *header, int gap) {
    if (_header && _header != header) _header->deleteLater();
    _header = header;
    _headerGap = gap;
    if (_header) {
        _header->setParent(viewport());
        _header->show();
    }
    relayout();
    place();
}

int VirtualList::headerHeight() const {
    if (!_header) return 0;
    const int width = std::max(0, viewport()->width() - _margins.left() - _margins.right());
    return _header->hasHeightForWidth() ? _header->heightForWidth(width) : _header->sizeHint().height();
}

int VirtualList::contentTop() const { return _margins.top() + (_header ? headerHeight() + _headerGap : 0); }

void VirtualList::placeHeader(int scroll) {
    if (!_header) return;
    const int width = std::max(0, viewport()->width() - _margins.left() - _margins.right());
    _header->setGeometry(_margins.left(), _margins.top() - scroll, width, headerHeight());
}

void VirtualList::setFooter(QWidget *footer) {
    if (_footer && _footer != footer) _footer->deleteLater();
    _footer = footer;
    if (_footer) {
        _footer->setParent(viewport());
        _footer->setVisible(_footerShown);
    }
    relayout();
    place();
}

void VirtualList::setFooterShown(bool shown) {
    if (shown == _footerShown) return;
    _footerShown = shown;
    if (_footer) _footer->setVisible(shown);
    relayout();
    place();
}

int VirtualList::footerRoom() const {
    return _footer && _footerShown ? kFooterGap + _footer->sizeHint().height() : 0;
}

void VirtualList::placeFooter(int scroll) {
    if (!_footer || !_footerShown) return;
    const QSize hint = _footer->sizeHint();
    const int room = viewport()->width() - _margins.left() - _margins.right();
    const int width = std::min(hint.width(), room);
    const int top = _contentHeight - _margins.bottom() - hint.height();
    _footer->setGeometry(_margins.left() + (room - width) / 2, top - scroll, width, hint.height());
}

void VirtualList::setSpacing(int spacing) {
    _spacing = spacing;
    relayout();
    place();
}

void VirtualList::setTileSize(const QSize &size) {
    _tile = size;
    relayout();
    place();
}

void VirtualList::setOverscan(int pixels) {
    _overscan = std::max(pixels, 0);
    place();
}

VirtualList::Anchor VirtualList::anchor() const {
    // The first visible record stays where it is on screen, wherever the new list puts it, as
    // long as it keeps a neighbour. A record that went elsewhere (an item ticked into another
    // section) is treated like one removed: the view stays and the rows below close the gap,
    // instead of the view following it away.
    Anchor a;
    const int scroll = verticalScrollBar()->value();
    if (const int first = firstIndexAt(scroll); first >= 0) {
        a.id = _items.at(first).id;
        a.delta = itemRect(first).top() - scroll;
        if (first > 0) a.before = _items.at(first - 1).id;
        if (first + 1 < _items.size()) a.after = _items.at(first + 1).id;
    }
    return a;
}

void VirtualList::restore(const Anchor &a) {
    const int index = indexOf(a.id);
    if (index < 0) return;
    const QString before = index > 0 ? _items.at(index - 1).id : QString();
    const QString after = index + 1 < _items.size() ? _items.at(index + 1).id : QString();
    if (before == a.before || after == a.after) setScroll(itemRect(index).top() - a.delta);
}

void VirtualList::setItems(QList<Item> items) {
    const Anchor kept = anchor();
    // A reload that lists the same records with a few taken out, put in or moved (a tick that
    // moves an item to another section, an edit, an add) touches only those rows: the others keep
    // their index entries (unless they shifted) and their heights.
    if (const auto runs = alignFewEdits(
            _items.size(), items.size(), [&](qsizetype i, qsizetype j) { return _items.at(i).id == items.at(j).id; },
            kFewListEdits)) {
        const int width = std::max(0, viewport()->width() - _margins.left() - _margins.right());
        const bool laidOut = !gridMode() && isVisible() && width == _layoutWidth && _tops.size() == _items.size() + 1;
        const QList<Item> old = std::exchange(_items, std::move(items));
        const QList<int> oldHeights = laidOut ? std::exchange(_rowHeights, {}) : QList<int>();
        const QList<RowHeight> oldKnown = laidOut ? std::exchange(_rowKnown, {}) : QList<RowHeight>();
        // The records that left their place go out of the index first, so that one that moved
        // is put back at its new place below.
        QList<QString> gone;
        qsizetype oldAt = 0;
        for (qsizetype r = 0; r <= runs->size(); ++r) {
            const qsizetype end = r < runs->size() ? runs->at(r).from : old.size();
            for (; oldAt < end; ++oldAt) {
                gone.append(old.at(oldAt).id);
                _index.remove(old.at(oldAt).id);
            }
            if (r < runs->size()) oldAt = runs->at(r).from + runs->at(r).length;
        }
        // Each record of the new list, from the one at `previous` in the old list (-1: new):
        // indexed when new or shifted, its height taken from the previous layout (a guess until
        // it is measured again when its revision changed, as it comes into view).
        if (laidOut) {
            _tops.resize(_items.size() + 1);
            _rowHeights.resize(_items.size());
            _rowKnown.resize(_items.size());
        }
        int y = contentTop();
        const auto settle = [&](qsizetype j, qsizetype previous) {
            const Item &item = _items.at(j);
            if (previous < 0) {
                _index.insert(item.id, int(j));
                ++_stats.indexed;
            } else if (previous != j) {
                _index[item.id] = int(j);
            }
            if (!laidOut) return;
            std::pair<int, RowHeight> height;
            if (previous >= 0 && old.at(previous).revision == item.revision) {
                height = {oldHeights.at(previous), oldKnown.at(previous)};
            } else {
                height = knownHeight(item, width);
                if (previous >= 0 && height.second != measured) height = {oldHeights.at(previous), guessed};
            }
            _tops[j] = y;
            _rowHeights[j] = height.first;
            _rowKnown[j] = height.second;
            y += height.first + _spacing;
        };
        qsizetype newAt = 0;
        for (qsizetype r = 0; r <= runs->size(); ++r) {
            const qsizetype end = r < runs->size() ? runs->at(r).to : _items.size();
            for (; newAt < end; ++newAt) settle(newAt, -1);
            if (r == runs->size()) break;
            const ListRun &run = runs->at(r);
            for (qsizetype i = 0; i < run.length; ++i, ++newAt) settle(newAt, run.from + i);
        }
        for (const QString &id : std::as_const(gone)) {
            if (_index.contains(id)) continue;
            _heights.remove(id);
            release(id);
        }
        if (laidOut) {
            const qsizetype count = _items.size();
            _tops[count] = y;
            _contentHeight = (count > 0 ? y - _spacing : y) + footerRoom() + _margins.bottom();
            updateScrollBar();
        } else {
            relayout();
        }
    } else {
        _items = std::move(items);
        _index.clear();
        _index.reserve(_items.size());
        for (int i = 0; i < _items.size(); ++i) {
            _index.insert(_items.at(i).id, i);
        }
        _stats.indexed += int(_items.size());
        for (const QString &id : _built.keys()) {
            if (!_index.contains(id)) release(id);
        }
        for (auto it = _heights.begin(); it != _heights.end();) {
            it = _index.contains(it.key()) ? std::next(it) : _heights.erase(it);
        }
        relayout();
    }
    restore(kept);
    place();
}

void VirtualList::setChanged(const QList<Change> &changes) {
    if (changes.isEmpty()) return;
    const Anchor kept = anchor();
    QList<int> changed;
    changed.reserve(changes.size());
    for (const Change &change : changes) {
        if (change.index < 0 || change.index >= _items.size()) continue;
        _items[change.index].revision = change.revision;
        changed.append(change.index);
    }
    std::sort(changed.begin(), changed.end());
    relayoutRows(changed);
    restore(kept);
    place();
}

void VirtualList::setTail(int keep, QList<Item> tail) {
    keep = std::clamp(keep, 0, int(_items.size()));
    const int width = std::max(0, viewport()->width() - _margins.left() - _margins.right());
    const bool laidOut = !gridMode() && isVisible() && width == _layoutWidth && _tops.size() == _items.size() + 1;
    for (qsizetype i = keep; i < _items.size(); ++i) {
        const QString &id = _items.at(i).id;
        _index.remove(id);
        _heights.remove(id);
        release(id);
    }
    // No reserve to the exact size: that would move every record for every further page; the
    // list's own growth moves them only when it doubles.
    _items.resize(keep);
    for (Item &item : tail) {
        _index.insert(item.id, int(_items.size()));
        _items.append(std::move(item));
    }
    _stats.indexed += int(tail.size());
    if (!laidOut) {
        relayout();
    } else {
        // Only the new records are laid out (measured as they come into view); the ones kept
        // keep their tops.
        stackRows(keep, _tops.at(keep), width);
        updateScrollBar();
    }
    place();
}

void VirtualList::refreshRows() {
    // The heights known so far stay as guesses until each row is measured again in view.
    for (Height &height : _heights) height.exact = false;
    for (Built &built : _built) {
        built.revision = ~built.revision; // differs from the record's: rebound when placed
    }
    relayout();
    place();
}

QWidget *VirtualList::rowFor(const QString &id) const { return _built.value(id).row; }

QList<QWidget *> VirtualList::rows() const {
    QList<std::pair<int, QWidget *>> ordered;
    for (auto it = _built.cbegin(); it != _built.cend(); ++it) {
        ordered.append({indexOf(it.key()), it->row});
    }
    std::sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<QWidget *> result;
    for (const auto &entry : ordered) result.append(entry.second);
    return result;
}

int VirtualList::columns() const {
    const int width = viewport()->width() - _margins.left() - _margins.right();
    return std::max(1, (width + _spacing) / std::max(1, _tile.width() + _spacing));
}

QRect VirtualList::itemRect(int index) const {
    if (index < 0 || index >= _items.size()) return {};
    if (gridMode()) {
        const int cols = columns();
        const int x = _margins.left() + (index % cols) * (_tile.width() + _spacing);
        const int y = contentTop() + (index / cols) * (_tile.height() + _spacing);
        const QRect rect(QPoint(x, y), _tile);
        return QStyle::visualRect(layoutDirection(), QRect(0, 0, viewport()->width(), 1), rect);
    }
    if (_tops.size() != _items.size() + 1) return {};
    const int width = viewport()->width() - _margins.left() - _margins.right();
    return QRect(_margins.left(), _tops.at(index), width, _tops.at(index + 1) - _tops.at(index) - _spacing);
}

void VirtualList::ensureVisible(const QString &id) {
    const int index = indexOf(id);
    // The row's own height, not an estimate, decides how far to scroll.
    if (index >= 0 && !gridMode() && _tops.size() == _items.size() + 1 && _rowKnown.at(index) != measured) {
        const int height = measure(index, _layoutWidth);
        if (height != _rowHeights.at(index)) {
            _rowHeights[index] = height;
            restackFrom(index);
            updateScrollBar();
        }
    }
    const QRect rect = itemRect(index);
    if (rect.isNull()) return;
    const int scroll = verticalScrollBar()->value();
    const int height = viewport()->height();
    if (rect.top() < scroll) {
        verticalScrollBar()->setValue(rect.top());
    } else if (rect.bottom() >= scroll + height) {
        verticalScrollBar()->setValue(std::min(rect.top(), rect.bottom() + 1 - height));
    }
}

void VirtualList::relayout() {
    // Before the list is shown its width is a guess: measuring every row for it would be wasted.
    if (!isVisible()) {
        _tops.clear();
        _rowHeights.clear();
        _rowKnown.clear();
        return;
    }
    const int width = std::max(0, viewport()->width() - _margins.left() - _margins.right());
    if (width != _layoutWidth) {
        _measuredSum = 0;
        _measuredCount = 0;
    }
    _layoutWidth = width;
    const qsizetype count = _items.size();
    if (gridMode()) {
        _tops.clear();
        const qsizetype lines = (count + columns() - 1) / columns();
        _contentHeight = contentTop() + int(lines) * (_tile.height() + _spacing) - (lines > 0 ? _spacing : 0) +
                         footerRoom() + _margins.bottom();
    } else {
        stackRows(0, contentTop(), width);
    }
    updateScrollBar();
}

namespace {
// The height a row is given before any row of the list was measured.
constexpr int kFirstRowEstimate = 48;
} // namespace

int VirtualList::estimate() const {
    return _measuredCount > 0 ? int(_measuredSum / _measuredCount) : kFirstRowEstimate;
}

// The record's height at the width as far as it is known without measuring: its own when its
// revision was measured at that width, the one it had at another width or before refreshRows()
// as a guess, else the estimate.
std::pair<int, VirtualList::RowHeight> VirtualList::knownHeight(const Item &item, int width) const {
    const auto it = _heights.constFind(item.id);
    if (it != _heights.cend() && it->revision == item.revision) {
        return {it->height, it->width == width && it->exact ? measured : guessed};
    }
    return {estimate(), estimated};
}

int VirtualList::measure(qsizetype index, int width) {
    const Item &item = _items.at(index);
    const int height = std::max(0, _delegate->rowHeight(int(index), width));
    ++_stats.measured;
    _heights.insert(item.id, {item.revision, width, height, true});
    _measuredSum += height;
    ++_measuredCount;
    _rowKnown[index] = measured;
    return height;
}

// Stacks the rows from `from` on, starting at `top`, with the heights known for them: nothing is
// measured here (rows are measured as they come into view).
void VirtualList::stackRows(qsizetype from, int top, int width) {
    const qsizetype count = _items.size();
    _tops.resize(count + 1);
    _rowHeights.resize(count);
    _rowKnown.resize(count);
    int y = top;
    for (qsizetype i = from; i < count; ++i) {
        const auto [height, known] = knownHeight(_items.at(i), width);
        _tops[i] = y;
        _rowHeights[i] = height;
        _rowKnown[i] = known;
        y += height + _spacing;
    }
    _tops[count] = y;
    _contentHeight = (count > 0 ? y - _spacing : y) + footerRoom() + _margins.bottom();
    _stackedEstimate = estimate();
}

// Puts the rows from `from` on at their heights again, the ones only estimated at today's
// estimate.
void VirtualList::restackFrom(qsizetype from) {
    const qsizetype count = _items.size();
    const int guess = estimate();
    int y = _tops.at(from);
    for (qsizetype i = from; i < count; ++i) {
        if (_rowKnown.at(i) == estimated) _rowHeights[i] = guess;
        _tops[i] = y;
        y += _rowHeights.at(i) + _spacing;
    }
    _tops[count] = y;
    _contentHeight = (count > 0 ? y - _spacing : y) + footerRoom() + _margins.bottom();
    _stackedEstimate = guess;
}

// Measures the rows in view (and the margin) that are not measured yet, walking from the first
// visible row down to the end of the margin below and up to the margin above, so that the rows
// measured are the ones that will be shown once corrected; the first visible row keeps its place
// on screen when the rows above it change height.
void VirtualList::measureShown() {
    if (gridMode() || _items.isEmpty() || _tops.size() != _items.size() + 1) return;
    QScrollBar *bar = verticalScrollBar();
    for (int pass = 0; pass < 4; ++pass) {
        const int scroll = bar->value();
        const int first = firstIndexAt(scroll);
        if (first < 0) return;
        const int delta = _tops.at(first) - scroll;
        qsizetype changedFrom = -1;
        const auto measureRow = [&](qsizetype i) {
            if (_rowKnown.at(i) == measured) return;
            const int height = measure(i, _layoutWidth);
            if (height == _rowHeights.at(i)) return;
            _rowHeights[i] = height;
            if (changedFrom < 0 || i < changedFrom) changedFrom = i;
        };
        // Down from the first visible row to the end of the margin below, in screen pixels.
        const int below = viewport()->height() + _overscan;
        int y = delta;
        for (qsizetype i = first; i < _items.size() && y < below; ++i) {
            measureRow(i);
            y += _rowHeights.at(i) + _spacing;
        }
        // Up from it to the end of the margin above.
        y = delta;
        for (qsizetype i = first - 1; i >= 0 && y > -_overscan; --i) {
            measureRow(i);
            y -= _rowHeights.at(i) + _spacing;
        }
        // The rows not measured yet move to a new estimate only when it differs by more than a
        // tenth: a drifting average would otherwise shift thousands of them at every step.
        const bool reestimate = std::abs(estimate() - _stackedEstimate) * 10 > _stackedEstimate;
        if (changedFrom < 0 && !reestimate) return;
        restackFrom(reestimate ? 0 : changedFrom);
        updateScrollBar();
        bar->setValue(_tops.at(first) - delta);
    }
}

void VirtualList::relayoutRows(const QList<int> &changed) {
    if (changed.isEmpty()) return;
    const int width = std::max(0, viewport()->width() - _margins.left() - _margins.right());
    if (gridMode()) return; // tiles have one size
    if (!isVisible() || width != _layoutWidth || _tops.size() != _items.size() + 1) {
        relayout();
        return;
    }
    // The changed rows keep their height as a guess; those in view are measured when placed, the
    // others when they come into view. The rows below shift only by what a known height changed.
    qsizetype changedFrom = -1;
    for (int i : changed) {
        const auto [height, known] = knownHeight(_items.at(i), width);
        _rowKnown[i] = known == measured ? measured : guessed;
        if (known == measured && height != _rowHeights.at(i)) {
            _rowHeights[i] = height;
            if (changedFrom < 0) changedFrom = i;
        }
    }
    if (changedFrom < 0) return;
    restackFrom(changedFrom);
    updateScrollBar();
}

void VirtualList::updateScrollBar() {
    QScrollBar *bar = verticalScrollBar();
    const int height = viewport()->height();
    bar->setPageStep(height);
    bar->setRange(0, std::max(0, _contentHeight - height));
}

void VirtualList::setScroll(int value) {
    // The caller places the rows itself once.
    _placing = true;
    verticalScrollBar()->setValue(value);
    _placing = false;
}

int VirtualList::firstIndexAt(int y) const {
    if (_items.isEmpty()) return -1;
    if (gridMode()) {
        const int line = std::max(0, (y - contentTop() + _spacing) / (_tile.height() + _spacing));
        const qsizetype index = qsizetype(line) * columns();
        return index < _items.size() ? int(index) : -1;
    }
    if (_tops.size() != _items.size() + 1) return -1;
    // The first row whose bottom (with the spacing after it) lies below y.
    const auto end = _tops.cbegin() + _items.size();
    const auto it = std::upper_bound(_tops.cbegin() + 1, end + 1, y);
    const qsizetype index = (it - _tops.cbegin()) - 1;
    return index < _items.size() ? int(index) : -1;
}

QString VirtualList::idOfRowHolding(const QWidget *widget) const {
    for (auto it = _built.cbegin(); it != _built.cend(); ++it) {
        if (widget != nullptr && (it->row == widget || it->row->isAncestorOf(widget))) return it.key();
    }
    return {};
}

QWidget *VirtualList::takeRow() {
    if (!_pool.isEmpty()) return _pool.takeLast();
    ++_stats.created;
    return _delegate->createRow(viewport());
}

void VirtualList::release(const QString &id) {
    const Built built = _built.take(id);
    if (built.row == nullptr) return;
    built.row->hide();
    _pool.append(built.row);
}

void VirtualList::place() {
    if (_placing || !isVisible()) return;
    _placing = true;
    measureShown();
    const int scroll = verticalScrollBar()->value();
    const int from = std::max(0, scroll - _overscan);
    const int to = scroll + viewport()->height() + _overscan;

    QList<int> wanted;
    for (int i = std::max(0, firstIndexAt(from)); i >= 0 && i < _items.size(); ++i) {
        if (itemRect(i).top() >= to) break;
        wanted.append(i);
    }
    // A row that holds the keyboard focus stays built while its record is listed.
    const QString focusId = idOfRowHolding(QApplication::focusWidget());
    QSet<QString> keep;
    for (int i : wanted) keep.insert(_items.at(i).id);
    if (!focusId.isEmpty() && _index.contains(focusId)) {
        keep.insert(focusId);
        if (!wanted.contains(indexOf(focusId))) wanted.append(indexOf(focusId));
    }
    for (const QString &id : _built.keys()) {
        if (!keep.contains(id)) release(id);
    }
    for (int i : wanted) {
        const Item &item = _items.at(i);
        auto it = _built.find(item.id);
        if (it == _built.end()) {
            it = _built.insert(item.id, {takeRow(), ~item.revision});
        }
        const QRect rect = itemRect(i).translated(0, -scroll);
        if (it->row->geometry() != rect) it->row->setGeometry(rect);
        if (it->revision != item.revision) {
            it->revision = item.revision;
            _delegate->bindRow(it->row, i);
            ++_stats.bound;
        }
        if (it->row->isHidden()) it->row->show();
    }
    placeHeader(scroll);
    placeFooter(scroll);
    _placing = false;
}

void VirtualList::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    const int scroll = verticalScrollBar()->value();
    const int first = firstIndexAt(scroll);
    const QString anchorId = first >= 0 ? _items.at(first).id : QString();
    const int anchorDelta = first >= 0 ? itemRect(first).top() - scroll : 0;
    relayout();
    if (const int anchor = indexOf(anchorId); anchor >= 0) setScroll(itemRect(anchor).top() - anchorDelta);
    place();
}

void VirtualList::showEvent(QShowEvent *event) {
    QAbstractScrollArea::showEvent(event);
    relayout();
    place();
}

void VirtualList::scrollContentsBy(int dx, int dy) {
    // The built rows move with what the view already shows: a view with an opaque background then
    // repaints only the strip scrolled in (the rest is moved on screen), not every row it shows;
    // place() then finds the moved rows where they belong and builds the ones scrolled in.
    viewport()->scroll(dx, dy);
    place();
}

void VirtualList::changeEvent(QEvent *event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) place();
}

} // namespace kivelo
