#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

namespace kivelo {

// The 52 px title bar of the frameless sign-in screens: the product word on the left, then the
// minimise, maximise-or-restore and close buttons. The whole bar moves the window when dragged
// and maximises or restores it on a double click.
class WindowTitleBar : public QWidget {
    Q_OBJECT

public:
    struct Colors {
        QColor background;
        QColor bottomLine;
        QColor label;
        QColor icon;       // window button icons when not hovered
        QColor hoverBox;   // the hovered button's box (the close button turns red instead)
    };

    explicit WindowTitleBar(QWidget* parent = nullptr);

    void setColors(const Colors& colors);
    const Colors& colors() const { return _colors; }

    static constexpr int kHeight = 52;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void toggleMaximized();

    Colors _colors;
    QLabel* _title;
};

}  // namespace kivelo
