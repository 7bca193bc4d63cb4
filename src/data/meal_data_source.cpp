/*
 * Reads and writes a household's recipes, meal plans, labels and pictures through the Supabase
 * client. The helpers at the top build the JSON rows; the public methods pass copies of the source
 * and their arguments to coroutines taking `self`, so a pending request does not depend on the
 * caller's object. List reads go through listedRows, which drops rows that cannot be read, and
 * single-row creates go through insertOnce with an id fixed beforehand. Plans and recipes are
 * deleted by stamping deleted_at, while steps, ingredients and image links are really removed. An
 * upload stores the bytes first, then the rows that point to them.
 */
#include "data/meal_data_source.h"
#include "data/create_once.h"
#include "data/listed_rows.h"

#include "data/child_rows_edit.h"
#include "data/json_values.h"
#include "data/optional_rpc.h"
#include "data/recipe_library_read.h"
#include "data/table_access.h"
#include "foundation/core/exception.h"
#include "foundation/core/json_reader.h"
#include "foundation/core/uuid.h"
#include "supabase/supabase_client.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QSet>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcMeals, "kivelo.data.meals")

const QString kRecipes = u"recipes"_s;
const QString kPlans = u"meal_plans"_s;
const QString kSteps = u"recipe_steps"_s;
const QString kIngredients = u"recipe_ingredients"_s;
const QString kImages = u"recipe_images"_s;
const TableAccess kCuisineRows(u"recipe_cuisines"_s);
const TableAccess kRoleRows(u"recipe_roles"_s);

// The labels of a household, the last placed first.
void labelsNewestFirst(PostgrestQuery &query) { query.order(u"sort_order"_s, SortOrder::descending, NullsOrder::last); }

// An id the caller already set is kept, so a repeated create names the same row. Only an empty id
// gets a fresh UUID.
QString newIdIfEmpty(const QString &id) { return id.isEmpty() ? Uuid::v4() : id; }

// Request bodies are built outside the coroutines (brace lists misbehave inside them).
QJsonObject recipeColumns(const Recipe &r) {
    // Holds just the columns an edit may change. The id, household, creator and creation time are
    // left out, so updateRecipe can send this as a patch without touching them. Absent optional
    // values become JSON null instead of missing keys, which lets an edit clear a stored memo.
    QJsonObject o;
    o.insert(u"title"_s, r.title());
    o.insert(u"description"_s, textOrNull(r.description()));
    o.insert(u"memo"_s, textOrNull(r.memo()));
    // Null keeps "no time given" apart from a time of zero minutes.
    o.insert(u"cooking_time_minutes"_s,
             r.cookingTimeMinutes() ? QJsonValue(*r.cookingTimeMinutes()) : QJsonValue(QJsonValue::Null));
    o.insert(u"servings"_s, r.servings());
    o.insert(u"role_id"_s, textOrNull(r.roleId()));
    o.insert(u"cuisine_id"_s, textOrNull(r.cuisineId()));
    o.insert(u"source_type"_s, toWire(r.sourceType()));
    o.insert(u"source_url"_s, textOrNull(r.sourceUrl()));
    o.insert(u"is_favorite"_s, r.isFavorite());
    return o;
}

// The full row for a create: the editable columns plus those fixed at creation. Both times come
// from `now`, not from the times the recipe carries.
QJsonObject recipeRow(const Recipe &r, const QString &now) {
    QJsonObject o = recipeColumns(r);
    o.insert(u"id"_s, r.id());
    o.insert(u"group_id"_s, r.groupId());
    o.insert(u"created_by_id"_s, textOrNull(r.createdById()));
    o.insert(u"created_at"_s, now);
    o.insert(u"updated_at"_s, now);
    // A create sent again after its recipe was set aside by a failed save makes it live again.
    o.insert(u"deleted_at"_s, QJsonValue(QJsonValue::Null));
    return o;
}

// A patch of one column plus updated_at. Favoriting at time T gives is_favorite true and
// updated_at T, and no other column is sent.
QJsonObject stampPatch(const QString &column, const QJsonValue &value, const QString &now) {
    QJsonObject o;
    o.insert(column, value);
    o.insert(u"updated_at"_s, now);
    return o;
}

QJsonObject planRow(const MealPlan &p, const QString &now) {
    QJsonObject o;
    o.insert(u"id"_s, p.id());
    o.insert(u"group_id"_s, p.groupId());
    // The plan's moment is reduced to its local calendar day, the same plain day form
    // runFetchMealPlans filters on. On a machine at UTC+9, 20:00 UTC on 1 May is stored as 2 May.
    o.insert(u"date"_s, MealDataSource::dayText(p.date().toLocal().date()));
    o.insert(u"slot"_s, toWire(p.slot()));
    o.insert(u"recipe_id"_s, textOrNull(p.recipeId()));
    o.insert(u"memo"_s, textOrNull(p.memo()));
    o.insert(u"sort_order"_s, p.sortOrder());
    o.insert(u"created_by_id"_s, textOrNull(p.createdById()));
    o.insert(u"created_at"_s, now);
    o.insert(u"updated_at"_s, now);
    return o;
}

// Carries no times, because its users differ: withTimes adds both for a single create, stampedRows
// adds them for a contents edit, and the server function's arguments go without.
QJsonObject stepRow(const RecipeStep &s) {
    QJsonObject o;
    o.insert(u"id"_s, s.id());
    o.insert(u"recipe_id"_s, s.recipeId());
    o.insert(u"step_number"_s, s.stepNumber());
    o.insert(u"instruction"_s, s.instruction());
    o.insert(u"image_url"_s, textOrNull(s.imageUrl()));
    return o;
}

QJsonObject ingredientRow(const RecipeIngredient &i) {
    QJsonObject o;
    o.insert(u"id"_s, i.id());
    o.insert(u"recipe_id"_s, i.recipeId());
    o.insert(u"name"_s, i.name());
    // A missing quantity is sent as null, so it stays distinct from a quantity of 0.
    o.insert(u"quantity"_s, i.quantity() ? QJsonValue(*i.quantity()) : QJsonValue(QJsonValue::Null));
    o.insert(u"unit"_s, textOrNull(i.unit()));
    o.insert(u"amount"_s, textOrNull(i.amount()));
    o.insert(u"note"_s, textOrNull(i.note()));
    o.insert(u"category"_s, textOrNull(i.category()));
    o.insert(u"sort_order"_s, i.sortOrder());
    return o;
}

// For single creates only, since it sets created_at as well. The object is taken by value, so the
// caller's row is unchanged.
QJsonObject withTimes(QJsonObject o, const QString &now) {
    o.insert(u"created_at"_s, now);
    o.insert(u"updated_at"_s, now);
    return o;
}

// Builds one set of arguments for both ways of saving contents: the server function receives it
// whole, and replaceContentsByRows takes the two row arrays out of it again.
QJsonObject contentsArguments(const QString &recipeId, const QList<RecipeIngredient> &ingredients,
                              const QList<RecipeStep> &steps) {
    QJsonArray ingredientRows;
    for (qsizetype i = 0; i < ingredients.size(); ++i) {
        // The position in the list is the order: no two rows share a sort order.
        QJsonObject row = ingredientRow(ingredients.at(i));
        // Overwrites the order the ingredient carried: three ingredients holding 5, 5 and 9 are
        // sent as 0, 1 and 2.
        row.insert(u"sort_order"_s, static_cast<int>(i));
        ingredientRows.append(row);
    }
    QJsonArray stepRows;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        QJsonObject row = stepRow(steps.at(i));
        // Steps are numbered from 1 where ingredients start at 0, so the first three steps become
        // 1, 2 and 3 whatever they held before.
        row.insert(u"step_number"_s, static_cast<int>(i + 1));
        stepRows.append(row);
    }
    QJsonObject o;
    // These keys are the parameter names of the server call, and replaceContentsByRows looks the
    // arrays up by the same names. A rename has to be made in both places.
    o.insert(u"_recipe_id"_s, recipeId);
    o.insert(u"_ingredients"_s, ingredientRows);
    o.insert(u"_steps"_s, stepRows);
    return o;
}

// Times for the rows of a contents edit: a kept row is updated now, a new one created now.
QJsonArray stampedRows(const QJsonArray &rows, const QString &now, bool created) {
    QJsonArray out;
    for (const QJsonValue &value : rows) {
        QJsonObject row = value.toObject();
        // A kept row gets no created_at here, so the write adds no new creation time that would
        // replace the first one.
        if (created) row.insert(u"created_at"_s, now);
        row.insert(u"updated_at"_s, now);
        out.append(row);
    }
    return out;
}

// New rows are inserted and kept ones upserted, each group in its own request, and an empty group
// sends none. The arguments are taken by value because the coroutine still needs them after it has
// been suspended.
QCoro::Task<void> writeChildRows(SupabaseClient *client, QString table, ChildRowsEdit edit, QString now) {
    if (!edit.added.isEmpty()) co_await client->from(table).insert(stampedRows(edit.added, now, true)).execute();
    if (!edit.kept.isEmpty()) co_await client->from(table).upsert(stampedRows(edit.kept, now, false)).execute();
}

QCoro::Task<void> deleteChildRows(SupabaseClient *client, QString table, QString recipeId, QStringList ids) {
    // With nothing to remove, no request is sent at all.
    if (ids.isEmpty()) co_return;
    // Both filters must match, so an id in the list deletes a row only when that row belongs to
    // this recipe.
    co_await client->from(table).delete_().eq(u"recipe_id"_s, recipeId).inList(u"id"_s, ids).execute();
}

// A recipe's contents without the server function: every new and changed row of both tables is
// written before any old row is deleted, so a failure part-way leaves the old rows beside the new
// ones (a longer recipe, never a shorter one) and saving again completes it. Only the recipe's own
// rows are updated or deleted.
QCoro::Task<void> replaceContentsByRows(SupabaseClient *client, QString recipeId, QJsonObject arguments) {
    // One request brings the recipe and, as embedded arrays, the ids of its present ingredients
    // and steps. Those ids are what the wanted rows are compared with below.
    const std::optional<QJsonObject> recipe = co_await client->from(u"recipes"_s)
                                                  .select(u"id,recipe_ingredients(id),recipe_steps(id)"_s)
                                                  .eq(u"id"_s, recipeId)
                                                  .maybeSingle();
    // Stops before the first write when the recipe does not exist, so no child rows are created
    // for it.
    if (!recipe) {
        throw Exception(u"Recipe not found"_s);
    }
    // The split is used in three parts: `added` rows are inserted, `kept` rows are upserted, and
    // the ids in `removed` are deleted at the end.
    const ChildRowsEdit ingredients =
        ChildRowsEdit::split(recipe->value(u"recipe_ingredients"_s).toArray(),
                             arguments.value(u"_ingredients"_s).toArray(), u"recipe_id"_s, recipeId);
    const ChildRowsEdit steps = ChildRowsEdit::split(recipe->value(u"recipe_steps"_s).toArray(),
                                                     arguments.value(u"_steps"_s).toArray(), u"recipe_id"_s, recipeId);
    // Taken once, so the ingredients and steps written by one save share the same time.
    const QString now = Timestamp::nowUtc().toIso8601();
    co_await writeChildRows(client, kIngredients, ingredients, now);
    co_await writeChildRows(client, kSteps, steps, now);
    co_await deleteChildRows(client, kIngredients, recipeId, ingredients.removed);
    co_await deleteChildRows(client, kSteps, recipeId, steps.removed);
}

QJsonObject appImageRow(const QString &imageId, const QString &groupId, const QString &key, qint64 size,
                        const QString &mime, const QString &memberId, const QString &now) {
    QJsonObject o;
    o.insert(u"id"_s, imageId);
    o.insert(u"group_id"_s, groupId);
    o.insert(u"file_path"_s, key);
    o.insert(u"size"_s, size);
    // Keeps only the part after the last slash: image/png is stored as png here, while mime_type
    // below holds the full name.
    o.insert(u"type"_s, mime.section(u'/', -1));
    o.insert(u"uploaded_at"_s, now);
    o.insert(u"uploaded_by_user_id"_s, memberId);
    o.insert(u"created_at"_s, now);
    o.insert(u"updated_at"_s, now);
    o.insert(u"storage_provider"_s, u"cloudflare_r2"_s);
    o.insert(u"storage_bucket"_s, MealDataSource::kBucket);
    // The same object key as in file_path; the two columns must stay equal for rows made here.
    o.insert(u"r2_object_key"_s, key);
    o.insert(u"mime_type"_s, mime);
    return o;
}

QJsonObject imageLinkRow(const QString &id, const QString &recipeId, const QString &imageId, const QString &now) {
    QJsonObject o;
    o.insert(u"id"_s, id);
    o.insert(u"recipe_id"_s, recipeId);
    o.insert(u"image_id"_s, imageId);
    // Each link made here starts at 0, which is also the sort order runUploadRecipeImage puts into
    // the RecipeImage it returns.
    o.insert(u"sort_order"_s, 0);
    o.insert(u"created_at"_s, now);
    o.insert(u"updated_at"_s, now);
    return o;
}

QString mimeTypeOf(const QString &path) {
    // Goes by the file name alone and never opens the file. photo.png gives image/png; an
    // extension Qt's database does not know yields its default type, which the check below turns
    // into image/jpeg.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault()) {
        return u"image/jpeg"_s;
    }
    return type.name();
}

} // namespace

MealDataSource::MealDataSource(PreferencesService preferences, std::shared_ptr<MediaUrlService> urls,
                               std::shared_ptr<R2StorageService> storage, SupabaseClient *client)
    : _preferences(preferences), _urls(std::move(urls)), _storage(std::move(storage)), _client(client) {
    // Storage has to be filled in before the URL service, because the default URL service is built
    // on `_storage`. In the other order it would be given a null pointer. A service passed in by
    // the caller is kept.
    if (!_storage) _storage = std::make_shared<R2StorageService>(client);
    if (!_urls) _urls = std::make_shared<MediaUrlService>(_storage, client);
}

SupabaseClient *MealDataSource::client() const { return dataSourceClient(_client); }

// Gives the year-month-day form, e.g. 2024-05-02. planRow writes days with it and
// runFetchMealPlans builds its bounds with it, so both sides compare in one format.
QString MealDataSource::dayText(QDate day) { return day.toString(Qt::ISODate); }

// --- reads ----------------------------------------------------------------------------------------

QCoro::Task<QList<MealPlan>> MealDataSource::fetchMealPlans(QDate first, QDate last) {
    return runFetchMealPlans(*this, first, last);
}

// Both ends of the range are included: passing the same day twice reads that single day. Plans
// stamped by deleteMealPlan are filtered out by the deleted_at condition.
QCoro::Task<QList<MealPlan>> MealDataSource::runFetchMealPlans(MealDataSource self, QDate first, QDate last) {
    const auto groupId = co_await self._preferences.loadGroupId();
    // Having no household is an ordinary state with an empty answer, not an error, and no table
    // query is made.
    if (!groupId) co_return QList<MealPlan>{};
    const QJsonArray rows = co_await self.client()
                                ->from(kPlans)
                                .select()
                                .eq(u"group_id"_s, *groupId)
                                .gte(u"date"_s, dayText(first))
                                .lte(u"date"_s, dayText(last))
                                .isNull(u"deleted_at"_s)
                                .order(u"date"_s, SortOrder::descending, NullsOrder::last)
                                .order(u"slot"_s, SortOrder::descending, NullsOrder::last)
                                .order(u"sort_order"_s, SortOrder::descending, NullsOrder::last)
                                .rows();
    co_return listedRows(rows, &MealPlan::fromJson, "MealPlan");
}

QCoro::Task<QList<Recipe>> MealDataSource::fetchRecipesPaginated(bool ascending, int limit, QString sortColumn,
                                                                 RecipeQuery query) {
    return runFetchRecipes(*this, ascending, limit, std::move(sortColumn), std::move(query));
}

QCoro::Task<QList<Recipe>> MealDataSource::runFetchRecipes(MealDataSource self, bool ascending, int limit,
                                                           QString sortColumn, RecipeQuery query) {
    const auto groupId = co_await self._preferences.loadGroupId();
    // A limit of zero or less also ends here, so the page request below is made only with a
    // positive limit.
    if (!groupId || limit <= 0) co_return QList<Recipe>{};
    SupabaseClient *client = self.client();
    const recipe_library::PageRequest request{*groupId, std::move(query), std::move(sortColumn), ascending, limit};
    const QJsonArray rows = co_await recipe_library::pageFromTable(client, request);
    co_return listedRows(rows, &Recipe::fromJson, "Recipe");
}

QCoro::Task<int> MealDataSource::fetchRecipesCount(RecipeQuery query) { return runCount(*this, std::move(query)); }

QCoro::Task<int> MealDataSource::runCount(MealDataSource self, RecipeQuery query) {
    const auto groupId = co_await self._preferences.loadGroupId();
    // Agrees with the list read: without a household there are no recipes, so the count is 0 and
    // nothing is thrown.
    if (!groupId) co_return 0;
    SupabaseClient *client = self.client();
    co_return co_await recipe_library::countFromTable(client, *groupId, std::move(query));
}

QCoro::Task<std::optional<Recipe>> MealDataSource::fetchRecipeById(QString id) {
    return runFetchRecipe(*this, std::move(id));
}

// Gives nullopt both for a recipe that is missing or marked deleted and for anything thrown while
// reading or parsing it. The caller cannot tell these apart; only the thrown case leaves a warning
// in the log.
QCoro::Task<std::optional<Recipe>> MealDataSource::runFetchRecipe(MealDataSource self, QString id) {
    try {
        const auto row = co_await self.client()
                             ->from(kRecipes)
                             .select()
                             .eq(u"id"_s, id)
                             .isNull(u"deleted_at"_s)
                             .maybeSingle();
        if (!row) co_return std::nullopt;
        co_return Recipe::fromJson(*row);
    } catch (const std::exception &e) {
        qCWarning(lcMeals).noquote() << "fetchRecipeById failed:" << Exception::textOf(e);
        co_return std::nullopt;
    }
}

QCoro::Task<QList<RecipeCuisine>> MealDataSource::fetchCuisines() { return runFetchCuisines(*this); }

QCoro::Task<QList<RecipeCuisine>> MealDataSource::runFetchCuisines(MealDataSource self) {
    // The shared helper makes the request; labelsNewestFirst is handed over as a function and adds
    // nothing but the sort order. Roles are read the same way from their own table.
    const QJsonArray rows = co_await householdRows(self._preferences, self._client, kCuisineRows, labelsNewestFirst);
    co_return listedRows(rows, &RecipeCuisine::fromJson, "RecipeCuisine");
}

QCoro::Task<QList<RecipeRole>> MealDataSource::fetchRoles() { return runFetchRoles(*this); }

QCoro::Task<QList<RecipeRole>> MealDataSource::runFetchRoles(MealDataSource self) {
    const QJsonArray rows = co_await householdRows(self._preferences, self._client, kRoleRows, labelsNewestFirst);
    co_return listedRows(rows, &RecipeRole::fromJson, "RecipeRole");
}

QCoro::Task<QList<RecipeStep>> MealDataSource::fetchSteps(QString recipeId) {
    return runFetchSteps(*this, std::move(recipeId));
}

// Ascending step_number gives back the list order that contentsArguments numbered. There is no
// deleted_at filter, because steps are removed for good by deleteChildRows and runDeleteChildren.
QCoro::Task<QList<RecipeStep>> MealDataSource::runFetchSteps(MealDataSource self, QString recipeId) {
    const QJsonArray rows = co_await self.client()
                                ->from(kSteps)
                                .select()
                                .eq(u"recipe_id"_s, recipeId)
                                .order(u"step_number"_s, SortOrder::ascending, NullsOrder::last)
                                .rows();
    co_return listedRows(rows, &RecipeStep::fromJson, "RecipeStep");
}

QCoro::Task<QList<RecipeIngredient>> MealDataSource::fetchIngredients(QString recipeId) {
    return runFetchIngredients(*this, std::move(recipeId));
}

// Ascending sort_order restores the order in which replaceRecipeContents was given the
// ingredients.
QCoro::Task<QList<RecipeIngredient>> MealDataSource::runFetchIngredients(MealDataSource self, QString recipeId) {
    const QJsonArray rows = co_await self.client()
                                ->from(kIngredients)
                                .select()
                                .eq(u"recipe_id"_s, recipeId)
                                .order(u"sort_order"_s, SortOrder::ascending, NullsOrder::last)
                                .rows();
    co_return listedRows(rows, &RecipeIngredient::fromJson, "RecipeIngredient");
}

QCoro::Task<QList<RecipeImage>> MealDataSource::fetchImages(QString recipeId) {
    return runFetchImages(*this, std::move(recipeId));
}

QCoro::Task<QList<RecipeImage>> MealDataSource::runFetchImages(MealDataSource self, QString recipeId) {
    const QJsonArray rows = co_await self.client()
                                ->from(kImages)
                                .select()
                                .eq(u"recipe_id"_s, recipeId)
                                .order(u"sort_order"_s, SortOrder::descending, NullsOrder::last)
                                .rows();
    co_return listedRows(rows, &RecipeImage::fromJson, "RecipeImage");
}

QCoro::Task<QStringList> MealDataSource::fetchImageUrlsForRecipe(QString recipeId) {
    return runFetchImageUrls(*this, std::move(recipeId));
}

// Looks the addresses up one after another, so they stay in the order of the links. A picture
// without an address is skipped, so the result can be shorter than the list of links and its
// positions need not match them.
QCoro::Task<QStringList> MealDataSource::runFetchImageUrls(MealDataSource self, QString recipeId) {
    const QJsonArray rows = co_await self.client()
                                ->from(kImages)
                                .select(u"image_id"_s)
                                .eq(u"recipe_id"_s, recipeId)
                                .order(u"sort_order"_s, SortOrder::descending, NullsOrder::last)
                                .rows();
    QStringList urls;
    for (const QJsonValue &row : rows) {
        // Goes through runGetImageUrl and not straight to the service, because that turns a failed
        // lookup into nullopt. One failing picture then does not cost the recipe its others.
        const auto url = co_await runGetImageUrl(self, JsonReader(row.toObject()).string(u"image_id"_s));
        if (url) urls.append(*url);
    }
    co_return urls;
}

QCoro::Task<QHash<QString, QString>> MealDataSource::fetchPrimaryImagesForRecipes(QStringList recipeIds) {
    return runPrimaryImages(*this, std::move(recipeIds));
}

// Works in three stages: find the first image link of each recipe, resolve those image ids to
// addresses in one batch call, then join the two by image id. A recipe with no link, or whose
// image got no address, is absent from the result and has no empty entry.
QCoro::Task<QHash<QString, QString>> MealDataSource::runPrimaryImages(MealDataSource self, QStringList recipeIds) {
    qCInfo(lcMeals).noquote() << u"=== fetchPrimaryImagesForRecipes ==="_s;
    qCInfo(lcMeals).noquote() << u"Input recipeIds: %1 recipes"_s.arg(recipeIds.size());
    QHash<QString, QString> result;
    if (recipeIds.isEmpty()) {
        qCInfo(lcMeals).noquote() << u"No recipe IDs provided, returning empty"_s;
        co_return result;
    }
    qsizetype rowCount = 0;
    QHash<QString, QString> imageOf;
    QStringList imageIds;
    // The ids travel in the query string: a grid paged out to a few hundred recipes would pass the
    // length a gateway accepts and lose every picture, so a long list is read in slices. Each
    // recipe's links stay in one slice, so its first link in order is still its main picture.
    for (qsizetype from = 0; from < recipeIds.size(); from += MediaUrlService::kIdsPerQuery) {
        // The last slice may be short, as mid stops at the end of the list. If a slice held 100
        // ids, 250 recipes would be read as 100, 100 and 50.
        const QJsonArray rows = co_await self.client()
                                    ->from(kImages)
                                    .select(u"recipe_id, image_id"_s)
                                    .inList(u"recipe_id"_s, recipeIds.mid(from, MediaUrlService::kIdsPerQuery))
                                    .order(u"sort_order"_s, SortOrder::ascending, NullsOrder::last)
                                    .rows();
        rowCount += rows.size();
        for (const QJsonValue &value : rows) {
            const JsonReader r(value.toObject());
            const QString recipeId = r.string(u"recipe_id"_s);
            // Rows arrive with the lowest sort_order first, so the first one seen for a recipe
            // wins: of links ordered 0 and 1, the one at 0 is taken. The check also covers a
            // recipe id that was passed in twice and falls into two slices.
            if (imageOf.contains(recipeId)) continue;
            const QString imageId = r.string(u"image_id"_s);
            imageOf.insert(recipeId, imageId);
            imageIds.append(imageId);
        }
    }
    qCInfo(lcMeals).noquote() << u"recipe_images query result: %1 rows"_s.arg(rowCount);
    qCInfo(lcMeals).noquote() << u"Primary images found: %1"_s.arg(imageOf.size());
    if (imageIds.isEmpty()) {
        qCInfo(lcMeals).noquote() << u"No primary images found, returning empty"_s;
        co_return result;
    }
    // Nothing is caught here, unlike in runGetImageUrl: an exception from the batch lookup reaches
    // the caller.
    const QHash<QString, QString> urls = co_await self._urls->batchGetAlbumImageUrls(imageIds);
    for (auto it = imageOf.cbegin(); it != imageOf.cend(); ++it) {
        // Looks up without inserting, so an image with no address is passed over and does not
        // become an empty text.
        const auto url = urls.constFind(it.value());
        if (url != urls.cend()) result.insert(it.key(), url.value());
    }
    qCInfo(lcMeals).noquote() << u"Returning %1 image URLs"_s.arg(result.size());
    co_return result;
}

QCoro::Task<std::optional<QString>> MealDataSource::getImageUrl(QString imageId) {
    return runGetImageUrl(*this, std::move(imageId));
}

// The await has to stay inside the try, since the service's exception surfaces there. A failure is
// logged and then looks the same to the caller as an image with no address.
QCoro::Task<std::optional<QString>> MealDataSource::runGetImageUrl(MealDataSource self, QString imageId) {
    try {
        co_return co_await self._urls->getAlbumImageUrl(imageId);
    } catch (const std::exception &e) {
        qCWarning(lcMeals).noquote() << "getImageUrl failed:" << Exception::textOf(e);
        co_return std::nullopt;
    }
}

// --- writes ---------------------------------------------------------------------------------------

QCoro::Task<MealPlan> MealDataSource::createMealPlan(MealPlan plan) { return runCreateMealPlan(*this, std::move(plan)); }

QCoro::Task<MealPlan> MealDataSource::runCreateMealPlan(MealDataSource self, MealPlan plan) {
    const Timestamp now = Timestamp::nowUtc();
    // The caller's plan is left alone; the copy gets the id and times. That copy is both written
    // and returned, so the caller receives the id without a second read.
    const MealPlan stored = plan.copyWith([&](MealPlan::Fields &f) {
        f.id = newIdIfEmpty(f.id);
        f.createdAt = now;
        f.updatedAt = now;
    });
    co_await insertOnce(self.client(), kPlans, planRow(stored, now.toIso8601()));
    co_return stored;
}

// The common path for updates and soft deletes: only the columns in `patch` are sent, for the row
// with this id. Everything is taken by value because the callers return the task at once and their
// locals are gone while it runs.
QCoro::Task<void> MealDataSource::runPatch(MealDataSource self, QString table, QString id, QJsonObject patch) {
    co_await self.client()->from(table).update(patch).eq(u"id"_s, id).execute();
}

// A soft delete: the row stays in the table, and runFetchMealPlans passes over it once deleted_at
// is set.
QCoro::Task<void> MealDataSource::deleteMealPlan(QString id) {
    const QString now = Timestamp::nowUtc().toIso8601();
    return runPatch(*this, kPlans, std::move(id), stampPatch(u"deleted_at"_s, now, now));
}

QCoro::Task<Recipe> MealDataSource::createRecipe(Recipe recipe) { return runCreateRecipe(*this, std::move(recipe)); }

QCoro::Task<Recipe> MealDataSource::runCreateRecipe(MealDataSource self, Recipe recipe) {
    const Timestamp now = Timestamp::nowUtc();
    // Any times the recipe carried are replaced by `now`, which recipeRow also receives, so the
    // returned recipe and the stored row agree.
    const Recipe stored = recipe.copyWith([&](Recipe::Fields &f) {
        f.id = newIdIfEmpty(f.id);
        f.createdAt = now;
        f.updatedAt = now;
    });
    // The client-made id is kept for a retry of a save: the recipe is stored once.
    co_await insertOnce(self.client(), kRecipes, recipeRow(stored, now.toIso8601()));
    co_return stored;
}

QCoro::Task<void> MealDataSource::updateRecipe(Recipe recipe) {
    // Sends the whole set of editable columns, not a difference. A field left empty in `recipe`
    // therefore clears the stored value, so callers must pass a complete recipe.
    QJsonObject patch = recipeColumns(recipe);
    patch.insert(u"updated_at"_s, Timestamp::nowUtc().toIso8601());
    return runPatch(*this, kRecipes, recipe.id(), patch);
}

// Marks only the recipe row. Its steps, ingredients and image links are not touched here.
QCoro::Task<void> MealDataSource::deleteRecipe(QString id) {
    const QString now = Timestamp::nowUtc().toIso8601();
    // A new recipe set aside after its save failed comes back when that save is tried again.
    changedAfterCreate(kRecipes, id, QJsonObject{{u"deleted_at"_s, now}});
    // The id is moved away only in this last call, after changedAfterCreate has used it.
    return runPatch(*this, kRecipes, std::move(id), stampPatch(u"deleted_at"_s, now, now));
}

// Despite the name it stores the value it is given and does not flip the present one: calling it
// twice with true leaves the recipe a favorite.
QCoro::Task<void> MealDataSource::toggleFavorite(QString id, bool isFavorite) {
    return runPatch(*this, kRecipes, std::move(id),
                    stampPatch(u"is_favorite"_s, isFavorite, Timestamp::nowUtc().toIso8601()));
}

// Moves updated_at along with last_used_at, so using a recipe also counts as a change to its row.
QCoro::Task<void> MealDataSource::updateLastUsedAt(QString id) {
    const QString now = Timestamp::nowUtc().toIso8601();
    return runPatch(*this, kRecipes, std::move(id), stampPatch(u"last_used_at"_s, now, now));
}

QCoro::Task<RecipeStep> MealDataSource::createStep(RecipeStep step) { return runCreateStep(*this, std::move(step)); }

// Adds one step with the step number it came with. Unlike replaceRecipeContents, it does no
// renumbering against the recipe's other steps.
QCoro::Task<RecipeStep> MealDataSource::runCreateStep(MealDataSource self, RecipeStep step) {
    const Timestamp now = Timestamp::nowUtc();
    const RecipeStep stored = step.copyWith([&](RecipeStep::Fields &f) {
        f.id = newIdIfEmpty(f.id);
        f.createdAt = now;
        f.updatedAt = now;
    });
    co_await insertOnce(self.client(), kSteps, withTimes(stepRow(stored), now.toIso8601()));
    co_return stored;
}

QCoro::Task<RecipeIngredient> MealDataSource::createIngredient(RecipeIngredient ingredient) {
    return runCreateIngredient(*this, std::move(ingredient));
}

// The ingredient's own sort order is stored unchanged; only an empty id and the two times are
// filled in.
QCoro::Task<RecipeIngredient> MealDataSource::runCreateIngredient(MealDataSource self, RecipeIngredient ingredient) {
    const Timestamp now = Timestamp::nowUtc();
    const RecipeIngredient stored = ingredient.copyWith([&](RecipeIngredient::Fields &f) {
        f.id = newIdIfEmpty(f.id);
        f.createdAt = now;
        f.updatedAt = now;
    });
    co_await insertOnce(self.client(), kIngredients, withTimes(ingredientRow(stored), now.toIso8601()));
    co_return stored;
}

QCoro::Task<void> MealDataSource::replaceRecipeContents(QString recipeId, QList<RecipeIngredient> ingredients,
                                                        QList<RecipeStep> steps) {
    // The id travels twice: inside the arguments for the server function, and on its own for the
    // row-by-row path, which filters its queries by it.
    return runReplaceContents(*this, recipeId, contentsArguments(recipeId, ingredients, steps));
}

QCoro::Task<void> MealDataSource::runReplaceContents(MealDataSource self, QString recipeId, QJsonObject arguments) {
    SupabaseClient *client = self.client();
    const QString function = u"replace_recipe_contents"_s;
    // Offers two ways to do the same save: the server function, and the row-by-row replacement for
    // when it cannot be used. The lambdas capture locals by reference, which holds because this
    // coroutine's frame stays alive until the awaited call has finished.
    co_await OptionalRpc::call<void>(
        client, function, [&] { return client->rpc(function, arguments).execute(); },
        [&] { return replaceContentsByRows(client, recipeId, arguments); });
}

// Really deletes rows, with no deleted_at stamp to undo. With links a, b and c and `keepId` b, a
// and c go; without a `keepId` every row of the recipe in that table goes.
QCoro::Task<void> MealDataSource::runDeleteChildren(MealDataSource self, QString table, QString recipeId,
                                                    std::optional<QString> keepId) {
    PostgrestQuery q = self.client()->from(table).delete_().eq(u"recipe_id"_s, recipeId);
    if (keepId) q.neq(u"id"_s, *keepId);
    co_await q.execute();
}

QCoro::Task<void> MealDataSource::deleteAllSteps(QString recipeId) {
    return runDeleteChildren(*this, kSteps, std::move(recipeId), std::nullopt);
}

QCoro::Task<void> MealDataSource::deleteAllIngredients(QString recipeId) {
    return runDeleteChildren(*this, kIngredients, std::move(recipeId), std::nullopt);
}

// `keepLinkId` is compared with the id of the link row, not with the image id. Only links are
// deleted; the app_images rows and the stored files are left as they are.
QCoro::Task<void> MealDataSource::deleteAllImages(QString recipeId, std::optional<QString> keepLinkId) {
    return runDeleteChildren(*this, kImages, std::move(recipeId), std::move(keepLinkId));
}

// Shared by recipe and step pictures. The order matters: the app_images row holds the object key
// the upload returns, so it is written last, and a failed upload leaves no row behind.
QCoro::Task<MealDataSource::Uploaded> MealDataSource::runUpload(MealDataSource self, QString filePath,
                                                                QString recipeId, QString what) {
    const auto groupId = co_await self._preferences.loadGroupId();
    const auto memberId = co_await self._preferences.loadUserId();
    // Reads answer a missing household with an empty result, but here it is an error, because the
    // stored row needs both ids.
    if (!groupId || !memberId) {
        throw Exception(u"Group or User not found"_s);
    }
    const QFileInfo info(filePath);
    // Also refuses a folder, since isFile is true only for an existing regular file.
    if (!info.isFile()) {
        throw Exception(u"File not found: "_s + filePath);
    }
    const QString imageId = Uuid::v4();
    const qint64 size = info.size();
    const QString mime = mimeTypeOf(filePath);
    // The size is logged in units of 1024 × 1024 bytes with one decimal: 3145728 bytes appear as
    // 3.0MB.
    qCInfo(lcMeals).noquote() << u"Uploading %1 image: %2 (%3MB)"_s.arg(what, imageId)
                                     .arg(static_cast<double>(size) / (1024.0 * 1024.0), 0, 'f', 1);
    // The bytes go as they are: a picture this client cannot show (HEIC) still uploads.
    const QString key = co_await self._storage->uploadToR2Multipart(recipeId, filePath, imageId, *groupId, kBucket);
    // Taken after the upload has finished, so uploaded_at does not lie before the bytes were
    // stored. It is returned in Uploaded for the link row to reuse.
    const QString now = Timestamp::nowUtc().toIso8601();
    co_await insertOnce(self.client(), kAppImagesTable, appImageRow(imageId, *groupId, key, size, mime, *memberId, now));
    co_return Uploaded{imageId, key, now};
}

QCoro::Task<RecipeImage> MealDataSource::uploadRecipeImage(QString filePath, QString recipeId) {
    return runUploadRecipeImage(*this, std::move(filePath), std::move(recipeId));
}

QCoro::Task<RecipeImage> MealDataSource::runUploadRecipeImage(MealDataSource self, QString filePath,
                                                              QString recipeId) {
    try {
        const Uploaded up = co_await runUpload(self, filePath, recipeId, u"recipe"_s);
        // The link's id is made from the two ids it joins, not drawn at random as the image id is.
        const QString linkId = linkRowId({recipeId, up.imageId});
        co_await insertOnce(self.client(), kImages, imageLinkRow(linkId, recipeId, up.imageId, up.now));
        qCInfo(lcMeals) << "Recipe image upload completed";
        // Built from the same values as the link row just written, which saves reading it back.
        // The times are parsed from the very text that was stored.
        RecipeImage::Fields f;
        f.id = linkId;
        f.recipeId = recipeId;
        f.imageId = up.imageId;
        f.sortOrder = 0;
        f.createdAt = Timestamp::tryParse(up.now);
        f.updatedAt = f.createdAt;
        co_return RecipeImage(std::move(f));
    } catch (const std::exception &e) {
        qCWarning(lcMeals).noquote() << "Failed to upload recipe image:" << Exception::textOf(e);
        // Passes the original exception on after logging it. A failed upload must reach the
        // caller, unlike a failed address lookup, which becomes nullopt.
        throw;
    }
}

QCoro::Task<QString> MealDataSource::uploadStepImage(QString filePath, QString recipeId) {
    return runUploadStepImage(*this, std::move(filePath), std::move(recipeId));
}

// Stores the picture but writes no recipe_images link and changes no step. The caller gets the
// image id and has to save it with the step itself.
QCoro::Task<QString> MealDataSource::runUploadStepImage(MealDataSource self, QString filePath, QString recipeId) {
    try {
        const Uploaded up = co_await runUpload(self, filePath, recipeId, u"step"_s);
        qCInfo(lcMeals).noquote() << "Step image upload completed:" << up.imageId;
        co_return up.imageId;
    } catch (const std::exception &e) {
        qCWarning(lcMeals).noquote() << "Failed to upload step image:" << Exception::textOf(e);
        throw;
    }
}

} // namespace kivelo
