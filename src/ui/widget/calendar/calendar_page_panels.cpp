/*
 * Implements the two panel widgets of the calendar page: a sheet laid over the whole window and a
 * strip that asks for a side panel to be opened or closed. The sheet derives its geometry from one
 * stored fraction of the window's height; dragging and window resizes both end in place(), which
 * lays out the content again. The strip does not change its own state on input: it emits
 * toggled(), and its look changes when setOpen() is called. Both draw themselves with the current
 * theme's colours.
 */
#include "ui/widget/calendar/calendar_page_panels.h"

#include "design_system/drawn_text.h"
#include "design_system/app_theme.h"
#include "design_system/material_icon.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QPainterPath>

#include <cmath>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {
// Height in pixels of the band at the sheet's top that shows the handle and starts a drag; the
// content begins below it.
constexpr int kHandleArea = 28;
}

// --- bottom sheet --------------------------------------------------------------------------------

CalendarPageBottomSheet *CalendarPageBottomSheet::showOver(QWidget *anchor, QWidget *content) {
    // Without an anchor nothing is created and the content is left as it was, still with its
    // former parent.
    if (!anchor || !anchor->window()) return nullptr;
    auto *sheet = new CalendarPageBottomSheet(anchor->window(), content);
    sheet->QWidget::show();
    sheet->raise();
    // Key events go to the focused widget, so Escape reaches the sheet from the start.
    sheet->setFocus();
    return sheet;
}

// The focused widget is noted here, before showOver() moves the focus to the sheet. The sheet
// becomes the content's parent, and as closing deletes the sheet, the content goes with it.
CalendarPageBottomSheet::CalendarPageBottomSheet(QWidget *window, QWidget *content)
    : QWidget(window), _content(content), _focusBefore(QApplication::focusWidget()) {
    setObjectName(u"calendarBottomSheet"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    content->setParent(this);
    // setParent() hides a widget, so the content has to be shown again.
    content->show();
    // A child widget does not follow its parent's size by itself; the filter reports the window's
    // resizes to the sheet.
    window->installEventFilter(this);
    place();
}

QRect CalendarPageBottomSheet::sheetRect() const {
    const int h = int(height() * _fraction);
    return {0, height() - h, width(), h};
}

// The one way the fraction changes after construction, so it stays between kMinimum and kMaximum
// whatever a drag asks for.
void CalendarPageBottomSheet::setHeightFraction(double fraction) {
    _fraction = std::clamp(fraction, kMinimum, kMaximum);
    place();
}

// The sheet must take the window's size first, because sheetRect() computes from the sheet's own
// height. At 800 pixels and a fraction of 0.5 the panel starts at y = 400 and the content at y =
// 428.
void CalendarPageBottomSheet::place() {
    if (parentWidget()) setGeometry(parentWidget()->rect());
    const QRect sheet = sheetRect();
    _content->setGeometry(sheet.adjusted(0, kHandleArea, 0, 0));
    update();
}

bool CalendarPageBottomSheet::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    // The event is only observed here and still reaches the window.
    return QWidget::eventFilter(watched, event);
}

void CalendarPageBottomSheet::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors colors = AppTheme::colors();
    p.fillRect(rect(), QColor(0, 0, 0, 80));
    const QRect sheet = sheetRect();
    QPainterPath path;
    // Reaches 16 pixels below the window's edge, so the lower rounded corners are cut off and only
    // the upper ones show.
    path.addRoundedRect(QRectF(sheet).adjusted(0, 0, 0, 16), 16, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(colors.background());
    p.drawPath(path);
    QColor handle = colors.separator();
    if (!handle.isValid()) handle = QColor(128, 128, 128, 77);
    p.setBrush(handle);
    p.drawRoundedRect(QRectF(sheet.center().x() - 20, sheet.top() + 12, 40, 4), 2, 2);
}

void CalendarPageBottomSheet::mousePressEvent(QMouseEvent *event) {
    const QPoint pos = event->position().toPoint();
    const QRect sheet = sheetRect();
    if (!sheet.contains(pos)) {
        close();
        return;
    }
    // Only a press on the handle's band starts a drag; a press lower in the panel leaves the
    // height alone.
    if (pos.y() < sheet.top() + kHandleArea) _dragging = true;
}

void CalendarPageBottomSheet::mouseMoveEvent(QMouseEvent *event) {
    if (!_dragging || height() <= 0) return;
    // The panel's top follows the pointer: at y = 200 of 800 the fraction is 600 / 800 = 0.75, and
    // at y = 40 the 0.95 is clamped to 0.9. The test above also keeps the division from meeting a
    // height of 0.
    setHeightFraction(double(height() - event->position().y()) / height());
}

void CalendarPageBottomSheet::mouseReleaseEvent(QMouseEvent *) { _dragging = false; }

void CalendarPageBottomSheet::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        // close() only schedules the deletion, so the member can still be read. The QPointer is
        // null if that widget has been destroyed meanwhile.
        if (_focusBefore) _focusBefore->setFocus();
        return;
    }
    QWidget::keyPressEvent(event);
}

// --- toggle strip --------------------------------------------------------------------------------

QStringList CalendarPageToggleStrip::stackedLetters(const QString &name) {
    // A single character of a script not listed makes the whole name unstackable, even if the rest
    // is Latin.
    for (const QChar c : name) {
        switch (c.script()) {
        case QChar::Script_Common:
        case QChar::Script_Inherited:
        case QChar::Script_Latin:
        case QChar::Script_Greek:
        case QChar::Script_Cyrillic:
        case QChar::Script_Han:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
        case QChar::Script_Hangul:
        case QChar::Script_Bopomofo: break;
        default: return {};
        }
    }
    // By what a reader takes for one letter (a letter with its marks stays whole).
    QStringList letters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    // Each boundary ends one letter and starts the next; -1 means there are no more.
    for (qsizetype start = 0, end = finder.toNextBoundary(); end != -1; start = end, end = finder.toNextBoundary()) {
        letters.append(name.mid(start, end - start));
    }
    return letters;
}

CalendarPageToggleStrip::CalendarPageToggleStrip(bool leading, const QString &icon, QWidget *parent)
    : QWidget(parent), _leading(leading), _icon(icon) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedWidth(32);
}

// Closed, the strip is wider (32 pixels against 24) because it then carries the icon and the name.
// This does not emit toggled(), so a handler of that signal can call it without a loop.
void CalendarPageToggleStrip::setOpen(bool open) {
    _open = open;
    setFixedWidth(open ? 24 : 32);
    updateTip();
    update();
}

void CalendarPageToggleStrip::setTexts(const QString &name, const QString &openTip, const QString &closeTip) {
    _name = name;
    _openTip = openTip;
    _closeTip = closeTip;
    setAccessibleName(name);
    updateTip();
    update();
}

// The tip names what a click would do next, so it must be chosen again whenever the state or the
// texts change.
void CalendarPageToggleStrip::updateTip() { setToolTip(_open ? _closeTip : _openTip); }

void CalendarPageToggleStrip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors colors = AppTheme::colors();
    p.fillRect(rect(), colors.secondaryBackground());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The line on the panel's far side: after the filter panel's strip, before the event list's.
    const bool lineOnRight = _leading != rtl;
    p.setPen(QPen(colors.separator(), 1));
    // Half a pixel in, so that the line of width 1 covers exactly one column.
    const double x = lineOnRight ? width() - 0.5 : 0.5;
    p.drawLine(QPointF(x, 0), QPointF(x, height()));
    // Chevrons point towards the panel's edge when open, away when closed (mirrored right to left).
    const bool pointLeft = (_leading == _open) != rtl;
    const QString chevron = pointLeft ? u"chevron_left"_s : u"chevron_right"_s;
    const double cx = width() / 2.0;
    if (_open) {
        MaterialIcon::paint(p, QRectF(cx - 9, height() / 2.0 - 9, 18, 18), chevron, colors.secondaryLabel());
        return;
    }
    QFont f = font();
    f.setPixelSize(11);
    f.setWeight(QFont::Medium);
    const QFontMetricsF metrics(f);
    const double line = 11 * 1.2;
    // Letters one under the other where each stands alone (Latin, kana, kanji); a word whose
    // letters join (Arabic) would fall apart into its letters' isolated forms, so it is drawn
    // whole, turned to run up the strip.
    const QStringList letters = stackedLetters(_name);
    const double wordLength = std::ceil(metrics.horizontalAdvance(_name));
    const double textHeight = letters.isEmpty() ? wordLength : line * letters.size();
    // Icon, gap, name, gap and chevron, centred as one block: six stacked letters take 6 * 13.2 =
    // 79.2, so the total is 127.2 and in a strip 400 high y starts at 136.4.
    const double total = 18 + 8 + textHeight + 8 + 14;
    double y = (height() - total) / 2.0;
    QColor faded = colors.accent();
    faded.setAlphaF(0.5);
    // Draws the name from y and moves y past it by textHeight in either form, so what follows can
    // be placed without knowing which form was used.
    auto drawText = [&] {
        p.setFont(f);
        p.setPen(colors.accent());
        if (letters.isEmpty()) {
            p.save();
            // The origin moves to the middle of the word's run before the turn, so a rectangle
            // centred on it stays centred in the strip; -90 degrees makes the text read upwards.
            p.translate(cx, y + wordLength / 2.0);
            p.rotate(-90);
            DrawnText::draw(p, QRectF(-wordLength / 2.0 - 2, -line / 2.0 - 2, wordLength + 4, line + 4), Qt::AlignCenter, _name);
            p.restore();
            y += wordLength;
            return;
        }
        for (const QString &letter : letters) {
            DrawnText::draw(p, QRectF(0, y, width(), line), Qt::AlignCenter, letter);
            y += line;
        }
    };
    // The two strips stack the same parts in opposite order, so the total height above holds for
    // both.
    if (_leading) {
        MaterialIcon::paint(p, QRectF(cx - 9, y, 18, 18), _icon, colors.accent());
        y += 18 + 8;
        drawText();
        y += 8;
        MaterialIcon::paint(p, QRectF(cx - 7, y, 14, 14), chevron, faded);
    } else {
        MaterialIcon::paint(p, QRectF(cx - 7, y, 14, 14), chevron, faded);
        y += 14 + 8;
        drawText();
        y += 8;
        MaterialIcon::paint(p, QRectF(cx - 9, y, 18, 18), _icon, colors.accent());
    }
}

void CalendarPageToggleStrip::mouseReleaseEvent(QMouseEvent *event) {
    // A release outside the strip does nothing, so a press can be called off by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit toggled();
}

void CalendarPageToggleStrip::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit toggled();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kivelo
