#pragma once

#include "design_system/app_colors.h"

#include <QFont>
#include <QScrollArea>
#include <QString>

#include <QObject>

#include <functional>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace kivelo {

class DialogFrame;

// Building blocks the calendar's dialogs share: a header (title, close button) with a separator below, a
// scrolling body, a bottom bar with a separator above, tick boxes and switches in the accent
// colour. Texts handed over as functions follow the language; colours follow the theme.
// Carries a dialog's result to a waiting coroutine. Our dialogs delete themselves once closed, and a
// close that happens in a queued call (a tapped row) can delete the dialog before a waiter on the
// dialog's own signal resumes; this object lives in the waiter instead.
class DialogResultRelay : public QObject {
    Q_OBJECT

signals:
    void answered(int result);
};

// The Close of the calendar's settings dialogs. Their settings apply at once; the calendar's range
// is then loaded again so the holidays follow them. Close waits for that reload (disabled
// meanwhile) and then accepts; any other way of closing (Escape, a click outside) reloads in the
// background. The reload goes on if the dialog goes meanwhile (the data source belongs to the
// container).
class SettingsCloseButton : public QObject {
    Q_OBJECT

public:
    // `logName` names the dialog in the log line of a failure that escapes.
    SettingsCloseButton(QDialog *dialog, const QString &objectName, const QString &logName,
                        std::function<QCoro::Task<void>()> reload);

    QPushButton *button() const { return _button; }
    bool isReloading() const { return _reloading; }
    // The dialog is about to close for another that reloads when it closes: no reload of its own.
    void skipReload() { _reloadOnFinish = false; }
    // A bar with the button at the trailing end.
    QHBoxLayout *bar() const;

private:
    static QCoro::Task<void> closeAfterReload(SettingsCloseButton *self);

    QDialog *_dialog;
    QPushButton *_button;
    QString _logName;
    std::function<QCoro::Task<void>()> _reload;
    bool _reloading = false;
    bool _reloadOnFinish = true;
};

namespace CalendarDialogParts {

// Completes with the dialog's result once it has finished (rejected when it is destroyed first).
QCoro::Task<int> result(QDialog *dialog);

// The header row of `dialog`: the title, a flexible gap and a close button that rejects it.
// `extra` (optional) is placed between the gap and the close button.
QWidget *header(DialogFrame *dialog, std::function<QString()> title, const QString &objectName,
                QWidget *extra = nullptr);
// A scroll area holding `body`, transparent, scrolling vertically only.
QScrollArea *scroller(QWidget *body, QWidget *parent);
// The bottom bar: a separator above a row whose layout the caller fills.
QWidget *bottomBar(QWidget *parent, QHBoxLayout **row);
// A label whose text is set from `text` now and after every change of the language.
QLabel *boundLabel(std::function<QString()> text, int pixelSize, QFont::Weight weight, AppColorSlot slot,
                   QWidget *parent);
// A tick box (or switch-looking check box) whose indicator is drawn in the accent colour.
QCheckBox *tickBox(QWidget *parent);
QCheckBox *toggleSwitch(QWidget *parent);
// A flat button with the text in the slot's colour, its text following the language.
QPushButton *textButton(std::function<QString()> text, AppColorSlot slot, QWidget *parent, int pixelSize = 14);

} // namespace CalendarDialogParts

} // namespace kivelo
