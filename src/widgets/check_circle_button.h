#pragma once

#include <QAbstractButton>
#include <QColor>

class QVariantAnimation;

namespace kivelo {

// A round completion mark: a circle with a white check, filled in the success colour when done
// and in the tertiary text colour when open; the fill changes over 200 ms.
class CheckCircleButton : public QAbstractButton {
    Q_OBJECT

public:
    CheckCircleButton(int diameter, bool done, QWidget *parent = nullptr);

    bool isDone() const { return _done; }
    void setDone(bool done);
    // The colour shown now (mid-change while the 200 ms change runs).
    QColor fill() const;
    QSize sizeHint() const override { return QSize(_diameter, _diameter); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static QColor target(bool done);

    int _diameter;
    bool _done;
    QColor _fill;
    QVariantAnimation *_animation;
};

} // namespace kivelo
