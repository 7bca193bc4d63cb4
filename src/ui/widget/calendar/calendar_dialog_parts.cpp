/*
 * Supplies the pieces calendar dialogs are put together from: header, scroll area, bottom bar,
 * painted check boxes, and labels and buttons whose text comes from a function. Those functions
 * are handed to TextBinding, while the check boxes read their colours at each paint. result()
 * turns the end of a dialog into a value a coroutine can await. SettingsCloseButton ties a reload
 * to the closing of a dialog: its button waits for the reload before closing, and another way out
 * starts the reload as the dialog finishes.
 */
#include "ui/widget/calendar/calendar_dialog_parts.h"

#include "design_system/theme_binding.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "reactive/launch.h"
#include "ui/components/ui_kit.h"
#include "widgets/dialog_frame.h"

#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace kivelo::CalendarDialogParts {

using namespace Qt::StringLiterals;

namespace {

// A check box painted as a small switch: a rounded track in the accent colour when on.
class SwitchBox : public QCheckBox {
public:
    explicit SwitchBox(QWidget *parent) : QCheckBox(parent) {
        setCursor(Qt::PointingHandCursor);
        setFixedSize(44, 26);
    }

protected:
    // QCheckBox by default reacts only over its standard indicator and text, which are not drawn
    // here, so the whole rectangle has to count.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent *) override {
        const AppColors c = UiKit::colors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 44 by 26 widget gets a 42 by 20 track, so half the height gives fully round ends of
        // radius 10.
        const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
        p.setPen(Qt::NoPen);
        p.setBrush(isChecked() ? c.accent() : c.gray4());
        // Set before the track is drawn and kept for the knob, so a disabled switch fades as a
        // whole.
        if (!isEnabled()) p.setOpacity(0.5);
        p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        const qreal d = track.height() - 4;
        // Right-to-left layouts mirror the switch: there the knob sits on the left when checked.
        // With d at 16, it starts at x 25 on the right and x 3 on the left.
        const bool right = isChecked() != (layoutDirection() == Qt::RightToLeft);
        const QRectF knob(right ? track.right() - 2 - d : track.left() + 2, track.top() + 2, d, d);
        p.setBrush(Qt::white);
        p.drawEllipse(knob);
        if (hasFocus()) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(c.accent(), 1.5));
            p.drawRoundedRect(track.adjusted(-1, -1, 1, 1), track.height() / 2 + 1, track.height() / 2 + 1);
        }
    }
};

// A square tick box: an outline in the tertiary text colour, filled with the accent and a white
// tick when checked.
class TickBox : public QCheckBox {
public:
    explicit TickBox(QWidget *parent) : QCheckBox(parent) {
        setCursor(Qt::PointingHandCursor);
        setFixedSize(24, 24);
    }

protected:
    // Clicks count on the full 24 by 24 area although the drawn box is only 16 by 16.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent *) override {
        const AppColors c = UiKit::colors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.accent());
            p.drawRoundedRect(box, 3, 3);
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // With the box spanning 4 to 20, the stroke runs from (7.5, 12) down to (10.72, 16)
            // and up to (17, 8).
            const QPolygonF tick{QPointF(box.left() + 3.5, box.center().y()),
                                 QPointF(box.left() + box.width() * 0.42, box.bottom() - 4),
                                 QPointF(box.right() - 3, box.top() + 4)};
            p.drawPolyline(tick);
        } else {
            p.setPen(QPen(c.tertiaryLabel(), 2));
            p.setBrush(Qt::NoBrush);
            // A pen is centred on its path, so moving the 2 pixel outline in by one keeps its
            // outer edge level with the filled box.
            p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 3, 3);
        }
        if (hasFocus()) {
            p.setPen(QPen(c.accent(), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
        }
    }
};

} // namespace

// Both endings feed the one signal being awaited, so a dialog deleted without finishing still
// resumes the caller, as Rejected. The relay lives in the coroutine frame and is the receiver of
// both connections, so they end with it and a later deletion is not heard. Call this before the
// dialog can finish: a finished signal sent earlier is missed.
QCoro::Task<int> result(QDialog *dialog) {
    auto relay = std::make_unique<DialogResultRelay>();
    DialogResultRelay *r = relay.get();
    QObject::connect(dialog, &QDialog::finished, r, &DialogResultRelay::answered);
    QObject::connect(dialog, &QObject::destroyed, r, [r] { emit r->answered(QDialog::Rejected); });
    co_return co_await qCoro(r, &DialogResultRelay::answered);
}

// Puts the title, the optional extra widget and a close button in a row above a separator.
// objectName is a prefix: alertPicker gives alertPickerTitle and alertPickerClose.
QWidget *header(DialogFrame *dialog, std::function<QString()> title, const QString &objectName, QWidget *extra) {
    auto *box = new QWidget(dialog);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout();
    row->setContentsMargins(16, 12, 8, 12);
    auto *heading = boundLabel(std::move(title), 16, QFont::Bold, AppColorSlot::label, box);
    heading->setObjectName(objectName + u"Title"_s);
    row->addWidget(heading, 1);
    if (extra) {
        // The row belongs to no widget until it is added to the column below, so the parent is set
        // by hand.
        extra->setParent(box);
        row->addWidget(extra);
    }
    auto *close = UiKit::iconButton(u"close"_s, 20, AppColorSlot::secondaryLabel, box);
    close->setObjectName(objectName + u"Close"_s);
    TextBinding::bind(close, [close] { close->setToolTip(t().common().close()); });
    // Ends the dialog as Rejected, which callers of result() can tell from an accept.
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(close);
    column->addLayout(row);
    column->addWidget(UiKit::separator(box));
    return box;
}

namespace {

// A scroll area as tall as its content wants (the dialog card caps it): it asks for a new size
// whenever the content's layout changes, so options that appear (recurrence switched on) grow the
// dialog instead of squeezing into the height it opened with.
class GrowingScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // The height follows the content because QScrollArea's own hint is capped at a multiple of the
    // font height. Content 500 high without a frame asks for 500.
    QSize sizeHint() const override {
        const QSize content = widget() ? widget()->sizeHint() : QSize();
        const int frame = 2 * frameWidth();
        return {QScrollArea::sizeHint().width(), content.height() + frame};
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // updateGeometry() makes the surrounding layout ask for sizeHint() again. The event still
        // goes on to QScrollArea, which watches its widget for its own needs.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

} // namespace

QScrollArea *scroller(QWidget *body, QWidget *parent) {
    auto *scroll = new GrowingScrollArea(parent);
    // The body follows the width of the viewport, which matters because there is no horizontal
    // scroll bar to reach anything wider.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    body->installEventFilter(scroll);
    // The child selectors stop at the body, so widgets inside it keep their own backgrounds.
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    return scroll;
}

// `row` must not be null: it receives the layout the caller adds buttons to, which the bar owns.
QWidget *bottomBar(QWidget *parent, QHBoxLayout **row) {
    auto *bar = new QWidget(parent);
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(UiKit::separator(bar));
    *row = new QHBoxLayout();
    (*row)->setContentsMargins(16, 12, 16, 12);
    (*row)->setSpacing(8);
    column->addLayout(*row);
    return bar;
}

// The text is looked up on each run of the binding, so pass a function that fetches it and not one
// returning a stored string.
QLabel *boundLabel(std::function<QString()> text, int pixelSize, QFont::Weight weight, AppColorSlot slot,
                   QWidget *parent) {
    auto *label = UiKit::label(QString(), pixelSize, weight, slot, parent);
    TextBinding::bind(label, [label, text = std::move(text)] { label->setText(text()); });
    return label;
}

QCheckBox *tickBox(QWidget *parent) { return new TickBox(parent); }

QCheckBox *toggleSwitch(QWidget *parent) { return new SwitchBox(parent); }

QPushButton *textButton(std::function<QString()> text, AppColorSlot slot, QWidget *parent, int pixelSize) {
    auto *button = UiKit::textButton(QString(), QString(), slot, parent);
    TextBinding::bind(button, [button, text = std::move(text)] { button->setText(text()); });
    QFont font = button->font();
    font.setPixelSize(pixelSize);
    button->setFont(font);
    return button;
}

} // namespace kivelo::CalendarDialogParts

namespace kivelo {

SettingsCloseButton::SettingsCloseButton(QDialog *dialog, const QString &objectName, const QString &logName,
                                         std::function<QCoro::Task<void>()> reload)
    : QObject(dialog), _dialog(dialog), _logName(logName), _reload(std::move(reload)) {
    _button = UiKit::textButton(QString(), t().common().close(), AppColorSlot::accent, dialog);
    _button->setObjectName(objectName);
    connect(_button, &QPushButton::clicked, this, [this] { launch(closeAfterReload(this), _logName); });
    // Covers the ways out that skip the button, such as Escape. closeAfterReload() clears the flag
    // first, so its own accept() does not start a second reload.
    connect(dialog, &QDialog::finished, this, [this] {
        if (!_reloadOnFinish) return;
        _reloadOnFinish = false;
        launch(_reload(), _logName);
    });
}

// Makes a new layout on each call around the same button; the caller has to add it to a layout,
// which then owns it.
QHBoxLayout *SettingsCloseButton::bar() const {
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(_button);
    return buttons;
}

QCoro::Task<void> SettingsCloseButton::closeAfterReload(SettingsCloseButton *self) {
    if (self->_reloading) co_return;
    QPointer<SettingsCloseButton> guard(self);
    self->_reloading = true;
    // Cleared before the reload starts, so closing the dialog during the wait does not start
    // another one.
    self->_reloadOnFinish = false;
    self->_button->setEnabled(false);
    QCoro::Task<void> reload = self->_reload();
    co_await reload;
    // This object is a child of the dialog and may have been destroyed with it during the wait.
    if (!guard) co_return;
    self->_reloading = false;
    // The dialog may have been closed while the reload ran; accepting it again would emit finished
    // a second time.
    if (self->_dialog->isVisible()) self->_dialog->accept();
}

} // namespace kivelo
