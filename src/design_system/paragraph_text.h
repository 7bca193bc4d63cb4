#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

namespace kivelo {

// Plain, word-wrapped text with a line height given as a multiple of the font size (a QLabel
// cannot set one). The text is never interpreted as markup, so it may come from users or the
// backend unchanged.
class ParagraphText : public QWidget
{
    Q_OBJECT

public:
    ParagraphText(const QString& text, int pixelSize, QFont::Weight weight, qreal lineHeight,
                  Qt::Alignment alignment, QWidget* parent = nullptr);

    QString text() const { return _text; }
    QColor color() const { return _color; }
    qreal lineHeight() const { return _lineHeight; }
    void setColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int lineCount(int width) const;
    qreal linePitch() const;

    QString _text;
    qreal _lineHeight;
    Qt::Alignment _alignment;
    QColor _color;
};

}  // namespace kivelo
