#pragma once

#include "widgets/dialog_frame.h"

#include <QString>

#include <functional>

class QVBoxLayout;
class QScrollArea;

namespace kivelo {

// The frame the pickers share (todo category and member, and any later list of choices): a title with a close button, then a list of
// full-width entries (the current choice marked) that scrolls when it is too tall, or a loading
// indicator or error text in its place. A tap on an entry runs its action and closes the picker;
// the close button, Escape or a click outside close it without one.
class PickerDialog : public DialogFrame {
    Q_OBJECT

public:
    PickerDialog(const QString &title, QWidget *parent);

protected:
    void showLoading();
    void showError(const QString &errorText);
    // Starts a fresh list and adds entries to it.
    void clearEntries();
    void addEntry(QWidget *leading, const QString &name, bool selected, std::function<void()> action,
                  const QString &objectName);

private:
    QVBoxLayout *_body;
    QWidget *_content = nullptr;
};

} // namespace kivelo
