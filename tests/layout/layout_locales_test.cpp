// The shell in every locale: each label of the sidebar, the settings dialog and its order dialog
// fits the box it is drawn in (cut with an ellipsis and offered whole as a tooltip where it
// cannot), the sidebar's labels are drawn whole, on as many lines as they need, and none lies under
// its scroll bar, right-to-left places every part by the layout direction, and Arabic screenshots of the
// shell's screens (and Spanish ones of the sidebar).

#include "common/painted_text_check.h"
#include "data/auth_data_source.h"
#include "design_system/app_colors.h"
#include "design_system/app_font.h"
#include "design_system/app_theme.h"
#include "foundation/preference_store.h"
#include "i18n/locale_settings.h"
#include "reactive/provider_container.h"
#include "ui/auth/desktop_login_page.h"
#include "ui/components/fitted_text.h"
#include "ui/layout/desktop_layout.h"
#include "ui/layout/sidebar.h"
#include "ui/layout/sidebar_item.h"
#include "ui/layout/title_bar.h"
#include "ui/settings/dialog_button.h"
#include "ui/settings/settings_dialog.h"
#include "ui/settings/settings_item.h"
#include "ui/settings/sidebar_order_dialog.h"

#include <QCoro/QCoroTask>
#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QPainterPath>
#include <QTextLayout>
#include <QTemporaryDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace kivelo;


namespace {

QString localeScreenshotDir() {
  const QString dir = qEnvironmentVariable("KIVELO_SCREENSHOT_DIR");
  if (!dir.isEmpty()) QDir().mkpath(dir);
  return dir;
}

// How high `text` stands when laid out `width` wide in `font` (fallback faces included), and how
// far its glyphs' ink reaches above and below that (negative top or bottom beyond the height:
// strokes that a box of that height cuts off).
struct Laid {
  qreal height = 0;
  QRectF ink;
};

Laid layOut(const QString& text, const QFont& font, qreal width, bool wrap) {
  QString lines = text;
  lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(lines, font);
  QTextOption option;
  option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  layout.setTextOption(option);
  Laid laid;
  qreal y = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(wrap ? width : 1e6);
    line.setPosition(QPointF(0, y));
    QPainterPath glyphs;
    glyphs.addText(QPointF(0, y + line.ascent()), font,
                   lines.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator));
    laid.ink = laid.ink.united(glyphs.boundingRect());
    y += line.height();
  }
  layout.endLayout();
  laid.height = y;
  return laid;
}

// Every visible widget under `root` that shows a label, with what is wrong with it (empty when it
// fits).
struct Measured {
  QString what;
  QString problem;
  bool elided = false;
};

QList<Measured> measure(QWidget* root) {
  QList<Measured> found;
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    if (!widget->isVisible()) continue;
    const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                         : widget->objectName();
    QList<Measured> own;
    if (const auto* owner = dynamic_cast<const FittedTextOwner*>(widget)) {
      for (const FittedText& text : owner->fittedTexts()) {
        Measured m{name + QStringLiteral(" \"") + text.full + QLatin1Char('"'), {}, text.isElided()};
        qreal advance = 0;
        for (const QString& line : text.shown.split(QLatin1Char('\n')))
          advance = std::max(advance, QFontMetricsF(text.font).horizontalAdvance(line));
        const Laid laid = layOut(text.shown, text.font, text.box.width(), false);
        if (advance > text.box.width() + 0.01)
          m.problem = QStringLiteral("%1 px of text in a %2 px box").arg(advance).arg(text.box.width());
        else if (laid.ink.bottom() > text.box.height() + 0.5 || laid.height > text.box.height() + 0.5)
          m.problem = QStringLiteral("needs %1 px of height (ink to %2), has %3")
                          .arg(laid.height)
                          .arg(laid.ink.bottom())
                          .arg(text.box.height());
        else if (!QRectF(widget->rect()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(text.box))
          m.problem = QStringLiteral("its box lies outside the widget");
        else if (text.isElided() && !widget->toolTip().contains(text.full))
          m.problem = QStringLiteral("cut without the full text as tooltip");
        own.append(m);
      }
    } else if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty()) {
      Measured m{name + QStringLiteral(" \"") + label->text() + QLatin1Char('"'), {}, false};
      const QRect box = label->contentsRect();
      const QRect needed =
          label->fontMetrics().boundingRect(box, label->wordWrap() ? Qt::TextWordWrap : 0, label->text());
      const Laid laid = layOut(label->text(), label->font(), box.width(), label->wordWrap());
      if (needed.width() > box.width() || needed.height() > box.height())
        m.problem = QStringLiteral("needs %1x%2 px, has %3x%4")
                        .arg(needed.width())
                        .arg(needed.height())
                        .arg(box.width())
                        .arg(box.height());
      else if (laid.height > box.height() + 0.5)
        m.problem = QStringLiteral("its lines need %1 px of height, it has %2").arg(laid.height).arg(box.height());
      own.append(m);
    } else if (auto* button = qobject_cast<DialogButton*>(widget)) {
      Measured m{name + QStringLiteral(" \"") + button->text() + QLatin1Char('"'), {}, false};
      if (button->width() < button->sizeHint().width())
        m.problem = QStringLiteral("squeezed to %1 px of %2").arg(button->width()).arg(button->sizeHint().width());
      own.append(m);
    }
    // A label's widget may not stick out of the window it is in either.
    const QRect inWindow(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    for (Measured& m : own) {
      if (m.problem.isEmpty() && !widget->window()->rect().contains(inWindow))
        m.problem = QStringLiteral("reaches outside its window");
    }
    found.append(own);
  }
  return found;
}

}  // namespace

class LayoutLocalesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    _dir = std::make_unique<QTemporaryDir>();
    PreferenceStore::setFilePath(_dir->filePath(QStringLiteral("prefs.json")));
    AppTheme::instance().setColors(AppColors::fromPattern(ColorPattern::light));
  }

  void cleanupTestCase() {
    QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::en));
    PreferenceStore::setFilePath(QString());
    // Cutting a label is the way out for a text that cannot fit, not the rule.
    qInfo().noquote() << _elided << "of" << _measured << "labels cut:" << _elidedNames.join(QStringLiteral("; "));
    QVERIFY(_measured > 0);
    QVERIFY2(_elided * 10 <= _measured, "more than one label in ten is cut");
  }

  void labelsFitTheirBoxes_data() {
    QTest::addColumn<AppLocale>("locale");
    for (AppLocale locale : kAppLocales) QTest::newRow(qPrintable(appLocaleName(locale))) << locale;
  }
  void labelsFitTheirBoxes() {
    QFETCH(AppLocale, locale);
    QCoro::waitFor(LocaleSettings::instance().setLocale(locale));
    ProviderContainer container;
    DesktopLayout layout(container, [] {}, [] {}, services());
    layout.resize(1200, 800);
    layout.show();
    QVERIFY(QTest::qWaitForWindowExposed(&layout));
    // The pages keep their full size in every language; where two-line labels make the ten taller
    // than the column, the pages scroll and the settings item stays whole at the bottom.
    DesktopSidebar* sidebar = layout.sidebar();
    QCOMPARE(sidebar->pageOrder().size(), 10);
    auto* pages = sidebar->findChild<QScrollArea*>(QStringLiteral("sidebarScroll"));
    QVERIFY(pages);
    int itemsHeight = 0;
    for (DesktopPage page : sidebar->pageOrder()) itemsHeight += sidebar->item(page)->sizeHint().height() + 4;
    QTRY_COMPARE(pages->verticalScrollBar()->maximum() > 0, itemsHeight - 4 > pages->viewport()->height());
    // Once the column has taken its width (wider by the scroll bar only while that shows).
    const auto settingsBox = [sidebar] {
      return QRect(sidebar->settingsItem()->mapTo(sidebar, QPoint(0, 0)), sidebar->settingsItem()->size());
    };
    QTRY_VERIFY2(sidebar->rect().contains(settingsBox()),
                 qPrintable(QStringLiteral("settings at %1,%2 %3x%4 in %5x%6").arg(settingsBox().x()).arg(settingsBox().y())
                                .arg(settingsBox().width()).arg(settingsBox().height()).arg(sidebar->width())
                                .arg(sidebar->height())));
    layout.showSettings();
    SettingsDialog* settings = nullptr;
    QTRY_VERIFY((settings = layout.findChild<SettingsDialog*>()) && settings->isVisible());

    auto* orderRow = settings->findChild<SettingsItem*>(QStringLiteral("sidebarOrderRow"));
    QTest::mouseClick(orderRow, Qt::LeftButton, {}, orderRow->rect().center());
    SidebarOrderDialog* order = nullptr;
    QTRY_VERIFY((order = layout.findChild<SidebarOrderDialog*>()) && order->isVisible());

    QStringList problems;
    for (QWidget* root : {static_cast<QWidget*>(layout.sidebar()), static_cast<QWidget*>(settings),
                          static_cast<QWidget*>(order)}) {
      for (const Measured& m : measure(root)) {
        ++_measured;
        if (m.elided) {
          ++_elided;
          _elidedNames.append(appLocaleName(locale) + QLatin1Char(' ') + m.what);
        }
        if (!m.problem.isEmpty()) problems.append(m.what + QStringLiteral(": ") + m.problem);
      }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    order->reject();
    settings->reject();
  }

  // At 1200 × 800 in every language the sidebar draws each label whole, on as many lines as it
  // needs (a word wider than the item goes on on the next line), never under its scroll bar.
  // Pictures of it in Spanish, light and dark.
  void sidebarLabelsShowWhole_data() {
    QTest::addColumn<AppLocale>("locale");
    for (AppLocale locale : kAppLocales) QTest::newRow(qPrintable(appLocaleName(locale))) << locale;
  }
  void sidebarLabelsShowWhole() {
    QFETCH(AppLocale, locale);
    // The faces the client draws with, as its start-up installs them: the labels' widths, and so
    // whether the pages need a scroll bar at this size, are theirs.
    const QFont before = QApplication::font();
    AppFont::install();
    const auto restore = qScopeGuard([before] { QApplication::setFont(before); });
    QCoro::waitFor(LocaleSettings::instance().setLocale(locale));
    ProviderContainer container;
    DesktopLayout layout(container, [] {}, [] {}, services());
    layout.resize(1200, 800);
    layout.show();
    QVERIFY(QTest::qWaitForWindowExposed(&layout));
    DesktopSidebar* sidebar = layout.sidebar();
    auto* pages = sidebar->findChild<QScrollArea*>(QStringLiteral("sidebarScroll"));
    QVERIFY(pages);
    QList<SidebarItem*> items{sidebar->settingsItem()};
    for (DesktopPage page : sidebar->pageOrder()) items.append(sidebar->item(page));
    // The column has taken its items' final heights before its looks are read.
    QTRY_VERIFY(pages->widget()->height() >= pages->widget()->minimumSizeHint().height());
    QScrollBar* bar = pages->verticalScrollBar();
    // A scroll bar takes room of its own beside the items.
    QTRY_VERIFY(!bar->isVisible() || sidebar->width() == DesktopSidebar::kWidth + bar->width());
    QStringList faults;
    const QRect barBox = bar->isVisible() ? QRect(bar->mapTo(sidebar, QPoint(0, 0)), bar->size()) : QRect();
    for (SidebarItem* item : items) {
      const FittedText label = item->fittedTexts().constFirst();
      const QRectF box = QRectF(label.box).translated(item->mapTo(sidebar, QPoint(0, 0)));
      if (barBox.isValid() && box.intersects(QRectF(barBox)))
        faults.append(QStringLiteral("\"%1\" lies under the scroll bar %2,%3 %4x%5: item %6 wide, box %7..%8, viewport %9")
                          .arg(label.full).arg(barBox.x()).arg(barBox.y()).arg(barBox.width()).arg(barBox.height())
                          .arg(item->width()).arg(box.left()).arg(box.right()).arg(pages->viewport()->width()));
      // Whole: every letter shown, nothing cut with an ellipsis.
      if (QString(label.shown).remove(QLatin1Char('\n')).remove(QLatin1Char(' ')) !=
          QString(label.full).remove(QLatin1Char(' ')))
        faults.append(QStringLiteral("\"%1\" is shown as \"%2\"")
                          .arg(label.full, QString(label.shown).replace(QLatin1Char('\n'), QLatin1Char('|'))));
    }
    faults += test::paintedTextCuts(sidebar);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    const QString dir = localeScreenshotDir();
    if (locale != AppLocale::es || dir.isEmpty()) return;
    layout.onPageSelected(DesktopPage::chore);
    // The selected label is semi-bold and may take another line: the pictures wait for its height.
    SidebarItem* chore = sidebar->item(DesktopPage::chore);
    QTRY_COMPARE(chore->height(), chore->heightForWidth(chore->width()));
    QVERIFY2(test::paintedTextCuts(sidebar).isEmpty(), qPrintable(test::paintedTextCuts(sidebar).join(QLatin1Char('\n'))));
    for (const ColorPattern pattern : {ColorPattern::light, ColorPattern::dark}) {
      AppTheme::instance().setColors(AppColors::fromPattern(pattern));
      const QString look = pattern == ColorPattern::dark ? QStringLiteral("dark") : QStringLiteral("light");
      QVERIFY(sidebar->grab().save(dir + QStringLiteral("/layout_sidebar_es_") + look + QStringLiteral(".png")));
    }
    AppTheme::instance().setColors(AppColors::fromPattern(ColorPattern::light));
  }

  // Right to left, every part sits at the mirrored place: the sidebar at the right edge, a
  // settings row's icon at its right and the chevron at its left, text from the right.
  void rightToLeftMirrorsTheShell_data() {
    QTest::addColumn<AppLocale>("locale");
    QTest::newRow("en") << AppLocale::en;
    QTest::newRow("ar") << AppLocale::ar;
  }
  void rightToLeftMirrorsTheShell() {
    QFETCH(AppLocale, locale);
    QCoro::waitFor(LocaleSettings::instance().setLocale(locale));
    const bool rtl = locale == AppLocale::ar;
    ProviderContainer container;
    DesktopLayout layout(container, [] {}, [] {}, services());
    layout.resize(1200, 800);
    layout.show();
    QVERIFY(QTest::qWaitForWindowExposed(&layout));
    const int sidebarX = layout.sidebar()->mapTo(&layout, QPoint(0, 0)).x();
    QCOMPARE(sidebarX > layout.width() / 2, rtl);
    auto* groupName = layout.titleBar()->findChild<QWidget*>(QStringLiteral("groupNameButton"));
    QVERIFY(groupName);
    QCOMPARE(groupName->mapTo(&layout, QPoint(0, 0)).x() > layout.width() / 2, rtl);

    layout.showSettings();
    SettingsDialog* settings = nullptr;
    QTRY_VERIFY((settings = layout.findChild<SettingsDialog*>()) && settings->isVisible());
    auto* row = settings->findChild<SettingsItem*>(QStringLiteral("sidebarOrderRow"));
    QVERIFY(row);
    const QImage image = row->grab().toImage();
    // The icon is the row's first mark from its leading edge; the text box starts after it.
    const QRectF text = row->fittedTexts().constFirst().box;
    if (rtl) {
      QVERIFY(text.right() < row->width() - 16 - 22);
      QVERIFY(text.left() > 16 + 20);
    } else {
      QVERIFY(text.left() > 16 + 22);
      QVERIFY(text.right() < row->width() - 16 - 20);
    }
    // Text starts at the leading side: the first inked column of the title lies near that side.
    const auto inkedColumns = [&](int from, int to) {
      int count = 0;
      for (int x = from; x < to; ++x) {
        for (int y = 0; y < image.height(); ++y) {
          if (qGray(image.pixel(x, y)) < 128) {
            ++count;
            break;
          }
        }
      }
      return count;
    };
    const int ratio = qRound(image.devicePixelRatio());
    const int leadStart = ratio * int(rtl ? text.right() - 40 : text.left());
    const int trailStart = ratio * int(rtl ? text.left() : text.right() - 40);
    QVERIFY(inkedColumns(leadStart, leadStart + 40 * ratio) > 0);
    QCOMPARE(inkedColumns(trailStart, trailStart + 40 * ratio), 0);
    settings->reject();
  }

  void arabicScreenshots() {
    const QString dir = localeScreenshotDir();
    if (dir.isEmpty()) QSKIP("KIVELO_SCREENSHOT_DIR is not set");
    QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::ar));
    ProviderContainer container;
    DesktopLayout layout(container, [] {}, [] {}, services());
    layout.resize(1200, 800);
    layout.show();
    QVERIFY(QTest::qWaitForWindowExposed(&layout));
    layout.onPageSelected(DesktopPage::chore);
    QVERIFY(layout.grab().save(dir + QStringLiteral("/layout_shell_ar.png")));
    layout.showSettings();
    SettingsDialog* settings = nullptr;
    QTRY_VERIFY((settings = layout.findChild<SettingsDialog*>()) && settings->isVisible());
    QVERIFY(settings->card()->grab().save(dir + QStringLiteral("/layout_settings_dialog_ar.png")));
    settings->reject();

    DesktopLoginPage login{AuthDataSource()};
    login.resize(1000, 760);
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    QVERIFY(login.grab().save(dir + QStringLiteral("/login_page_ar.png")));
  }

 private:
  static DesktopLayout::Services services() {
    DesktopLayout::Services services;
    services.loadGroup = []() -> QCoro::Task<std::optional<Group>> {
      Group::Fields fields;
      fields.id = QStringLiteral("10000000-0000-4000-8000-000000000001");
      fields.name = QStringLiteral("Sato family");
      co_return Group(fields);
    };
    services.reportScreenView = [](const QString&) {};
    services.selectNote = [](const QString&) {};
    return services;
  }

  std::unique_ptr<QTemporaryDir> _dir;
  int _measured = 0;
  int _elided = 0;
  QStringList _elidedNames;
};

QTEST_MAIN(LayoutLocalesTest)
#include "layout_locales_test.moc"
