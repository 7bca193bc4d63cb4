#pragma once

#include "i18n/app_locale.h"
#include "model/core/meal/meal_slot.h"

#include <QDate>
#include <QString>

namespace kivelo::MealTexts {

// The fixed emoji of a slot, the same in every language.
QString slotEmoji(MealSlot slot);
// A day as weekday, month and day in the locale's own order and words ("Mon, Jan 6",
// "1月6日(月)", "Mo., 6. Jan."): the title of a cell's menu and of the select dialog.
QString dayTitle(QDate day, AppLocale locale);
// The same in the current language.
QString dayTitle(QDate day);
// The label of a day choice when adding a recipe to the plan: month/day and the Japanese
// one-character weekday ("1/7(火)") in every language.
QString planChipText(QDate day);

} // namespace kivelo::MealTexts
