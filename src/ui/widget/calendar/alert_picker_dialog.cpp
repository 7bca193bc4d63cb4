/*
 * Keeps the chosen alerts as a list of minutes and shows that list as rows with a bell and a tick
 * box. The constructor builds the rows and names each after its minutes. A click on a row or its
 * tick goes to toggleAlertTime(), which changes the list; render() then sets the rows from it, and
 * the callback gets the result. The list is the state and the tick boxes only mirror it.
 * showAlertPickerDialog() opens the dialog and waits for its end.
 */
#include "ui/widget/calendar/alert_picker_dialog.h"

#include "i18n/locale_settings.h"
#include "state/calendar/add_event_notifier.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/calendar/calendar_dialog_parts.h"
#include "widgets/clickable.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include <qcoro/qcorosignal.h>

namespace kivelo {

using namespace Qt::StringLiterals;
namespace Parts = CalendarDialogParts;

AlertPickerDialog::AlertPickerDialog(bool isAllDay, QList<int> selectedTimes,
                                     std::function<void(const QList<int> &)> onChanged, QWidget *parent)
    : DialogFrame(350, parent, 16), _isAllDay(isAllDay), _selectedTimes(std::move(selectedTimes)),
      _onChanged(std::move(onChanged)) {
    setObjectName(u"alertPickerDialog"_s);
    setCardMaximumHeight(400);
    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Parts::header(this, [] { return t().calendar().notification().title(); }, u"alertPicker"_s));
    auto *body = new QWidget();
    _rows = new QVBoxLayout(body);
    _rows->setContentsMargins(0, 8, 0, 8);
    _rows->setSpacing(0);
    // The stretch gives the rows the height that is left, so they scroll between header and
    // buttons once the card reaches its limit.
    layout->addWidget(Parts::scroller(body, this), 1);
    QHBoxLayout *bar = nullptr;
    layout->addWidget(Parts::bottomBar(this, &bar));
    _clear = Parts::textButton([] { return t().common().clear(); }, AppColorSlot::red, this, 12);
    _clear->setObjectName(u"alertPickerClear"_s);
    connect(_clear, &QPushButton::clicked, this, &AlertPickerDialog::clear);
    bar->addWidget(_clear);
    bar->addStretch();
    auto *done = Parts::textButton([] { return t().common().done(); }, AppColorSlot::accent, this);
    done->setObjectName(u"alertPickerDone"_s);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    bar->addWidget(done);

    for (const auto &[name, minutes] : isAllDay ? allDayAlertOptions() : timedAlertOptions()) {
        const int value = minutes;
        auto *row = new Clickable([this, value] { toggleAlertTime(value); }, body);
        // render() reads the minutes back from this name, as the part after the first underscore:
        // alertOption_30 gives 30. Changing the pattern means changing both places.
        row->setObjectName(u"alertOption_"_s + QString::number(value));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(16, 8, 12, 8);
        line->setSpacing(16);
        // Both bells exist from the start; render() finds them by name and shows one of the two.
        auto *bellOn = UiKit::icon(u"notifications"_s, 22, AppColorSlot::accent, row);
        bellOn->setObjectName(u"bellOn"_s);
        auto *bellOff = UiKit::icon(u"notifications"_s, 22, AppColorSlot::tertiaryLabel, row);
        bellOff->setObjectName(u"bellOff"_s);
        line->addWidget(bellOn);
        line->addWidget(bellOff);
        // The option names are the same fixed texts in every language.
        line->addWidget(UiKit::label(getLocalizedAlertTime(name), 14, QFont::Normal, AppColorSlot::label, row), 1);
        auto *tick = Parts::tickBox(row);
        tick->setObjectName(u"alertTick"_s);
        // clicked comes from the user and not from setChecked(), so render() can set the box
        // without toggling the list again.
        connect(tick, &QCheckBox::clicked, this, [this, value] { toggleAlertTime(value); });
        line->addWidget(tick);
        _rows->addWidget(row);
    }
    render();
}

// Removes every copy of a chosen offset, or adds a missing one. From 10 and 60, toggling 30 gives
// 10, 30, 60; toggling 10 then gives 30, 60.
void AlertPickerDialog::toggleAlertTime(int minutes) {
    if (_selectedTimes.contains(minutes)) {
        _selectedTimes.removeAll(minutes);
    } else {
        _selectedTimes.append(minutes);
    }
    std::sort(_selectedTimes.begin(), _selectedTimes.end());
    render();
    // Called last, so list and rows already agree when outside code runs.
    if (_onChanged) _onChanged(_selectedTimes);
}

void AlertPickerDialog::clear() {
    _selectedTimes.clear();
    render();
    if (_onChanged) _onChanged(_selectedTimes);
}

void AlertPickerDialog::render() {
    _clear->setVisible(!_selectedTimes.isEmpty());
    for (int i = 0; i < _rows->count(); ++i) {
        QWidget *row = _rows->itemAt(i)->widget();
        if (!row) continue;
        const bool on = _selectedTimes.contains(row->objectName().section(u'_', 1).toInt());
        row->findChild<QWidget *>(u"bellOn"_s)->setVisible(on);
        row->findChild<QWidget *>(u"bellOff"_s)->setVisible(!on);
        auto *tick = row->findChild<QCheckBox *>(u"alertTick"_s);
        // Keeps setChecked() from sending toggled signals for a change that only mirrors the list.
        const QSignalBlocker block(tick);
        tick->setChecked(on);
    }
}

QCoro::Task<void> showAlertPickerDialog(QWidget *parent, bool isAllDay, std::function<void(const QList<int> &)> onChanged,
                                        QList<int> selectedTimes) {
    QPointer<AlertPickerDialog> dialog = new AlertPickerDialog(isAllDay, std::move(selectedTimes), std::move(onChanged), parent);
    dialog->open();
    // open() returns at once, so result() is connected before the user can close the dialog. The
    // result code is dropped because changes were already reported through the callback.
    co_await CalendarDialogParts::result(dialog.data());
}

} // namespace kivelo
