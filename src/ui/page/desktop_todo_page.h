#pragma once

#include "model/core/todo/todo.h"
#include "reactive/reactive.h"

#include <QColor>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace kivelo {

// The todo page of the desktop layout: the category panel (filter, show-completed switch, delete
// completed) on the left; the header with the add button above the todo cards on the right.
// Everything it shows comes from the todo state; it keeps nothing of its own.
class DesktopTodoPage : public QWidget {
    Q_OBJECT

public:
    explicit DesktopTodoPage(ProviderContainer &container, QWidget *parent = nullptr);

    // The colour of a due date on a card: tertiary text when done, the error colour before today,
    // orange today, secondary text later. `today` is the local date.
    static QColor dueDateColor(const Timestamp &dueDate, bool completed, const QDate &today);

private:
    QWidget *buildCategoryPanel();
    QWidget *buildCategoryItem(const std::optional<QString> &id, const QString &label, bool selected);
    QWidget *buildHeader();
    QWidget *buildTodoList(const QList<Todo> &todos);
    QWidget *buildTodoCard(const Todo &todo);
    QWidget *buildSubTaskItem(const SubTask &subTask, QWidget *parent);
    QWidget *buildAssigneeDisplay(const Todo &todo, QWidget *parent);
    void renderCategories();
    void renderFooter();
    void renderTodos();
    void showAddTodoDialog();
    void showEditTodoDialog(const Todo &todo);

    static QCoro::Task<void> toggleTodo(DesktopTodoPage *self, QString id, bool completed);
    static QCoro::Task<void> toggleSubTask(DesktopTodoPage *self, QString id, bool completed);
    static QCoro::Task<void> showDeleteCompletedDialog(DesktopTodoPage *self);

    WidgetRef _ref;
    QVBoxLayout *_categoryItems = nullptr;
    QWidget *_categoryContent = nullptr;
    QWidget *_footerSwitch = nullptr;
    QWidget *_footerIcon = nullptr;
    QVBoxLayout *_listArea = nullptr;
    QWidget *_listContent = nullptr;
};

} // namespace kivelo
