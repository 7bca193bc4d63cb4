#include "widgets/fitted_label.h"

#include "widgets/bounded_text.h"

#include <QEvent>
#include <QLabel>

#include <algorithm>

namespace kivelo {

namespace {

class FittedText : public QObject {
public:
    FittedText(QLabel *label, const QString &full, int maxLines)
        : QObject(label), _label(label), _full(BoundedText::clip(full)), _maxLines(std::max(1, maxLines)) {
        label->setTextFormat(Qt::PlainText);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->installEventFilter(this);
        refit();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange) refit();
        return false;
    }

private:
    // Before its first layout a label is a pixel wide; a row's usual width until then keeps the
    // first paint from showing a lone "…".
    static constexpr int kWidthBeforeLayout = 180;

    void refit() {
        const int width = _label->width() > 1 ? _label->width() : kWidthBeforeLayout;
        const QString shown = BoundedText::lines(_full, _label->font(), width, _maxLines).join(u'\n');
        if (shown != _label->text()) _label->setText(shown);
    }

    QLabel *_label;
    QString _full;
    int _maxLines;
};

} // namespace

void fitToWidth(QLabel *label, const QString &full, int maxLines) {
    // One fitting per label: a second call replaces the first.
    for (FittedText *earlier : label->findChildren<FittedText *>(Qt::FindDirectChildrenOnly)) delete earlier;
    new FittedText(label, full, maxLines);
}

} // namespace kivelo
