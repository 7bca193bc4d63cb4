#pragma once

#include "model/core/todo/todo.h"
#include "reactive/reactive.h"
#include "state/todo/add_todo_state.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivelo {

// The todo form: what the user entered for one todo, and its create or update. The only writer of
// a todo's content. Kept for the client's life; each opening of the form initialises it anew.
class AddTodoNotifier : public Notifier<AddTodoState> {
public:
    // A fresh form for a new todo (new id), assigned to the current member.
    QCoro::Task<void> initForCreate();
    // The form loaded from the todo.
    QCoro::Task<void> initForEdit(Todo todo);

    void updateTitle(const QString &title);
    void updateDescription(const std::optional<QString> &description);
    void updateCategory(const std::optional<QString> &categoryId);
    // No date clears the date and the time flag.
    void updateDueDate(const std::optional<Timestamp> &dueDate);
    void updateIncludeTime();
    void updateAssignee(const std::optional<QString> &memberId);
    void updateAssignedToAll(bool value);
    void addSubTask(const QString &text);
    void removeSubTask(QString id);
    // Indices as a reorderable list reports a drop: the new index counts the moved row.
    void reorderSubTasks(int oldIndex, int newIndex);
    void toggleSubTaskCompletion(QString id);

    // Store the todo; false (with the content kept) when the title, group or member is missing or
    // a write failed. Never throws.
    QCoro::Task<bool> createTodo();
    QCoro::Task<bool> updateTodo();

protected:
    AddTodoState build() override { return AddTodoState(); }

private:
    void change(const AddTodoState::Changes &changes) { setState(state().copyWith(changes)); }
    bool canSave() const;
    static QCoro::Task<void> runInitForEdit(AddTodoNotifier *self, Todo todo);

    // The id of a new todo whose create failed part-way: its row may already be stored, so the
    // next attempt replaces the sub-tasks instead of inserting them a second time.
    std::optional<QString> _failedCreateId;
};

inline const NotifierProvider<AddTodoNotifier> addTodoNotifierProvider{
    {.keepAlive = true, .name = QStringLiteral("addTodoNotifierProvider")}};

} // namespace kivelo
