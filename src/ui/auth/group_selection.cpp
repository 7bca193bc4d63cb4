/*
 * Switches the signed-in account to a group by finding its own member row there and saving group
 * id and member id as a pair. choose() looks up the member before it reads or changes the saved
 * pair, remembers that pair, and writes the group id first, then the member id. When a write
 * fails, restorePair() brings the earlier pair back, or logs out of the group if it can't, and the
 * first failure is thrown on. loadGroups() and tryChoose() turn such exceptions into text for
 * callers that only show them.
 */
#include "ui/auth/group_selection.h"

#include "foundation/core/exception.h"

#include <exception>

namespace kivelo {

namespace {

// True only when both ids are saved again. A missing half counts as failure, so that the caller
// clears the store instead of leaving a mixed pair.
QCoro::Task<bool> putBack(PreferencesService preferences, std::optional<QString> groupId,
                          std::optional<QString> memberId) {
    // Every co_await stands in a statement of its own: the compiler mishandles awaits inside
    // short-circuit conditions.
    if (!groupId || !memberId) {
        co_return false;
    }
    try {
        const bool groupSaved = co_await preferences.saveGroupId(*groupId);
        if (!groupSaved) {
            co_return false;
        }
        const bool memberSaved = co_await preferences.saveUserId(*memberId);
        co_return memberSaved;
    } catch (const std::exception&) {
        co_return false;
    }
}

// The pair that was saved before the choice, or no pair at all.
QCoro::Task<> restorePair(PreferencesService preferences, std::optional<QString> groupId,
                          std::optional<QString> memberId) {
    const bool putBackDone = co_await putBack(preferences, groupId, memberId);
    if (putBackDone) {
        co_return;
    }
    try {
        co_await preferences.logoutGroup();
    } catch (const std::exception&) {
        // Nothing more can be done here; the start-up check drops a pair that does not match.
    }
}

} // namespace

QCoro::Task<QString> GroupSelection::choose(GroupDataSource dataSource, PreferencesService preferences, Group group) {
    const auto members = co_await dataSource.fetchGroupMembers(group.id());
    const auto accountId = dataSource.currentAccountId();
    std::optional<QString> memberId;
    if (members && accountId) {
        for (const UserSummary& member : *members) {
            if (member.userId() == accountId) {
                memberId = member.id();
                break;
            }
        }
    }
    // Thrown before the first save, so the earlier choice stays as it was.
    if (!memberId) {
        throw Exception(QStringLiteral("No members found in group"));
    }

    const auto previousGroupId = co_await preferences.loadGroupId();
    const auto previousMemberId = co_await preferences.loadUserId();
    std::exception_ptr failure;
    try {
        const bool groupSaved = co_await preferences.saveGroupId(group.id());
        bool memberSaved = false;
        if (groupSaved) {
            memberSaved = co_await preferences.saveUserId(*memberId);
        }
        if (!groupSaved || !memberSaved) {
            throw Exception(QStringLiteral("Could not save the chosen group"));
        }
    } catch (...) {
        // The exception is carried out of the handler because C++ allows no co_await inside a
        // catch block, and restoring the pair has to await.
        failure = std::current_exception();
    }
    if (failure) {
        co_await restorePair(preferences, previousGroupId, previousMemberId);
        std::rethrow_exception(failure);
    }
    co_return *memberId;
}

QCoro::Task<GroupSelection::Outcome<QList<Group>>> GroupSelection::loadGroups(GroupDataSource dataSource) {
    Outcome<QList<Group>> outcome;
    try {
        outcome.value = co_await dataSource.getMyGroups();
    } catch (const std::exception& e) {
        outcome.failure = Exception::textOf(e);
    }
    co_return outcome;
}

QCoro::Task<GroupSelection::Outcome<QString>> GroupSelection::tryChoose(GroupDataSource dataSource,
                                                                        PreferencesService preferences, Group group) {
    Outcome<QString> outcome;
    try {
        outcome.value = co_await choose(std::move(dataSource), std::move(preferences), std::move(group));
    } catch (const std::exception& e) {
        // Exceptions not derived from std::exception pass through to the awaiting caller.
        outcome.failure = Exception::textOf(e);
    }
    co_return outcome;
}

}  // namespace kivelo
