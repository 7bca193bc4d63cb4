#include "ui/auth/group_selection.h"

#include "foundation/core/exception.h"

#include <exception>

namespace kivelo {

namespace {

QCoro::Task<bool> putBack(PreferencesService preferences, std::optional<QString> groupId,
                          std::optional<QString> memberId) {
    try {
        co_return groupId && memberId && co_await preferences.saveGroupId(*groupId)
            && co_await preferences.saveUserId(*memberId);
    } catch (const std::exception&) {
        co_return false;
    }
}

// The pair that was saved before the choice, or no pair at all.
QCoro::Task<> restorePair(PreferencesService preferences, std::optional<QString> groupId,
                          std::optional<QString> memberId) {
    if (co_await putBack(preferences, groupId, memberId)) {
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
    if (!memberId) {
        throw Exception(QStringLiteral("No members found in group"));
    }

    const auto previousGroupId = co_await preferences.loadGroupId();
    const auto previousMemberId = co_await preferences.loadUserId();
    std::exception_ptr failure;
    try {
        if (!co_await preferences.saveGroupId(group.id()) || !co_await preferences.saveUserId(*memberId)) {
            throw Exception(QStringLiteral("Could not save the chosen group"));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await restorePair(preferences, previousGroupId, previousMemberId);
        std::rethrow_exception(failure);
    }
    co_return *memberId;
}

}  // namespace kivelo
