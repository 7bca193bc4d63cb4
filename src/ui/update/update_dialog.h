#pragma once

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace kivelo {

// The layout the three update dialogs share: a title, a message, 16 px of space, a version line
// in the primary colour at weight 700, and the actions at the bottom right. Whether Escape may
// close it is the opener's choice.
class UpdateDialog : public QDialog
{
    Q_OBJECT

public:
    void setDismissible(bool dismissible) { _dismissible = dismissible; }
    bool isDismissible() const { return _dismissible; }

    QString title() const;
    QString message() const;
    QString versionLine() const;

    // A dialog that may not be dismissed stays open on Escape and on reject().
    void reject() override;

    // Shows the dialog over `window`, which is dimmed and blocked behind it. A dismissible dialog
    // also closes on a click outside it; one that is not stays until its own button closes it.
    void showOver(QWidget* window);

protected:
    UpdateDialog(const QString& title, const QString& message, const QString& versionLine, QWidget* parent);

    // A filled button in the primary colour / a flat text button, added at the end of the
    // action row.
    QPushButton* addFilledButton(const QString& text);
    QPushButton* addTextButton(const QString& text);

private:
    QLabel* _title;
    QLabel* _message;
    QLabel* _versionLine;
    QHBoxLayout* _actions;
    bool _dismissible = true;
};

}  // namespace kivelo
