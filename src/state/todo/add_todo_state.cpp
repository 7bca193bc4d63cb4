#include "state/todo/add_todo_state.h"

namespace kivelo {

AddTodoState AddTodoState::copyWith(const Changes &c) const {
    AddTodoState next = *this;
    if (c.isLoading) next._isLoading = *c.isLoading;
    if (c.inputTitle) next._inputTitle = *c.inputTitle;
    // Only the outer optional is unwrapped; an empty inner one clears the text.
    if (c.inputDescription) next._inputDescription = *c.inputDescription;
    if (c.dueDate) next._dueDate = *c.dueDate;
    // Must follow the assignment for the flag to win.
    if (c.clearDueDate) next._dueDate.reset();
    if (c.includeTime) next._includeTime = *c.includeTime;
    if (c.categoryId) next._categoryId = *c.categoryId;
    if (c.clearCategoryId) next._categoryId.reset();
    if (c.assigneeId) next._assigneeId = *c.assigneeId;
    if (c.clearAssigneeId) next._assigneeId.reset();
    if (c.assignedToAll) next._assignedToAll = *c.assignedToAll;
    if (c.subTasks) next._subTasks = *c.subTasks;
    return next;
}

} // namespace kivelo
