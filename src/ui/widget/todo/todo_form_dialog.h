#pragma once

#include "model/core/todo/todo.h"
#include "reactive/reactive.h"

#include <QDate>
#include "widgets/dialog_frame.h"

#include <QString>
#include <QTime>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace kivelo {

class ReorderableColumn;
class AddTodoNotifier;

// The modal dialog in which one todo is created or edited: title, due date and time, category,
// assignee, memo and sub-tasks, saved through the todo form state. An edited todo can also be
// deleted here. Enter in a field does only that field's action (in the sub-task field it adds the
// sub-task); Escape and a click outside close it only while nothing has been typed.
class TodoFormDialog : public DialogFrame {
    Q_OBJECT

public:
    TodoFormDialog(ProviderContainer &container, std::optional<Todo> todo, std::optional<QString> initialCategoryId,
                   QWidget *parent);

    bool isEditing() const { return _todo.has_value(); }
    // What the date and time pickers do with a choice (also used by tests instead of the pickers).
    void applyPickedDate(const QDate &date);
    void applyPickedTime(const QTime &time);
    // Completes when the form has been initialised for this dialog.
    bool isInitialised() const { return _initialised; }
    // Whether the title, memo or sub-task field holds text that closing would lose.
    bool hasTypedInput() const;

private:
    AddTodoNotifier &form() const;
    QWidget *buildHeader();
    QWidget *buildBody();
    QWidget *buildBottomActions();
    void render();
    void renderDueDate();
    void renderCategoryRow();
    void renderAssigneeRow();
    void renderSubTasks();
    void addSubTaskFromInput();
    void showFormError(const QString &text);

    static QCoro::Task<void> initialise(TodoFormDialog *self, std::optional<Todo> todo,
                                        std::optional<QString> initialCategoryId);
    static QCoro::Task<void> save(TodoFormDialog *self);
    static QCoro::Task<void> remove(TodoFormDialog *self);
    static QCoro::Task<void> pickDate(TodoFormDialog *self);
    static QCoro::Task<void> pickTime(TodoFormDialog *self);

    WidgetRef _ref;
    std::optional<Todo> _todo;
    std::optional<QString> _initialCategoryId;
    bool _initialised = false;

    QLineEdit *_title = nullptr;
    QLabel *_titleError = nullptr;
    QPlainTextEdit *_memo = nullptr;
    QLineEdit *_subTaskInput = nullptr;
    QScrollArea *_scroll = nullptr;
    // Set when a sub-task was added: the next growth of the form scrolls its input line (and the
    // new row above it) into view.
    bool _revealSubTaskInput = false;
    QPushButton *_clearDate = nullptr;
    QPushButton *_dateBox = nullptr;
    QPushButton *_timeBox = nullptr;
    QPushButton *_categoryRow = nullptr;
    QPushButton *_assigneeRow = nullptr;
    QLabel *_subTaskBadge = nullptr;
    ReorderableColumn *_subTaskList = nullptr;
    QPushButton *_delete = nullptr;
    QPushButton *_cancel = nullptr;
    QPushButton *_save = nullptr;
    QLabel *_formError = nullptr;
};

// Opens the dialog for a new todo (in `categoryId` when given); completes with true after a
// successful create, none otherwise.
QCoro::Task<std::optional<bool>> showAddTodoDialog(QWidget *parent, ProviderContainer &container,
                                                   std::optional<QString> categoryId);
// Opens the dialog for the todo; true after a successful save or delete, none otherwise.
QCoro::Task<std::optional<bool>> showEditTodoDialog(QWidget *parent, ProviderContainer &container, Todo todo);

} // namespace kivelo
