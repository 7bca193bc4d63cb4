#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kivelo {

enum class MealSlot { breakfast, lunch, dinner };

// The wire text: the value's name.
QString toWire(MealSlot value);
// The value of a wire text, matched exactly (case matters); nothing for any other text.
std::optional<MealSlot> mealSlotFromWire(const QString &wire);
// Every wire text in declaration order.
QStringList mealSlotWireNames();
// "MealSlot." followed by the value's name.
QString toString(MealSlot value);

} // namespace kivelo
