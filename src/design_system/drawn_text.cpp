#include "design_system/drawn_text.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace kivelo {

namespace {

// Latin letters and the common punctuation, which every face the client may name first draws
// itself: a line of only these has the first face's height and needs no measuring of its glyphs.
bool drawnByFirstFace(const QString &text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x0250 || (u >= 0x2000 && u < 0x2070);
    });
}

} // namespace

qreal DrawnText::lineHeight(const QFont &font, const QString &text) {
    const QFontMetricsF metrics(font);
    if (text.isEmpty() || drawnByFirstFace(text)) return metrics.height();
    const QRectF ink = metrics.tightBoundingRect(text);
    return std::max(metrics.ascent(), -ink.top()) + std::max(metrics.descent(), ink.bottom());
}

void DrawnText::draw(QPainter &painter, const QRectF &box, int flags, const QString &text) {
    const QFontMetricsF metrics(painter.font());
    const bool oneLine = !text.contains(QLatin1Char('\n')) && !text.contains(QChar::LineSeparator) &&
                         (flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere | Qt::TextDontClip)) == 0 &&
                         ((flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic)) == 0 || !text.contains(QLatin1Char('&')));
    // Pictures from the colour emoji face have no outline to measure (their bounds come back at the
    // size of the face's bitmaps), so they are placed as Qt places them.
    const bool pictures = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
    if (!oneLine || pictures ||
        (box.height() >= metrics.height() && drawnByFirstFace(text) && metrics.horizontalAdvance(text) <= box.width())) {
        painter.drawText(box, flags, text);
        return;
    }
    QRectF laid = painter.boundingRect(box, flags, text);
    // Wider than the box: cut with an ellipsis at its end, as the client cuts any label, rather
    // than clipped in the middle of a letter. The width asked for shrinks until the line fits.
    QString shown = text;
    for (qreal asked = box.width(); laid.width() > box.width() + 0.5 && !shown.isEmpty();) {
        asked = std::min(asked, laid.width()) - 1;
        shown = asked > 0 ? metrics.elidedText(text, Qt::ElideRight, asked) : QString();
        laid = painter.boundingRect(box, flags, shown);
    }
    if (shown.isEmpty()) return;
    const QRectF ink = metrics.tightBoundingRect(shown);
    if (ink.isEmpty() || ink.height() > 3 * metrics.height()) {
        painter.drawText(box, flags, shown);
        return;
    }
    const qreal ascent = std::max(metrics.ascent(), -ink.top());
    const qreal descent = std::max(metrics.descent(), ink.bottom());
    qreal baseline;
    if (flags & Qt::AlignVCenter) {
        baseline = box.top() + (box.height() - ascent - descent) / 2 + ascent;
    } else if (flags & Qt::AlignBottom) {
        baseline = box.bottom() - descent;
    } else {
        baseline = box.top() + ascent;
    }
    // A box lower than the line still holds the glyphs themselves where they are lower than it:
    // move the line just enough to bring them in.
    if (ink.height() <= box.height()) baseline = std::clamp(baseline, box.top() - ink.top(), box.bottom() - ink.bottom());
    // Qt's own layout gives the line's left edge for the alignment and the writing direction.
    painter.drawText(QPointF(laid.left(), baseline), shown);
}

} // namespace kivelo
