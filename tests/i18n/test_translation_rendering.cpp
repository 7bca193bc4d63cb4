/*
 * Shows a few translated labels in Japanese, Arabic and Hindi in a real window, checks that the
 * fonts have a glyph for each character, and saves a screenshot per locale. The locale is set
 * before the window is built, because the window is given no direction of its own and takes the
 * application's. The outcome depends on the fonts installed on the machine.
 */
#include <QDir>
#include <QLabel>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>
#include <qcoro/qcorotask.h>

#include "i18n/locale_settings.h"

using namespace kivelo;
using namespace Qt::StringLiterals;


namespace {

// Glyph index 0 is the "missing glyph" box: no installed font covers that character.
int missingGlyphs(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  // Each createLine() takes up the text after the previous line and turns invalid at the end, so
  // the loop needs no body.
  while (layout.createLine().isValid()) {
  }
  layout.endLayout();
  int missing = 0;
  // Font fallback can split a text into several runs, one font each.
  for (const QGlyphRun& run : layout.glyphRuns()) {
    for (quint32 glyph : run.glyphIndexes()) missing += glyph == 0 ? 1 : 0;
  }
  return missing;
}

}  // namespace

class TestTranslationRendering : public QObject {
  Q_OBJECT

 private slots:
  void labels_data();
  void labels();
};

void TestTranslationRendering::labels_data() {
  QTest::addColumn<AppLocale>("locale");
  QTest::addColumn<Qt::LayoutDirection>("direction");
  // The rows share one process, so Hindi after Arabic also checks the switch back to
  // left-to-right.
  QTest::newRow("ja") << AppLocale::ja << Qt::LeftToRight;
  QTest::newRow("ar") << AppLocale::ar << Qt::RightToLeft;
  QTest::newRow("hi") << AppLocale::hi << Qt::LeftToRight;
}

// Renders a few labels per script into the screenshot folder; look at the PNGs to check them.
void TestTranslationRendering::labels() {
  QFETCH(AppLocale, locale);
  QFETCH(Qt::LayoutDirection, direction);
  LocaleSettings settings;
  QCoro::waitFor(settings.setLocale(locale));
  const Translations& tr = settings.translations();

  QWidget window;
  QCOMPARE(window.layoutDirection(), direction);
  auto* column = new QVBoxLayout(&window);
  const QStringList texts{
      tr.common().save() + u" / "_s + tr.common().cancel(),
      tr.settings().title(),
      tr.household().category().deleteConfirm(u"<b>Food</b>"_s),
      tr.household().category().emojiHint(),
      tr.calendar().recurrence().yearlyDate({.month = 3, .day = 15}),
      tr.shopping().item().nameHint(),
  };
  for (const QString& text : texts) {
    auto* label = new QLabel(text);
    // Names come from other users: never let them turn into markup.
    label->setTextFormat(Qt::PlainText);
    // The layout hands the label to the window, which deletes it when the slot ends.
    column->addWidget(label);
    QCOMPARE(missingGlyphs(text, label->font()), 0);
  }
  window.resize(520, 320);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));

  const QString dir = qEnvironmentVariable("KIVELO_SCREENSHOT_DIR", QDir::tempPath());
  QDir().mkpath(dir);
  const QString file = dir + QStringLiteral("/i18n_labels_%1.png").arg(appLocaleName(locale));
  QVERIFY(window.grab().save(file));
  qInfo("screenshot: %s", qPrintable(file));
}

QTEST_MAIN(TestTranslationRendering)
#include "test_translation_rendering.moc"
