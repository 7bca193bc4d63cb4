#pragma once

#include "widgets/dialog_frame.h"

#include <QList>

#include <functional>

#include <qcoro/qcorotask.h>

class QPushButton;
class QVBoxLayout;

namespace kivelo {

// The event form's choice of alerts (minutes before the start): one row per offered offset with a
// tick box, Clear while anything is chosen and Done. Every change reports the whole selection,
// sorted, at once; the buttons only close. Offsets chosen elsewhere that have no row stay chosen
// until Clear.
class AlertPickerDialog : public DialogFrame {
    Q_OBJECT

public:
    AlertPickerDialog(bool isAllDay, QList<int> selectedTimes, std::function<void(const QList<int> &)> onChanged,
                      QWidget *parent);

    const QList<int> &selectedTimes() const { return _selectedTimes; }
    void toggleAlertTime(int minutes);
    void clear();

private:
    void render();

    bool _isAllDay;
    QList<int> _selectedTimes;
    std::function<void(const QList<int> &)> _onChanged;
    QVBoxLayout *_rows = nullptr;
    QPushButton *_clear = nullptr;
};

// Opens the alert picker over `parent` and completes when it closes.
QCoro::Task<void> showAlertPickerDialog(QWidget *parent, bool isAllDay, std::function<void(const QList<int> &)> onChanged,
                                        QList<int> selectedTimes);

} // namespace kivelo
