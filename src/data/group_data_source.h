#pragma once

#include "data/preferences_service.h"
#include "model/core/account/group.h"
#include "model/core/account/user.h"
#include "model/core/account/user_summary.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivelo {

class SupabaseClient;

// Reads households and their members: the groups of the signed-in account, the current group,
// the members of a group and the signed URLs of own pictures. Writes nothing and keeps no state
// beyond its preference handle, so every screen makes its own.
class GroupDataSource {
public:
    // How long the signed URLs of own pictures stay valid, in seconds (70 days).
    static constexpr qint64 kSignedUrlSeconds = 6048000;

    explicit GroupDataSource(PreferencesService preferences = {}, SupabaseClient* client = nullptr);

    // The live groups of the signed-in account in the backend's order, each once, with the own
    // picture's URL filled in. Fails with "Not authenticated" without a session.
    QCoro::Task<QList<Group>> getMyGroups();
    // The saved current group, also after it was closed (no `deleted_at` filter); nothing without
    // a saved id (then nothing is asked) or when no row has that id.
    QCoro::Task<std::optional<Group>> getGroup();
    // Signed URL of a household's own picture (which must lie in the group's "avatars/group"
    // folder); nothing when there is none or anything fails.
    QCoro::Task<std::optional<QString>> getCustomAvatarUrl(QString imageId, QString groupId);
    // Signed URL of a member's own picture anywhere within the group; nothing on any failure.
    QCoro::Task<std::optional<QString>> getUserCustomAvatarUrl(QString imageId, QString groupId);
    // The group's live members that have an account of their own; nothing when there are none.
    QCoro::Task<std::optional<QList<UserSummary>>> fetchGroupMembers(QString groupId);
    // All live members of the group (virtual ones included), oldest first; nothing when none.
    QCoro::Task<std::optional<QList<User>>> fetchAllGroupMembers(QString groupId);

    // The id of the signed-in account, if any.
    std::optional<QString> currentAccountId() const;

private:
    static QCoro::Task<QList<Group>> runGetMyGroups(GroupDataSource self);
    static QCoro::Task<std::optional<Group>> runGetGroup(GroupDataSource self);
    static QCoro::Task<std::optional<QString>> signedImageUrl(GroupDataSource self, QString imageId, QString groupId,
                                                              std::optional<QString> pathPattern, const char* what);
    static QCoro::Task<std::optional<QList<UserSummary>>> runFetchGroupMembers(GroupDataSource self,
                                                                               QString groupId);
    static QCoro::Task<std::optional<QList<User>>> runFetchAllGroupMembers(GroupDataSource self, QString groupId);
    static QCoro::Task<Group> withCustomAvatarUrl(GroupDataSource self, Group group);
    SupabaseClient* client() const;

    PreferencesService _preferences;
    SupabaseClient* _client;
};

}  // namespace kivelo
