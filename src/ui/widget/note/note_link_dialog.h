#pragma once

#include "widgets/dialog_frame.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kivelo {

// Asks for the web address of a link. With text selected in the note the address is all it asks
// for (the selection becomes the link); with none it also asks for the text to insert as the link.
// Only http and https addresses are taken; anything else keeps the dialog open with a hint. An
// empty address over a selection takes its link away.
class NoteLinkDialog : public DialogFrame {
    Q_OBJECT

public:
    // `address`: the link the selection has now, if any.
    NoteLinkDialog(bool hasSelection, const QString &address, QWidget *parent);

    QLineEdit *textField() const { return _text; }
    QLineEdit *addressField() const { return _address; }
    QPushButton *applyButton() const { return _apply; }
    QLabel *hint() const { return _hint; }

    // After acceptance: the text to insert (empty with a selection, or when the address is to
    // stand for itself) and the address (empty: no link).
    QString text() const { return _chosenText; }
    QString address() const { return _chosenAddress; }

    // The address as a link takes it: http or https with a host (a bare "example.com" is read as
    // http), else empty.
    static QString webAddress(const QString &typed);

private:
    void apply();

    bool _hasSelection;
    QLineEdit *_text = nullptr;
    QLineEdit *_address = nullptr;
    QLabel *_hint = nullptr;
    QPushButton *_apply = nullptr;
    QString _chosenText;
    QString _chosenAddress;
};

} // namespace kivelo
