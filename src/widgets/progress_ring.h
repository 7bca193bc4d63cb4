#pragma once

#include "design_system/app_colors.h"

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace kivelo {

// A small spinning ring (for a button that is busy): the given diameter, stroke and colour.
class ProgressRing : public QWidget {
    Q_OBJECT

public:
    ProgressRing(int diameter, qreal stroke, QColor color, QWidget *parent = nullptr);
    // In a colour of the theme, which it follows when the theme changes.
    ProgressRing(int diameter, qreal stroke, AppColorSlot slot, QWidget *parent = nullptr);
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal _stroke;
    QColor _color;
    int _angle = 0;
    QVariantAnimation *_spin;
};

} // namespace kivelo
