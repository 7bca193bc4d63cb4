#pragma once

#include <QColor>
#include <QWidget>

namespace kivelo {

// A square widget that shows one icon of the Material Design icon font in one colour.
class MaterialIconView : public QWidget
{
    Q_OBJECT

public:
    MaterialIconView(const QString& name, int size, const QColor& color, QWidget* parent = nullptr);

    QString name() const { return _name; }
    QColor color() const { return _color; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _name;
    QColor _color;
};

}  // namespace kivelo
