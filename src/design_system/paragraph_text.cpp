/*
 * Wraps text with QTextLayout and sets its lines at a fixed pitch, the font's pixel size times the
 * line height. Measuring and painting each build their own layout from the same text, font and
 * wrap mode, so they break lines alike at the same width. A change to one must be made to the
 * other, or the reported height no longer fits what is painted.
 */
#include "design_system/paragraph_text.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace kivelo {

namespace {

QTextOption wrapOption(Qt::Alignment alignment)
{
    QTextOption option(alignment);
    // Breaks between words where possible, and inside a word only when it is too long for a line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

QString displayText(QString text)
{
    // QTextLayout breaks lines at U+2028; a plain newline would show as a blank.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

}  // namespace

ParagraphText::ParagraphText(const QString& text, int pixelSize, QFont::Weight weight, qreal lineHeight,
                             Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent)
    , _text(text)
    , _lineHeight(lineHeight)
    , _alignment(alignment)
{
    QFont f = font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    setFont(f);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes layouts ask heightForWidth(), since a narrower widget needs more lines.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ParagraphText::setColor(const QColor& color)
{
    if (_color == color)
        return;
    _color = color;
    update();
}

qreal ParagraphText::linePitch() const
{
    // pixelSize() is -1 for a font sized in points; the metrics' height then takes its place.
    const int pixelSize = font().pixelSize() > 0 ? font().pixelSize() : QFontMetrics(font()).height();
    return pixelSize * _lineHeight;
}

int ParagraphText::lineCount(int width) const
{
    QTextLayout layout(displayText(_text), font());
    layout.setTextOption(wrapOption(_alignment));
    layout.beginLayout();
    int count = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A layout may ask with a width of 0, which is raised to 1.
        line.setLineWidth(std::max(1, width));
        ++count;
    }
    layout.endLayout();
    // Empty text still takes up one line.
    return std::max(1, count);
}

QSize ParagraphText::sizeHint() const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& part : _text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(part));
    // The spare pixel makes up for the advance being rounded to an integer, which could otherwise
    // wrap the widest line.
    const int width = widest + 1;
    return {width, heightForWidth(width)};
}

QSize ParagraphText::minimumSizeHint() const
{
    return {0, int(std::ceil(linePitch()))};
}

int ParagraphText::heightForWidth(int width) const
{
    // Rounded up so the last line keeps its full pitch: 3 lines at 19.6 make 58.8, so 59.
    return int(std::ceil(lineCount(width) * linePitch()));
}

void ParagraphText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(_color);

    QTextLayout layout(displayText(_text), font());
    layout.setTextOption(wrapOption(_alignment));
    const qreal pitch = linePitch();
    layout.beginLayout();
    int index = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine(), ++index) {
        line.setLineWidth(width());
        // The extra leading is shared above and below each line.
        const qreal y = index * pitch + (pitch - line.height()) / 2;
        line.setPosition(QPointF(0, y));
    }
    layout.endLayout();
    layout.draw(&painter, QPointF(0, 0));
}

void ParagraphText::changeEvent(QEvent* event)
{
    // Both the pitch and the line breaks depend on the font, so the parent layout has to ask for
    // the sizes again.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

}  // namespace kivelo
