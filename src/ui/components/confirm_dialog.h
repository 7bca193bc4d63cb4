#pragma once

#include "widgets/dialog_frame.h"

#include <QString>

#include <qcoro/qcorotask.h>

class QPushButton;

namespace kivelo {

// A yes/no question before a deletion: a title, a message, Cancel and a confirming button in the
// error colour. Only the confirming button answers yes; Cancel, Escape, a click outside and
// closing answer no.
class ConfirmDialog : public DialogFrame {
    Q_OBJECT

public:
    ConfirmDialog(const QString &title, const QString &message, const QString &confirmLabel, QWidget *parent);

    // Shows the question modally over `parent` and completes with the answer.
    static QCoro::Task<bool> ask(QWidget *parent, QString title, QString message, QString confirmLabel);
    // User text (a title) as it goes into a question: one line, at most `maxChars` characters
    // with an ellipsis, so that the question around it (its "?") always shows.
    static QString inQuestion(const QString &userText, qsizetype maxChars = 80);

    QPushButton *confirmButton() const { return _confirm; }
    QPushButton *cancelButton() const { return _cancel; }

private:
    static QCoro::Task<bool> answer(ConfirmDialog *opened);

    QPushButton *_confirm;
    QPushButton *_cancel;
};

} // namespace kivelo
