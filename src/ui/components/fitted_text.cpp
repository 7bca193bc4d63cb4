#include "ui/components/fitted_text.h"
#include "widgets/plain_tool_tip.h"

#include <QFontMetricsF>
#include <QStringList>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kivelo {

namespace {

// `text` on one line of `width`, with an ellipsis at its end when it is wider. The advance of a
// whole string can be a fraction wider than the width elidedText() deemed enough; measure the way
// the checks do.
QString elideToWidth(const QFontMetricsF& metrics, const QString& text, qreal width) {
    if (metrics.horizontalAdvance(text) <= width) {
        return text;
    }
    // The width asked for shrinks by a pixel each round: elidedText() may give the same text back
    // for a width just below its advance, and asking again with that advance never ended.
    QString shown = metrics.elidedText(text, Qt::ElideRight, width);
    for (qreal asked = width; !shown.isEmpty() && metrics.horizontalAdvance(shown) > width;) {
        asked = std::min(asked, metrics.horizontalAdvance(shown)) - 1;
        shown = asked > 0 ? metrics.elidedText(text, Qt::ElideRight, asked) : QString();
    }
    return shown;
}

// The height one line of `text` takes as drawn: the primary face's line height, or more where a
// glyph comes from a fallback face with a taller ascent or a deeper descent (Arabic below a
// Japanese face: its lower strokes were cut off by a box measured with the primary face only).
qreal drawnLineHeight(const QFontMetricsF& metrics, const QFont& font, const QString& text) {
    qreal height = metrics.height();
    if (text.isEmpty()) return height;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(1e6);
        height = std::max(height, line.ascent() + line.descent());
    }
    layout.endLayout();
    return std::ceil(height);
}

}  // namespace

qreal FittedText::drawnHeight(const QFont& font, const QString& lines) {
    const QFontMetricsF metrics(font);
    qreal height = 0;
    for (const QString& line : lines.split(QLatin1Char('\n'))) height += drawnLineHeight(metrics, font, line);
    return height;
}

int FittedText::lineCount() const { return int(shown.count(QLatin1Char('\n'))) + 1; }

FittedText FittedText::fit(const QString& text, const QFont& font, const QRectF& box) {
    FittedText fitted{text, elideToWidth(QFontMetricsF(font), text, box.width()), font, box};
    fitted._elided = fitted.shown != text;
    return fitted;
}

FittedText FittedText::wrap(const QString& text, const QFont& font, const QRectF& box, int maxLines, Breaks breaks) {
    const QFontMetricsF metrics(font);
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(breaks == Breaks::betweenWordsOnly ? QTextOption::WordWrap
                                                          : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.width());
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    bool elided = false;
    if (lines.size() > maxLines) {
        // The last line that fits takes the rest of the text and ends in an ellipsis.
        QString rest = lines.mid(maxLines - 1).join(QLatin1Char(' '));
        lines = lines.mid(0, maxLines - 1);
        lines.append(rest);
        elided = true;
    }
    for (QString& line : lines) {
        const QString shown = elideToWidth(metrics, line, box.width());
        elided = elided || shown != line;
        line = shown;
    }
    if (lines.isEmpty()) {
        lines.append(QString());
    }
    const QString shown = lines.join(QLatin1Char('\n'));
    FittedText fitted{text, shown, font, QRectF(box.topLeft(), QSizeF(box.width(), drawnHeight(font, shown)))};
    fitted._elided = elided;
    return fitted;
}

void offerFullTextAsToolTip(QWidget* widget, const QList<FittedText>& texts) {
    QStringList cut;
    for (const FittedText& text : texts) {
        if (text.isElided()) {
            cut.append(text.full);
        }
    }
    const QString tip = plainToolTip(cut.join(QLatin1Char('\n')));
    if (widget->toolTip() != tip) {
        widget->setToolTip(tip);
    }
}

}  // namespace kivelo
