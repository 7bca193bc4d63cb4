/*
 * Converts meal slots to and from their wire text. toWire is the one place here that spells the
 * names; the reverse lookup, the name list and the debug text all call it, so they can't disagree.
 */
#include "model/core/meal/meal_slot.h"

namespace kivelo {

namespace {
// A new slot needs an entry here as well as a case in toWire; without this entry its text is
// written but never recognised on reading.
constexpr MealSlot kAllSlots[] = {MealSlot::breakfast, MealSlot::lunch, MealSlot::dinner};
} // namespace

QString toWire(MealSlot value) {
    switch (value) {
    case MealSlot::breakfast: return QStringLiteral("breakfast");
    case MealSlot::lunch: return QStringLiteral("lunch");
    case MealSlot::dinner: return QStringLiteral("dinner");
    }
    return {};
}

std::optional<MealSlot> mealSlotFromWire(const QString &wire) {
    for (const auto value : kAllSlots) {
        if (wire == toWire(value)) {
            return value;
        }
    }
    return std::nullopt;
}

QStringList mealSlotWireNames() {
    QStringList names;
    for (const auto value : kAllSlots) {
        names.append(toWire(value));
    }
    return names;
}

QString toString(MealSlot value) { return QStringLiteral("MealSlot.") + toWire(value); }

} // namespace kivelo
