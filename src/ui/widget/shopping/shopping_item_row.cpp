/*
 * Measures, places and paints one row of the shopping list, whatever kind of entry it holds.
 * setEntry() stores the entry and updates the child widgets, then place() runs layout() and keeps
 * the result in _geometry, from which paintEvent() draws; a resize runs place() again. heightFor()
 * uses the same layout(), so the height told to the list matches the painted row as long as both
 * work with the same width. A row can take a new entry at any time: its thumbnails are kept and
 * refilled, and the button handlers read the entry held at that moment.
 */
#include "ui/widget/shopping/shopping_item_row.h"

#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "ui/components/ui_kit.h"
#include "widgets/bounded_text.h"
#include "widgets/cached_font.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// Pixels. An item's text starts 16 + 24 + 12 = 52 from the leading edge. ShoppingCheck::sizeHint()
// in the header repeats the 24 of kCheck, so the two change together.
constexpr int kInset = 16;
constexpr int kVertical = 12;
constexpr int kCheck = 24;
constexpr int kCheckGap = 12;
constexpr int kThumb = 48;
constexpr int kThumbGap = 8;
constexpr int kBadgePad = 6;

// layout() measures and elides with these fonts and paintEvent() draws with them; a size changed
// on one side only would cut or misplace text.
const QFont &titleFont() { return cachedFont(15); }
const QFont &struckFont() { return cachedFont(15, QFont::Normal, true); }
const QFont &smallFont() { return cachedFont(12); }
const QFont &badgeFont() { return cachedFont(11); }
const QFont &headingFont() { return cachedFont(15, QFont::Bold); }

// User text at the row's leading edge, laid out in its own direction: a Latin note in an Arabic
// page reads "2 kg bag", not "kg bag 2".
void drawLeading(QPainter &p, const QRect &rect, const QString &text, Qt::LayoutDirection rowDirection) {
    // visualAlignment() has already turned left into right for a right-to-left row. AlignAbsolute
    // keeps drawText() from mirroring again by the text's own direction, which would send Arabic
    // text in an Arabic row back to the left.
    const Qt::Alignment align =
        QStyle::visualAlignment(rowDirection, Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    p.save();
    p.setLayoutDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    p.drawText(rect, int(align), text);
    p.restore();
}

// "Milk" with quantity 2 becomes "Milk x2". The quantity is added after the clip to 300, so that
// limit does not drop it, though layout() may still elide it in a narrow row. Line breaks become
// spaces because the title is one line.
QString titleOf(const ShoppingListItem &item) {
    QString text = BoundedText::clip(item.content(), 300);
    text.replace(u'\n', u' ');
    if (item.quantity()) text += u" x"_s + QString::number(*item.quantity());
    return text;
}

} // namespace

// --- ShoppingCheck ------------------------------------------------------------------------------

ShoppingCheck::ShoppingCheck(QWidget *parent) : QAbstractButton(parent) {
    setFixedSize(kCheck, kCheck);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

// The button is not checkable, so a click does not flip the mark: the row passes the click to its
// toggle action, and the mark changes when a later setEntry() calls this.
void ShoppingCheck::setDone(bool done) {
    if (_done == done) return;
    _done = done;
    update();
}

void ShoppingCheck::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors c = AppTheme::colors();
    // A pen of 2 is centred on the outline and reaches 1 px outside it; the inset of 1 keeps the
    // border inside the widget.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (!isEnabled()) p.setOpacity(0.5);
    if (_done) {
        p.setPen(QPen(c.primary(), 2));
        p.setBrush(c.primary());
        p.drawEllipse(r);
        MaterialIcon::paint(p, r.adjusted(3, 3, -3, -3), u"check"_s, Qt::white);
    } else {
        p.setPen(QPen(c.secondaryLabel(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r);
    }
    if (hasFocus()) {
        p.setPen(QPen(c.primary(), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

// --- ThumbnailStrip -----------------------------------------------------------------------------

ThumbnailStrip::ThumbnailStrip(QWidget *parent) : QWidget(parent) {
    setObjectName(u"shoppingThumbnailStrip"_s);
    setAttribute(Qt::WA_NoSystemBackground);
}

// Gaps lie only between tiles, so the last one is taken off: three tiles need 3 * 56 - 8 = 160.
int ThumbnailStrip::contentWidth() const { return _count > 0 ? _count * (kThumb + kThumbGap) - kThumbGap : 0; }

// `tiles` may be longer than `count`, since the row keeps spare tiles; place() hides those from
// `count` on.
void ThumbnailStrip::setTiles(const QList<ShoppingThumbnail *> &tiles, int count, bool fromStart) {
    _tiles = tiles;
    _count = count;
    if (fromStart) _offset = 0;
    place();
}

void ThumbnailStrip::place() {
    // Fewer tiles or a wider strip can leave the old offset past the end. With 160 of content in a
    // width of 100 it is held between 0 and 60; when everything fits it becomes 0.
    _offset = std::clamp(_offset, 0, std::max(0, contentWidth() - width()));
    for (int i = 0; i < _tiles.size(); ++i) {
        const bool shown = i < _count;
        _tiles[i]->setVisible(shown);
        if (shown) {
            // The offset is taken off before mirroring, so it counts from the leading edge in both
            // directions.
            const QRect tile(i * (kThumb + kThumbGap) - _offset, 0, kThumb, kThumb);
            _tiles[i]->setGeometry(QStyle::visualRect(layoutDirection(), rect(), tile));
        }
    }
}

void ThumbnailStrip::resizeEvent(QResizeEvent *) { place(); }

void ThumbnailStrip::wheelEvent(QWheelEvent *event) {
    // Only a sideways turn moves the strip; an upright one goes on to the list around it.
    const QPoint delta = event->angleDelta();
    int sideways = delta.x();
    if (sideways == 0 && (event->modifiers() & Qt::ShiftModifier)) sideways = delta.y();
    const int room = contentWidth() - width();
    // An ignored event travels on to the parent widget, so the surrounding list can still scroll
    // while the pointer is over pictures.
    if (sideways == 0 || room <= 0) {
        event->ignore();
        return;
    }
    // Mirrored tiles run leftwards, so the same turn has to change the offset the other way.
    if (layoutDirection() == Qt::RightToLeft) sideways = -sideways;
    // A turn of 120 moves the strip by one tile and its gap, 56 px. From offset 0 with a room of
    // 60, -120 gives 56 and a second one is stopped at 60.
    _offset = std::clamp(_offset - sideways * (kThumb + kThumbGap) / 120, 0, room);
    place();
    event->accept();
}

// --- ShoppingItemRow ----------------------------------------------------------------------------

ShoppingItemRow::ShoppingItemRow(Actions actions, QWidget *parent)
    : QWidget(parent), _actions(std::move(actions)), _check(new ShoppingCheck(this)),
      _deleteCompleted(UiKit::textButton(u"delete"_s, QString(), AppColorSlot::red, this)),
      _strip(new ThumbnailStrip(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    _check->setObjectName(u"shoppingToggle"_s);
    // The item is looked up at the click, not captured, so a reused row toggles the item it shows
    // now. A busy item is skipped, which keeps a second change from starting while one is under
    // way.
    connect(_check, &QAbstractButton::clicked, this, [this] {
        if (_entry.item && !_entry.busy && _actions.toggle) _actions.toggle(*_entry.item);
    });
    _deleteCompleted->setObjectName(u"shoppingDeleteCompleted"_s);
    connect(_deleteCompleted, &QPushButton::clicked, this, [this] {
        if (_actions.deleteCompleted) _actions.deleteCompleted();
    });
    _check->hide();
    _deleteCompleted->hide();
    _strip->hide();
}

QString ShoppingItemRow::firstLine() const { return _entry.item ? titleOf(*_entry.item) : _entry.text; }

QList<ShoppingThumbnail *> ShoppingItemRow::thumbnails() const {
    QList<ShoppingThumbnail *> out;
    // isHidden() tells whether the tile itself was hidden, so the result is right even while the
    // row or its parent is not on screen.
    for (ShoppingThumbnail *t : _thumbnails) {
        if (!t->isHidden()) out.append(t);
    }
    return out;
}

ShoppingItemRow::Geometry ShoppingItemRow::layout(const Entry &entry, int width, Qt::LayoutDirection direction) {
    Geometry g;
    const QRect all(0, 0, width, 0);
    // Only the horizontal position is mirrored, so the height of 10000 has no effect. In a width
    // of 400 the mark at 16, 24 wide, moves to 400 - 16 - 24 = 360 for right-to-left.
    const auto visual = [&](QRect r) { return QStyle::visualRect(direction, QRect(0, 0, width, 10000), r); };
    switch (entry.kind) {
    case Kind::gap:
        // The height of a gap is read from `gap`; `text` plays no part.
        g.height = entry.gap;
        return g;
    case Kind::heading: {
        const QFontMetrics fm(headingFont());
        g.title_ = BoundedText::elided(BoundedText::clip(entry.text, 300), headingFont(), width - 2 * kInset);
        g.title = visual(QRect(kInset, 16, width - 2 * kInset, fm.height()));
        g.height = 16 + fm.height() + 8;
        return g;
    }
    case Kind::completedHeading: {
        const QFontMetrics fm(headingFont());
        g.height = qMax(fm.height(), 32);
        // 160 px at the trailing end stay free of heading text for the button that place() puts
        // there.
        g.title = visual(QRect(kInset, 0, width - 2 * kInset - 160, g.height));
        g.title_ = entry.text;
        return g;
    }
    case Kind::item:
        break;
    }
    const ShoppingListItem &item = *entry.item;
    const QFontMetrics fm(titleFont());
    const int textLeft = kInset + kCheck + kCheckGap;
    // A width of 400 leaves 400 - 52 - 16 = 332 for text; the floor of 40 keeps very narrow rows
    // from a zero or negative width.
    const int textWidth = qMax(40, width - textLeft - kInset);
    int y = kVertical;
    // The mark is centred on the title line, not on the whole row. With a line height of 18 it
    // starts at 12 - 3 = 9.
    g.check = visual(QRect(kInset, y + (fm.height() - kCheck) / 2, kCheck, kCheck));
    int badgeWidth = 0;
    if (item.categoryName()) {
        const QFontMetrics bm(badgeFont());
        g.badgeText = BoundedText::elided(BoundedText::clip(*item.categoryName(), 200), badgeFont(), textWidth / 2);
        badgeWidth = bm.horizontalAdvance(g.badgeText) + 2 * kBadgePad;
    }
    // The badge is measured first and the title gets the rest. Of 332, a badge of 72 and its gap
    // of 8 leave 252. The badge text is held to half the width so that a long category name cannot
    // crowd out the title.
    const int titleRoom = qMax(20, textWidth - (badgeWidth ? badgeWidth + 8 : 0));
    g.title_ = BoundedText::elided(titleOf(item), titleFont(), titleRoom);
    // The title rectangle shrinks to its text, so the badge follows the last word instead of
    // standing at the far edge.
    const int titleWidth = qMin(titleRoom, fm.horizontalAdvance(g.title_) + 2);
    g.title = visual(QRect(textLeft, y, titleWidth, fm.height()));
    if (badgeWidth) {
        const int bh = QFontMetrics(badgeFont()).height() + 4;
        g.badge = visual(QRect(textLeft + titleWidth + 8, y + (fm.height() - bh) / 2, badgeWidth, bh));
    }
    y += fm.height();
    if (item.memo() && !item.memo()->isEmpty()) {
        const QFontMetrics sm(smallFont());
        // At most two lines are kept, and the height below counts the lines really returned, so a
        // short memo takes no spare room.
        g.memoLines = BoundedText::lines(*item.memo(), smallFont(), textWidth, 2);
        y += 4;
        g.memo = visual(QRect(textLeft, y, textWidth, sm.height() * int(g.memoLines.size())));
        y += sm.height() * int(g.memoLines.size());
    }
    if (!item.images().isEmpty()) {
        y += 8;
        g.strip = QRect(textLeft, y, textWidth, kThumb); // placed per tile by direction
        y += kThumb;
    }
    // With a title line of 20, two memo lines of 16 and pictures, the height is 12 + 20 + 4 + 32 +
    // 8 + 48 + 12 = 136.
    g.height = y + kVertical;
    Q_UNUSED(all);
    return g;
}

int ShoppingItemRow::heightFor(const Entry &entry, int width) {
    // The application's direction can stand in for the row's, because direction only moves
    // rectangles sideways and leaves the height alone.
    return layout(entry, width, QApplication::layoutDirection()).height;
}

void ShoppingItemRow::setEntry(const Entry &entry) {
    // Must be worked out before _entry is overwritten. It lets an updated item keep its strip's
    // scroll position, while another item starts at the first picture.
    const bool sameItem = _entry.item && entry.item && _entry.item->id() == entry.item->id();
    _entry = entry;
    const bool isItem = entry.kind == Kind::item && entry.item;
    _check->setVisible(isItem);
    setFocusPolicy(isItem ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(isItem ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (isItem) {
        _check->setDone(entry.item->isCompleted());
        _check->setEnabled(!entry.busy);
        setObjectName(u"shoppingItem_"_s + entry.item->id());
    } else {
        setObjectName(u"shoppingRow_"_s + entry.id);
    }
    _deleteCompleted->setVisible(entry.kind == Kind::completedHeading);
    if (entry.kind == Kind::completedHeading) _deleteCompleted->setText(t().shopping().deleteCompleted());

    const int pictures = isItem ? int(entry.item->images().size()) : 0;
    // The pool of tiles only grows. After an item with five pictures, one with two reuses the
    // first two tiles and setTiles() hides the other three.
    while (_thumbnails.size() < pictures) {
        auto *thumb = new ShoppingThumbnail(kThumb, _actions.signer, _strip);
        thumb->setObjectName(u"shoppingThumbnail"_s);
        _thumbnails.append(thumb);
    }
    for (int i = 0; i < _thumbnails.size(); ++i) {
        if (i < pictures) {
            _thumbnails[i]->setImage(entry.item->images().at(i));
        }
    }
    _strip->setTiles(_thumbnails, pictures, !sameItem);
    place();
    update();
}

void ShoppingItemRow::place() {
    _geometry = layout(_entry, width(), layoutDirection());
    if (_entry.kind == Kind::item && _entry.item) _check->setGeometry(_geometry.check);
    if (_entry.kind == Kind::completedHeading) {
        // The label is translated text, so the button is sized to it before its trailing position
        // is worked out.
        _deleteCompleted->adjustSize();
        const QRect r(width() - kInset - _deleteCompleted->width(), (_geometry.height - _deleteCompleted->height()) / 2,
                      _deleteCompleted->width(), _deleteCompleted->height());
        _deleteCompleted->setGeometry(QStyle::visualRect(layoutDirection(), rect(), r));
    }
    const bool pictures = _entry.kind == Kind::item && _entry.item && !_entry.item->images().isEmpty();
    _strip->setVisible(pictures);
    // layout() leaves the strip's rectangle unmirrored, unlike the others, so it is mirrored here;
    // doing it in both places would cancel out.
    if (pictures) _strip->setGeometry(QStyle::visualRect(layoutDirection(), rect(), _geometry.strip));
}

void ShoppingItemRow::resizeEvent(QResizeEvent *) { place(); }

void ShoppingItemRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors c = AppTheme::colors();
    const Qt::LayoutDirection direction = layoutDirection();
    switch (_entry.kind) {
    case Kind::gap:
        return;
    case Kind::heading:
        p.setFont(headingFont());
        p.setPen(c.label());
        drawLeading(p, _geometry.title, _geometry.title_, direction);
        return;
    case Kind::completedHeading:
        p.setFont(headingFont());
        p.setPen(c.secondaryLabel());
        drawLeading(p, _geometry.title, _geometry.title_, direction);
        return;
    case Kind::item:
        break;
    }
    if (!_entry.item) return;
    const ShoppingListItem &item = *_entry.item;
    p.fillRect(rect(), c.secondaryBackground());
    if (hasFocus()) {
        QColor wash = c.primary();
        wash.setAlphaF(0.08);
        p.fillRect(rect(), wash);
    }
    // The title was elided in titleFont(); struckFont() has the same size, so the text still fits
    // its rectangle.
    p.setFont(item.isCompleted() ? struckFont() : titleFont());
    p.setPen(item.isCompleted() ? c.secondaryLabel() : c.label());
    drawLeading(p, _geometry.title, _geometry.title_, direction);
    if (!_geometry.badge.isNull()) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.fill());
        p.drawRoundedRect(_geometry.badge, 4, 4);
        p.setFont(badgeFont());
        p.setPen(c.secondaryLabel());
        p.drawText(_geometry.badge, Qt::AlignCenter, _geometry.badgeText);
    }
    if (!_geometry.memoLines.isEmpty()) {
        p.setFont(smallFont());
        p.setPen(c.secondaryLabel());
        const int lh = QFontMetrics(smallFont()).height();
        for (int i = 0; i < _geometry.memoLines.size(); ++i) {
            drawLeading(p, QRect(_geometry.memo.left(), _geometry.memo.top() + i * lh, _geometry.memo.width(), lh),
                        _geometry.memoLines.at(i), direction);
        }
    }
    if (!_entry.lastInSection) {
        p.fillRect(QRect(kInset, height() - 1, width() - 2 * kInset, 1), c.separator());
    }
}

// A press dragged out of the row and released there does not open the item. Thumbnails let the
// mouse through and the strip does not handle buttons, so a click on a picture arrives here too.
void ShoppingItemRow::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _entry.item &&
        _actions.open) {
        _actions.open(*_entry.item);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Enter opens the item as a click does; other keys go to the base class.
void ShoppingItemRow::keyPressEvent(QKeyEvent *event) {
    if (_entry.item && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && _actions.open) {
        _actions.open(*_entry.item);
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kivelo
