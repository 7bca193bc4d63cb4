/*
 * Builds a fixed frame once, a header above a scroll area, and swaps only what is inside it. The
 * constructor makes _body, the layout that stays; _content is the widget in it that holds the
 * current entries, loading view or error. clearEntries() replaces _content, and showLoading() and
 * showError() call it first, so each of them drops what was shown before. addEntry() appends to
 * the _content that is there.
 */
#include "ui/components/picker_dialog.h"

#include "design_system/theme_binding.h"

#include "ui/components/loading_view.h"
#include "widgets/clickable.h"
#include "ui/components/ui_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

PickerDialog::PickerDialog(const QString &title, QWidget *parent) : DialogFrame(400, parent, 16) {
    setWindowTitle(title);
    setObjectName(u"todoPicker"_s);
    setCardMaximumHeight(500);

    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *header = new QHBoxLayout();
    header->setContentsMargins(20, 12, 8, 12);
    header->addWidget(UiKit::label(title, 16, QFont::Bold, AppColorSlot::label, this));
    header->addStretch();
    auto *close = UiKit::iconButton(u"close"_s, 20, AppColorSlot::secondaryLabel, this);
    close->setObjectName(u"todoPickerClose"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    layout->addLayout(header);
    layout->addWidget(UiKit::separator(this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget(scroll);
    holder->setAutoFillBackground(false);
    _body = new QVBoxLayout(holder);
    _body->setContentsMargins(0, 8, 0, 8);
    _body->setSpacing(0);
    scroll->setWidget(holder);
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    layout->addWidget(scroll);
}

void PickerDialog::clearEntries() {
    // On the first call _content is null and the delete does nothing. Later it takes the old
    // entries with it, since they are children of _content, and it also removes the widget from
    // _body.
    delete _content;
    _content = new QWidget();
    auto *list = new QVBoxLayout(_content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    // Adding the widget to the layout gives it a parent, which owns it from here on.
    _body->addWidget(_content);
}

void PickerDialog::showLoading() {
    clearEntries();
    _content->layout()->addWidget(new LoadingView(_content));
}

void PickerDialog::showError(const QString &errorText) {
    clearEntries();
    auto *label = UiKit::label(errorText, 14, QFont::Normal, AppColorSlot::secondaryLabel, _content);
    label->setObjectName(u"todoPickerError"_s);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setContentsMargins(16, 24, 16, 24);
    _content->layout()->addWidget(label);
}

// Needs an earlier clearEntries(), because _content is null until then. The entry becomes the
// parent of `leading` and so takes ownership of it.
void PickerDialog::addEntry(QWidget *leading, const QString &name, bool selected, std::function<void()> action,
                                const QString &objectName) {
    auto *entry = new Clickable(
        [this, action = std::move(action)] {
            // The action runs while the dialog is still open; accept() follows once it has
            // returned.
            action();
            accept();
        },
        _content);
    entry->setObjectName(objectName);
    entry->setProperty("selected", selected);
    if (selected) {
        ThemeBinding::bind(entry, [entry] {
            // The wash is worked out inside the bound function, so it uses the primary colour of
            // the theme in force when that runs.
            QColor wash = UiKit::colors().primary();
            wash.setAlphaF(0.1);
            entry->setStyleSheet(u"background: %1;"_s.arg(UiKit::hex(wash)));
        });
    }
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(20, 12, 20, 12);
    row->setSpacing(12);
    leading->setParent(entry);
    row->addWidget(leading);
    auto *label = UiKit::label(name, 14, selected ? QFont::DemiBold : QFont::Normal,
                                selected ? AppColorSlot::primary : AppColorSlot::label, entry);
    label->setObjectName(u"todoPickerName"_s);
    // The entry's style sheet has no selector and so reaches its children too; without this line
    // the name would paint the wash a second time over the entry's.
    label->setStyleSheet(u"background: transparent;"_s);
    row->addWidget(label, 1);
    if (selected) {
        row->addWidget(UiKit::icon(u"check"_s, 20, AppColorSlot::primary, entry));
    }
    _content->layout()->addWidget(entry);
}

} // namespace kivelo
