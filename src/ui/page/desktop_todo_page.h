#pragma once

#include "model/core/todo/todo.h"
#include "reactive/reactive.h"
#include "widgets/record_revisions.h"

#include <QColor>
#include <QHash>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace kivelo {

class CategorySidePanel;
class VirtualList;

// The todo page of the desktop layout: the category panel (filter, show-completed switch, delete
// completed) on the left; the header with the add button above the todo cards on the right.
// Everything it shows comes from the todo state; it keeps nothing of its own.
class DesktopTodoPage : public QWidget {
    Q_OBJECT

public:
    explicit DesktopTodoPage(ProviderContainer &container, QWidget *parent = nullptr);

    ~DesktopTodoPage() override;

    // The list of todo cards, or nullptr while the loading, error or empty view stands in its place.
    VirtualList *todoList() const { return _list; }

private:
    QWidget *buildCategoryPanel();
    QWidget *buildHeader();
    void showTodoList(const QList<Todo> &todos);
    void showInPlaceOfList(QWidget *view);
    void renderFooter();
    void renderTodos();
    void showAddTodoDialog();
    void showEditTodoDialog(const Todo &todo);

    static QCoro::Task<void> toggleTodo(DesktopTodoPage *self, QString id, bool completed);
    static QCoro::Task<void> toggleSubTask(DesktopTodoPage *self, QString id, bool completed);
    static QCoro::Task<void> showDeleteCompletedDialog(DesktopTodoPage *self);

    WidgetRef _ref;
    CategorySidePanel *_categories = nullptr;
    QWidget *_footerSwitch = nullptr;
    QWidget *_footerIcon = nullptr;
    QVBoxLayout *_listArea = nullptr;
    QWidget *_listStandIn = nullptr;
    class Rows;
    std::unique_ptr<Rows> _rows;
    VirtualList *_list = nullptr;
    RecordRevisions<Todo> _revisions;
};

} // namespace kivelo
