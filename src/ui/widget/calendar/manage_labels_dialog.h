#pragma once

#include "model/core/calendar/event_color.h"
#include "reactive/reactive.h"
#include "ui/components/color_picker_dialog.h"
#include "widgets/dialog_frame.h"

#include <QColor>
#include <QList>
#include <QPointer>

#include <memory>

#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace kivelo {

class ReorderableList;

// The household's colour labels: add, rename and recolour, delete and drag into a new order, each
// written through the label state. A failed write leaves its dialog open and says so.
class ManageLabelsDialog : public DialogFrame {
    Q_OBJECT

public:
    ManageLabelsDialog(ProviderContainer &container, QWidget *parent);

    using QDialog::open;
    // Opens the manager over `window`; returns at once.
    static void open(QWidget *window, ProviderContainer &container);

    ReorderableList *list() const { return _list; }

private:
    void render();
    static QCoro::Task<void> addLabel(ManageLabelsDialog *self);
    static QCoro::Task<void> editLabel(ManageLabelsDialog *self, EventColor label);
    static QCoro::Task<void> deleteLabel(ManageLabelsDialog *self, EventColor label);

    WidgetRef _ref;
    QVBoxLayout *_body = nullptr;
    QWidget *_content = nullptr;
    ReorderableList *_list = nullptr;
};

// The add and edit dialog of one label: its name and its colour (through the colour dialog below).
// Add (or Save) does nothing while the name is empty; otherwise it hands over the colour as six
// lower-case hex digits and the name, and closes once the write answers true.
class LabelEditDialog : public DialogFrame {
    Q_OBJECT

public:
    // `label` none: a new label (name empty, colour 00AAD6).
    LabelEditDialog(ProviderContainer &container, std::optional<EventColor> label, QWidget *parent);

    QLineEdit *nameField() const { return _name; }
    QColor currentColor() const { return _color; }
    void setCurrentColor(const QColor &color);
    // What Add / Save do.
    void submit();

private:
    static QCoro::Task<void> runSubmit(LabelEditDialog *self);
    static QCoro::Task<void> pickColor(LabelEditDialog *self);

    WidgetRef _ref;
    std::optional<EventColor> _label;
    QColor _color;
    QLineEdit *_name = nullptr;
    QWidget *_swatch = nullptr;
    QLabel *_error = nullptr;
    bool _busy = false;
};

// The colour picker as the label dialogs open it: headed by the label texts, and handing over a
// colour only once the user picked one.
ColorPickerDialog::Options labelColorOptions();

} // namespace kivelo
