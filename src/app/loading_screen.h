#pragma once

#include <QWidget>

namespace kivelo {

// The screen while the root waits for an answer: the theme's surface colour with a circular
// progress indicator in the centre.
class LoadingScreen : public QWidget
{
    Q_OBJECT

public:
    explicit LoadingScreen(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kivelo
