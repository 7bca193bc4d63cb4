#pragma once

#include <QWidget>

#include <functional>

namespace kivelo {

// A widget that runs an action when clicked (a click on a child button stays with the button):
// a todo card, a category of the side panel, a row of a picker.
class Clickable : public QWidget {
public:
    explicit Clickable(std::function<void()> action, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> _action;
};

} // namespace kivelo
