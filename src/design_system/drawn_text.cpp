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

struct LineSpan {
    qreal ascent;
    qreal descent;
};

LineSpan spanOf(const QFontMetricsF &metrics, const QString &text) {
    const QRectF ink = metrics.tightBoundingRect(text);
    return {std::max(metrics.ascent(), -ink.top()), std::max(metrics.descent(), ink.bottom())};
}

} // namespace

qreal DrawnText::lineHeight(const QFont &font, const QString &text) {
    const QFontMetricsF metrics(font);
    if (text.isEmpty() || drawnByFirstFace(text)) return metrics.height();
    const LineSpan span = spanOf(metrics, text);
    return span.ascent + span.descent;
}

void DrawnText::draw(QPainter &painter, const QRectF &box, int flags, const QString &text) {
    const QFontMetricsF metrics(painter.font());
    const bool oneLine = !text.contains(QLatin1Char('\n')) && !text.contains(QChar::LineSeparator) &&
                         (flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere | Qt::TextDontClip)) == 0 &&
                         ((flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic)) == 0 || !text.contains(QLatin1Char('&')));
    if (!oneLine || (box.height() >= metrics.height() && drawnByFirstFace(text))) {
        painter.drawText(box, flags, text);
        return;
    }
    const QRectF laid = painter.boundingRect(box, flags, text);
    if (box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(laid)) {
        painter.drawText(box, flags, text);
        return;
    }
    // Wider than the box: cut at its sides as Qt cuts it, never at the top or bottom.
    const bool tooWide = laid.width() > box.width() + 0.5;
    if (tooWide) {
        painter.save();
        painter.setClipRect(QRectF(box.left(), box.top() - box.height(), box.width(), box.height() * 3), Qt::IntersectClip);
    }
    const LineSpan span = spanOf(metrics, text);
    qreal baseline;
    if (flags & Qt::AlignVCenter) {
        baseline = box.top() + (box.height() - span.ascent - span.descent) / 2 + span.ascent;
    } else if (flags & Qt::AlignBottom) {
        baseline = box.bottom() - span.descent;
    } else {
        baseline = box.top() + span.ascent;
    }
    // Qt's own layout gives the line's left edge for the alignment and the writing direction.
    painter.drawText(QPointF(laid.left(), baseline), text);
    if (tooWide) painter.restore();
}

} // namespace kivelo
