#pragma once

#include "model/core/note/note.h"
#include "reactive/reactive.h"
#include "widgets/dialog_frame.h"

#include <qcoro/qcorotask.h>

#include <functional>

class QLineEdit;
class QVBoxLayout;

namespace kivelo {

// Finds a note of the group by a word of its title or content: every keystroke searches again.
// Picking a result shows its folder and opens it (after `mayLeave` agrees, so unsaved changes
// are never dropped without a question). Closing, whichever way, empties the term.
class NoteSearchDialog : public DialogFrame {
    Q_OBJECT

public:
    using MayLeave = std::function<QCoro::Task<bool>(const Note &)>;
    NoteSearchDialog(ProviderContainer &container, MayLeave mayLeave, QWidget *parent);
    ~NoteSearchDialog() override;

    QLineEdit *field() const { return _field; }
    void pick(const Note &note);

    // A result row's date: year/month/day of the local date.
    static QString formatDate(const Timestamp &value);

protected:
    void done(int result) override;

private:
    void render();
    static QCoro::Task<void> runPick(NoteSearchDialog *self, Note note);

    WidgetRef _ref;
    MayLeave _mayLeave;
    QLineEdit *_field = nullptr;
    QVBoxLayout *_results = nullptr;
    QWidget *_content = nullptr;
};

QCoro::Task<void> showNoteSearchDialog(QWidget *parent, ProviderContainer &container, NoteSearchDialog::MayLeave mayLeave);

} // namespace kivelo
