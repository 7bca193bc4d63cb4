#pragma once

// Text contrast as drawn: every visible text widget (labels, buttons, our paragraph text) is
// measured in a picture of its window, the background as the colour most of its area shows and
// the text as the drawn colour that differs most from it. Measuring the picture, not the code's
// colours, also catches a style sheet, a palette or a translucent slot that lands elsewhere than
// meant.

#include "design_system/paragraph_text.h"
#include "foundation/color_util.h"

#include <QAbstractButton>
#include <algorithm>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace kivelo::test {

struct DrawnContrast {
    QColor background;
    QColor text;
    double ratio = 21.0;
};

inline DrawnContrast drawnContrast(const QImage &picture, const QRect &area) {
    QHash<QRgb, int> counts;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[picture.pixel(x, y) | 0xFF000000u];
    }
    DrawnContrast result;
    if (counts.isEmpty()) return result;
    QRgb background = counts.constBegin().key();
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > counts.value(background)) background = it.key();
    }
    result.background = QColor::fromRgb(background);
    result.ratio = 1.0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        const double ratio = contrastRatio(result.background, QColor::fromRgb(it.key()));
        if (ratio > result.ratio) {
            result.ratio = ratio;
            result.text = QColor::fromRgb(it.key());
        }
    }
    return result;
}

// The texts under `root` whose drawn contrast stays below `minimum`, one line each: the widget's
// object name (or class), the text, the colours and the ratio. Empty when every text reads.
inline QStringList lowContrastTexts(QWidget *root, double minimum = 4.5) {
    const QImage picture = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal scale = picture.devicePixelRatio();
    QStringList problems;
    const auto check = [&](QWidget *widget, const QString &text, const QRect &textArea) {
        if (!widget->isVisibleTo(root) || !widget->isEnabled()) return;
        // Emoji and symbols alone draw in their own colours: there is no text colour to measure.
        if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); })) return;
        const QRect inRoot(widget->mapTo(root, textArea.topLeft()), textArea.size());
        const QRect pixels(inRoot.topLeft() * scale, inRoot.size() * scale);
        if (pixels.width() < 4 || pixels.height() < 4) return;
        const DrawnContrast drawn = drawnContrast(picture, pixels);
        if (drawn.ratio + 1e-6 < minimum) {
            problems.append(QStringLiteral("%1 \"%2\": %3 on %4, %5:1")
                                .arg(widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                                    : widget->objectName(),
                                     text.left(40), drawn.text.name(), drawn.background.name())
                                .arg(drawn.ratio, 0, 'f', 2));
        }
    };
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            check(label, label->text(), label->contentsRect());
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            check(button, button->text(), button->rect());
        } else if (auto *paragraph = qobject_cast<ParagraphText *>(widget)) {
            check(paragraph, paragraph->text(), paragraph->rect());
        }
    }
    return problems;
}

} // namespace kivelo::test
