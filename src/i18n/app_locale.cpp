/*
 * Maps locale names from outside onto the fixed set of interface locales and gives each of those
 * its codes. `matchLanguageTag` takes strict tags and `matchDeviceLocale` takes looser system
 * spellings; both split the name into language, script and country and leave the choice to
 * `matchAppLocale`. That choice compares codes case-sensitively, so the callers must deliver
 * lower-case languages and upper-case countries. Input that cannot be matched ends in `en` rather
 * than an error.
 */
#include "i18n/app_locale.h"

#include <QRegularExpression>

namespace kivelo {

namespace {

struct LocaleInfo {
  const char* name;
  const char* language;
  const char* country;
};

// `info()` indexes this table with the enum value, so the rows must keep the order of `AppLocale`;
// a row out of place would give a locale the codes of another one.
constexpr LocaleInfo kInfo[] = {
    {"en", "en", ""}, {"ar", "ar", ""}, {"de", "de", ""},     {"es", "es", ""},
    {"fr", "fr", ""}, {"hi", "hi", ""}, {"id", "id", ""},     {"it", "it", ""},
    {"ja", "ja", ""}, {"ko", "ko", ""}, {"pt", "pt", ""},     {"ru", "ru", ""},
    {"tr", "tr", ""}, {"zhCn", "zh", "CN"}, {"zhTw", "zh", "TW"},
};

const LocaleInfo& info(AppLocale locale) { return kInfo[static_cast<int>(locale)]; }

// Codes that were retired in favour of another one; systems still report some of them.
QString currentLanguageCode(const QString& code) {
  if (code == u"in") return QStringLiteral("id");
  if (code == u"iw") return QStringLiteral("he");
  if (code == u"ji") return QStringLiteral("yi");
  if (code == u"jw") return QStringLiteral("jv");
  if (code == u"mo") return QStringLiteral("ro");
  return code;
}

QString currentRegionCode(const QString& code) {
  if (code == u"BU") return QStringLiteral("MM");
  if (code == u"DD") return QStringLiteral("DE");
  if (code == u"FX") return QStringLiteral("FR");
  if (code == u"TP") return QStringLiteral("TL");
  if (code == u"YD") return QStringLiteral("YE");
  if (code == u"ZR") return QStringLiteral("CD");
  return code;
}

// Accepts ASCII letters only, and an empty view passes, so callers check the length as well.
bool isLetters(QStringView s) {
  for (QChar c : s) {
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) return false;
  }
  return true;
}

bool isDigits(QStringView s) {
  for (QChar c : s) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

}  // namespace

QString appLocaleName(AppLocale locale) { return QString::fromLatin1(info(locale).name); }
QString languageCode(AppLocale locale) { return QString::fromLatin1(info(locale).language); }
QString countryCode(AppLocale locale) { return QString::fromLatin1(info(locale).country); }

QString languageTag(AppLocale locale) {
  const QString country = countryCode(locale);
  return country.isEmpty() ? languageCode(locale) : languageCode(locale) + u'-' + country;
}

QLocale toQLocale(AppLocale locale) { return QLocale(languageTag(locale)); }

bool isRightToLeft(AppLocale locale) { return locale == AppLocale::ar; }

// Tries the exact pair first, then the language alone, then the country alone. "pt" with "BR" has
// no exact row, but `pt` is the only locale of its language and wins.
AppLocale matchAppLocale(QStringView language, QStringView script, QStringView country) {
  // Exact: same language and country; no supported locale carries a script.
  if (script.isEmpty()) {
    for (AppLocale l : kAppLocales) {
      if (languageCode(l) == language && countryCode(l) == country) return l;
    }
  }
  AppLocale first = AppLocale::en;
  int candidates = 0;
  for (AppLocale l : kAppLocales) {
    if (languageCode(l) != language) continue;
    // Keeps the first hit in table order while counting them all; the count decides below whether
    // the language alone settles the choice.
    if (candidates++ == 0) first = l;
  }
  if (candidates == 1) return first;
  if (candidates == 0) {
    // A language without a locale can still match by country: "nl" with "TW" gives `zhTw`. An
    // empty country equals that of `en`, the first entry, so "nl" alone gives `en`.
    for (AppLocale l : kAppLocales) {
      if (countryCode(l) == country) return l;
    }
    return AppLocale::en;
  }
  // Reached with several locales of one language, in practice Chinese. The exact search above is
  // skipped when there is a script, so "zh", "Hant", "TW" finds `zhTw` here, while a bare "zh"
  // falls through to `zhCn`.
  if (!country.isEmpty()) {
    for (AppLocale l : kAppLocales) {
      if (languageCode(l) == language && countryCode(l) == country) return l;
    }
  }
  return first;
}

AppLocale matchLanguageTag(QStringView tag) {
  // The groups are language, script and region; an optional group that is absent is captured as an
  // empty view, which `matchAppLocale` reads as not given.
  static const QRegularExpression pattern(QStringLiteral(
      "^([a-z]{2,3})(?:[_-]([A-Za-z]{4}))?(?:[_-]([A-Z]{2}|[0-9]{3}))?$"));
  const QRegularExpressionMatch m = pattern.match(tag);
  if (!m.hasMatch()) return AppLocale::en;
  return matchAppLocale(m.capturedView(1), m.capturedView(2), m.capturedView(3));
}

QString withCurrentCodes(QStringView tag) {
  static const QRegularExpression separator(QStringLiteral("[-_]"));
  QStringList parts = tag.toString().split(separator);
  // The separators are kept in order so the tag can be rebuilt with its own mix of "-" and "_".
  // There is always one fewer than there are parts.
  QList<QChar> separators;
  for (QChar c : tag) {
    if (c == u'-' || c == u'_') separators.append(c);
  }
  // Splitting an empty tag still yields one empty part, so index 0 exists.
  parts[0] = currentLanguageCode(parts[0]);
  for (qsizetype i = 1; i < parts.size(); ++i) {
    // Only two-character parts are looked up as regions, which leaves scripts and numeric regions
    // alone.
    if (parts[i].size() == 2) parts[i] = currentRegionCode(parts[i]);
  }
  QString result = parts[0];
  for (qsizetype i = 1; i < parts.size(); ++i) result += separators[i - 1] + parts[i];
  return result;
}

AppLocale matchDeviceLocale(QStringView systemLocale) {
  // POSIX names carry an encoding and a modifier: "de_DE.UTF-8@euro".
  QStringView name = systemLocale;
  const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[.@]")));
  if (cut >= 0) name = name.left(cut);
  const QList<QStringView> parts = name.split(QRegularExpression(QStringLiteral("[-_]")));
  if (parts.isEmpty()) return AppLocale::en;
  // Lower-casing comes before the lookup because the retired codes are listed in lower case.
  // "in_ID.UTF-8" is cut to "in_ID", becomes "id" and "ID", and matches `id`.
  const QString language = currentLanguageCode(parts.at(0).toString().toLower());
  QString script;
  QString country;
  qsizetype next = 1;
  // The script is optional: a second part that is not four letters stays at `next` and is tried as
  // the region instead.
  if (next < parts.size() && parts.at(next).size() == 4 && isLetters(parts.at(next))) {
    script = parts.at(next).toString();
    ++next;
  }
  if (next < parts.size()) {
    const QStringView region = parts.at(next);
    // A part that is neither two letters nor three digits leaves the country empty, and matching
    // goes on with the language.
    if (region.size() == 2 && isLetters(region)) {
      country = currentRegionCode(region.toString().toUpper());
    } else if (region.size() == 3 && isDigits(region)) {
      country = region.toString();
    }
  }
  return matchAppLocale(language, script, country);
}

}  // namespace kivelo
