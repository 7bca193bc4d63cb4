#pragma once

#include <array>

#include <QLocale>
#include <QMetaType>
#include <QString>
#include <QStringView>

namespace kivelo {

// The interface locales, in their fixed order (the order locale matching walks).
enum class AppLocale {
  en,  // the base locale
  ar,
  de,
  es,
  fr,
  hi,
  id,
  it,
  ja,
  ko,
  pt,
  ru,
  tr,
  zhCn,
  zhTw,
};

inline constexpr std::array<AppLocale, 15> kAppLocales = {
    AppLocale::en, AppLocale::ar, AppLocale::de, AppLocale::es, AppLocale::fr,
    AppLocale::hi, AppLocale::id, AppLocale::it, AppLocale::ja, AppLocale::ko,
    AppLocale::pt, AppLocale::ru, AppLocale::tr, AppLocale::zhCn, AppLocale::zhTw,
};

// The value's name as written in code ("zhCn").
QString appLocaleName(AppLocale locale);
// "en" ... "zh" (both Chinese locales).
QString languageCode(AppLocale locale);
// "CN" or "TW" for the Chinese locales, empty for the others.
QString countryCode(AppLocale locale);
// The language code, followed by "-" and the country code where there is one ("zh-TW").
QString languageTag(AppLocale locale);
// The toolkit locale of the same language and country.
QLocale toQLocale(AppLocale locale);
// Whether text in this locale runs right to left.
bool isRightToLeft(AppLocale locale);

// The supported locale that best fits a locale given by its parts (lower-case language code,
// optional script, optional upper-case country or numeric region). Never fails: `en` when
// nothing fits.
AppLocale matchAppLocale(QStringView language, QStringView script, QStringView country);

// Matches a BCP 47 style tag ("pt-BR", "zh_Hant_TW") strictly: a tag that is not a lower-case
// language of two or three letters with an optional script and region gives `en`.
AppLocale matchLanguageTag(QStringView tag);

// The tag with retired language and region codes replaced by their current ones ("in-ID" ->
// "id-ID"); everything else, case included, stays as it is.
QString withCurrentCodes(QStringView tag);

// Matches the locale the operating system reports, accepting its spellings ("ja_JP.UTF-8",
// "EN-us") and replacing retired language and region codes ("in" -> "id") first.
AppLocale matchDeviceLocale(QStringView systemLocale);

}  // namespace kivelo

// Locales travel in QVariants and test data tables.
Q_DECLARE_METATYPE(kivelo::AppLocale)
