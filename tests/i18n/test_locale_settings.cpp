/*
 * Checks how locale names are matched to an AppLocale and how LocaleSettings switches between
 * them. The matching is tested as plain functions with tables of names. The switching tests start
 * an asynchronous request and run the event loop through QCoro::waitFor or a signal spy, since the
 * current locale changes only after the caller has returned. TranslationProvider sits on top of
 * the settings and passes their changes on, also when a LocaleChange event reaches the
 * application.
 */
#include <QSignalSpy>
#include <QtTest>
#include <qcoro/qcorotask.h>

#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

using namespace kivelo;


class TestLocaleSettings : public QObject {
  Q_OBJECT

 private slots:
  void deviceLocale_data();
  void deviceLocale();
  void languageTag_data();
  void languageTag();
  void setLocaleCompletesAsynchronously();
  void useDeviceLocaleThenFollowsSystemChanges();
  void arabicLaysOutRightToLeft();
  void lastCompletedRequestWins();
};

void TestLocaleSettings::deviceLocale_data() {
  QTest::addColumn<QString>("device");
  QTest::addColumn<AppLocale>("expected");
  QTest::newRow("ja-JP") << "ja-JP" << AppLocale::ja;
  QTest::newRow("ja") << "ja" << AppLocale::ja;
  QTest::newRow("en-GB") << "en-GB" << AppLocale::en;
  QTest::newRow("en-CN: language beats country") << "en-CN" << AppLocale::en;
  QTest::newRow("pt-BR") << "pt-BR" << AppLocale::pt;
  QTest::newRow("es-419") << "es-419" << AppLocale::es;
  QTest::newRow("zh") << "zh" << AppLocale::zhCn;
  QTest::newRow("zh-Hant-TW") << "zh-Hant-TW" << AppLocale::zhTw;
  QTest::newRow("zh-TW") << "zh-TW" << AppLocale::zhTw;
  QTest::newRow("zh-HK") << "zh-HK" << AppLocale::zhCn;
  // The region outweighs the script: Hant with TW gives zhTw, Hant with HK gives zhCn, the same as
  // plain zh-HK.
  QTest::newRow("zh-Hant-HK") << "zh-Hant-HK" << AppLocale::zhCn;
  QTest::newRow("retired code in-ID") << "in-ID" << AppLocale::id;
  QTest::newRow("POSIX name") << "tr_TR.UTF-8" << AppLocale::tr;
  QTest::newRow("unknown language") << "xx-YY" << AppLocale::en;
  QTest::newRow("unsupported nl-NL") << "nl-NL" << AppLocale::en;
  QTest::newRow("sr-Latn-RS") << "sr-Latn-RS" << AppLocale::en;
  // The region counts only once the language is unknown: ug-CN gives zhCn, while en-CN above stays
  // English. Other regions, as in nl-NL, end in English.
  QTest::newRow("unsupported language, region CN") << "ug-CN" << AppLocale::zhCn;
  QTest::newRow("unsupported language, region TW") << "nan-TW" << AppLocale::zhTw;
  QTest::newRow("C locale") << "C" << AppLocale::en;
  QTest::newRow("empty") << "" << AppLocale::en;
}

void TestLocaleSettings::deviceLocale() {
  QFETCH(QString, device);
  QFETCH(AppLocale, expected);
  QCOMPARE(matchDeviceLocale(device), expected);
}

void TestLocaleSettings::languageTag_data() {
  QTest::addColumn<QString>("tag");
  QTest::addColumn<AppLocale>("expected");
  QTest::newRow("de-CH") << "de-CH" << AppLocale::de;
  QTest::newRow("zh_Hant_TW") << "zh_Hant_TW" << AppLocale::zhTw;
  // Here a language in upper case or a tag with extensions matches nothing and falls back to
  // English.
  QTest::newRow("upper-case language") << "PT-br" << AppLocale::en;
  QTest::newRow("variant") << "ja-JP-u-ca-japanese" << AppLocale::en;
  QTest::newRow("retired code in-ID") << "in-ID" << AppLocale::id;
}

// What a change of the system locale goes through.
void TestLocaleSettings::languageTag() {
  QFETCH(QString, tag);
  QFETCH(AppLocale, expected);
  // Retired codes are replaced first, so that in-ID is matched as Indonesian.
  QCOMPARE(matchLanguageTag(withCurrentCodes(tag)), expected);
}

void TestLocaleSettings::setLocaleCompletesAsynchronously() {
  LocaleSettings settings([] { return QStringList(); });
  QVERIFY(settings.isLoaded(AppLocale::en));
  QVERIFY(!settings.isLoaded(AppLocale::ru));
  QVERIFY(!settings.followsDeviceLocale());
  QSignalSpy changed(&settings, &LocaleSettings::currentLocaleChanged);

  // Started but not awaited, so the checks below see the state before the event loop has run.
  QCoro::Task<AppLocale> task = settings.setLocale(AppLocale::ru);
  // Nothing happens within the caller's own run.
  QCOMPARE(settings.currentLocale(), AppLocale::en);
  QCOMPARE(settings.translations().common().cancel(), u"Cancel");
  QCOMPARE(changed.count(), 0);

  QCOMPARE(QCoro::waitFor(task), AppLocale::ru);
  QCOMPARE(settings.currentLocale(), AppLocale::ru);
  QCOMPARE(settings.translations().common().cancel(), u"Отмена");
  QCOMPARE(settings.translations().meta().locale, AppLocale::ru);
  QVERIFY(settings.isLoaded(AppLocale::ru));
  // It was false at the start: an explicit choice turns the following on, too.
  QVERIFY(settings.followsDeviceLocale());
  QCOMPARE(changed.count(), 1);

  // The English root still answers English whatever is current.
  QCOMPARE(Translations::build(AppLocale::en)[u"common.cancel"].text(), u"Cancel");
}

void TestLocaleSettings::useDeviceLocaleThenFollowsSystemChanges() {
  // Captured by reference, so each later assignment is what the settings read the next time they
  // ask for the system's languages.
  QStringList system{"zh-Hant-TW"};
  LocaleSettings settings([&system] { return system; });
  TranslationProvider provider(settings);
  QCOMPARE(TranslationProvider::instance(), &provider);
  QSignalSpy changed(&provider, &TranslationProvider::translationsChanged);

  // Before the start-up choice is applied, system changes are ignored.
  system = {"ru-RU"};
  QEvent event(QEvent::LocaleChange);
  QCoreApplication::sendEvent(qApp, &event);
  QTest::qWait(10); // nothing may follow: no change within this time
  QCOMPARE(settings.currentLocale(), AppLocale::en);

  // Put back before the start-up choice, which must read the list anew and not use the ignored
  // ru-RU.
  system = {"zh-Hant-TW"};
  QCOMPARE(QCoro::waitFor(settings.useDeviceLocale()), AppLocale::zhTw);
  QCOMPARE(changed.count(), 1);
  QCOMPARE(provider.locale(), AppLocale::zhTw);
  QCOMPARE(provider.qLocale().territory(), QLocale::Taiwan);
  QCOMPARE(provider.translations().common().save(), u"儲存");

  system = {"tr-TR"};
  QCoreApplication::sendEvent(qApp, &event);
  // wait() notices only signals emitted while it runs, so the change has to arrive after
  // sendEvent() has returned.
  QVERIFY(changed.wait());
  QCOMPARE(provider.locale(), AppLocale::tr);

  // A system that names no language leads to English.
  system = {};
  QCoreApplication::sendEvent(qApp, &event);
  QVERIFY(changed.wait());
  QCOMPARE(provider.locale(), AppLocale::en);
}

void TestLocaleSettings::arabicLaysOutRightToLeft() {
  LocaleSettings settings;
  QCoro::waitFor(settings.setLocale(AppLocale::ar));
  QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
  // The layout direction belongs to the whole application, so switching to German also resets it
  // for the tests that follow.
  QCoro::waitFor(settings.setLocale(AppLocale::de));
  QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

void TestLocaleSettings::lastCompletedRequestWins() {
  LocaleSettings settings;
  QCoro::Task<AppLocale> first = settings.setLocale(AppLocale::ja);
  // Requested while the first is still pending. Each task reports its own locale, but the later
  // request decides the current one, and Japanese stays loaded.
  QCoro::Task<AppLocale> second = settings.setLocale(AppLocale::ko);
  QCOMPARE(QCoro::waitFor(first), AppLocale::ja);
  QCOMPARE(QCoro::waitFor(second), AppLocale::ko);
  QCOMPARE(settings.currentLocale(), AppLocale::ko);
  QVERIFY(settings.isLoaded(AppLocale::ja));
}

// The layout direction needs a GUI application, which this macro creates.
QTEST_MAIN(TestLocaleSettings)
#include "test_locale_settings.moc"
