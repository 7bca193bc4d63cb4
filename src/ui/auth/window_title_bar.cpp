/*
 * Draws a title bar for a window without a system frame and passes its gestures on to the window.
 * The constructor lays out the label, a stretch and three buttons that each hold an action, then
 * applies default colours; setColors() replaces them later. Buttons read the bar's colours
 * whenever they paint, so they keep no copy. Dragging is left to the window system, while a double
 * click and the maximise button share toggleMaximized().
 */
#include "ui/auth/window_title_bar.h"

#include "platform/main_window_controller.h"

#include "design_system/material_icon.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <functional>

namespace kivelo {

namespace {

const QColor kCloseRed(0xF4, 0x43, 0x36);

// One window button: a 46 x 52 hit area with a 46 x 32 box holding a 16 px icon.
class WindowButton : public QWidget {
public:
    WindowButton(QString icon, bool isClose, std::function<void()> action, const WindowTitleBar* bar,
                 QWidget* parent)
        : QWidget(parent), _icon(std::move(icon)), _isClose(isClose), _action(std::move(action)), _bar(bar) {
        setFixedSize(46, WindowTitleBar::kHeight);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

    bool isHovered() const { return _hovered; }

protected:
    void enterEvent(QEnterEvent*) override { setHovered(true); }
    void leaveEvent(QEvent*) override { setHovered(false); }
    // Accepting the press keeps it from travelling up to the bar, which would start a window move;
    // the double click is accepted below for the same reason, as the bar would toggle the window's
    // size.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The action runs on release, so moving off the button before letting go cancels the
        // click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _action) {
            _action();
        }
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect box(0, (height() - 32) / 2, 46, 32);
        QColor iconColor = _bar->colors().icon;
        if (_hovered) {
            painter.fillRect(box, _isClose ? kCloseRed : _bar->colors().hoverBox);
            if (_isClose) iconColor = Qt::white;
        }
        // QRect::center() rounds down, which the + 1 makes up for: the box at (0, 10) sized 46 x
        // 32 has its centre at (22, 25), so the icon starts at (15, 18) and sits exactly in the
        // middle.
        MaterialIcon::paint(painter, QRectF(box.center().x() - 8 + 1, box.center().y() - 8 + 1, 16, 16), _icon,
                            iconColor);
    }

private:
    void setHovered(bool hovered) {
        _hovered = hovered;
        update();
    }

    QString _icon;
    bool _isClose;
    std::function<void()> _action;
    // Not owned; the bar is also the parent that deletes this button.
    const WindowTitleBar* _bar;
    bool _hovered = false;
};

}  // namespace

WindowTitleBar::WindowTitleBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("WindowTitleBar"));
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(0);
    _title = new QLabel(QStringLiteral("kivelo"), this);
    _title->setTextFormat(Qt::PlainText);
    QFont font = _title->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    _title->setFont(font);
    row->addWidget(_title);
    row->addStretch(1);
    const auto addButton = [this, row](const char* name, const char* icon, bool isClose, std::function<void()> act) {
        auto* button = new WindowButton(QString::fromLatin1(icon), isClose, std::move(act), this, this);
        button->setObjectName(QString::fromLatin1(name));
        row->addWidget(button);
    };
    addButton("minimizeButton", "remove", false, [this] { window()->showMinimized(); });
    addButton("maximizeButton", "crop_square", false, [this] { toggleMaximized(); });
    addButton("closeButton", "close", true, [this] { window()->close(); });
    // Comes after the label is made, because setColors() writes to its palette.
    setColors({QColor(0xF5, 0xF5, 0xF5), QColor(0xE5, 0xE5, 0xE5), QColor(0x33, 0x33, 0x33),
               QColor(0x66, 0x66, 0x66), QColor(0xE0, 0xE0, 0xE0)});
}

void WindowTitleBar::setColors(const Colors& colors) {
    _colors = colors;
    QPalette palette = _title->palette();
    palette.setColor(QPalette::WindowText, colors.label);
    _title->setPalette(palette);
    update();
}

void WindowTitleBar::toggleMaximized() {
    MainWindowController::toggleMaximized(window());
}

void WindowTitleBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), _colors.background);
    painter.fillRect(QRect(0, height() - 1, width(), 1), _colors.bottomLine);
}

void WindowTitleBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // windowHandle() is null until the window has a native window; the press is then just
        // consumed.
        if (QWindow* handle = window()->windowHandle()) {
            handle->startSystemMove();
        }
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void WindowTitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        toggleMaximized();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

}  // namespace kivelo
