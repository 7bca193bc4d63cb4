/*
 * Loads the groups and saves the chosen one in coroutines, each marking the object busy before it
 * waits. Listeners hear of a new list through groupsChanged and of busy or failure state through
 * changed.
 */
#include "ui/auth/group_choice.h"

#include "reactive/launch.h"
#include "reactive/object_guard.h"
#include "ui/auth/group_selection.h"

namespace kivelo {

GroupChoice::GroupChoice(QString owner, QObject* parent)
    : QObject(parent), _owner(std::move(owner)), _preferences(), _dataSource(_preferences) {}

void GroupChoice::load() { launch(runLoad(this), _owner); }

void GroupChoice::choose(const Group& group, Chosen chosen) {
    launch(runChoose(this, group, std::move(chosen)), _owner);
}

QCoro::Task<> GroupChoice::runLoad(GroupChoice* self) {
    const ObjectGuard guard(self);
    self->_busy = true;
    self->_failure.reset();
    emit self->changed();
    auto loaded = co_await GroupSelection::loadGroups(self->_dataSource);
    // The object may be destroyed during the wait, so self is not touched until the guard confirms
    // it.
    if (!guard) {
        co_return;
    }
    if (loaded.value) {
        self->_groups = std::move(loaded.value);
        emit self->groupsChanged();
    } else {
        // A failed reload keeps the list from an earlier load.
        self->_failure = loaded.failure;
    }
    self->_busy = false;
    emit self->changed();
}

// Group is taken by value, so the coroutine holds its own copy across the wait.
QCoro::Task<> GroupChoice::runChoose(GroupChoice* self, Group group, Chosen chosen) {
    if (self->_busy) {
        co_return;
    }
    const ObjectGuard guard(self);
    self->_busy = true;
    self->_choosing = true;
    emit self->changed();
    auto saved = co_await GroupSelection::tryChoose(self->_dataSource, self->_preferences, group);
    if (!guard) {
        co_return;
    }
    self->_choosing = false;
    if (saved.value) {
        // Both ids are saved: the owner of the screen takes over and replaces or closes it.
        if (chosen) {
            chosen(group, *saved.value);
        }
        // Busy stays set after success, so a further choice returns at the check above.
        co_return;
    }
    self->_failure = saved.failure;
    self->_busy = false;
    emit self->changed();
}

}  // namespace kivelo
