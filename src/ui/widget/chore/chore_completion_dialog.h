#pragma once

#include "model/core/account/user.h"
#include "model/core/chore/chore.h"
#include "reactive/reactive.h"
#include "ui/widget/chore/chore_view_logic.h"
#include "widgets/dialog_frame.h"

#include <QHash>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kivelo {

class FlowLayout;
class TransitionSet;

// Asks who did a chore: the members taking part in chores as tiles, preselected from the chore's
// assignment; one doer, or several who split the points (collaborative). Complete credits them
// and closes; a failed completion shows the reason and keeps the dialog open with its selection,
// and nothing is reloaded. Skip marks the chore skipped instead.
class ChoreCompletionDialog : public DialogFrame {
    Q_OBJECT

public:
    ChoreCompletionDialog(ProviderContainer &container, Chore chore, QWidget *parent);

    const ChoreView::Selection &selection() const { return _selection; }
    bool isProcessing() const { return _processing; }
    // The badge's points ("7 pt") and the formula line ("" while hidden).
    QString pointsText() const;
    QString formulaText() const;
    QWidget *memberTile(const QString &memberId) const { return _tiles.value(memberId); }
    // The member tiles' change between their looks (not selected, selected).
    const TransitionSet *tileTransition() const { return _tileLook; }
    QCheckBox *collaborativeBox() const { return _collaborative; }
    QPushButton *completeButton() const { return _complete; }
    QPushButton *skipButton() const { return _skip; }
    QPushButton *cancelButton() const { return _cancel; }

    void tapMember(const QString &memberId);
    void setCollaborative(bool on);

signals:
    // After a successful completion, just before the dialog closes.
    void completed();

private:
    void renderMembers();
    void renderSelection();
    void styleTiles();
    void setProcessing(bool processing);
    static QCoro::Task<void> complete(ChoreCompletionDialog *self);
    static QCoro::Task<void> skip(ChoreCompletionDialog *self);

    WidgetRef _ref;
    Chore _chore;
    ChoreView::Selection _selection;
    bool _preselected = false;
    bool _processing = false;
    // The time of this dialog's completion, made at its first attempt and sent with every one:
    // a Complete after a lost answer finds the first attempt's completion instead of adding one.
    QString _completedAt;
    QVBoxLayout *_body;
    QWidget *_content = nullptr;
    QLabel *_points;
    QCheckBox *_collaborative = nullptr;
    QLabel *_formula = nullptr;
    QHash<QString, QWidget *> _tiles;
    TransitionSet *_tileLook;
    QPushButton *_complete = nullptr;
    QPushButton *_skip = nullptr;
    QPushButton *_cancel = nullptr;
};

// Shows the completion of `chore` modally over `parent`; completes when the dialog closes.
QCoro::Task<void> showChoreCompletionDialog(QWidget *parent, ProviderContainer &container, const Chore &chore);

// The values a completion or its undo changes, invalidated in this order.
void invalidateAfterCompletion(const WidgetRef &ref);

} // namespace kivelo
