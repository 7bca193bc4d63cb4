#include "data/recipe_library_read.h"

#include "supabase/supabase_client.h"

namespace kivelo::recipe_library {

using namespace Qt::StringLiterals;

namespace {

const QString kRecipeTable = u"recipes"_s;

bool hasSearch(const RecipeQuery &query) { return query.searchQuery && !query.searchQuery->isEmpty(); }

// The filters both the list and its count use.
PostgrestQuery libraryFilters(PostgrestQuery q, const QString &groupId, const RecipeQuery &query) {
    q.eq(u"group_id"_s, groupId).isNull(u"deleted_at"_s);
    if (hasSearch(query)) {
        // The builder percent-encodes the value, so commas, brackets and quotes in the text are
        // matched as written and never change the query; % and _ stay pattern wildcards.
        q.ilike(u"title"_s, u"%"_s + *query.searchQuery + u"%"_s);
    }
    if (query.roleId) q.eq(u"role_id"_s, *query.roleId);
    if (query.cuisineId) q.eq(u"cuisine_id"_s, *query.cuisineId);
    if (query.isFavorite) q.eq(u"is_favorite"_s, true);
    if (query.recentlyUsedOnly) q.not_(PostgrestFilter::isNull(u"last_used_at"_s));
    return q;
}

} // namespace

QCoro::Task<QJsonArray> pageFromTable(SupabaseClient *client, PageRequest request) {
    if (request.limit <= 0) co_return QJsonArray{};
    PostgrestQuery q = libraryFilters(client->from(kRecipeTable).select(), request.groupId, request.query);
    q.order(request.sortColumn, request.ascending ? SortOrder::ascending : SortOrder::descending, NullsOrder::last)
        // Recipes of one sort value (the many without a cooking time) keep one order: the backend
        // orders such rows differently for another limit, and a larger page would not start with
        // the rows shown before.
        .order(u"id"_s, SortOrder::ascending)
        .range(0, request.limit - 1);
    co_return co_await q.rows();
}

QCoro::Task<int> countFromTable(SupabaseClient *client, QString groupId, RecipeQuery query) {
    // The matching rows themselves, counted here: no count is asked of the backend.
    PostgrestQuery q = libraryFilters(client->from(kRecipeTable).select(), groupId, query);
    const QJsonArray rows = co_await q.rows();
    co_return static_cast<int>(rows.size());
}

} // namespace kivelo::recipe_library
