#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

namespace kivelo {

// The design system's label: plain text in one size, weight and colour (every use passes white,
// 14 px, semibold). Never interprets the text as markup.
class AppText : public QLabel
{
    Q_OBJECT

public:
    explicit AppText(const QString& text, int fontSize = 14, QFont::Weight weight = QFont::DemiBold,
                     const QColor& color = Qt::white, QWidget* parent = nullptr);

    QColor color() const { return _color; }

private:
    QColor _color;
};

}  // namespace kivelo
