#pragma once

// The recipe library's list and its size as plain table reads of `recipes`, with the same filters
// for both (the household, live recipes, the title search, role, cuisine, favourites, recently used).

#include "data/meal_data_source.h"

#include <QJsonArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace kivelo {

class SupabaseClient;

namespace recipe_library {

// Rows 0 … limit − 1 of a household's filtered library, ordered by `sortColumn` (nulls last), then id.
struct PageRequest {
    QString groupId;
    RecipeQuery query;
    QString sortColumn;
    bool ascending = false;
    int limit = 0;
};

QCoro::Task<QJsonArray> pageFromTable(SupabaseClient *client, PageRequest request);
QCoro::Task<int> countFromTable(SupabaseClient *client, QString groupId, RecipeQuery query);

} // namespace recipe_library
} // namespace kivelo
