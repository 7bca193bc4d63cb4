#pragma once

#include "model/core/calendar/event_color.h"
#include "reactive/reactive.h"
#include "widgets/dialog_frame.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace kivelo {

// One entry of the colour list: the colour drawn, the code handed back when chosen, the name.
struct ColorItem {
    QColor color;
    QString code;
    QString name;
    bool operator==(const ColorItem &) const = default;
};

// The event form's colour choice: the built-in colours merged with the household's labels (a
// built-in colour that has a label shows under the label's name; labels of other colours follow in
// their order). A tap hands the entry's code over and closes; the close button hands nothing.
class ColorLabelPicker : public DialogFrame {
    Q_OBJECT

public:
    ColorLabelPicker(ProviderContainer &container, QString selectedColor,
                     std::function<void(const QString &)> onColorSelected, QWidget *parent);

    static QList<ColorItem> mergedColorList(const QList<EventColor> &labels);

private:
    void render();

    WidgetRef _ref;
    QString _selected;
    std::function<void(const QString &)> _onColorSelected;
    QVBoxLayout *_body = nullptr;
    QWidget *_content = nullptr;
};

QCoro::Task<void> showColorLabelPicker(QWidget *parent, ProviderContainer &container,
                                       std::function<void(const QString &)> onColorSelected, QString selectedColor);

} // namespace kivelo
