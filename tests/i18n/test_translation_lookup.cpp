/*
 * Checks that the two ways to a translated text agree: the lookup by key path, which answers
 * nothing, a text or a function, and the typed accessors, which callTranslationAccessor reaches by
 * key index. The data-driven slots pin down the lookup's answer to odd paths, wrong argument lists
 * and exact sentences per locale. Another slot walks the whole key table and compares both ways,
 * and the last one fixes, partly at compile time, which arguments and accessors exist. The test
 * slots build their own roots and share no state, so they can run in any order.
 */
#include <QVariantMap>
#include <QtTest>

#include <vector>

#include "i18n/locale_table.h"
#include "i18n/text_argument_error.h"
#include "i18n/translations.h"

namespace kivelo {
// The index is a position in LocaleTable, and args are positional, in the order of the function's
// parameterNames(). A plain text takes an empty list.
QString callTranslationAccessor(const Translations& root, int index, const std::vector<TextArg>& args);
}

using namespace kivelo;
using namespace Qt::StringLiterals;


namespace {

// Keeps an int an int, so that rows such as {"days", 3} test number formatting. Any other type
// arrives as text, so a 64-bit number in a row would not test it.
TextArg toArg(const QVariant& value) {
  if (value.typeId() == QMetaType::Int) return TextArg(value.toInt());
  return TextArg(value.toString());
}

// A call of the kind a typed accessor gets: missing a field does not compile.
template <typename Args>
concept TakesMonthOnly = requires { Args{.month = TextArg(3)}; };
// The counterpart of the check above: without it, TakesMonthOnly could be false just because the
// month field was renamed.
template <typename Args>
concept TakesMonthAndDay = requires { Args{.month = TextArg(3), .day = TextArg(15)}; };

// The groups whose keys only the key-path lookup reaches have no accessors.
template <typename Group>
concept OffersPage = requires(const Group& g) { g.page(); };
template <typename Group>
concept OffersProfileType = requires(const Group& g) { g.profileType(); };
// Checked both ways in argumentTypes(): the meal group must lack category() while the shopping
// group has it, which shows that the concept can hold at all.
template <typename Group>
concept OffersCategory = requires(const Group& g) { g.category(); };
template <typename Group>
concept OffersMaintenance = requires(const Group& g) { g.maintenance(); };

// The trailing dot keeps each prefix to its own group: "settings.page." would not match a key like
// "settings.pageSize". Keys matched here are never compared with an accessor, so a prefix too many
// silently drops checks.
bool lookupOnly(const QString& path) {
  for (const char* group : {"settings.page.", "settings.member.profileType.", "meal.category.", "update.maintenance."})
    if (path.startsWith(QLatin1String(group))) return true;
  return false;
}

}  // namespace

// QtTest pairs a slot with its _data twin by name: contract() runs once per row of
// contract_data(), while argumentsInAnyOrder() has no twin and runs once.
class TestTranslationLookup : public QObject {
  Q_OBJECT

 private slots:
  void contract_data();
  void contract();
  void wrongCalls_data();
  void wrongCalls();
  void argumentsInAnyOrder();
  void accessorsEqualLookup();
  void tellingTexts_data();
  void tellingTexts();
  void argumentTypes();
};

// The rows probe the edges of a valid path: the match is exact, with no trimming and no case
// folding, and a group is not itself a key.
void TestTranslationLookup::contract_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("kind");  // none, text or function

  QTest::newRow("empty") << QString() << "none";
  QTest::newRow("top-level group") << "common" << "none";
  QTest::newRow("sub-group") << "calendar.event" << "none";
  QTest::newRow("upper-case first letter") << "Common.save" << "none";
  QTest::newRow("all upper case") << "COMMON.SAVE" << "none";
  QTest::newRow("trailing blank") << "common.save " << "none";
  QTest::newRow("leading blank") << " common.save" << "none";
  QTest::newRow("trailing dot") << "common.save." << "none";
  QTest::newRow("extra segment") << "common.save.title" << "none";
  QTest::newRow("first key") << "common.save" << "text";
  QTest::newRow("last key") << "holidayLanguageType.japan" << "text";
  QTest::newRow("four segments") << "settings.member.profileType.pet" << "text";
  // contract() calls a function with the single argument "days", so another function row must take
  // exactly that parameter.
  QTest::newRow("function") << "common.daysAgo" << "function";
  QTest::newRow("a key of our own") << "note.link.title" << "none";
}

// Every locale's root answers from its own table with the same key set and kinds.
void TestTranslationLookup::contract() {
  QFETCH(QString, path);
  QFETCH(QString, kind);
  for (AppLocale locale : kAppLocales) {
    const Translations root = Translations::build(locale);
    // The checks below compare kinds, not wording, so a root built for the wrong locale would
    // otherwise go unnoticed.
    QCOMPARE(root.meta().locale, locale);
    const LookupResult result = root[path];
    const QString got = result.isNone() ? "none" : result.isText() ? "text" : "function";
    QVERIFY2(got == kind, qPrintable(appLocaleName(locale) + ": " + got));
    if (result.isText()) {
      QVERIFY(!result.text().isEmpty());
      // A plain text is the stored constant, not a copy.
      QCOMPARE(root[path].text().constData(), result.text().constData());
    }
    if (result.isFunction()) {
      const LookupResult again = root[path];
      QCOMPARE(again.function()({{u"days"_s, 3}}), result.function()({{u"days"_s, 3}}));
    }
  }
}

// The function under test takes just "days". The last two rows do supply it, so there the surplus
// argument alone must cause the exception.
void TestTranslationLookup::wrongCalls_data() {
  QTest::addColumn<QStringList>("names");
  QTest::newRow("missing") << QStringList();
  QTest::newRow("other name only") << QStringList{"day"};
  QTest::newRow("extra") << QStringList{"days", "hours"};
  QTest::newRow("duplicate") << QStringList{"days", "days"};
}

void TestTranslationLookup::wrongCalls() {
  QFETCH(QStringList, names);
  std::vector<NamedTextArg> args;
  for (const QString& name : names) args.push_back({name, TextArg(3)});
  for (AppLocale locale : kAppLocales) {
    // The root is a temporary, gone before f is called, so a TextFunction must not depend on the
    // root it came from.
    const TextFunction f = Translations::build(locale)[u"common.daysAgo"].function();
    QVERIFY_THROWS_EXCEPTION(TextArgumentError, f.call(args));
  }
}

// Arguments are bound by name: if position counted, 25 would land in the place of points and the
// result would differ from the accessor's. None of 100, 4 and 25 contains another, so one number
// can't hide that another is missing.
void TestTranslationLookup::argumentsInAnyOrder() {
  for (AppLocale locale : kAppLocales) {
    const Translations root = Translations::build(locale);
    const TextFunction f = root[u"chore.collaborativeFormula"].function();
    QCOMPARE(f.parameterNames(), (QStringList{"points", "count", "perPerson"}));
    const QString reversed = f({{u"perPerson"_s, 25}, {u"count"_s, 4}, {u"points"_s, 100}});
    QCOMPARE(reversed, root.chore().collaborativeFormula({.points = 100, .count = 4, .perPerson = 25}));
    QVERIFY(reversed.contains(u"100") && reversed.contains(u"4") && reversed.contains(u"25"));

    // One argument used at two places is inserted at both.
    const QString example = root[u"household.closingDate.example"].function()({{u"day"_s, 25}});
    QCOMPARE(example.count(u"25"), 2);
    QVERIFY(!example.contains(u'{'));
  }
}

// Catches generator mix-ups of key indexes, parameter order or names: every typed accessor must
// give what the lookup gives, for every key of every locale.
void TestTranslationLookup::accessorsEqualLookup() {
  // 934 keys plus our own, only for texts a screen shows that no given key holds: those have
  // typed accessors only, and the key-path lookup answers nothing for them.
  const QStringList own{
      u"calendar.recurrence.deleteOptionThis"_s, u"calendar.recurrence.deleteOptionNext"_s,
      u"calendar.recurrence.deleteOptionAll"_s, u"calendar.recurrence.deleteOptionThisHint"_s,
      u"calendar.recurrence.deleteOptionNextHint"_s, u"calendar.recurrence.deleteOptionAllHint"_s,
      u"note.styleNormal"_s, u"note.styleHeading1"_s, u"note.styleHeading2"_s,
      u"note.styleHeading3"_s, u"update.cannotVerifyMessage"_s,
      u"note.link.title"_s, u"note.link.text"_s, u"note.link.address"_s, u"note.link.apply"_s, u"note.link.invalid"_s,
  };
  // With the 16 keys above the table must hold 950. A new key fails here until it is added to the
  // list or the fixed count is raised.
  QCOMPARE(LocaleTable::keyCount(), 934 + int(own.size()));
  // Checked in English only; contract() checks note.link.title in every locale.
  for (const QString& key : own) QVERIFY2(!Translations::build(AppLocale::en)[key], qPrintable(key));
  for (AppLocale locale : kAppLocales) {
    const Translations root = Translations::build(locale);
    int functions = 0;
    for (int i = 0; i < LocaleTable::keyCount(); ++i) {
      const QString path = LocaleTable::keyPath(i);
      if (own.contains(path)) continue;
      const LookupResult result = root[path];
      QVERIFY2(result, qPrintable(path));
      // There is no accessor to compare with, but the functions among these keys still count
      // towards the total below.
      if (lookupOnly(path)) {
        if (!result.isText()) ++functions;
        continue;
      }
      if (result.isText()) {
        QCOMPARE(callTranslationAccessor(root, i, {}), result.text());
        continue;
      }
      ++functions;
      // Distinct values per parameter, so swapped arguments show.
      std::vector<TextArg> positional;
      // Both lists are filled from the same names, so for chore.collaborativeFormula the
      // positional one is <points>, <count>, <perPerson>. An accessor with another parameter order
      // puts a marker in the wrong place.
      std::vector<NamedTextArg> named;
      const QStringList names = result.function().parameterNames();
      for (const QString& name : names) {
        positional.emplace_back(QStringLiteral("<%1>").arg(name));
        named.push_back({name, TextArg(QStringLiteral("<%1>").arg(name))});
      }
      const QString text = result.function().call(named);
      // Both ways could drop the same parameter and still agree, so each marker is also looked for
      // in the text.
      for (const QString& name : names) QVERIFY2(text.contains(QStringLiteral("<%1>").arg(name)), qPrintable(path));
      QCOMPARE(callTranslationAccessor(root, i, positional), text);
    }
    // Counted afresh per locale, so a key that is a function in one locale and a plain text in
    // another changes the total.
    QCOMPARE(functions, 98);
  }
}

// The expected sentences are written out by hand: comparing lookup with accessor can't show a
// wrong text that both share.
void TestTranslationLookup::tellingTexts_data() {
  QTest::addColumn<AppLocale>("locale");
  QTest::addColumn<QString>("path");
  QTest::addColumn<QVariantMap>("args");
  QTest::addColumn<QString>("expected");

  // Rows for plain texts must use this empty map, as tellingTexts() fails a text that is given
  // arguments.
  const QVariantMap none;
  QTest::newRow("en save") << AppLocale::en << "common.save" << none << "Save";
  QTest::newRow("ru save") << AppLocale::ru << "common.save" << none << "Сохранить";
  QTest::newRow("tr save") << AppLocale::tr << "common.save" << none << "Kaydet";
  QTest::newRow("zhCn save") << AppLocale::zhCn << "common.save" << none << "保存";
  QTest::newRow("zhTw save") << AppLocale::zhTw << "common.save" << none << "儲存";
  QTest::newRow("ru last key") << AppLocale::ru << "holidayLanguageType.japan" << none << "Япония";
  QTest::newRow("en days ago") << AppLocale::en << "common.daysAgo" << QVariantMap{{"days", 3}} << "3 days ago";
  QTest::newRow("en no plural") << AppLocale::en << "common.daysAgo" << QVariantMap{{"days", 1}} << "1 days ago";
  QTest::newRow("ru days ago") << AppLocale::ru << "common.daysAgo" << QVariantMap{{"days", 3}}
                               << "3 дней назад";
  QTest::newRow("ru keeps English") << AppLocale::ru << "common.completedCount"
                                    << QVariantMap{{"completed", 2}, {"total", 5}} << "2/5 completed";
  QTest::newRow("zhCn completed") << AppLocale::zhCn << "common.completedCount"
                                  << QVariantMap{{"completed", 2}, {"total", 5}} << "已完成2/5";
  // QVariantMap sorts by key, so tellingTexts() passes day before month whatever the order here.
  // The place in the sentence comes from the locale's text: "3 15" in English, "15 3" in Russian.
  const QVariantMap date{{"month", 3}, {"day", 15}};
  QTest::newRow("en month first") << AppLocale::en << "calendar.recurrence.yearlyDate" << date << "3 15 each year";
  QTest::newRow("ru day first") << AppLocale::ru << "calendar.recurrence.yearlyDate" << date << "15 3 каждый год";
  QTest::newRow("tr") << AppLocale::tr << "calendar.recurrence.yearlyDate" << date << "Her yil 3 15";
  QTest::newRow("zhCn run together") << AppLocale::zhCn << "calendar.recurrence.yearlyDate" << date << "每年315";
  const QVariantMap reward{{"title", "Cake"}, {"points", 50}};
  QTest::newRow("en title first") << AppLocale::en << "chore.reward.exchangeConfirm" << reward
                                  << "Exchange \"Cake\" for 50 pt?";
  QTest::newRow("zhCn points first") << AppLocale::zhCn << "chore.reward.exchangeConfirm" << reward
                                     << "确定要用50积分兑换「Cake」吗？";
  QTest::newRow("zhTw full-width") << AppLocale::zhTw << "chore.countLabel" << QVariantMap{{"count", 7}} << "（7）";
  const QVariantMap day25{{"day", 25}};
  QTest::newRow("en one argument twice")
      << AppLocale::en << "household.closingDate.example" << day25
      << "Example: Each month is calculated from day after the 25 to the 25 of the next month";
  QTest::newRow("tr one argument twice")
      << AppLocale::tr << "household.closingDate.example" << day25
      << "Örnek: Her ay, 25'den sonraki günden bir sonraki ayın 25'ine kadar hesaplanır";
  QTest::newRow("zhCn one argument twice") << AppLocale::zhCn << "household.closingDate.example" << day25
                                           << "示例：每月从25日的第二天计算到下个月25日";
  // Formatting the number by locale would give "1,000" here.
  QTest::newRow("no digit grouping") << AppLocale::en << "shopping.completed" << QVariantMap{{"count", 1000}}
                                     << "Completed (1000)";
  QTest::newRow("ru no plus sign") << AppLocale::ru << "dashboard.moreItems" << QVariantMap{{"count", 2}}
                                   << "ещё 2";
  // An empty value still counts as a given argument, and the blank before it stays.
  QTest::newRow("empty argument") << AppLocale::en << "update.latestVersion" << QVariantMap{{"version", ""}}
                                  << "Latest version: ";
  QTest::newRow("trailing blank") << AppLocale::en << "error.prefix" << none << "Error: ";
  QTest::newRow("zhTw full-width colon") << AppLocale::zhTw << "error.prefix" << none << "錯誤：";
  QTest::newRow("two line breaks") << AppLocale::en << "shopping.item.nameHint" << none
                                   << "Milk\nBread\nEggs ? 6 pack";
  // The value holds markup, braces and a backslash followed by the letter n. Inserted text is
  // neither escaped, nor unescaped, nor searched for placeholders.
  QTest::newRow("inserted unchanged") << AppLocale::tr << "household.category.deleteConfirm"
                                      << QVariantMap{{"name", "<b>{x}</b> \\n"}}
                                      << "\"<b>{x}</b> \\n\" silmek istediginizden emin misiniz?\n"
                                         "Ilgili gider verileri silinmeyecek.";
  QTest::newRow("emoji") << AppLocale::zhTw << "household.category.emojiHint" << none << "例如：🍔";
}

void TestTranslationLookup::tellingTexts() {
  QFETCH(AppLocale, locale);
  QFETCH(QString, path);
  QFETCH(QVariantMap, args);
  QFETCH(QString, expected);
  const LookupResult result = Translations::build(locale)[path];
  if (result.isText()) {
    QVERIFY(args.isEmpty());
    QCOMPARE(result.text(), expected);
    return;
  }
  std::vector<NamedTextArg> named;
  for (auto it = args.cbegin(); it != args.cend(); ++it) named.push_back({it.key(), toArg(it.value())});
  QCOMPARE(result.function().call(named), expected);
}

void TestTranslationLookup::argumentTypes() {
  const Translations en = Translations::build(AppLocale::en);
  QCOMPARE(en.common().daysAgo(-2), u"-2 days ago"_s);
  // The largest unsigned 64-bit value: a detour through a signed type would print -1.
  QCOMPARE(en.common().daysAgo(qulonglong(18446744073709551615ULL)), u"18446744073709551615 days ago"_s);
  QCOMPARE(en.common().daysAgo(u"three"_s), u"three days ago"_s);
  QCOMPARE(en.common().daysAgo("3"), u"3 days ago"_s);
  // The emoji is one code point (two UTF-16 units) in every complete locale.
  for (AppLocale locale : {AppLocale::en, AppLocale::ru, AppLocale::tr, AppLocale::zhCn, AppLocale::zhTw}) {
    // Compared as whole code points, because in UTF-16 the emoji is the pair D83C DF54 and no
    // single unit equals 0x1F354.
    const QList<uint> ucs4 = Translations::build(locale).household().category().emojiHint().toUcs4();
    QCOMPARE(std::count(ucs4.begin(), ucs4.end(), 0x1F354u), 1);
  }
  // This is what makes a forgotten field a compile error: a field left out of a braced Args would
  // need a default TextArg. The next two need explicit exclusion, since double and bool convert to
  // int by themselves.
  static_assert(!std::is_default_constructible_v<TextArg>);
  static_assert(!std::is_constructible_v<TextArg, double>);
  static_assert(!std::is_constructible_v<TextArg, bool>);
  static_assert(TakesMonthAndDay<TranslationsCalendarRecurrence::YearlyDateArgs>);
  static_assert(!TakesMonthOnly<TranslationsCalendarRecurrence::YearlyDateArgs>);
  // The four groups that only the lookup reaches: their texts are there, their accessors are not.
  QCOMPARE(en[u"settings.member.profileType.pet"_s].text(), u"Pet"_s);
  QVERIFY(en[u"update.maintenance.description"_s]);
  static_assert(!OffersPage<TranslationsSettings> && !OffersProfileType<TranslationsSettingsMember>);
  static_assert(!OffersCategory<TranslationsMeal> && !OffersMaintenance<TranslationsUpdate>);
  static_assert(OffersCategory<TranslationsShopping>);
}

// No slot needs a window or fonts, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestTranslationLookup)
#include "test_translation_lookup.moc"
