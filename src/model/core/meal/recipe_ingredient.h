#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <utility>

namespace kivelo {

// One ingredient line of a recipe. The amount is either a number with a unit (`quantity` and
// `unit`, for the recipe's servings; these scale) or free text (`amount`, e.g. "適量"; never scaled).
class RecipeIngredient {
public:
    struct Fields {
        QString id = {};
        QString recipeId = {};
        QString name = {};
        std::optional<double> quantity = {};
        std::optional<QString> unit = {};
        std::optional<QString> amount = {};
        std::optional<QString> note = {};
        std::optional<QString> category = {};
        int sortOrder = 0;
        std::optional<Timestamp> createdAt = {};
        std::optional<Timestamp> updatedAt = {};
    };

    explicit RecipeIngredient(Fields fields);

    // A `recipe_ingredients` row; fails with RecordFormatException naming the key and this record.
    static RecipeIngredient fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const RecipeIngredient &other) const;

    template<typename Change>
    RecipeIngredient copyWith(Change change) const {
        Fields f = _f;
        change(f);
        return RecipeIngredient(std::move(f));
    }

    // The amount to show for `targetServings` when the amounts are written for `baseServings`:
    // quantity × target ÷ base with its unit ("300g", "1と1/2個", "66.7ml"); the quantity
    // unscaled when the base is 0 or less; otherwise the free-text amount unchanged, or the empty
    // text (a quantity without a unit is not shown). A value beyond the largest number shows its
    // unit alone.
    QString getScaledAmount(int baseServings, int targetServings) const;
    // A value written with its unit: whole numbers as integers, a few common fractions as
    // fractions, anything else with one decimal.
    static QString formatQuantityWithUnit(double value, const QString &unit);
    // The fraction text of a value within 0.01 of a table entry, else nothing.
    static std::optional<QString> toFraction(double value);

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &recipeId() const { return _f.recipeId; }
    const QString &name() const { return _f.name; }
    const std::optional<double> &quantity() const { return _f.quantity; }
    const std::optional<QString> &unit() const { return _f.unit; }
    const std::optional<QString> &amount() const { return _f.amount; }
    const std::optional<QString> &note() const { return _f.note; }
    const std::optional<QString> &category() const { return _f.category; }
    int sortOrder() const { return _f.sortOrder; }
    const std::optional<Timestamp> &createdAt() const { return _f.createdAt; }
    const std::optional<Timestamp> &updatedAt() const { return _f.updatedAt; }

private:
    Fields _f;
};

size_t qHash(const RecipeIngredient &value, size_t seed = 0);

} // namespace kivelo
