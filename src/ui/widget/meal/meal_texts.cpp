/*
 * Text helpers for the meal screens, turning a slot into its emoji and a day into a localized
 * title or a short chip label.
 */
#include "ui/widget/meal/meal_texts.h"

#include "foundation/core/timestamp.h"
#include "i18n/locale_settings.h"
#include "ui/components/ui_kit.h"

#include <QLocale>

namespace kivelo::MealTexts {

QString slotEmoji(MealSlot slot) {
    switch (slot) {
    case MealSlot::breakfast: return QStringLiteral("🌅");
    case MealSlot::lunch: return QStringLiteral("🌞");
    case MealSlot::dinner: return QStringLiteral("🌙");
    }
    // Reached only by a value outside the three cases; the caller gets a null string.
    return {};
}

QString dayTitle(QDate day, AppLocale locale) {
    // The CLDR pattern of the "MMMEd" skeleton for the locale.
    return UiKit::formatDate(Timestamp::local(day.year(), day.month(), day.day()), QStringLiteral("MMMEd"),
                             languageTag(locale));
}

QString dayTitle(QDate day) { return dayTitle(day, LocaleSettings::instance().currentLocale()); }

QString planChipText(QDate day) {
    // M and d are unpadded: 7 January gives 1/7, not 01/07.
    return QLocale(QLocale::Japanese, QLocale::Japan).toString(day, QStringLiteral("M/d(ddd)"));
}

} // namespace kivelo::MealTexts
