/*
 * Maps ingredient rows through one constant table and builds the amount text shown for a number of
 * servings. getScaledAmount scales the quantity and passes it to formatQuantityWithUnit, which
 * tries a whole number, then toFraction, then one decimal. The scaled value is only turned into
 * text; the stored quantity stays as it was.
 */
#include "model/core/meal/recipe_ingredient.h"

#include "foundation/core/record_fields.h"

#include <algorithm>
#include <cmath>

namespace kivelo {

namespace {

using RecipeIngredientFields = RecipeIngredient::Fields;
using record::Read;

// Quantity, unit and amount are nullable independently of each other, so a row may hold a number
// without a unit or none of the three; getScaledAmount has to cope with each mix.
const auto kRecipeIngredientFields = record::describe<RecipeIngredientFields>(
    "RecipeIngredient",
    record::field("id", &RecipeIngredientFields::id, "id", Read::required),
    record::field("recipeId", &RecipeIngredientFields::recipeId, "recipe_id", Read::required),
    record::field("name", &RecipeIngredientFields::name, "name", Read::required),
    record::field("quantity", &RecipeIngredientFields::quantity, "quantity", Read::nullable),
    record::field("unit", &RecipeIngredientFields::unit, "unit", Read::nullable),
    record::field("amount", &RecipeIngredientFields::amount, "amount", Read::nullable),
    record::field("note", &RecipeIngredientFields::note, "note", Read::nullable),
    record::field("category", &RecipeIngredientFields::category, "category", Read::nullable),
    record::field("sortOrder", &RecipeIngredientFields::sortOrder, "sort_order", Read::orDefault | Read::anyNumber),
    record::field("createdAt", &RecipeIngredientFields::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &RecipeIngredientFields::updatedAt, "updated_at", Read::nullable));

struct FractionEntry {
    double value;
    // UTF-8 text: the mixed numbers contain "と", so it must be decoded with fromUtf8 and not as
    // Latin-1.
    const char *text;
};

// Tried in order; the first within 0.01 wins. The thirds are the rounded values on purpose.
constexpr FractionEntry kFractions[] = {
    {0.25, "1/4"},       {0.333, "1/3"},      {0.5, "1/2"},        {0.666, "2/3"},
    {0.75, "3/4"},       {1.25, "1と1/4"},    {1.333, "1と1/3"},   {1.5, "1と1/2"},
    {1.666, "1と2/3"},   {1.75, "1と3/4"},    {2.5, "2と1/2"},     {3.5, "3と1/2"},
};

} // namespace

RecipeIngredient::RecipeIngredient(Fields fields) : _f(std::move(fields)) {}

RecipeIngredient RecipeIngredient::fromJson(const QJsonObject &json) { return RecipeIngredient(kRecipeIngredientFields.readNamed(json)); }
OrderedJsonObject RecipeIngredient::toJson() const { return kRecipeIngredientFields.toJson(_f); }
QString RecipeIngredient::toString() const { return kRecipeIngredientFields.toString(_f); }
bool RecipeIngredient::operator==(const RecipeIngredient &other) const { return kRecipeIngredientFields.equal(_f, other._f); }
size_t qHash(const RecipeIngredient &value, size_t seed) { return kRecipeIngredientFields.hash(value.fields(), seed); }

// The closest entries are about 0.083 apart, so at this tolerance a value can match one entry at
// most. Widening it beyond half that gap would make the table's order matter.
std::optional<QString> RecipeIngredient::toFraction(double value) {
    for (const auto &entry : kFractions) {
        // A true third, 0.3333..., is about 0.0003 from 0.333 and gives "1/3". 2.75 has no entry
        // and gives nothing.
        if (std::abs(value - entry.value) < 0.01) {
            return QString::fromUtf8(entry.text);
        }
    }
    return std::nullopt;
}

QString RecipeIngredient::formatQuantityWithUnit(double value, const QString &unit) {
    // Must come first: infinity equals its own rounded value and would be printed as a number
    // below, and NaN would fall through to the decimal case.
    if (!std::isfinite(value)) {
        return unit;
    }
    // The comparison is exact. 300.0 gives "300", but 2.99 is not whole, matches no fraction and
    // ends up as "3.0".
    if (value == std::round(value)) {
        return QString::number(value, 'f', 0) + unit;
    }
    // Tried before the decimal form, so 1.5 becomes "1と1/2" and not "1.5".
    if (const auto fraction = toFraction(value)) {
        return *fraction + unit;
    }
    // 'f' with one digit rounds the exact binary value, so 2.35 (stored a hair above) gives 2.4;
    // an exact tie (2.25) goes to the larger tenth.
    return QString::number(value, 'f', 1) + unit;
}

// For example, 200 with unit "g" written for 2 servings and shown for 3 has the ratio 1.5 and
// gives "300g".
QString RecipeIngredient::getScaledAmount(int baseServings, int targetServings) const {
    const auto scaled = [&](double quantity) {
        // Keeps a base of 0 from dividing by zero and a negative base from flipping the sign. The
        // target is not checked: 0 servings scale the quantity to 0.
        if (baseServings <= 0) {
            return quantity;
        }
        // Without the casts, 3 / 2 would be an integer division and give 1.
        const double ratio = static_cast<double>(targetServings) / static_cast<double>(baseServings);
        return quantity * ratio;
    };
    // Tests whether the values are present, not what they are: a quantity of 0 still counts and is
    // shown with its unit.
    if (_f.quantity && _f.unit) {
        return formatQuantityWithUnit(scaled(*_f.quantity), *_f.unit);
    }
    // A quantity without a unit is never shown: without its unit the number alone would mislead.
    return _f.amount.value_or(QString());
}

} // namespace kivelo
