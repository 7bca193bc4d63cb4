#pragma once

#include <QWidget>

class QVariantAnimation;

namespace kivelo {

// The loading state of an asynchronous value: an indeterminate circular progress indicator in
// the theme's primary colour, centred in the available space.
class LoadingView : public QWidget
{
    Q_OBJECT

public:
    explicit LoadingView(QWidget* parent = nullptr);

    static constexpr int kIndicatorSize = 36;
    static constexpr int kStrokeWidth = 4;

    QSize sizeHint() const override;

    // The indicator's place within the view.
    QRect indicatorRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation* _spin;
};

}  // namespace kivelo
