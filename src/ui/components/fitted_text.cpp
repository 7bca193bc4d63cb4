#include "ui/components/fitted_text.h"
#include "widgets/plain_tool_tip.h"

#include <QFontMetricsF>
#include <QStringList>
#include <QTextLayout>
#include <QWidget>

namespace kivelo {

namespace {

// `text` on one line of `width`, with an ellipsis at its end when it is wider. The advance of a
// whole string can be a fraction wider than the width elidedText() deemed enough; measure the way
// the checks do.
QString elideToWidth(const QFontMetricsF& metrics, const QString& text, qreal width) {
    if (metrics.horizontalAdvance(text) <= width) {
        return text;
    }
    QString shown = metrics.elidedText(text, Qt::ElideRight, width);
    while (!shown.isEmpty() && metrics.horizontalAdvance(shown) > width) {
        shown = metrics.elidedText(text, Qt::ElideRight, metrics.horizontalAdvance(shown) - 1);
    }
    return shown;
}

}  // namespace

int FittedText::lineCount() const { return int(shown.count(QLatin1Char('\n'))) + 1; }

FittedText FittedText::fit(const QString& text, const QFont& font, const QRectF& box) {
    FittedText fitted{text, elideToWidth(QFontMetricsF(font), text, box.width()), font, box};
    fitted._elided = fitted.shown != text;
    return fitted;
}

FittedText FittedText::wrap(const QString& text, const QFont& font, const QRectF& box, int maxLines) {
    const QFontMetricsF metrics(font);
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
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
    FittedText fitted{text, lines.join(QLatin1Char('\n')), font,
                      QRectF(box.topLeft(), QSizeF(box.width(), metrics.height() * lines.size()))};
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
