/*
 * Reads households and their members from the backend tables and turns the rows into Group,
 * UserSummary and User values. The public calls hand a copy of the data source to static
 * coroutines, which do the awaiting on that copy. Group reads finish by passing through
 * withCustomAvatarUrl, which looks up an image path in app_images and has storage sign a link to
 * it. Failures are treated differently by kind: group reads log and rethrow, image links log and
 * come back as nullopt, and member reads let the exception through unlogged.
 */
#include "data/group_data_source.h"
#include "data/listed_rows.h"

#include "data/table_access.h"
#include "foundation/core/exception.h"
#include "foundation/core/json_reader.h"
#include "foundation/core/stack_trace.h"
#include "supabase/supabase_client.h"

#include <QLoggingCategory>
#include <QSet>

namespace kivelo {

namespace {

Q_LOGGING_CATEGORY(lcGroups, "kivelo.data.groups")

const QString kGroupSelect = QStringLiteral("*, group_avatar:group_avatar_id (*)");

// A LIKE pattern that matches `text` literally.
QString likeLiteral(QString text) {
    // Backslashes must be doubled first, because the next two steps add backslashes of their own.
    // With the order reversed, a_b would become a\\_b, which matches a backslash followed by one
    // arbitrary character. In this order a\b_c becomes a\\b\_c and matches just itself.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    text.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return text;
}

} // namespace

// A null client is allowed: currentAccountId then falls back to the shared instance. Copies of the
// data source share this raw pointer, so a client passed in must outlive the calls still running
// on it.
GroupDataSource::GroupDataSource(PreferencesService preferences, SupabaseClient* client)
    : _preferences(preferences), _client(client) {}

SupabaseClient *GroupDataSource::client() const { return dataSourceClient(_client); }

// Having no client and having no signed-in user both give nullopt, which getMyGroups turns into
// its "Not authenticated" failure before it sends a request.
std::optional<QString> GroupDataSource::currentAccountId() const {
    SupabaseClient* c = _client != nullptr ? _client : SupabaseClient::instance();
    if (c == nullptr) {
        return std::nullopt;
    }
    const auto user = c->auth().currentUser();
    return user ? std::optional<QString>(user->id()) : std::nullopt;
}

// Passing *this by value puts a copy in the coroutine's frame, so the call can go on after the
// data source it was made on is gone. A member coroutine would keep just a pointer to it across
// each co_await.
QCoro::Task<QList<Group>> GroupDataSource::getMyGroups() { return runGetMyGroups(*this); }

// Works in two reads: the account's undeleted member rows give the group ids, then the undeleted
// groups with those ids are fetched. A membership whose group was closed therefore drops out at
// the second read.
QCoro::Task<QList<Group>> GroupDataSource::runGetMyGroups(GroupDataSource self) {
    // Only counts go to the log: account ids, names and e-mail addresses stay out of it.
    qCDebug(lcGroups) << "[GroupDataSource] getMyGroups called";
    try {
        const auto accountId = self.currentAccountId();
        if (!accountId) {
            throw Exception(QStringLiteral("Not authenticated"));
        }
        SupabaseClient* client = self.client();
        const QJsonArray memberRows = co_await client->from(QStringLiteral("users"))
                                          .select(QStringLiteral("group_id"))
                                          .eq(QStringLiteral("user_id"), *accountId)
                                          .isNull(QStringLiteral("deleted_at"))
                                          .rows();
        qCDebug(lcGroups) << "[GroupDataSource] member rows:" << memberRows.size();
        QStringList groupIds;
        // An account may have several member rows in one group. The set filters repeats while the
        // list keeps the order of first appearance: g1, g2, g1 gives g1, g2.
        QSet<QString> seen;
        for (qsizetype i = 0; i < memberRows.size(); ++i) {
            // toObject() on a value of another type yields an empty object, which would hide the
            // malformed row. Throwing fails the whole call instead and names the position, such as
            // [1] for the second row.
            if (!memberRows.at(i).isObject()) {
                throw RecordFormatException(QStringLiteral("[%1]").arg(i),
                                            JsonReader::mismatch("object", memberRows.at(i)));
            }
            const auto groupId = JsonReader(memberRows.at(i).toObject()).stringOrNull(QStringLiteral("group_id"));
            // A member row with a null group_id belongs to no group and is skipped without an
            // error.
            if (groupId && !seen.contains(*groupId)) {
                seen.insert(*groupId);
                groupIds.append(*groupId);
            }
        }
        qCDebug(lcGroups) << "[GroupDataSource] group ids:" << groupIds.size();
        // Belonging to no group is a normal answer, an empty list, and needs no second request
        // with an empty id list.
        if (groupIds.isEmpty()) {
            co_return QList<Group>{};
        }
        const QJsonArray groupRows = co_await client->from(QStringLiteral("groups"))
                                         .select(kGroupSelect)
                                         .inList(QStringLiteral("id"), groupIds)
                                         .isNull(QStringLiteral("deleted_at"))
                                         .rows();
        qCDebug(lcGroups) << "[GroupDataSource] group rows:" << groupRows.size();
        const QList<Group> groups = listedRows(groupRows, &Group::fromJson, "Group");
        QList<Group> result;
        result.reserve(groups.size());
        // Avatars are resolved one after another, so the wait grows with the number of groups that
        // have a custom one. A link that cannot be made comes back as nullopt and does not fail
        // the list.
        for (const Group& group : groups) {
            Group resolved = co_await withCustomAvatarUrl(self, group);
            result.append(std::move(resolved));
        }
        co_return result;
    } catch (const std::exception& e) {
        qCWarning(lcGroups).noquote() << "[GroupDataSource] getMyGroups error:" << Exception::textOf(e);
        qCWarning(lcGroups).noquote() << "[GroupDataSource] stackTrace:" << currentStackTrace();
        // Rethrows the same exception with its type intact, so callers can still tell a
        // RecordFormatException from other failures.
        throw;
    }
}

// A group without a custom avatar costs no request. The check also has to come before
// customAvatarImageId() is dereferenced.
QCoro::Task<Group> GroupDataSource::withCustomAvatarUrl(GroupDataSource self, Group group) {
    if (!group.hasCustomAvatar()) {
        co_return group;
    }
    const auto url = co_await self.getCustomAvatarUrl(*group.customAvatarImageId(), group.id());
    co_return group.copyWithCustomAvatarUrl(url);
}

QCoro::Task<std::optional<Group>> GroupDataSource::getGroup() { return runGetGroup(*this); }

// Answers nullopt both when no group id is saved on the device and when the saved id matches no
// row; failures throw, so they are not mistaken for either.
QCoro::Task<std::optional<Group>> GroupDataSource::runGetGroup(GroupDataSource self) {
    qCDebug(lcGroups) << "[GroupDataSource] getGroup called";
    try {
        const auto groupId = co_await self._preferences.loadGroupId();
        if (!groupId) {
            co_return std::nullopt;
        }
        // No `deleted_at` filter: the saved household is returned also after it was closed.
        const auto row = co_await self.client()->from(QStringLiteral("groups"))
                             .select(kGroupSelect)
                             .eq(QStringLiteral("id"), *groupId)
                             .maybeSingle();
        qCDebug(lcGroups) << "[GroupDataSource] getGroup found:" << row.has_value();
        if (!row) {
            co_return std::nullopt;
        }
        Group resolved = co_await withCustomAvatarUrl(self, Group::fromJson(*row));
        co_return resolved;
    } catch (const std::exception& e) {
        qCWarning(lcGroups).noquote() << "[GroupDataSource] getGroup error:" << Exception::textOf(e);
        qCWarning(lcGroups).noquote() << "[GroupDataSource] stackTrace:" << currentStackTrace();
        throw;
    }
}

QCoro::Task<std::optional<QString>> GroupDataSource::getCustomAvatarUrl(QString imageId, QString groupId) {
    // Restricts the match to files under the group's own avatar folder. The id is escaped and the
    // final % stays a wildcard: g_1 gives g\_1/avatars/group/%. The pattern must be built before
    // groupId is moved from in the call below.
    const QString pattern = likeLiteral(groupId) + QStringLiteral("/avatars/group/%");
    return signedImageUrl(*this, std::move(imageId), std::move(groupId), pattern, "getCustomAvatarUrl");
}

QCoro::Task<std::optional<QString>> GroupDataSource::getUserCustomAvatarUrl(QString imageId, QString groupId) {
    // Without a pattern the image id and the group id alone select the row, wherever its file
    // lies.
    return signedImageUrl(*this, std::move(imageId), std::move(groupId), std::nullopt, "getUserCustomAvatarUrl");
}

// The caller gets nullopt for a missing row and for a failure alike; just the log tells them
// apart. `what` is a bare pointer read after suspension, so it must outlive the coroutine, as the
// string literals passed here do.
QCoro::Task<std::optional<QString>> GroupDataSource::signedImageUrl(GroupDataSource self, QString imageId,
                                                                    QString groupId,
                                                                    std::optional<QString> pathPattern,
                                                                    const char* what) {
    try {
        SupabaseClient* client = self.client();
        PostgrestQuery query = client->from(QStringLiteral("app_images"));
        query.select(QStringLiteral("file_path"))
            .eq(QStringLiteral("id"), imageId)
            .eq(QStringLiteral("group_id"), groupId);
        if (pathPattern) {
            query.like(QStringLiteral("file_path"), *pathPattern);
        }
        const auto row = co_await query.maybeSingle();
        if (!row) {
            co_return std::nullopt;
        }
        const QString path = JsonReader(*row).string(QStringLiteral("file_path"));
        // The link expires after kSignedUrlSeconds, so a Group kept longer than that needs its
        // link fetched again.
        const QUrl url = co_await client->storage().from(QStringLiteral("app_images")).createSignedUrl(path,
                                                                                                  kSignedUrlSeconds);
        // Keeps the percent-encoding, so a space in the path stays %20 and the text can be used as
        // a URL as it is.
        co_return url.toString(QUrl::FullyEncoded);
    } catch (const std::exception& e) {
        qCWarning(lcGroups).noquote() << "[GroupDataSource]" << what << "error:" << Exception::textOf(e);
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QList<UserSummary>>> GroupDataSource::fetchGroupMembers(QString groupId) {
    return runFetchGroupMembers(*this, std::move(groupId));
}

// Leaves out virtual members, unlike runFetchAllGroupMembers.
QCoro::Task<std::optional<QList<UserSummary>>> GroupDataSource::runFetchGroupMembers(GroupDataSource self,
                                                                                     QString groupId) {
    const QJsonArray rows = co_await self.client()->from(QStringLiteral("users"))
                                .select()
                                .eq(QStringLiteral("group_id"), groupId)
                                .isNull(QStringLiteral("deleted_at"))
                                .eq(QStringLiteral("is_virtual"), false)
                                .rows();
    // No matching row is reported as nullopt, so callers of the two member reads do not get an
    // empty list from an empty answer, as getMyGroups callers can.
    if (rows.isEmpty()) {
        co_return std::nullopt;
    }
    co_return listedRows(rows, &UserSummary::fromJson, "UserSummary");
}

QCoro::Task<std::optional<QList<User>>> GroupDataSource::fetchAllGroupMembers(QString groupId) {
    return runFetchAllGroupMembers(*this, std::move(groupId));
}

// Includes virtual members and embeds each one's avatar row. The oldest member comes first, and
// rows without created_at go to the end.
QCoro::Task<std::optional<QList<User>>> GroupDataSource::runFetchAllGroupMembers(GroupDataSource self,
                                                                                 QString groupId) {
    const QJsonArray rows = co_await self.client()->from(QStringLiteral("users"))
                                .select(QStringLiteral("*, avatar:avatar_id (*)"))
                                .eq(QStringLiteral("group_id"), groupId)
                                .isNull(QStringLiteral("deleted_at"))
                                .order(QStringLiteral("created_at"), SortOrder::ascending, NullsOrder::last)
                                .rows();
    if (rows.isEmpty()) {
        co_return std::nullopt;
    }
    co_return listedRows(rows, &User::fromJson, "User");
}

}  // namespace kivelo
