#pragma once

// The recipe library's list and its size, read two ways with the same answer: through our server
// functions `search_recipes` / `count_recipes` (the membership checked once, the title search
// served by an index) or as the plain table read a backend without them offers (the read policy
// applied row by row, the search a pass over the household's recipes). The data source chooses
// through `OptionalRpc`; both readers are here so that tests can hold one against the other.

#include "data/meal_data_source.h"

#include <QJsonArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace kivelo {

class SupabaseClient;

namespace recipe_library {

inline const QString kSearchFunction = QStringLiteral("search_recipes");
inline const QString kCountFunction = QStringLiteral("count_recipes");

// Rows 0 … limit − 1 of a household's filtered library, ordered by `sortColumn` (nulls last), then id.
struct PageRequest {
    QString groupId;
    RecipeQuery query;
    QString sortColumn;
    bool ascending = false;
    int limit = 0;
};

QCoro::Task<QJsonArray> pageViaFunction(SupabaseClient *client, PageRequest request);
QCoro::Task<QJsonArray> pageFromTable(SupabaseClient *client, PageRequest request);
QCoro::Task<int> countViaFunction(SupabaseClient *client, QString groupId, RecipeQuery query);
QCoro::Task<int> countFromTable(SupabaseClient *client, QString groupId, RecipeQuery query);

} // namespace recipe_library
} // namespace kivelo
