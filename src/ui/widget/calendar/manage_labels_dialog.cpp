/*
 * Manages the calendar's colour labels in two dialogs that share the state behind
 * manageLabelsProvider. The manager watches that state and rebuilds its content on a change; its
 * buttons start coroutines that open the edit dialog or ask before deleting. The edit dialog
 * collects a name and a colour and writes them through the same notifier, so a stored change
 * reaches the manager through the state and not through a return value. Coroutines that touch
 * their dialog after a wait hold an ObjectGuard, because the dialog can be gone by then.
 */
#include "ui/widget/calendar/manage_labels_dialog.h"

#include "design_system/theme_binding.h"
#include "foundation/color_util.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "state/calendar/manage_labels_notifier.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/loading_view.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/calendar/calendar_dialog_parts.h"
#include "widgets/clickable.h"
#include "widgets/reorderable_list.h"
#include "widgets/snack_bar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace kivelo {

using namespace Qt::StringLiterals;
namespace Parts = CalendarDialogParts;

namespace {

// The colours are read at each call, so callers run this inside ThemeBinding::bind rather than
// keeping the string.
QString labelFieldStyle() {
    const AppColors c = UiKit::colors();
    return u"QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 8px; "
           "font-size: 14px; }"_s
        .arg(UiKit::hex(c.secondaryBackground()), UiKit::hex(c.label()), UiKit::hex(c.separator()));
}

// A round swatch of the label's colour.
class Swatch : public QWidget {
public:
    // The fixed size is the size of the widget; the circle drawn in it is smaller because of the
    // inset in paintEvent().
    Swatch(const QColor &color, int diameter, QWidget *parent) : QWidget(parent), _color(color) {
        setFixedSize(diameter, diameter);
    }
    void setColor(const QColor &color) {
        _color = color;
        // Storing the colour does not draw it; update() asks Qt for the repaint.
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_color);
        // Leaves 3 pixels free on each side: a swatch made with diameter 24 paints a circle 18
        // pixels wide.
        const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
        p.drawEllipse(r);
    }

private:
    QColor _color;
};

} // namespace

// --- The manager -----------------------------------------------------------------------------

ManageLabelsDialog::ManageLabelsDialog(ProviderContainer &container, QWidget *parent)
    : DialogFrame(448, parent, 16), _ref(container, this) {
    setObjectName(u"manageLabelsDialog"_s);
    setCardMaximumHeight(560);
    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *add = UiKit::iconButton(u"add"_s, 22, AppColorSlot::accent, nullptr);
    add->setObjectName(u"manageLabelsAdd"_s);
    TextBinding::bind(add, [add] { add->setToolTip(t().calendar().label().add()); });
    connect(add, &QPushButton::clicked, this, [this] { launch(addLabel(this), u"ManageLabelsDialog"_s); });
    layout->addWidget(Parts::header(this, [] { return t().calendar().labelManagement(); }, u"manageLabels"_s, add));
    auto *holder = new QWidget();
    // render() puts its rebuilt content into this layout, so the scroller and holder around it
    // stay in place for the life of the dialog.
    _body = new QVBoxLayout(holder);
    _body->setContentsMargins(0, 0, 0, 0);
    QScrollArea *scroll = Parts::scroller(holder, this);
    scroll->setMinimumHeight(360);
    layout->addWidget(scroll, 1);
    // bottomBar() hands back the layout for its buttons through this pointer, so it may be used
    // only after that call.
    QHBoxLayout *bar = nullptr;
    layout->addWidget(Parts::bottomBar(this, &bar));
    bar->addStretch();
    auto *close = Parts::textButton([] { return t().common().close(); }, AppColorSlot::accent, this);
    close->setObjectName(u"manageLabelsCloseBottom"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(close);
    // The watch covers later changes; the direct render() draws the present state. Both need
    // _body, which is set above.
    _ref.watch(manageLabelsProvider, [this] { render(); });
    render();
}

// Throws the old content away and builds one of three views: the loading indicator, the empty text
// with its own add button, or the reorderable rows. Nothing the user entered lives in these
// widgets, so a rebuild loses no input. list() answers null in the first two views.
void ManageLabelsDialog::render() {
    const ManageLabelsState &s = _ref.read(manageLabelsProvider);
    // Deleting the widget also deletes its children and takes it out of _body. On the first call
    // _content is null and the delete does nothing.
    delete _content;
    // The list was a child of the content just deleted, so the pointer must be cleared before one
    // of the early returns below can leave it dangling.
    _list = nullptr;
    _content = new QWidget();
    _body->addWidget(_content);
    auto *column = new QVBoxLayout(_content);
    if (s.isLoading) {
        column->addWidget(new LoadingView(_content));
        return;
    }
    if (s.labels.isEmpty()) {
        column->setContentsMargins(24, 48, 24, 48);
        column->setSpacing(12);
        column->addWidget(UiKit::icon(u"label_outline"_s, 48, AppColorSlot::tertiaryLabel, _content), 0, Qt::AlignHCenter);
        auto *text = Parts::boundLabel([] { return t().calendar().label().noLabels(); }, 14, QFont::Normal,
                                       AppColorSlot::secondaryLabel, _content);
        text->setObjectName(u"manageLabelsEmpty"_s);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        auto *add = UiKit::textButton(u"add"_s, QString(), AppColorSlot::accent, _content);
        add->setObjectName(u"manageLabelsAddEmpty"_s);
        TextBinding::bind(add, [add] { add->setText(t().calendar().label().add()); });
        connect(add, &QPushButton::clicked, this, [this] { launch(addLabel(this), u"ManageLabelsDialog"_s); });
        column->addWidget(add, 0, Qt::AlignHCenter);
        column->addStretch();
        return;
    }
    column->setContentsMargins(8, 8, 8, 8);
    _list = new ReorderableList(_content);
    _list->setObjectName(u"manageLabelsList"_s);
    QList<QWidget *> rows;
    for (const EventColor &label : s.labels) {
        auto *row = new QWidget();
        row->setObjectName(u"labelRow_"_s + label.id());
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(8, 6, 8, 6);
        line->setSpacing(12);
        line->addWidget(UiKit::icon(u"drag_handle"_s, 20, AppColorSlot::tertiaryLabel, row));
        line->addWidget(UiKit::dot(ColorUtil::parseColor(label.color()), 20, row));
        // A label without a name is shown as an empty text; its row, edit and delete buttons work
        // the same.
        auto *name = UiKit::label(label.label().value_or(QString()), 14, QFont::Normal, AppColorSlot::label, row);
        name->setObjectName(u"labelName"_s);
        line->addWidget(name, 1);
        auto *edit = UiKit::iconButton(u"edit"_s, 20, AppColorSlot::secondaryLabel, row);
        edit->setObjectName(u"labelEdit"_s);
        // The label is captured by value: the row and the list in the state may both be replaced
        // while the edit dialog is open.
        connect(edit, &QPushButton::clicked, this, [this, label] { launch(editLabel(this, label), u"ManageLabelsDialog"_s); });
        line->addWidget(edit);
        auto *remove = UiKit::iconButton(u"delete"_s, 20, AppColorSlot::red, row);
        remove->setObjectName(u"labelDelete"_s);
        connect(remove, &QPushButton::clicked, this,
                [this, label] { launch(deleteLabel(this, label), u"ManageLabelsDialog"_s); });
        line->addWidget(remove);
        rows.append(row);
    }
    _list->setRows(rows);
    connect(_list, &ReorderableList::reordered, this, [this](int oldIndex, int newIndex) {
        // The state shows the new order at once (rebuilding this list, so not while it is still
        // finishing the drag) and reads the list again when it could not be saved.
        QTimer::singleShot(0, this, [this, oldIndex, newIndex] {
            launch(_ref.notifier(manageLabelsProvider).reorderLabels(oldIndex, newIndex), u"ManageLabelsDialog"_s);
        });
    });
    column->addWidget(_list);
    column->addStretch();
}

// Opens the edit dialog without a label, which makes it an add dialog. Nothing is done after the
// wait, so `self` needs no guard here; the new row arrives through the watched state.
QCoro::Task<void> ManageLabelsDialog::addLabel(ManageLabelsDialog *self) {
    QPointer<LabelEditDialog> dialog = new LabelEditDialog(self->_ref.container(), std::nullopt, self);
    dialog->open();
    co_await CalendarDialogParts::result(dialog.data());
}

// The label is taken by value and moved into the dialog, so the edit works on its own copy even if
// the state's list changes meanwhile.
QCoro::Task<void> ManageLabelsDialog::editLabel(ManageLabelsDialog *self, EventColor label) {
    QPointer<LabelEditDialog> dialog = new LabelEditDialog(self->_ref.container(), std::move(label), self);
    dialog->open();
    co_await CalendarDialogParts::result(dialog.data());
}

// Asks first, then deletes through the notifier. On success there is nothing more to do, since the
// row goes when the state changes; on failure a snack bar reports it.
QCoro::Task<void> ManageLabelsDialog::deleteLabel(ManageLabelsDialog *self, EventColor label) {
    // Both waits below can outlast the dialog, so the guard is tested after each of them before
    // `self` is used again.
    ObjectGuard guard(self);
    const bool yes = co_await ConfirmDialog::ask(self, t().common().confirm(),
                                                 t().calendar().label().deleteConfirm(label.label().value_or(QString())),
                                                 t().common().delete_());
    if (!guard || !yes) co_return;
    const bool ok = co_await self->_ref.notifier(manageLabelsProvider).deleteLabel(label.id());
    if (!guard) co_return;
    // Shown on the parent, the window the manager was opened over, rather than on the manager
    // itself.
    if (!ok) SnackBar::show(self->parentWidget(), t().error().deleteFailed(t().error().occurredGeneric()), UiKit::error());
}

void ManageLabelsDialog::open(QWidget *window, ProviderContainer &container) {
    auto *dialog = new ManageLabelsDialog(container, window);
    // With no arguments this is QDialog::open(), which the header brings back in with a using
    // declaration; the static open() would otherwise hide it.
    dialog->open();
}

// --- Add and edit ----------------------------------------------------------------------------

LabelEditDialog::LabelEditDialog(ProviderContainer &container, std::optional<EventColor> label, QWidget *parent)
    : DialogFrame(400, parent, 16), _ref(container, this), _label(std::move(label)),
      _color(_label ? ColorUtil::parseColor(_label->color()) : QColor(0x00, 0xAA, 0xD6)) {
    setObjectName(u"labelEditDialog"_s);
    // Whether this adds or edits is settled once, by the presence of a label. The text functions
    // below capture the flag by value and can run again later.
    const bool adding = !_label;
    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(8);
    layout->addWidget(Parts::boundLabel([adding] { return adding ? t().calendar().label().add() : t().calendar().label().edit(); },
                                        16, QFont::Bold, AppColorSlot::label, this));
    layout->addSpacing(4);
    layout->addWidget(Parts::boundLabel([] { return t().calendar().label().name(); }, 12, QFont::Normal,
                                        AppColorSlot::secondaryLabel, this));
    _name = new QLineEdit(this);
    _name->setObjectName(u"labelNameField"_s);
    _name->setText(_label ? _label->label().value_or(QString()) : QString());
    // The style holds fixed colour values, so it has to be built again when the theme changes.
    ThemeBinding::bind(_name, [this] { _name->setStyleSheet(labelFieldStyle()); });
    // Only an add dialog shows the hint; when editing, the field starts with the label's present
    // name.
    if (adding) TextBinding::bind(_name, [this] { _name->setPlaceholderText(t().calendar().label().nameHint()); });
    layout->addWidget(_name);
    layout->addSpacing(4);
    layout->addWidget(Parts::boundLabel([] { return t().calendar().label().selectColor(); }, 12, QFont::Normal,
                                        AppColorSlot::secondaryLabel, this));
    auto *colorRow = new QPushButton(this);
    colorRow->setObjectName(u"labelColorRow"_s);
    colorRow->setCursor(Qt::PointingHandCursor);
    colorRow->setMinimumHeight(44);
    ThemeBinding::bind(colorRow, [colorRow] {
        const AppColors c = UiKit::colors();
        colorRow->setStyleSheet(u"QPushButton { background: transparent; border: 1px solid %1; border-radius: 8px; }"_s.arg(
            UiKit::hex(c.separator())));
    });
    auto *rowLine = new QHBoxLayout(colorRow);
    rowLine->setContentsMargins(12, 6, 12, 6);
    rowLine->setSpacing(12);
    // Kept as a plain QWidget pointer because Swatch is local to this source file and unknown to
    // the header.
    _swatch = new Swatch(_color, 24, colorRow);
    _swatch->setObjectName(u"labelColorSwatch"_s);
    rowLine->addWidget(_swatch);
    rowLine->addWidget(Parts::boundLabel([] { return t().calendar().label().selectColor(); }, 14, QFont::Normal,
                                         AppColorSlot::label, colorRow),
                       1);
    rowLine->addWidget(UiKit::icon(u"chevron_right"_s, 20, AppColorSlot::tertiaryLabel, colorRow));
    // The swatch, text and chevron lie on top of the button and would take the mouse from it.
    // Letting events through makes the whole row one click target. This has to follow the last
    // child added, as findChildren() sees only those that exist now.
    for (QWidget *child : colorRow->findChildren<QWidget *>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(colorRow, &QPushButton::clicked, this, [this] { launch(pickColor(this), u"LabelEditDialog"_s); });
    layout->addWidget(colorRow);
    _error = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::red, this);
    _error->setObjectName(u"labelEditError"_s);
    // Stays hidden until a write fails; runSubmit() fills and shows it, and hides it again when
    // the next attempt starts.
    _error->hide();
    layout->addWidget(_error);
    auto *actions = new QHBoxLayout();
    actions->addStretch();
    auto *cancel = Parts::textButton([] { return t().common().cancel(); }, AppColorSlot::secondaryLabel, this);
    cancel->setObjectName(u"labelEditCancel"_s);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    auto *submitButton =
        Parts::textButton([adding] { return adding ? t().common().add() : t().common().save(); }, AppColorSlot::accent, this);
    submitButton->setObjectName(u"labelEditSubmit"_s);
    connect(submitButton, &QPushButton::clicked, this, &LabelEditDialog::submit);
    actions->addWidget(submitButton);
    layout->addLayout(actions);
    // Enter does what the confirming button does; Escape cancels like Cancel.
    setMainAction(submitButton);
    setEscapeCancels(true);
    // The keyboard starts in the name field, ready to type.
    _name->setFocus();
    // Compares the field with the name the dialog opened with. Typing a change and then restoring
    // the old name counts as no unsaved input.
    setUnsavedInputCheck([this] { return _name->text() != (_label ? _label->label().value_or(QString()) : QString()); });
}

// _color is what runSubmit() writes and the swatch is what the user sees; setting both here keeps
// them the same.
void LabelEditDialog::setCurrentColor(const QColor &color) {
    _color = color;
    // The cast holds because the constructor assigns a Swatch to _swatch and nothing else replaces
    // it.
    static_cast<Swatch *>(_swatch)->setColor(color);
}

void LabelEditDialog::submit() {
    // A second press while a write is running is dropped, which prevents adding the same label
    // twice.
    if (_busy || _name->text().isEmpty()) return;
    launch(runSubmit(this), u"LabelEditDialog"_s);
}

QCoro::Task<void> LabelEditDialog::runSubmit(LabelEditDialog *self) {
    ObjectGuard guard(self);
    // A QCoro task runs at once up to its first wait, so the flag is already set when submit()
    // returns.
    self->_busy = true;
    self->_error->hide();
    auto &labels = self->_ref.notifier(manageLabelsProvider);
    // Colour and name are taken before the wait, so what is typed while the write runs does not
    // get into it.
    const QString hex = ColorUtil::colorToHex(self->_color);
    const QString name = self->_name->text();
    bool ok = false;
    if (self->_label) {
        // Starts from a copy of the label's fields so that its id and the rest stay as they were;
        // only colour and name are replaced.
        EventColor::Fields f = self->_label->fields();
        f.color = hex;
        f.label = name;
        ok = co_await labels.updateLabel(EventColor(f));
    } else {
        ok = co_await labels.addLabel(hex, name);
    }
    if (!guard) co_return;
    // Cleared after success and failure alike; otherwise a failed write would leave the button
    // without effect for good.
    self->_busy = false;
    if (ok) {
        self->accept();
        co_return;
    }
    // Nothing was stored: the dialog stays with what was entered.
    self->_error->setText(t().error().occurredGeneric());
    self->_error->show();
}

// Title and heading are given as functions, not strings, so the texts are looked up when they are
// called and can follow the language.
ColorPickerDialog::Options labelColorOptions() {
    ColorPickerDialog::Options options;
    options.title = [] { return t().calendar().label().selectColor(); };
    options.heading = [] { return t().calendar().label().color(); };
    options.requirePick = true;
    return options;
}

// Changes only the dialog's own colour; nothing is stored until submit(). Without a chosen colour,
// or when the dialog has gone during the wait, the coroutine ends and leaves everything as it was.
QCoro::Task<void> LabelEditDialog::pickColor(LabelEditDialog *self) {
    ObjectGuard guard(self);
    const auto chosen = co_await ColorPickerDialog::ask(self, self->_color, labelColorOptions());
    if (!guard || !chosen) co_return;
    self->setCurrentColor(*chosen);
}

} // namespace kivelo
