/*
 * Builds a modal dialog with a title row above a scrolling body whose content is swapped as a
 * whole. The constructor leaves the body without content. showLoading and showError go through
 * clearEntries, which puts a fresh content widget in place, and then add one widget to it.
 * addEntry appends to the present content without clearing it, so one of those three calls must
 * come before the first entry. Choosing an entry runs its action and accepts the dialog, while the
 * close button rejects it.
 */
#include "ui/widget/todo/todo_picker_dialog.h"

#include "ui/components/loading_view.h"
#include "widgets/clickable.h"
#include "ui/widget/todo/todo_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

TodoPickerDialog::TodoPickerDialog(const QString &title, QWidget *parent) : QDialog(parent) {
    setModal(true);
    setWindowTitle(title);
    const AppColors colors = TodoUi::colors();
    setObjectName(u"todoPicker"_s);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#todoPicker { background: %1; border-radius: 16px; }"_s.arg(TodoUi::hex(colors.background())));
    setMaximumSize(400, 500);
    setMinimumWidth(320);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *header = new QHBoxLayout();
    header->setContentsMargins(20, 12, 8, 12);
    header->addWidget(TodoUi::label(title, 16, QFont::Bold, colors.label(), this));
    header->addStretch();
    auto *close = TodoUi::iconButton(u"close"_s, 20, colors.secondaryLabel(), this);
    close->setObjectName(u"todoPickerClose"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    layout->addLayout(header);
    layout->addWidget(TodoUi::separator(this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget(scroll);
    holder->setAutoFillBackground(false);
    // Holds one content widget at a time. Entries go into that widget's own layout and not in
    // here, which lets clearEntries drop them with a single delete.
    _body = new QVBoxLayout(holder);
    _body->setContentsMargins(0, 8, 0, 8);
    _body->setSpacing(0);
    scroll->setWidget(holder);
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    layout->addWidget(scroll);
}

void TodoPickerDialog::clearEntries() {
    // Deleting the content destroys the rows, labels or loading view parented to it, and Qt takes
    // it out of _body as well. Pointers to earlier entries are dangling after this.
    delete _content;
    _content = new QWidget();
    auto *list = new QVBoxLayout(_content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    // Adding the widget to the layout also parents it to the scroll area's holder, which owns it
    // from here on.
    _body->addWidget(_content);
}

void TodoPickerDialog::showLoading() {
    clearEntries();
    _content->layout()->addWidget(new LoadingView(_content));
}

void TodoPickerDialog::showError(const QString &errorText) {
    clearEntries();
    auto *label = TodoUi::label(errorText, 14, QFont::Normal, TodoUi::colors().secondaryLabel(), _content);
    label->setObjectName(u"todoPickerError"_s);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setContentsMargins(16, 24, 16, 24);
    _content->layout()->addWidget(label);
}

void TodoPickerDialog::addEntry(QWidget *leading, const QString &name, bool selected, std::function<void()> action,
                                const QString &objectName) {
    const AppColors colors = TodoUi::colors();
    auto *entry = new Clickable(
        [this, action = std::move(action)] {
            action();
            accept();
        },
        _content);
    entry->setObjectName(objectName);
    entry->setProperty("selected", selected);
    if (selected) {
        QColor wash = colors.primary();
        wash.setAlphaF(0.1);
        // This sheet has no selector, so Qt applies it to the child widgets too. The name label
        // sets its own transparent background below to keep the wash from being painted a second
        // time behind the text.
        entry->setStyleSheet(u"background: %1;"_s.arg(TodoUi::hex(wash)));
    }
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(20, 12, 20, 12);
    row->setSpacing(12);
    // The entry takes ownership of the leading widget, which must not be null.
    leading->setParent(entry);
    row->addWidget(leading);
    auto *label = TodoUi::label(name, 14, selected ? QFont::DemiBold : QFont::Normal,
                                selected ? colors.primary() : colors.label(), entry);
    label->setObjectName(u"todoPickerName"_s);
    label->setStyleSheet(u"background: transparent;"_s);
    // The stretch of 1 gives the name all the spare width and pushes the check icon to the right
    // edge.
    row->addWidget(label, 1);
    if (selected) {
        row->addWidget(TodoUi::icon(u"check"_s, 20, colors.primary(), entry));
    }
    _content->layout()->addWidget(entry);
}

} // namespace kivelo
