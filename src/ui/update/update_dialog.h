#pragma once

#include "widgets/dialog_frame.h"

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace kivelo {

// The layout the three update dialogs share: a title, a message, 16 px of space, a version line
// in the primary colour at weight 700, and the actions at the bottom right. Whether Escape may
// close it is the opener's choice. Shown with open() over the window of its parent.
class UpdateDialog : public DialogFrame
{
    Q_OBJECT

public:
    QString title() const;
    QString message() const;
    QString versionLine() const;

    // A dialog that may not be dismissed stays open on Escape and on reject().
    void reject() override;

protected:
    UpdateDialog(const QString& title, const QString& message, const QString& versionLine, QWidget* parent);

    // A filled button in the primary colour / a flat text button, added at the end of the
    // action row.
    QPushButton* addFilledButton(const QString& text);
    QPushButton* addTextButton(const QString& text);
    void setMessage(const QString& message);
    // Adds a widget below the version line, above the actions.
    void addContent(QWidget* widget);

private:
    QLabel* _title;
    QLabel* _message;
    QLabel* _versionLine;
    QHBoxLayout* _actions;
};

}  // namespace kivelo
